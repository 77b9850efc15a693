#include "refcodes/drg_tariffs.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace refcodes {

namespace {

const char* const kYdrgcalColumns =
    " \"bdc_no\" varchar(10) NOT NULL,\n"
    " \"bdc_date\" varchar(8) NOT NULL,\n"
    " \"bdc_grade\" char(1) NOT NULL,\n"
    " \"bdc_day\" varchar(4) NOT NULL,\n"
    " \"bdc_rate\" char(2) NOT NULL,\n"
    " \"bdc_total\" varchar(15) NOT NULL DEFAULT 0,\n"
    " \"bdc_bonin\" varchar(15) NOT NULL DEFAULT 0,\n"
    " \"bdc_bohum\" varchar(15) NOT NULL DEFAULT 0,\n"
    " PRIMARY KEY (\"bdc_no\",\"bdc_date\",\"bdc_grade\",\"bdc_day\",\"bdc_rate\")";

const char* const kYdrgcdColumns =
    " \"byd_drgcd\" char(6) NOT NULL,\n"
    " \"byd_date\" varchar(8) NOT NULL,\n"
    " \"byd_pipsu\" varchar(10) NULL,\n"
    " \"byd_lowipsu\" varchar(10) NULL,\n"
    " \"byd_highipsu\" varchar(10) NULL,\n"
    " \"byd_goyul\" varchar(10) NULL,\n"
    " \"byd_4giganjum\" varchar(10) NULL,\n"
    " \"byd_3giganjum\" varchar(10) NULL,\n"
    " \"byd_2giganjum\" varchar(10) NULL,\n"
    " \"byd_1giganjum\" varchar(10) NULL,\n"
    " \"byd_name\" varchar(200) NULL,\n"
    " \"byd_drggu\" char(1) NULL,\n"
    " \"byd_mdc\" char(3) NULL,\n"
    " \"byd_jumdanga\" varchar(10) NULL,\n"
    " \"byd_jumdanga2\" varchar(10) NULL,\n"
    " PRIMARY KEY (\"byd_drgcd\",\"byd_date\")";

}  // namespace

const Shape& YdrgcalShape() {
    static const Shape s{"ydrgcal", kYdrgcalColumns, {}, "drop table ydrgcal "};
    return s;
}

const Shape& YdrgcdShape() {
    static const Shape s{"ydrgcd", kYdrgcdColumns, {}, "drop table ydrgcd "};
    return s;
}

// The two files are looked for apart: a missing one, or one the server refuses, warns and
// leaves its table as it was.
void Load_YDrgcal2008(form::TForm1& f) {
    form::TableListScope list(f);
    form::progress(f, QStringLiteral("DRG 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    reloadTable(f, f.qry_Field, YdrgcalShape(), "ydrgcal20080101.dat",
                QStringLiteral("DRG 관련된 파일(ydrgcal20080101.dat)이 없습니다."));
    reloadTable(f, f.qry_Field, YdrgcdShape(), "ydrgcd20080101.dat",
                QStringLiteral("DRG수가관련 파일(ydrgcd20080101.dat)이 없습니다."));
}

void Load_YDrgcal(form::TForm1& f) {
    reloadTable(f, f.qry_Field, YdrgcalShape(), "ydrgcal201107.dat",
                QStringLiteral("DRG수가관련 파일(ydrgcal201107.dat)이 없습니다."));
    reloadTable(f, f.qry_Field, YdrgcdShape(), "ydrgcd201107.dat",
                QStringLiteral("DRG수가관련 파일(ydrgcd201107.dat)이 없습니다."));
    form::gaugeStep(f);
}

}  // namespace refcodes
