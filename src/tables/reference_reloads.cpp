#include "tables/reference_reloads.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"


namespace tables {

namespace {

QString setting(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}

const form::TableDef& postTable() {
    static const form::TableDef t{"post",
                            "CREATE TABLE \"DBA\".\"post\" (\n"
                            " \"bpo_seq\" integer NOT NULL DEFAULT autoincrement,\n"
                            " \"bpo_zipcode\" varchar(6) NOT NULL,\n"
                            " \"bpo_sido\" varchar(10) NOT NULL,\n"
                            " \"bpo_gugun\" varchar(40) NOT NULL,\n"
                            " \"bpo_dong\" varchar(60) NOT NULL,\n"
                            " \"bpo_bunji\" varchar(30) NOT NULL,\n"
                            " PRIMARY KEY (\"bpo_seq\")\n"
                            ")",
                            {"CREATE INDEX \"post_idx1\" ON \"DBA\".\"post\" ( \"bpo_dong\" ASC )",
                             "CREATE INDEX \"post_idx2\" ON \"DBA\".\"post\" ( \"bpo_gugun\" ASC )"}};
    return t;
}

// One pg_id row: class, subclass, name, explanation, program file, part.
struct PgRow {
    const char* cls;
    const char* sub;
    const char* name;
    const char* explain;
    const char* part;
};

// Each row its own statement, failure ignored; the program file is a setting, so it is bound.
void insertPgRows(db::Query& q, std::initializer_list<PgRow> rows, const QString& file) {
    for (const PgRow& r : rows) {
        try {
            form::Statement s(q, QStringLiteral("insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, "
                                          "xpg_file, xpg_part) values (:cls, :sub, :name, :explain, :file, :part)"));
            s.bind("cls", QString::fromUtf8(r.cls)).bind("sub", QString::fromUtf8(r.sub));
            s.bind("name", QString::fromUtf8(r.name)).bind("explain", QString::fromUtf8(r.explain));
            s.bind("file", file).bind("part", QString::fromUtf8(r.part));
            s.exec();
        } catch (const std::exception& e) {
            if (!db::isRefusal(e)) throw;
            // the key refuses a row already there
        }
    }
}

}  // namespace

QString ChungmngrProgramFile() { return setting("TAVIX_PGFILE_CHUNGMNGR", "ChungMngr.exe"); }
QString PandocProgramFile() { return setting("TAVIX_PGFILE_PANDOC", "PandocMngr.exe"); }

void Load_Post(form::TForm1& f) {
    if (!f.checked("chkPost")) return;
    form::TableListScope list(f);
    if (reloadDataFile(f, f.qry_Field, postTable(), "post.dat", "우편번호관련 파일(post.dat)이 없습니다."))
        gaugeStep(f);
}

namespace {

// Text on lbl_info and lblToolJackup only, then the reload of c_susin2.
void reloadSusin2(form::TForm1& f) {
    static const form::TableDef t{"c_susin2",
                            "CREATE TABLE \"DBA\".\"c_susin2\" (\n"
                            " \"ci2_gubun\" char(2) NOT NULL,\n"
                            " \"ci2_code\" char(2) NOT NULL,\n"
                            " \"ci2_code2\" char(2) NOT NULL,\n"
                            " \"ci2_name\" varchar(300) NOT NULL,\n"
                            " \"ci2_gubun2\" varchar(20) NULL,\n"
                            " PRIMARY KEY (\"ci2_gubun\",\"ci2_code\",\"ci2_code2\")\n"
                            ")"};
    f.lbl_info.caption = QStringLiteral("c_susin2테이블을 생성중입니다.");
    f.ProcessMessages();
    f.lblToolJackup.caption = f.lbl_info.caption;
    f.ProcessMessages();
    reloadDataFile(f, f.qry_Field, t, "c_susin2201129.dat", "c_susin2201129.dat 관련된 파일이 없습니다.");
}

}  // namespace

void Load_Susin2(form::TForm1& f) {
    if (!f.checked("chkSusin2")) return;
    form::TableListScope list(f);
    reloadSusin2(f);
}

void Susin2Box(form::TForm1& f) {
    Load_Susin2(f);
    form::TableListScope list(f);
    reloadSusin2(f);
}

void Load_CSusin(form::TForm1& f) {
    static const form::TableDef t{"c_susin",
                            "CREATE TABLE \"DBA\".\"c_susin\" (\n"
                            " \"ci1_gubun\" char(2) NOT NULL,\n"
                            " \"ci1_code\" char(5) NOT NULL,\n"
                            " \"ci1_name\" varchar(254) NULL,\n"
                            " PRIMARY KEY (\"ci1_gubun\",\"ci1_code\")\n"
                            ")"};
    form::TableListScope list(f);
    if (reloadDataFile(f, f.qry_Field, t, "csusin.dat", "산재수신코드 파일(csusin.dat)이 없습니다."))
        gaugeStep(f);
}

void Load_Drgsuga2011(form::TForm1& f) {
    static const form::TableDef t{"drgsuga",
                            "CREATE TABLE \"DBA\".\"drgsuga\" (\n"
                            " \"dcs_edi\" varchar(5) NOT NULL,\n"
                            " \"dcs_usestdt\" char(8) NOT NULL,\n"
                            " \"dcs_useenddt\" varchar(8) NULL,\n"
                            " \"dcs_hang\" char(2) NULL,\n"
                            " PRIMARY KEY (\"dcs_edi\",\"dcs_usestdt\")\n"
                            ")"};
    form::TableListScope list(f);
    // An obsolete table of older releases goes with the rebuild; a file missing or refused
    // changes nothing.
    if (reloadDataFile(f, f.qry_Field, t, "drgsuga20110701.dat",
                       "청구DRG코드 파일(drgsuga20110701.dat)이 없습니다.")) {
        form::guarded(f.qry_Field, "drop table ydrgsuga ");
        gaugeStep(f);
    }
}

void Add_DrgTable(form::TForm1& f) {
    static const form::TableDef orders{
        "dichyyyy",
        "CREATE TABLE \"DBA\".\"dichyyyy\" (\n"
        " \"icd_regno\" integer NOT NULL,\n"
        " \"icd_kind\" char(2) NOT NULL,\n"
        " \"icd_reg_date\" char(8) NOT NULL,\n"
        " \"icd_ch_date\" varchar(8) NOT NULL,\n"
        " \"icd_kwa\" varchar(3) NOT NULL,\n"
        " \"icd_ptno\" varchar(15) NOT NULL,\n"
        " \"icd_seq\" smallint NOT NULL,\n"
        " \"icd_hang\" varchar(2) NOT NULL,\n"
        " \"icd_mok\" varchar(2) NOT NULL,\n"
        " \"icd_dan\" integer NOT NULL,\n"
        " \"icd_div\" varchar(3) NULL,\n"
        " \"icd_dose\" varchar(10) NULL,\n"
        " \"icd_day\" varchar(3) NULL,\n"
        " \"icd_qty\" varchar(10) NULL,\n"
        " \"icd_kum\" integer NOT NULL,\n"
        " \"icd_edi_code\" varchar(10) NOT NULL,\n"
        " \"icd_code\" varchar(10) NOT NULL,\n"
        " \"icd_name\" varchar(100) NULL,\n"
        " \"icd_confirm\" varchar(30) NULL,\n"
        " PRIMARY KEY (\"icd_regno\",\"icd_kind\",\"icd_ch_date\",\"icd_seq\")\n"
        ")",
        {"ALTER TABLE \"DBA\".\"dichyyyy\" ADD FOREIGN KEY \"naewon_fk\" "
         "(\"icd_regno\",\"icd_kind\",\"icd_ch_date\",\"icd_kwa\") "
         "REFERENCES \"DBA\".\"naewon\" (\"onw_regno\",\"onw_kind\",\"onw_ch_date\",\"onw_kwa\") "
         "on update cascade on delete cascade"}};
    static const form::TableDef addOns{"ydrgsugaadd",
                                 "CREATE TABLE \"DBA\".\"ydrgsugaadd\" (\n"
                                 " \"bda_code\" varchar(10) NOT NULL,\n"
                                 " \"bda_date\" char(8) NOT NULL,\n"
                                 " \"bda_name\" varchar(150) NOT NULL,\n"
                                 " \"bda_4gigankum\" integer NULL DEFAULT 0,\n"
                                 " \"bda_3gigankum\" integer NULL DEFAULT 0,\n"
                                 " \"bda_2gigankum\" integer NULL DEFAULT 0,\n"
                                 " \"bda_1gigankum\" integer NULL DEFAULT 0,\n"
                                 " \"bda_codeadd\" varchar(5) NULL,\n"
                                 " PRIMARY KEY (\"bda_code\",\"bda_date\")\n"
                                 ")"};
    static const form::TableDef codes{"drgsuga",
                                "CREATE TABLE \"DBA\".\"drgsuga\" (\n"
                                " \"dcs_edi\" char(5) NOT NULL,\n"
                                " \"dcs_usestdt\" char(8) NOT NULL,\n"
                                " \"dcs_useenddt\" char(8) NOT NULL,\n"
                                " PRIMARY KEY (\"dcs_edi\",\"dcs_usestdt\")\n"
                                ")"};
    {
        form::TableListScope list(f);
        progress(f, "DRG 작업을 진행중 입니다. ", form::Labels::MainOneTool);
        missingOrEmpty(f, f.qry_Field, orders);
    }
    {
        form::TableListScope list(f);
        if (reloadDataFile(f, f.qry_Field, addOns, "ydrgsugaadd.dat",
                           "청구DRG코드 파일(ydrgsugaadd.dat)이 없습니다."))
            gaugeStep(f);
    }
    {
        form::TableListScope list(f);
        if (reloadDataFile(f, f.qry_Field, codes, "drgsuga.dat", "청구DRG코드 파일(drgsuga.dat)이 없습니다."))
            gaugeStep(f);
    }
}

void Add_ChungmngrPgid(form::TForm1& f) {
    form::TableListScope list(f);
    bool none;
    {
        form::Statement s(f.qry_Field, "select * from pg_id where xpg_class = '16' and xpg_sclass = '04'");
        none = s.open().eof();
    }
    if (!none) return;
    insertPgRows(f.qry_Field,
                 {{"16", "04", "", "청구자료-산재(집계,심사,송수신)", "1"},
                  {"16", "05", "", "청구자료-자보(집계,심사,송수신)", "1"}},
                 ChungmngrProgramFile());
}

void Add_PandocPgid(form::TForm1& f) {
    form::TableListScope list(f);
    insertPgRows(f.qry_Field,
                 {{"29", "00", "판독실", "판독결과 작성및 출력/조회", "2"},
                  {"29", "01", "", "판독실 내역관리", "2"},
                  {"29", "02", "", "판독실 조회", "2"}},
                 PandocProgramFile());
}

}  // namespace tables
