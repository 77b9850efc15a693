#include "refcodes/reference_loads.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/drive.h"
#include "refcodes/disease_tables.h"
#include "refcodes/selfcd_cleanup.h"
#include "refcodes/steps.h"

#include <QFileInfo>

namespace refcodes {

namespace {

enum class Trial { Fits, Refused, NoTable };

QString trialName(const QString& table) { return table + QStringLiteral("_loadchk"); }

// Loads the data file into a trial table made like `table`; the trial table stays for the
// caller to read and drop. A refusal of the server is answered with its text in `reason`;
// a failure of the server ends the run.
Trial trialLoad(db::Query& q, const QString& table, const QString& dataFile, QString& reason) {
    const QString trial = trialName(table);
    tables::guarded(q, QStringLiteral("drop table ") + trial);
    const QString create = CopyCreateText(q, table, trial);
    if (create.isEmpty()) return Trial::NoTable;
    try {
        tables::exec(q, create);
        tables::exec(q, tables::loadClause(trial, dataFile));
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) {
            tables::guarded(q, QStringLiteral("drop table ") + trial);
            throw;
        }
        reason = e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
        return Trial::Refused;
    }
    return Trial::Fits;
}

bool fileHere(shell::TForm1& f, const QString& fileName) {
    f.DataFile = tables::dataFolder() + fileName;
    return QFileInfo(platform::mapPath(f.DataFile)).isFile();
}

void warn(shell::TForm1& f, const QString& text) {
    f.ui.messageBox(platform::MsgType::Warning, text, platform::Buttons::Ok);
}

// Empties the table and loads the file, both guarded, once the file has loaded into the trial
// table. A missing table is left to the guards, as before: nothing happens and nothing is shown.
void reloadExisting(shell::TForm1& f, db::Query& q, const QString& table, const QString& fileName,
                    const QString& missingText, const QString& emptyText) {
    if (!fileHere(f, fileName)) {
        warn(f, missingText);
        return;
    }
    QString reason;
    const Trial t = trialLoad(q, table, f.DataFile, reason);
    tables::guarded(q, QStringLiteral("drop table ") + trialName(table));
    if (t == Trial::Refused) warn(f, refusedFileText(fileName, reason));
    if (t != Trial::Fits) return;
    tables::guarded(q, emptyText);
    tables::guarded(q, tables::loadClause(table, f.DataFile));
}

}  // namespace

void Load_YPharm(shell::TForm1& f, const QString& fileName) {
    tables::progress(f, QStringLiteral("약국수가 작업을 진행중 입니다. "), tables::Labels::MainOneTool);
    reloadExisting(f, f.qry_Field, QStringLiteral("ypharm"), fileName,
                   QStringLiteral("약국수가 관련된 파일(") + fileName + QStringLiteral(")이 없습니다."),
                   QStringLiteral("TRUNCATE TABLE ypharm "));
}

void Load_YPharm201101(shell::TForm1& f) { Load_YPharm(f, QStringLiteral("ypharm201101.dat")); }

void Load_VacAddDat(shell::TForm1& f) {
    for (const char* name : {"vacpart", "vactime", "vactype", "vacvolm", "basevac"}) {
        const QString table = QLatin1String(name);
        const QString file = table + QStringLiteral(".dat");
        reloadExisting(f, f.qry_Field, table, file,
                       QStringLiteral("예방접종 추가 파일(") + file + QStringLiteral(")이 없습니다."),
                       QStringLiteral("delete from ") + table);
    }
}

void Load_KocesCard(shell::TForm1& f) {
    reloadExisting(f, f.qry_Field, QStringLiteral("cardinfo"), QStringLiteral("cardoffice.dat"),
                   QStringLiteral("코세스 카드사관련 파일(cardoffice.dat)이 없습니다."),
                   QStringLiteral("delete from cardinfo"));
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_cardtrack"), QStringLiteral("varchar"), QStringLiteral("40"), {});
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_augubun"), QStringLiteral("varchar"), QStringLiteral("1"), {});
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_junmun"), QStringLiteral("varchar"), QStringLiteral("10"), {});
    f.Modify3(QStringLiteral("optioninfo"), QStringLiteral("xpt_clm26"), QStringLiteral("varchar"), QStringLiteral("8"), {});
}

void Load_JongStnd(shell::TForm1& f) {
    db::Query& q = f.qry_Field;
    const QString fileName = QStringLiteral("stndrate100101.dat");
    if (!fileHere(f, fileName)) return;
    QString reason;
    const Trial t = trialLoad(q, QStringLiteral("stndrate"), f.DataFile, reason);
    if (t == Trial::Fits) {
        // A row of the file that another date or grade already holds would make the load fail
        // after the deletes, and the two grades' rows would be lost.
        tables::Statement s(q, {QStringLiteral("SELECT COUNT(*) AS cnt FROM stndrate_loadchk c, stndrate s"),
                                QStringLiteral(" WHERE s.xst_date = c.xst_date AND s.xst_grade = c.xst_grade"),
                                QStringLiteral("   AND NOT (s.xst_date = '20000101' AND s.xst_grade IN ('4','5'))")});
        const qint64 clashes = s.open().field(QStringLiteral("cnt")).toLongLong();
        if (clashes > 0)
            reason = QStringLiteral("파일의 %1개 행이 남겨둘 기준정보와 같은 일자, 종별입니다.").arg(clashes);
    }
    tables::guarded(q, QStringLiteral("drop table stndrate_loadchk"));
    if (!reason.isEmpty()) {
        warn(f, refusedFileText(fileName, reason));
        return;
    }
    // Without stndrate (t == NoTable) the first delete ends the run, as it always did.
    tables::exec(q, QStringLiteral("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='4'"));
    tables::exec(q, QStringLiteral("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='5'"));
    tables::guarded(q, tables::loadClause(QStringLiteral("stndrate"), f.DataFile));
}

}  // namespace refcodes
