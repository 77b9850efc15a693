#include "yearly/catalogue_frame.h"

#include "db/error_class.h"
#include "db/database.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "yearly/year_copy.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <optional>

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

// ---- A column step on a year's table reaches the later years of its family ----------------
// The year copy never alters a table that exists, so a year copied from its base before a
// catalogue gave the base a column (the first 2010 preparation tool taken on a site before the
// 2008-10 bundle) would lack it for good, and so would every year copied from it.

// The site's tables of a year (a name ending with a year from 2000), by family: read once per
// run, on the first step that names a year's table (no step makes or drops one).
class YearTables {
public:
    explicit YearTables(form::TForm1& f) : f_(f) {}
    // The tables of the same family as `table` in the years after its own, in year order:
    // "ocswch2009" -> ocswch2010, ocswch2011. None for a table whose name ends with no year.
    QStringList laterThan(const QString& table) {
        const QRegularExpressionMatch m = pattern().match(table);
        if (!m.hasMatch()) return {};
        if (!read_) {
            read_ = true;
            form::Statement s(f_.qry_Field, QStringLiteral("select table_name from systable"));
            for (db::Query& r = s.open(); !r.eof(); r.next()) {
                const QString name = r.str("table_name");
                const QRegularExpressionMatch n = pattern().match(name);
                if (n.hasMatch()) families_[n.captured(1)].insert(n.captured(2).toInt(), name);
            }
        }
        const auto family = families_.constFind(m.captured(1));
        if (family == families_.constEnd()) return {};
        QStringList later;
        for (auto it = family->upperBound(m.captured(2).toInt()); it != family->end(); ++it) later << it.value();
        return later;
    }

private:
    static const QRegularExpression& pattern() {
        static const QRegularExpression yearly(QStringLiteral("^(.+)(20\\d\\d)$"));
        return yearly;
    }
    form::TForm1& f_;
    bool read_ = false;
    QHash<QString, QMap<int, QString>> families_;
};

std::optional<CatalogueColumn> columnOf(form::TForm1& f, const QString& table, const QString& column) {
    for (const CatalogueColumn& c : readColumns(f.qry_Field, table))
        if (c.name == column) return c;
    return std::nullopt;
}

// A catalogue read refused (no catalogue view) carries nothing; a server failure ends the run.
template <typename Fn>
void carrying(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
    }
}

bool hasForm(const CatalogueColumn& c, const QString& type, const QString& width) {
    return c.coltype.compare(type, Qt::CaseInsensitive) == 0 && c.length == width;
}

// An addition: once the step's own table has the column, every later year that lacks it gets
// it as the step gave it.
void addStep(form::TForm1& f, YearTables& years, const CatalogueStep& step) {
    const QString table = QString::fromUtf8(step.table), column = QString::fromUtf8(step.column);
    const QString type = QString::fromUtf8(step.type), width = QString::fromUtf8(step.width);
    const QString deflt = QString::fromUtf8(step.deflt);
    f.Add_Field3(table, column, type, width, deflt);
    carrying([&] {
        const QStringList later = years.laterThan(table);
        if (later.isEmpty() || !columnOf(f, table, column)) return;
        for (const QString& t : later) f.Add_Field3(t, column, type, width, deflt);
    });
}

// A change: once the step's own table has the new form, a later year's column takes it where
// it is still as the step found its own table's (a copy made before the change), or of the
// step's type and narrower. A wider one, or one of another form, is a later release's and stays.
void modifyStep(form::TForm1& f, YearTables& years, const CatalogueStep& step) {
    const QString table = QString::fromUtf8(step.table), column = QString::fromUtf8(step.column);
    const QString type = QString::fromUtf8(step.type), width = QString::fromUtf8(step.width);
    const QString deflt = QString::fromUtf8(step.deflt);
    QStringList later;
    std::optional<CatalogueColumn> before;
    carrying([&] {
        later = years.laterThan(table);
        if (!later.isEmpty()) before = columnOf(f, table, column);
    });
    f.Modify3(table, column, type, width, deflt);
    if (!before) return;
    carrying([&] {
        const std::optional<CatalogueColumn> now = columnOf(f, table, column);
        if (!now || !hasForm(*now, type, width)) return;
        for (const QString& t : later) {
            const std::optional<CatalogueColumn> c = columnOf(f, t, column);
            if (!c) continue;
            const bool asCopied = c->coltype == before->coltype && c->length == before->length &&
                                  c->defaultText == before->defaultText;
            const bool narrower = c->coltype.compare(type, Qt::CaseInsensitive) == 0 && c->length.toInt() < width.toInt();
            if (asCopied || narrower) f.Modify3(t, column, type, width, deflt);
        }
    });
}

// A rename: once the step's own table has the new name, a later year that still has the old
// one and not the new one takes it too.
void renameStep(form::TForm1& f, YearTables& years, const CatalogueStep& step) {
    const QString table = QString::fromUtf8(step.table), column = QString::fromUtf8(step.column);
    const QString newName = QString::fromUtf8(step.newName);
    f.Rename_Field(table, column, newName);
    carrying([&] {
        const QStringList later = years.laterThan(table);
        if (later.isEmpty() || !columnOf(f, table, newName)) return;
        for (const QString& t : later)
            if (columnOf(f, t, column)) f.Rename_Field(t, column, newName);
    });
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
    YearTables years(f);
    for (const CatalogueStep& step : steps) {
        switch (step.op) {
        case Op::Add:
            addStep(f, years, step);
            AdvanceGauges(f, step.advance);
            break;
        case Op::Modify:
            modifyStep(f, years, step);
            AdvanceGauges(f, step.advance);
            break;
        case Op::Rename:
            renameStep(f, years, step);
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
    // A run of an earlier day that did not end is this run: its row and what it kept.
    const QString day = !logged ? QString() : form::InRun(f) ? f.Today : form::RunRowDate(f, QStringLiteral("00"));
    form::LoggedRun run(f, QStringLiteral("필드추가 작업"), day, logged ? QStringLiteral("00") : QString());
    if (c.writesRunLog) {
        if (!one && !tool) {
            f.gg.setMax(c.gaugeMax);
            f.Write_UtilMngr(day, "00", "S", "100", "", "", "", kRunLogMemo);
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
            f.Write_UtilMngr(day, "00", "E", "100", "", "", "", kRunLogMemo);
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
