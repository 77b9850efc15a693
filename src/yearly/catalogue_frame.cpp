#include "yearly/catalogue_frame.h"

#include "db/error_class.h"
#include "db/database.h"
#include "form/form1.h"

#include <QDir>
#include <QFile>

namespace yearly {

namespace {

const QString kResultFile = QStringLiteral("AddField_Result.txt");
const QString kRunLogMemo = QStringLiteral("필드추가작업");

// Leaves the query closed and its text cleared however the statement ends.
using db::Borrowed;

SpecialFn findSpecial(std::span<const SpecialStep> special, int number) {
    for (const SpecialStep& s : special)
        if (s.number == number) return s.run;
    return nullptr;
}

void runSpecial(form::TForm1& f, const CatalogueStep& step, std::span<const SpecialStep> special) {
    SpecialFn fn = findSpecial(special, step.number);
    if (!fn)
        throw form::RunError(QStringLiteral("필드추가 %1단계의 작업이 없습니다.").arg(step.number));

    // A conditional key step rebuilds only while its column is outside the key; the
    // advance comes either way.
    const QString keyColumn = QString::fromUtf8(step.column);
    const bool skip = step.op == Op::Key && !keyColumn.isEmpty() &&
                      f.Chk_PrimaryKey(QString::fromUtf8(step.table), keyColumn);

    if (step.advance == Advance::FullBefore) AdvanceGauges(f, Advance::Full);
    const bool ok = skip ? true : fn(f);
    switch (step.advance) {
    case Advance::FullBefore:
    case Advance::None:
        break;
    case Advance::FullOnSuccess:
        if (ok && !skip) AdvanceGauges(f, Advance::Full);
        break;
    default:
        AdvanceGauges(f, step.advance);
        break;
    }
}

}  // namespace

void DeleteResultFile() {
    const QString path = QDir::current().filePath(kResultFile);
    if (QFile::exists(path)) QFile::remove(path);
}

void AdvanceGauges(form::TForm1& f, Advance how) {
    switch (how) {
    case Advance::None:
        return;
    case Advance::NoMessages:
        f.gg.addProgress();
        f.g_TableCheck.addProgress();
        f.gg_Tool.addProgress();
        return;
    case Advance::NoTool:
        f.gg.addProgress();
        f.ProcessMessages();
        f.g_TableCheck.addProgress();
        return;
    default:
        f.gg.addProgress();
        f.ProcessMessages();
        f.g_TableCheck.addProgress();
        f.gg_Tool.addProgress();
        return;
    }
}

void RunSteps(form::TForm1& f, std::span<const CatalogueStep> steps,
              std::span<const SpecialStep> special) {
    for (const CatalogueStep& step : steps) {
        const QString table = QString::fromUtf8(step.table);
        const QString column = QString::fromUtf8(step.column);
        switch (step.op) {
        case Op::Add:
            f.Add_Field3(table, column, QString::fromUtf8(step.type), QString::fromUtf8(step.width),
                         QString::fromUtf8(step.deflt));
            AdvanceGauges(f, step.advance);
            break;
        case Op::Modify:
            f.Modify3(table, column, QString::fromUtf8(step.type), QString::fromUtf8(step.width),
                      QString::fromUtf8(step.deflt));
            AdvanceGauges(f, step.advance);
            break;
        case Op::Rename:
            f.Rename_Field(table, column, QString::fromUtf8(step.newName));
            AdvanceGauges(f, step.advance);
            break;
        case Op::Key:
        case Op::Sql:
            runSpecial(f, step, special);
            break;
        }
    }
}

void RunCatalogue(form::TForm1& f, const Catalogue& c) {
    DeleteResultFile();

    const bool one = f.checked("ChkOne");
    const bool tool = f.checked("chkTool");
    const bool logged = c.writesRunLog && !one && !tool;
    form::LoggedRun run(f, QStringLiteral("필드추가 작업"), logged ? f.Today : QString(),
                         logged ? QStringLiteral("00") : QString());
    if (c.writesRunLog) {
        if (!one && !tool) {
            f.gg.setMax(c.gaugeMax);
            f.Write_UtilMngr(f.Today, "00", "S", "100", "", "", "", kRunLogMemo);
        }
    } else if (!one) {
        f.gg.setMax(c.gaugeMax);
    }

    RunSteps(f, c.steps, c.special);

    // The boxes are read again at the end, as the run may have changed them.
    if (!run.Finish()) return;   // the row stays open: the next run does what was left
    if (!f.checked("ChkOne") && !f.checked("chkTool")) {
        f.ShowClosingBox(QStringLiteral("필드추가 작업이 끝났습니다."));
        if (c.writesRunLog)
            f.Write_UtilMngr(f.Today, "00", "E", "100", "", "", "", kRunLogMemo);
    }
}

void execLines(db::Query& q, const QStringList& lines) {
    Borrowed b(q);
    for (const QString& l : lines) q.add(l);
    q.execSQL();
}

bool guardedLines(db::Query& q, const QStringList& lines) {
    try {
        execLines(q, lines);
        return true;
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return false;
    }
}

bool TableExists(form::TForm1& f, const QString& table) {
    db::Table t(&f.Db2002);
    t.tableName = table;
    try {
        t.open();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return false;
    }
    t.close();
    return true;
}

bool AddPrimaryKey(form::TForm1& f, db::Query& q, const QString& table, const QString& keyColumns,
                   KeyFailure onFailure) {
    const bool made = guardedLines(q, {QStringLiteral("alter table ") + table +
                                       QStringLiteral(" add primary key (") + keyColumns +
                                       QStringLiteral(") ")});
    const bool tell = onFailure == KeyFailure::Box ||
                      (onFailure == KeyFailure::BoxIfTableExists && TableExists(f, table));
    if (!made && tell)
        f.ui.messageBox(platform::MsgType::Error, table + QStringLiteral(" 테이블 키생성 실패"),
                        platform::Buttons::Ok);
    return made;
}

bool RebuildPrimaryKey(form::TForm1& f, db::Query& q, const QString& table,
                       const QList<KeyColumnFix>& notNull, const QString& keyColumns,
                       KeyFailure onFailure) {
    guardedLines(q, {QStringLiteral("alter table ") + table + QStringLiteral(" delete primary key ")});
    for (const KeyColumnFix& fix : notNull) {
        if (!fix.fill.isEmpty()) execLines(q, fix.fill);
        guardedLines(q, {QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" MODIFY  ") +
                         fix.column + QStringLiteral("  NOT NULL ")});
    }
    return AddPrimaryKey(f, q, table, keyColumns, onFailure);
}

}  // namespace yearly
