#include "tables/claim_errors.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "refcodes/selfcd_cleanup.h"
#include "yearly/year_relations.h"

namespace tables {

namespace {

const QString kErrorText = QStringLiteral("청구 에러 연단위 테이블 작업을 진행중 입니다. ");

// error2008 and error2009 share their columns; only the name and the parent claim year differ.
form::TableDef errorTable(const QString& year) {
    const QString name = "error" + year;
    return form::TableDef{name,
                    "CREATE TABLE \"DBA\".\"" + name + "\" (\n"
                    " \"cer_clmnum\" varchar(12) NOT NULL,\n"
                    " \"cer_ptno\" varchar(15) NOT NULL,\n"
                    " \"cer_jinday\" varchar(8) NOT NULL,\n"
                    " \"cer_cgu\" varchar(2) NOT NULL,\n"
                    " \"cer_hosnum\" varchar(10) NOT NULL,\n"
                    " \"cer_jogubun\" char(2) NOT NULL,\n"
                    " \"cer_cseq\" smallint NOT NULL,\n"
                    " \"cer_seq\" smallint NOT NULL,\n"
                    " \"cer_gubun\" char(1) NULL DEFAULT '',\n"
                    " \"cer_errgu\" varchar(3) NULL DEFAULT '',\n"
                    " \"cer_iwgu\" char(1) NULL DEFAULT '',\n"
                    " \"cer_code\" varchar(10) NULL DEFAULT '',\n"
                    " \"cer_ch_date\" char(8) NULL DEFAULT '',\n"
                    " \"cer_chamjo1\" varchar(200) NULL DEFAULT '',\n"
                    " \"cer_chamjo2\" varchar(200) NULL DEFAULT '',\n"
                    " \"cer_swch\" char(1) NULL DEFAULT '',\n"
                    " \"cer_wkyyyymm\" char(6) NULL DEFAULT '',\n"
                    " \"cer_shenum\" char(5) NULL DEFAULT '',\n"
                    " \"cer_chkgu\" char(1) NULL DEFAULT '',\n"
                    " \"cer_kind\" char(1) NULL DEFAULT '',\n"
                    " PRIMARY KEY (\"cer_clmnum\",\"cer_ptno\",\"cer_jinday\",\"cer_cgu\",\"cer_hosnum\","
                    "\"cer_jogubun\",\"cer_cseq\",\"cer_seq\")\n"
                    ")",
                    {"ALTER TABLE \"DBA\".\"" + name + "\" ADD FOREIGN KEY \"" + name +
                     "_fk\" (\"cer_clmnum\",\"cer_ptno\",\"cer_jinday\",\"cer_cgu\",\"cer_hosnum\","
                     "\"cer_jogubun\",\"cer_cseq\") REFERENCES \"DBA\".\"sh00" + year +
                     "\" (\"csr_clmnum\",\"csr_ptno\",\"csr_jinday\",\"csr_cgu\",\"csr_hosnum\","
                     "\"csr_jogubun\",\"csr_cseq\") on update cascade on delete cascade"}};
}

// The trigger that carries a claim head's new csr_shenum into the rows of its dependent tables
// that share the head's old key: those of the twelve that exist with their columns.
QString shenumTrigger(const QString& name, const QString& year, const std::vector<yearly::ShenumTarget>& targets) {
    static const QStringList keys = {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"};
    QString sql = "create trigger dba." + name + " after update of csr_shenum order 1 on DBA.sh00" + year +
                  "\nreferencing old as old_sh00 new as new_sh00\nfor each row\nbegin\n";
    for (const yearly::ShenumTarget& t : targets) {
        const QString table = QString::fromLatin1(t.table) + (t.yearly ? year : QString());
        const QString prefix = QString::fromLatin1(t.prefix) + '_';
        QStringList where;
        for (const QString& k : keys) where << prefix + k + " = old_sh00.csr_" + k;
        sql += "  update DBA." + table + " set " + prefix + "shenum = new_sh00.csr_shenum\n   where " +
               where.join(" and ") + ";\n";
    }
    return sql + "end";
}

// Drops and makes again the trigger of a year's claim head. The server refuses a trigger that
// names a missing table, and the old one would already be gone: the trigger names the detail
// tables that exist, and with none (or no claim head) the old trigger is left as it is. One the
// server still refuses is left undone, for the next start to make.
void renewShenumTrigger(form::TForm1& f, const QString& name, const QString& year) {
    static const std::vector<yearly::ShenumTarget> twelve = {
        {"swb1", "cb1"}, {"sh20", "cs0"}, {"sh21", "cs1"}, {"sh22", "cs2"},           {"sh23", "cs3"},
        {"sh2p", "csp"}, {"sh2w", "csw"}, {"shmt", "cmt"}, {"shdt", "cdt"},           {"shmach", "cma", false},
        {"errorls", "cer", false},                                                    {"error", "cer"}};
    const std::vector<yearly::ShenumTarget> live = yearly::existingSh00Targets(f, year, twelve);
    if (live.empty()) return;
    form::guarded(f.qry_Field, "drop trigger " + name);
    // On sh002008 the year set's own trigger does the same work, and only one of them can be.
    if (year == QLatin1String("2008"))
        form::TriggerStep(f, f.qry_Field, name, shenumTrigger(name, year, live), QStringLiteral("tr_sh002008updateshenum"));
    else
        form::TriggerStep(f, f.qry_Field, name, shenumTrigger(name, year, live));
}

}  // namespace

void Add_ErrorYearTable(form::TForm1& f) {
    db::Query& q = f.qry_Field;
    for (const QString& year : {QStringLiteral("2009"), QStringLiteral("2008")}) {
        form::TableListScope list(f);
        progress(f, kErrorText, form::Labels::MainOneTool);
        missingOrEmpty(f, q, errorTable(year));
    }

    // The triggers are rebuilt on every run, whatever the tables above held.
    renewShenumTrigger(f, QStringLiteral("tr_sh00updateshenum"), QStringLiteral("2008"));
    renewShenumTrigger(f, QStringLiteral("tr_sh002009updateshenum"), QStringLiteral("2009"));

    form::TableListScope list(f);
    progress(f, QStringLiteral("errorinfo 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    // The error texts are emptied, not rebuilt: the table belongs to another task. A file the
    // server refuses leaves them as they are.
    form::TrialReload r{QStringLiteral("errorinfo"), QStringLiteral("errorinfo.dat"),
                  QStringLiteral("errorinfo 관련된 파일(errorinfo.dat)이 없습니다."),
                  [&q](const QString& trial) { return refcodes::CopyCreateText(q, QStringLiteral("errorinfo"), trial); }};
    r.replace = [&q] { form::guarded(q, QStringLiteral("delete from errorinfo")); };
    reloadThroughTrial(f, q, r);
}

void Del_Sh00TmpField(form::TForm1& f) {
    static const QStringList columns = {"cs0_tmp1", "cs0_tmp2", "cs0_tmp3", "cs0_tmp4",
                                        "cs0_tmp5", "cs0_tmp6", "cs0_yaksangdiffsum", "cs0_yaksumtotkum"};
    for (const QString& table : {QStringLiteral("sh002010"), QStringLiteral("sh002011")})
        for (const QString& column : columns) form::guarded(f.qry_Field, "alter table " + table + " delete " + column);
}

void Add_ChungOffTable(form::TForm1& f) {
    static const form::TableDef t{"shClmnummm",
                            "CREATE TABLE \"DBA\".\"shClmnummm\" (\n"
                            " \"ccm_clmnum\" varchar(12) NOT NULL,\n"
                            " \"ccm_hosnum\" varchar(10) NOT NULL,\n"
                            " \"ccm_seq\" smallint NOT NULL,\n"
                            " \"ccm_wkyyyymm\" char(6) NOT NULL,\n"
                            " \"ccm_swch\" char(1) NOT NULL,\n"
                            " \"ccm_jogubun\" char(2) NOT NULL,\n"
                            " \"ccm_chjo\" varchar(150) NULL DEFAULT '',\n"
                            " PRIMARY KEY (\"ccm_clmnum\",\"ccm_hosnum\",\"ccm_seq\")\n"
                            ")",
                            {"ALTER TABLE \"DBA\".\"shClmnummm\" ADD FOREIGN KEY \"shClmnummm_fk\" "
                             "(\"ccm_clmnum\",\"ccm_hosnum\") REFERENCES \"DBA\".\"medclmyy\" "
                             "(\"clm_clmnum\",\"clm_hosnum\") on update cascade on delete cascade"}};
    form::TableListScope list(f);
    progress(f, QStringLiteral("청구관리추가 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, t);
}

void Add_JiperrchkguTable(form::TForm1& f) {
    static const form::TableDef t = [] {
        QString create = "CREATE TABLE \"DBA\".\"jiperrchkgu\" (\n \"erg_mngrno\" char(1) NOT NULL,\n";
        for (int i = 1; i <= 99; ++i)
            create += QStringLiteral(" \"erg_chk%1\" char(1) NULL DEFAULT 'Y',\n").arg(i, 2, 10, QLatin1Char('0'));
        return form::TableDef{"jiperrchkgu", create + " PRIMARY KEY (\"erg_mngrno\")\n)"};
    }();
    form::TableListScope list(f);
    progress(f, QStringLiteral("집계오류점검 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace tables
