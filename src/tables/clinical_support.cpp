/*
 * Runs the clinical-support boxes. It creates the thirty worklist tables from jiwonTables one by
 * one, seeds the reception kinds in jin_gubun, and writes the module permission rows and the
 * radiology groups. Each table passes through jiwonStep, which skips a table that Chk_Table
 * reports as present and otherwise creates it with missing; a failure is logged to ErrLog and then
 * rethrown. The permission rows take their program files from environment settings with fixed
 * fallbacks. JiwonBox writes the kinds first and only then calls Add_JiwonTable.
 */
#include "tables/clinical_support.h"

#include "form/err_log.h"
#include "form/form1.h"

namespace tables {

namespace {

// An unset variable and an empty one both yield the fallback. A set value is decoded as UTF-8.
QString setting(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}

// The per-table step: a fresh table list, so a table created earlier in the run counts as
// there; an existing table, empty or not, is reported and left alone.
void jiwonStep(form::TForm1& f, const JiwonTable& t) {
    f.FillTableList();
    progress(f, t.progress, form::Labels::MainOne);
    // Chk_Table leaves its answer in f.TableFound, and only the exact string "Y" counts as
    // present.
    f.Chk_Table(t.def.name);
    if (f.TableFound == QLatin1String("Y")) {
        form::appendErrLog(QStringLiteral("- ") + t.def.name + QStringLiteral(" 테이블이 이미 존재합니다."));
        return;
    }
    try {
        missing(f, f.qry_Field, t.def);
    } catch (const std::exception&) {
        // Only what the guards let through gets here: a failure of the server, which ends the
        // run once it is on record.
        form::appendErrLog(QStringLiteral("- ") + t.def.name + QStringLiteral(" 테이블을 생성하는 중 오류발생."));
        // A bare throw rethrows the same exception object, so the caller sees its original type,
        // not a copy sliced to std::exception.
        throw;
    }
}

// One permission row of JiwonMngBox. The file member is a function that is called only when the
// row is inserted, so the setting is read at that moment.
struct Row {
    const char* cls;
    const char* sub;
    const char* explain;
    QString (*file)();
};

}  // namespace

// Each of these reads its variable on every call. For example, with TAVIX_PGFILE_PT unset the
// physiotherapy row gets "JiwonPt.exe".
QString PtProgramFile() { return setting("TAVIX_PGFILE_PT", "JiwonPt.exe"); }
QString LabProgramFile() { return setting("TAVIX_PGFILE_LAB", "JiwonExam.exe"); }
QString XrayProgramFile() { return setting("TAVIX_PGFILE_XRAY", "JiwonXray.exe"); }
QString ReadingProgramFile() { return setting("TAVIX_PGFILE_READING", "JiwonRead.exe"); }

void Add_JiwonTable(form::TForm1& f) {
    // Runs in jiwonTables order, so a parent table is handled before any table whose foreign key
    // needs it. An exception from one step ends the loop, and the later tables are not tried.
    for (const JiwonTable& t : jiwonTables()) jiwonStep(f, t);
    // Cleared once the last step is done, so the list built during the loop does not carry over to
    // later work.
    f.TableList.clear();
}

void JiwonBox(form::TForm1& f) {
    // Code and name of each reception kind. Every kind is inserted with bjg_use 'N'.
    static const char* const kKinds[][2] = {{"13", "검사접수"}, {"14", "방사선접수"}, {"15", "성인병"}, {"16", "비만"}};
    for (const auto& kind : kKinds) {
        bool none;
        {
            // One select per kind, with the code bound as a parameter. The statement is destroyed
            // at the end of its block, before the insert reuses f.qry_Field.
            form::Statement s(f.qry_Field, QStringLiteral("select * from jin_gubun where bjg_code = :code"));
            s.bind("code", QString::fromUtf8(kind[0]));
            none = s.open().eof();
        }
        // A code that is already present is left as it is, even if its name differs. Only the
        // kinds missing from the four are added.
        if (!none) continue;
        form::guarded(f.qry_Field, QStringLiteral("insert into jin_gubun (bjg_code, bjg_name, bjg_use) values (:code, :name, 'N')"),
                     {{"code", QString::fromUtf8(kind[0])}, {"name", QString::fromUtf8(kind[1])}});
    }
    // The tables come after the kinds and are created even when all four kinds were already
    // present.
    Add_JiwonTable(f);
}

void JiwonMngBox(form::TForm1& f) {
    // Two rows share the reading program: class '24' with subclasses '01' and '02'.
    static const Row kRows[] = {
        {"21", "01", "물리치료환자 및 내역관리", &PtProgramFile},
        {"22", "01", "임상병리검사 환자 및 내역관리", &LabProgramFile},
        {"23", "01", "방사선촬영 환자 및 내역관리", &XrayProgramFile},
        {"24", "01", "판독실 환자 및 내역관리", &ReadingProgramFile},
        {"24", "02", "판독실 조회", &ReadingProgramFile},
    };
    bool none;
    {
        // The check looks for any class starting with '2' in subclass '01', not for each row. For
        // example, one existing '21'/'01' row suppresses all five inserts, and '24'/'02' is never
        // looked up on its own.
        form::Statement s(f.qry_Field, QStringLiteral("select * from pg_id where xpg_class like '2%' and xpg_sclass = '01'"));
        none = s.open().eof();
    }
    if (none) {
        // All five rows go in through guarded with xpg_part '2'. r.file() reads the setting at
        // this point.
        for (const Row& r : kRows)
            form::guarded(f.qry_Field,
                         QStringLiteral("insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part) "
                                        "values (:cls, :sub, '', :explain, :file, '2')"),
                         {{"cls", QString::fromUtf8(r.cls)}, {"sub", QString::fromUtf8(r.sub)},
                          {"explain", QString::fromUtf8(r.explain)}, {"file", r.file()}});
    }
    // Code, name and kind for each radiology group, matching the three columns of jiwn_xraygu.
    static const char* const kGroups[][3] = {
        {"01", "단순촬영", "0500"}, {"02", "특수촬영", "0500"}, {"03", "CT", "0520"}, {"04", "MRI", "0510"}};
    // Runs on every call with no look-up first. On a later run the codes are already primary keys
    // of jiwn_xraygu, so what each insert does then rests on form::guarded. The values are spliced
    // in with arg, not bound as parameters.
    for (const auto& g : kGroups)
        form::guarded(f.qry_Field, QStringLiteral("insert into jiwn_xraygu (jxg_code, jxg_name, jxg_kind) values ('%1', '%2', '%3')")
                                 .arg(QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2])));
}

}  // namespace tables
