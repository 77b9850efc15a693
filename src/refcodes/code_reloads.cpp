#include "refcodes/code_reloads.h"

#include "refcodes/disease_tables.h"
#include "refcodes/sang2011.h"
#include "refcodes/steps.h"
#include "refcodes/vcode_assign.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace refcodes {

namespace {

const char* const kSangProgress = "청구상병테이블 작업을 진행중 입니다. ";

const Shape& specodeShape() {
    static const Shape s{"specode",
                         " \"bsp_code\" varchar(10) NOT NULL,\n"
                         " \"bsp_gubun\" varchar(1) NOT NULL,\n"
                         " \"bsp_clmgu\" varchar(1) NULL DEFAULT '',\n"
                         " \"bsp_form\" varchar(200) NULL DEFAULT '',\n"
                         " \"bsp_name\" varchar(200) NULL DEFAULT '',\n"
                         " \"bsp_exam\" long varchar NULL DEFAULT '',\n"
                         " \"bsp_rep\" varchar(200) NULL DEFAULT '',\n"
                         " \"bsp_explan\" long varchar NULL DEFAULT '',\n"
                         " PRIMARY KEY (\"bsp_code\",\"bsp_gubun\")"};
    return s;
}

const Shape& errorinfoShape() {
    static const Shape s{"errorinfo",
                         " \"cei_errno\" varchar(3) NOT NULL,\n"
                         " \"cei_gu\" varchar(2) NULL DEFAULT '',\n"
                         " \"cei_errinfo\" varchar(200) NULL DEFAULT '',\n"
                         " PRIMARY KEY (\"cei_errno\",\"cei_gu\")"};
    return s;
}

// On lbl_info and lblToolJackup only.
void mainAndToolProgress(form::TForm1& f, const QString& text) {
    f.lbl_info.caption = text;
    f.ProcessMessages();
    f.lblToolJackup.caption = text;
    f.ProcessMessages();
}

}  // namespace

void Sang2009Box(form::TForm1& f) {
    form::progress(f, QString::fromUtf8(kSangProgress), form::Labels::MainOneTool);
    ReloadOptions indexAfter;
    indexAfter.indexesAfterLoad = true;
    // Over a 2011 list the 2009 one, and the validity the own codes would take from it, would
    // take the site back.
    if (!Sang2011Done(f) && reloadTable(f, f.qry_Field, ysang2009Shape(), QStringLiteral("ysang20090101.dat"),
                    QStringLiteral("ysang 관련된 파일이 없습니다."), indexAfter)) {
        // The own codes take the validity of their national code; one without keeps none.
        run(f.qry_Field, {"UPDATE selfsang SET",
                          " bss_perdate1 = (SELECT MIN(byb_perdate1) FROM ysang WHERE byb_code = bss_edi),",
                          " bss_perdate2 = (SELECT MAX(byb_perdate2) FROM ysang WHERE byb_code = bss_edi)"});
        run(f.qry_Field, {"UPDATE selfsang SET",
                          " bss_deldate = (SELECT MAX(byb_deldate) FROM ysang",
                          "                 WHERE byb_code = bss_edi AND byb_deldate <> '')"});
        run(f.qry_Field, {"UPDATE selfsang SET bss_deldate = ''", " WHERE bss_deldate IS NULL"});
    }
    form::progress(f, QString::fromUtf8(kSangProgress), form::Labels::MainOneTool);
    reloadTable(f, f.qry_Field, sangvcodeShape(), QStringLiteral("sangvcode20090101.dat"),
                QStringLiteral("sangvcode 관련된 파일이 없습니다."));
    Update_Vcode(f);
}

void JinkwaBox(form::TForm1& f) {
    static const char* const kShortNames[][2] = {
        {"7AI", "ANES"}, {"7AG", "CS"},   {"7AN", "DERM"},  {"7AP", "DR"},  {"7AX", "EM"},
        {"7AM", "ENT"},  {"7AW", "FM"},   {"7AD", "GS"},    {"7AA", "IM"},  {"7AB", "NEURO"},
        {"7AV", "NM"},   {"7AF", "NS"},   {"7AJ", "OBGY"},  {"7AL", "OPH"}, {"7AE", "OS"},
        {"7AK", "PED"},  {"7AH", "PS"},   {"7AC", "PSYC"},  {"7AO", "URO"},
    };
    for (const auto& d : kShortNames)
        run(f.qry_Field, {"UPDATE yjinkwa SET bjk_snm = :snm", " WHERE bjk_kwa = :kwa"},
            {{"snm", QLatin1String(d[1])}, {"kwa", QLatin1String(d[0])}});
}

void SpeccodeBox(form::TForm1& f) {
    reloadTable(f, f.qry_Field, specodeShape(), QStringLiteral("specode.dat"),
                QStringLiteral("특정코드 파일(specode.dat)이 없습니다."));
    reloadTable(f, f.qry_Field, errorinfoShape(), QStringLiteral("errorinfo.dat"),
                QStringLiteral("특정코드 파일(errorinfo.dat)이 없습니다."));
}

void VCode2010Box(form::TForm1& f) {
    mainAndToolProgress(f, QStringLiteral("vcode테이블을 생성중입니다."));
    reloadTable(f, f.qry_Field, vcode2010Shape(), QStringLiteral("vcode201001.dat"),
                QStringLiteral("vcode201001.dat 파일이 없습니다."));
    Update_Vcode(f);
}

}  // namespace refcodes
