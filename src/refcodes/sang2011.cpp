#include "refcodes/sang2011.h"

#include "db/error_class.h"
#include "refcodes/disease_tables.h"
#include "refcodes/steps.h"
#include "form/form1.h"
#include "form/release_data.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "yearly/catalogue_frame.h"

#include <QStringList>

namespace refcodes {

const char* const kDeletedSangFile = "ysangdel2011.dat";

namespace {

// The national codes whose own codes become complete and valid from 2011-01-01.
const char* const kPerfectCodes[] = {
    "M130",  "M2101", "M2108", "M2111", "M2118", "M214",  "M216",  "M234",  "M4001", "M4002", "M4006",
    "M4007", "M4008", "M4638", "M4648", "M654",  "M660",  "M701",  "M702",  "M703",  "M704",  "M705",
    "M706",  "M707",  "M712",  "M720",  "M721",  "M722",  "M760",  "M761",  "M762",  "M764",  "M765",
    "M766",  "M767",  "M770",  "M771",  "M772",  "M773",  "M774",  "M775",  "M794",  "M852",  "M880",
    "M910",  "M911",  "M912",  "M913",  "M918",  "M919",  "M940",
};

// The rows of a long pass let the window repaint now and then.
constexpr int kRowsPerRepaint = 500;

// An own-code update that the server refuses shows the national code and name, and the pass
// goes on; the run is left undone, naming the row, so that its next start updates it. A
// failure of the server ends the run.
void refusedOwnCode(form::TForm1& f, const QString& code, const QString& name, const db::Error& e) {
    f.WarnUndone(code + QStringLiteral("\r") + name, QStringLiteral("selfsang ") + code, form::ServerWords(e),
                 platform::MsgType::Information);
}

bool ownCodeStep(form::TForm1& f, const QString& code, const QString& name, const Lines& lines,
                 Values values) {
    try {
        run(f.qry_tmp, lines, values);
        return true;
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        refusedOwnCode(f, code, name, e);
        return false;
    }
}

// The 2011-02 tool loads the 2011 list again and closes the codes deleted at the turn of the
// year; once its run has ended, the list in place is that later one.
bool correctedListDone(form::TForm1& f) {
    return form::RunEnded(f, QStringLiteral("20110207"), {QStringLiteral("25")});
}

bool reloadYsang(form::TForm1& f) {
    // ysang_old holds the list the first 2011 load replaced, the names from before 2011: a
    // later load (the 2011-02 tool's, a rerun's) replaces ysang alone.
    ReloadOptions keepOld;
    if (!yearly::TableExists(f, QStringLiteral("ysang_old")))
        keepOld.beforeDrop = {QStringLiteral("drop table ysang_old"), QStringLiteral("alter table ysang rename ysang_old")};
    return reloadTable(f, f.qry_Field, ysang2011Shape(), QStringLiteral("ysang2011.dat"),
                       QStringLiteral("2011년 상병 파일(ysang2011.dat)이 없습니다."), keepOld);
}

void reloadNanchisang(form::TForm1& f) {
    reloadTable(f, f.qry_Field, nanchisang2011Shape(), QStringLiteral("anchisang2011.dat"),
                QStringLiteral("2011년 상병 파일(anchisang2011.dat)이 없습니다."));
}

// An own-code update the server refused, named once the writes are committed: no box waits
// while the transaction holds the rows.
struct RefusedCode {
    QString code, name, why;
};

// One national row carried into the own codes that link to it; a code new on 2011-01-01
// that no own code links to becomes an own code.
void syncRow(form::TForm1& f, const Reader& r, QList<RefusedCode>& refused) {
    const QString code = r.str("byb_code"), name = r.str("byb_name");
    // The site's own names give way to the release's only when the user agreed.
    Lines update{"UPDATE selfsang SET bss_perfect = :perfect, bss_perdate2 = :perdate2,",
                 " bss_deldate = :deldate, bss_jeonyeom = :jeonyeom,"};
    if (f.SangNameUpdate) update << " bss_name = :name, bss_ename = :ename,";
    update << " bss_sex = :sex" << " WHERE bss_edi = :code";
    qint64 changed = -1;
    try {
        changed = run(f.qry_tmp, update,
                      {{"perfect", r.str("byb_perfect")},
                       {"perdate2", r.str("byb_perdate2")},
                       {"deldate", r.str("byb_deldate")},
                       {"jeonyeom", r.str("byb_jeonyeom")},
                       {"name", name},
                       {"ename", r.str("byb_ename")},
                       {"sex", r.str("byb_sex")},
                       {"code", code}});
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        refused << RefusedCode{code, name, form::ServerWords(e)};
    }
    // Only an update that went through and found no own code says that none links here.
    if (changed != 0 || r.str("byb_perdate1") != QLatin1String("20110101")) return;
    // A new own code the table refuses, and that is not there already, is named and leaves
    // the run undone, so that its next start makes it.
    const QString insertRefused = form::Refusal([&] {
        run(f.qry_tmp,
            {"INSERT INTO selfsang (bss_code,bss_mngrno,bss_edi,bss_kwa,bss_kwaname,bss_name,bss_ename,",
             " bss_usename,bss_lkind,bss_mkind,bss_vcode,bss_sex,bss_perfect,bss_perdate1,bss_perdate2,",
             " bss_deldate,bss_jeonyeom",
             " ) VALUES (:code, '1', :code, :kwa, '내과', :name, :ename,",
             " :name, :lkind, :mkind, :vcode, :sex, :perfect, :perdate1, :perdate2,",
             " :deldate, :jeonyeom)"},
            {{"code", code},
             {"kwa", r.str("byb_kwa")},
             {"name", name},
             {"ename", r.str("byb_ename")},
             {"lkind", r.str("byb_lkind")},
             {"mkind", r.str("byb_mkind")},
             {"vcode", r.str("byb_vcode")},
             {"sex", r.str("byb_sex")},
             {"perfect", r.str("byb_perfect")},
             {"perdate1", r.str("byb_perdate1")},
             {"perdate2", r.str("byb_perdate2")},
             {"deldate", r.str("byb_deldate")},
             {"jeonyeom", r.str("byb_jeonyeom")}});
    });
    if (insertRefused.isEmpty()) return;
    Reader there(f.qry_tmp, {"SELECT 1 FROM selfsang WHERE bss_code = :code"}, {{"code", code}});
    if (there.eof()) f.LeaveUndone(QStringLiteral("selfsang ") + code, insertRefused);
}

// Names of the own codes from each row read, in the reader's order: the last row of a code
// leaves its names.
void copyNames(form::TForm1& f, Reader& r, bool showCode) {
    int n = 0;
    for (; !r.eof(); r.next()) {
        const QString code = r.str("byb_code");
        if (showCode) f.statusBar().panels[0] = code;
        ownCodeStep(f, code, r.str("byb_name"),
                    {"UPDATE selfsang SET bss_name = :name, bss_ename = :ename", " WHERE bss_edi = :code"},
                    {{"name", r.str("byb_name")}, {"ename", r.str("byb_ename")}, {"code", code}});
        if (++n % kRowsPerRepaint == 0) f.ProcessMessages();
    }
}

// The codes of the line list: at most the first `kDeletedSangLines` lines, blank ones
// skipped. A missing or refused file warns and gives no codes.
QStringList deletedCodes(form::TForm1& f) {
    form::ReleaseList list;
    list.fileName = QLatin1String(kDeletedSangFile);
    list.what = QStringLiteral("2011년 삭제상병");
    list.codePattern = QStringLiteral("[A-Z][0-9A-Z]{1,6}");   // a code of ysang
    list.hasText = false;
    list.linesRead = kDeletedSangLines;
    list.uniqueCodes = false;
    QStringList codes;
    for (const form::ReleaseRow& r : form::ReadReleaseData(f, list)) codes << r.code;
    return codes;
}

// The codes of the line list closed in ysang, as the 2011-02 tool closes them.
void closeDeletedCodes(form::TForm1& f) {
    f.DataFile = form::dataFolder() + QLatin1String(kDeletedSangFile);
    for (const QString& code : deletedCodes(f))
        run(f.qry_tmp, {"update ysang set byb_perdate2= '20101231', ", "  byb_deldate='20110101' ",
                        " WHERE byb_code = :code"},
            {{"code", code}});
}

}  // namespace

bool Sang2011Done(form::TForm1& f) {
    return form::RunEnded(f, QStringLiteral("20110101"), {QStringLiteral("20")}) || correctedListDone(f);
}

void Load_Sang2011(form::TForm1& f) {
    // Loaded again after the 2011-02 tool, the list takes back that tool's closes; the own
    // codes follow it below.
    if (reloadYsang(f) && correctedListDone(f)) closeDeletedCodes(f);
    form::guarded(f.qry_Field, QStringLiteral("CREATE INDEX \"selfsang_idx2\" ON \"DBA\".\"selfsang\" ( \"bss_edi\" ASC )"));
    // The own codes without a complete mark are dated first, then take the list's marks, which
    // may take a code's mark away: a start again dates by the marks the codes had before this
    // run, kept at its first start, so a code the list emptied keeps its own start of validity.
    const std::optional<form::KeptSet> marked = form::KeepSetOnce(
        f, QStringLiteral("Load_Sang2011 selfsang"),
        QStringLiteral("SELECT bss_code FROM selfsang WHERE NOT (bss_perfect='' OR bss_perfect IS NULL)"));
    if (marked || !form::InRun(f)) {   // else the run cannot keep them: left undone, named
        QList<RefusedCode> refused;
        {
            db::Transaction tx(f.Db2002);
            Lines dating{"UPDATE selfsang SET", " bss_perdate1='19990101',", " bss_perdate2='99991231'",
                         " WHERE (bss_perfect='' OR bss_perfect IS NULL)"};
            if (marked && !marked->taken) {
                dating << " AND bss_code NOT IN (SELECT kpt_key FROM " + marked->table + " WHERE kpt_step = :kept)";
                run(f.qry_tmp, dating, {{"kept", marked->step}});
            } else {
                run(f.qry_tmp, dating);
            }
            {
                Reader r(f.DqSelf, {"SELECT * FROM ysang", " ORDER BY byb_code"});
                int n = 0;
                for (; !r.eof(); r.next()) {
                    syncRow(f, r, refused);
                    if (++n % kRowsPerRepaint == 0) f.ProcessMessages();
                }
            }
            run(f.qry_tmp, {"UPDATE selfsang SET", " bss_perdate1='19990101',", " bss_perdate2='99991231'",
                            " WHERE (bss_perdate1='' OR bss_perdate1 IS NULL OR bss_perdate2='' OR bss_perdate2 IS NULL)"});
            tx.commit();
        }
        for (const RefusedCode& c : refused)
            f.WarnUndone(c.code + QStringLiteral("\r") + c.name, QStringLiteral("selfsang ") + c.code, c.why,
                         platform::MsgType::Information);
    }
    reloadNanchisang(f);
}

void Load_Ysang2011(form::TForm1& f) {
    reloadYsang(f);
    reloadNanchisang(f);
}

void Update_EdiCode2011(form::TForm1& f) {
    run(f.qry_tmp, {"UPDATE ysuga SET bys_hang='01', bys_mok='06'", " WHERE bys_code='AH200'"});
    run(f.qry_tmp, {"UPDATE ysuga2 SET bys_hang='01', bys_mok='06'", " WHERE bys_code='AH200'"});
    Load_Ysang2011(f);

    f.DataFile = form::dataFolder() + QLatin1String(kDeletedSangFile);
    // A refused update is named and leaves the run undone, so that its next start dates the
    // code; the list goes on. A failure of the server ends the run.
    for (const QString& code : deletedCodes(f)) {
        f.ProcessMessages();
        form::RowStep(f, QStringLiteral("selfsang ") + code, [&] {
            run(f.qry_tmp, {"update selfsang set bss_perdate2 = '20101231', ", "  bss_deldate='20110101' ",
                            " WHERE bss_edi = :code"},
                {{"code", code}});
        });
        form::RowStep(f, QStringLiteral("ysang ") + code, [&] {
            run(f.qry_tmp, {"update ysang set byb_perdate2= '20101231', ", "  byb_deldate='20110101' ",
                            " WHERE byb_code = :code"},
                {{"code", code}});
        });
    }
}

void Update_SelfSangNm2011(form::TForm1& f) {
    Reader r(f.DqSelf, {"SELECT * FROM ysang", " ORDER BY byb_code, byb_seq DESC"});
    copyNames(f, r, false);
}

void Restore_SangName(form::TForm1& f) {
    Reader r(f.DqSelf, {"SELECT * FROM ysang_old", " ORDER BY byb_code"});
    copyNames(f, r, true);
}

void Update_PerfectSang2011(form::TForm1& f) {
    QStringList alternatives;
    for (const char* code : kPerfectCodes) alternatives << QStringLiteral("bss_edi = '") + QLatin1String(code) + "'";
    run(f.qry_tmp, {"update selfsang set bss_perfect='Y',bss_perdate1='20110101',bss_perdate2='99991231'",
                    " WHERE " + alternatives.join(QStringLiteral(" OR "))});
}

}  // namespace refcodes
