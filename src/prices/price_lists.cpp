#include "prices/price_lists.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/run_steps.h"
#include "form/task_frame.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "prices/change_log.h"
#include "refcodes/steps.h"

#include <algorithm>
#include <optional>

#include <QFileInfo>
#include <QSet>

namespace prices {

using form::Statement;

const QStringList kDrugWords = {QStringLiteral("TMP_YYAKA"), QStringLiteral("YYAKA")};
const QStringList kFeeWords = {QStringLiteral("TMP_YNSUGA"), QStringLiteral("TMP_YBSUGA"),
                               QStringLiteral("YBSUGA"), QStringLiteral("YNSUGA")};
const QStringList kMaterialWords = {QStringLiteral("YIJAERYE")};

QString FileDate(const QString& boxText, const QStringList& words) {
    QString s = boxText.toUpper();
    s.remove(QStringLiteral("C:\\TAVIX\\DB\\DATA\\"), Qt::CaseSensitive);
    s.remove(QStringLiteral(".DAT"), Qt::CaseSensitive);
    for (const QString& w : words) s.remove(w, Qt::CaseSensitive);
    return s;
}

namespace {

bool ticked(const form::TForm1& f, const char* box) { return f.checked(QLatin1String(box)); }
QString boxText(const form::TForm1& f, const char* edit) { return f.edit(QLatin1String(edit)).text; }

}  // namespace

QString DrugFileDate(const form::TForm1& f) {
    if (!ticked(f, "chkYYak")) return {};
    return FileDate(boxText(f, ticked(f, "chkTot_Yaka") ? "edt_yyaka" : "edt_yyaka_tmp"), kDrugWords);
}

QString FeeFileDate(const form::TForm1& f) {
    if (ticked(f, "chkSugaDanwi")) return QStringLiteral("20100201");
    if (!ticked(f, "ChkYSuga")) return {};
    return FileDate(boxText(f, ticked(f, "chkTot_Suga") ? "edt_ybsuga" : "edt_ybsuga_tmp"), kFeeWords);
}

QString MaterialFileDate(const form::TForm1& f) {
    if (!ticked(f, "ChkYJaeryo")) return {};
    return FileDate(boxText(f, "edt_Jaeryo"), kMaterialWords);
}

void ShowStatus(form::TForm1& f, const QString& text) {
    form::StatusBar& sb = f.statusBar();
    sb.panels[0] = text;
    sb.panels[1].clear();
    form::ShowStep(f, text);
    // The load that follows processes no messages: the bar shows its text from the start.
    f.RepaintNow();
}

void ClearStatus(form::TForm1& f) {
    form::StatusBar& sb = f.statusBar();
    sb.panels[0].clear();
    sb.panels[1].clear();
    f.ProcessMessages();
}

bool ListColumn::number() const {
    return QLatin1String(type) == QLatin1String("integer") || QLatin1String(type) == QLatin1String("smallint");
}

QString ListTable::createText(const QString& as) const {
    const QString table = as.isEmpty() ? QString::fromLatin1(name) : as;
    QString sql = QStringLiteral("CREATE TABLE \"DBA\".\"%1\" (\n").arg(table);
    for (const ListColumn& c : columns) {
        QString def = QStringLiteral(" \"%1\" %2 %3")
                          .arg(QLatin1String(c.name), QLatin1String(c.type),
                               c.notNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
        if (c.dflt) def += QStringLiteral(" DEFAULT ") + QLatin1String(c.dflt);
        sql += def + QStringLiteral(",\n");
    }
    QStringList keyColumns;
    if (key.empty()) keyColumns << QLatin1String(columns[0].name) << QLatin1String(columns[1].name);
    for (const char* k : key) keyColumns << QLatin1String(k);
    sql += QStringLiteral(" PRIMARY KEY (\"%1\")\n)").arg(keyColumns.join(QStringLiteral("\",\"")));
    return sql;
}

QStringList ListTable::indexTexts() const {
    QStringList out;
    for (const auto& [index, column] : indexes)
        out << QStringLiteral("CREATE INDEX %1 ON DBA.%2(%3 ASC)")
                   .arg(QLatin1String(index), QLatin1String(name), QLatin1String(column));
    return out;
}

QString ListFile(const QString& boxText, FileTest test) {
    const QString path = test == FileTest::Trimmed ? boxText.trimmed() : boxText;
    const QString folder = form::dataFolder();
    if (!path.startsWith(folder, Qt::CaseInsensitive)) return {};
    // The server reads the file by this path: it must stay in the data folder, links resolved.
    const QString rest = path.mid(folder.size());
    if (rest.isEmpty() || rest.contains('/')) return {};
    for (const QString& part : rest.split('\\'))
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".")) return {};
    const QString local = platform::mapPath(path);
    if (!QFileInfo(local).isFile() || !form::inDataFolder(local)) return {};
    return path;
}

QString ListFileName(const QString& boxText, const QString& pattern) {
    QString name = boxText.trimmed();
    name = name.mid(std::max(name.lastIndexOf('\\'), name.lastIndexOf('/')) + 1);
    if (name.isEmpty() || name == QStringLiteral("해당파일 없음")) return pattern;
    return name;
}

QString ListFileNotRegular(const QString& boxText) {
    const QString path = boxText.trimmed();
    if (!path.startsWith(form::dataFolder(), Qt::CaseInsensitive)) return {};
    return platform::notRegularFile(platform::mapPath(path));
}

void ListMissing(form::TForm1& f, const QString& head, const QString& table, const QString& boxText,
                 const QString& pattern) {
    const QString dir = f.DataDir.isEmpty() ? form::dataFolder() : f.DataDir;
    const QString name = ListFileName(boxText, pattern);
    ListNotLoaded(f, table);
    // A FIFO or a folder under the list's name is no missing file: the site must learn what it is.
    if (const QString why = ListFileNotRegular(boxText); !why.isEmpty()) {
        f.WarnUndone(name + QStringLiteral(" 파일이 ") + why + QStringLiteral("\r파일을 ") + dir +
                         QStringLiteral(" 에 복사한후 실행하십시요"),
                     name, why);
        return;
    }
    f.WarnUndone(head + dir + QStringLiteral(" 에 복사한후 실행하십시요"), name);
}

QString DrugLogDate(const form::TForm1& f) { return LogDateKey(f.YakaListDate); }

QString MaterialLogDate(const form::TForm1& f) {
    const QString from = LoadedFrom(f, QStringLiteral("yjaeryo"));
    return from.isEmpty() ? QString() : LogDateKey(FileDate(from, kMaterialWords));
}

bool ListLoaded(const form::TForm1& f, const QString& table) { return f.LoadedLists.count(table) > 0; }

QString LoadedFrom(const form::TForm1& f, const QString& table) {
    const auto it = f.LoadedLists.find(table);
    return it == f.LoadedLists.end() ? QString() : it->second;
}

void ListNotLoaded(form::TForm1& f, const QString& table) { f.LoadedLists.erase(table); }

namespace {

// The load failed or gave no row: the list stays as it was.
// `why`: what kept the file from being the list, named with it where the run says what it
// left undone (the file is there; the administrator must learn what is wrong with it).
bool listNotLoaded(form::TForm1& f, db::Query& q, const QString& name, const QString& path,
                   const QString& errorLine, const QString& why) {
    // A staging list keeps no rows of an earlier run to be merged in this one's place.
    if (name.endsWith(QStringLiteral("_tmp"))) form::guarded(q, QStringLiteral("DELETE FROM ") + name);
    f.LoadedLists.erase(name);
    f.LoadErrors += errorLine;
    f.LeaveUndone(ListFileName(path, name), why);
    return false;
}

// Loads the file into `table` (made by `create`). Empty when it did; otherwise why not: the
// server's words where it refused the table or a line of the file, or that the file gives no
// row (empty, or blank lines only), which is no list.
QString loadInto(db::Query& q, const QString& create, const QString& table, const QString& quotedPath) {
    // A failing server ends the run; a refusal is why the file is no list.
    QString refused = form::Refusal([&] { form::exec(q, create); });
    if (refused.isEmpty()) refused = form::Refusal([&] { form::exec(q, form::loadClause(table, quotedPath)); });
    if (!refused.isEmpty()) return refused;
    Statement s(q, QStringLiteral("SELECT COUNT(*) AS cnt FROM ") + table);
    if (s.open().str(QStringLiteral("cnt")).toLongLong() > 0) return {};
    return QStringLiteral("행이 없는 파일");
}

// The columns of a table as the catalogue names them, lower case; none when it has no table.
QSet<QString> tableColumns(db::Query& q, const QString& table) {
    QSet<QString> out;
    Statement s(q, QStringLiteral("SELECT cname FROM syscolumns WHERE tname = :tname"));
    s.bind(QStringLiteral("tname"), table);
    db::Query& r = s.open();
    for (r.first(); !r.eof(); r.next()) out.insert(r.str(QStringLiteral("cname")).toLower());
    return out;
}

// Copies into `into` the rows of `from` whose key `into` lacks, of the codes (the key's first
// column) `into` holds: a code the new list no longer carries goes with it. A column `from` lacks stays
// NULL, a required text column without a value takes the empty text; a row without a value in
// a required number column (a price) is no row of the list and is not copied. Empty when it did
// (or `from` is no table); otherwise the server's words of its refusal.
QString keepRows(db::Query& q, const ListTable& t, const QString& from, const QString& into) {
    const QSet<QString> had = tableColumns(q, from);
    if (had.isEmpty()) return {};
    QStringList cols, values, match, where;
    for (const ListColumn& c : t.columns) {
        const QString name = QLatin1String(c.name);
        const bool there = had.contains(name.toLower());
        if (c.notNull && c.number()) {
            if (!there) return {};
            where << QStringLiteral("o.%1 IS NOT NULL").arg(name);
        }
        if (!there && !c.notNull) continue;
        cols << name;
        values << (!there ? QStringLiteral("''") : c.notNull && !c.number() ? QStringLiteral("COALESCE(o.%1, '')").arg(name)
                                                                             : QStringLiteral("o.") + name);
    }
    QStringList key;
    if (t.key.empty()) key << QLatin1String(t.columns[0].name) << QLatin1String(t.columns[1].name);
    for (const char* k : t.key) key << QLatin1String(k);
    for (const QString& k : key) match << QStringLiteral("n.%1 = o.%1").arg(k);
    where << QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2 = o.%2)").arg(into, key[0]);
    where << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 n WHERE %2)").arg(into, match.join(QStringLiteral(" AND ")));
    return form::Refusal([&] {
        form::exec(q, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 o WHERE %5")
                          .arg(into, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), from,
                               where.join(QStringLiteral(" AND "))));
    });
}

// The date of the row of `table` nearest to a row of `other` (its code column `code`, its date
// column `date`) that a site flag comes from: the greatest on or before (`before`: "<=") or
// before ("<") the other row's date; for a date before every row of its code, the earliest.
// The setters flag every date of a drug, so a row put before them is the drug's as well.
QString nearestFlagDate(const QString& table, const QString& other, const QString& code, const QString& date,
                        const char* before) {
    return QStringLiteral("COALESCE((SELECT MAX(p.%3) FROM %1 p WHERE p.%2 = %4.%2 AND p.%3 %5 %4.%3),"
                          " (SELECT MIN(p.%3) FROM %1 p WHERE p.%2 = %4.%2))")
        .arg(table, code, date, other, QLatin1String(before));
}

// Gives each row of `into` whose site flag the list leaves empty the flag of its code's row in
// `from` nearest its date: the row of the same date, or for a date `from` lacks the one of the
// greatest date before it, or for a date before every row of the code its earliest. A flag set
// on one date stays on that date and the rows that follow it. Empty when it did (or `from` has
// no such flag); otherwise the server's words.
QString carrySiteFlags(db::Query& q, const ListTable& t, const QString& from, const QString& into) {
    if (t.siteFlags.empty()) return {};
    const QSet<QString> had = tableColumns(q, from);
    const QString code = QLatin1String(t.columns[0].name), date = QLatin1String(t.columns[1].name);
    for (const char* f : t.siteFlags) {
        const QString flag = QLatin1String(f);
        if (!had.contains(flag.toLower())) continue;
        const QString refused = form::Refusal([&] {
            form::exec(q, QStringLiteral("UPDATE %1 SET %2 = 'Y' WHERE COALESCE(%2, '') = '' AND"
                                         " (SELECT o.%2 FROM %4 o WHERE o.%3 = %1.%3 AND o.%5 = %6) = 'Y'")
                              .arg(into, flag, code, from, date, nearestFlagDate(from, into, code, date, "<=")));
        });
        if (!refused.isEmpty()) return refused;
    }
    return {};
}

}  // namespace

bool LoadListTable(form::TForm1& f, const ListTable& t, const QString& path, const QString& errorLine,
                   bool keepOtherRows) {
    db::Query& q = f.qry_tmp;
    const QString name = QString::fromLatin1(t.name);
    const QString work = name + QStringLiteral("_load");
    const QString old = name + QStringLiteral("_old");
    QString quoted = path;
    quoted.replace('\'', QStringLiteral("''"));

    // A file of blanks only, or that cannot be read, is no list before the server is asked.
    if (const QString unfit = form::dataFileUnfit(platform::mapPath(path), nullptr); !unfit.isEmpty())
        return listNotLoaded(f, q, name, path, errorLine, unfit);

    // A work table left by an interrupted load goes first.
    form::guarded(q, QStringLiteral("drop table ") + work);

    if (f.Db2002.schemaStatementsInTransactions()) {
        // Where the database keeps schema statements inside a transaction (the embedded
        // server), the list is dropped, made anew and loaded in one: a refused file or a
        // failure puts the old list back, and no rename makes the server parse its schema.
        std::optional<db::Transaction> tx(std::in_place, f.Db2002);
        form::guarded(q, QStringLiteral("drop table ") + old);   // left by a swap cut short
        const bool kept =
            keepOtherRows && form::guarded(q, QStringLiteral("alter table %1 rename %2").arg(name, old));
        if (!kept) form::guarded(q, QStringLiteral("drop table ") + name);
        QString why = loadInto(q, t.createText(), name, quoted);
        if (why.isEmpty() && kept) why = carrySiteFlags(q, t, old, name);
        if (why.isEmpty() && kept) {
            why = keepRows(q, t, old, name);
            if (why.isEmpty()) form::exec(q, QStringLiteral("drop table ") + old);
        }
        if (!why.isEmpty()) {
            tx.reset();
            return listNotLoaded(f, q, name, path, errorLine, why);
        }
        for (const QString& index : t.indexTexts()) form::guarded(q, index);
        tx->commit();
        f.LoadedLists[name] = path;
        return true;
    }

    QString why = loadInto(q, t.createText(work), work, quoted);
    if (why.isEmpty() && keepOtherRows) why = carrySiteFlags(q, t, name, work);
    if (why.isEmpty() && keepOtherRows) why = keepRows(q, t, name, work);
    if (!why.isEmpty()) {
        form::guarded(q, QStringLiteral("drop table ") + work);
        return listNotLoaded(f, q, name, path, errorLine, why);
    }

    // The loaded list takes the old one's place; the old one goes only once it has. SQL
    // Anywhere commits each schema statement, so the list is renamed away first.
    db::Transaction tx(f.Db2002);
    form::guarded(q, QStringLiteral("drop table ") + old);   // left by a swap cut short
    const bool hadList = form::guarded(q, QStringLiteral("alter table %1 rename %2").arg(name, old));
    try {
        form::exec(q, QStringLiteral("alter table %1 rename %2").arg(work, name));
    } catch (...) {
        if (hadList) form::guarded(q, QStringLiteral("alter table %1 rename %2").arg(old, name));
        form::guarded(q, QStringLiteral("drop table ") + work);
        throw;
    }
    if (hadList) form::guarded(q, QStringLiteral("drop table ") + old);
    for (const QString& index : t.indexTexts()) form::guarded(q, index);
    tx.commit();
    f.LoadedLists[name] = path;
    return true;
}

void PutListRow(db::Query& q, const ListTable& t, const QStringList& values, int width,
                const QSet<QString>* present) {
    const size_t n = width < 0 ? t.columns.size() : std::min(t.columns.size(), size_t(width));
    auto value = [&](size_t i) -> QVariant {
        if (int(i) >= values.size()) return QVariant();
        const QString& v = values[int(i)];
        if (t.columns[i].number() && v.isEmpty()) return QVariant();
        return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v);
    };
    const QString name = QString::fromLatin1(t.name);
    const QString code = QLatin1String(t.columns[0].name), date = QLatin1String(t.columns[1].name);

    auto written = [&](size_t i) {
        return i < n &&
               (!present || i < 2 || present->contains(QString::fromLatin1(t.columns[i].name).toLower()));
    };
    QStringList sets;
    for (size_t i = 2; i < t.columns.size(); ++i)
        if (written(i)) sets << QStringLiteral("%1 = :v%2").arg(QLatin1String(t.columns[i].name)).arg(i);
    qint64 updated = 0;
    {
        Statement s(q, {QStringLiteral("UPDATE %1 SET %2").arg(name, sets.join(QStringLiteral(", "))),
                        QStringLiteral(" WHERE %1 = :v0 AND %2 = :v1").arg(code, date)});
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (written(i)) s.bind(QStringLiteral(":v%1").arg(i), value(i));
        s.exec();
        updated = s.query().rowsAffected();
    }
    if (updated > 0) return;

    QStringList cols, marks;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (!written(i)) continue;
        cols << QLatin1String(t.columns[i].name);
        marks << QStringLiteral(":v%1").arg(i);
    }
    Statement s(q, {QStringLiteral("INSERT INTO %1 (%2)").arg(name, cols.join(QStringLiteral(", "))),
                    QStringLiteral(" VALUES (%1)").arg(marks.join(QStringLiteral(", ")))});
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (written(i)) s.bind(QStringLiteral(":v%1").arg(i), value(i));
    s.exec();
}

int MergeListTable(form::TForm1& f, const QString& from, const ListTable& into) {
    qint64 rows = 0;
    {
        Statement s(f.adoQry, QStringLiteral("SELECT COUNT(*) AS cnt FROM ") + from);
        rows = s.open().str(QStringLiteral("cnt")).toLongLong();
    }
    if (rows == 0) return 0;

    // A list of a site that has not taken a later release lacks the columns that release adds
    // (the drug list's byy_pack and byy_jungsin). They are left out while the staging rows
    // leave them empty; a value for one ends the run before any row is copied.
    const QString name = QString::fromLatin1(into.name);
    QSet<QString> present;
    db::Table table(&f.Db2002);
    table.tableName = name;
    table.open();
    for (const QString& c : table.fieldNames()) present.insert(c.toLower());
    QStringList missing;
    for (size_t i = 2; i < into.columns.size(); ++i)
        if (!present.contains(QString::fromLatin1(into.columns[i].name).toLower()))
            missing << QString::fromLatin1(into.columns[i].name);
    const QString code = QLatin1String(into.columns[0].name), date = QLatin1String(into.columns[1].name);
    if (!missing.isEmpty()) {
        Statement s(f.adoQry, QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                  .arg(code, date, missing.join(QStringLiteral(", ")), from));
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            for (const QString& column : missing)
                if (!q.str(column).isEmpty())
                    throw form::RunError(QStringLiteral("%1 테이블에 %2 컬럼이 없어 %3 의 %4 %5 행을 옮길 수 없습니다.")
                                              .arg(name, column, from, q.str(code), q.str(date)));
    }

    // Each staging row replaces the list's row of its code and date, or is added: one update of
    // the rows the list holds, one insert of the others. The staging table's key is the list's,
    // so no row meets another of its own key. A NULL text is stored as the empty text; a number
    // column holds numbers or NULL only (the server refuses an empty text there).
    // A site flag the staging row leaves empty is the one of the code's row valid at its date:
    // the row it replaces keeps its own, a row added takes that of the code's row of the
    // greatest date before it, or of its earliest row where it comes before them all. No
    // statement here takes it away from a row.
    auto siteFlag = [&into](const QString& column) {
        return std::any_of(into.siteFlags.begin(), into.siteFlags.end(),
                           [&column](const char* f) { return column == QLatin1String(f); });
    };
    QStringList sets, cols, values;
    for (size_t i = 0; i < into.columns.size(); ++i) {
        const ListColumn& c = into.columns[i];
        const QString column = QLatin1String(c.name);
        if (i >= 2 && !present.contains(column.toLower())) continue;
        const bool flag = i >= 2 && !c.number() && siteFlag(column);
        const QString value =
            i < 2 || c.number() ? QStringLiteral("t.") + column
            : flag ? QStringLiteral("CASE WHEN COALESCE(t.%1, '') <> '' THEN t.%1 WHEN (SELECT k.%1 FROM %2 k"
                                    " WHERE k.%3 = t.%3 AND k.%4 = %5) = 'Y' THEN 'Y' ELSE '' END")
                         .arg(column, name, code, date, nearestFlagDate(name, QStringLiteral("t"), code, date, "<"))
                   : QStringLiteral("COALESCE(t.%1, '')").arg(column);
        cols << column;
        values << value;
        if (i < 2) continue;
        sets << QStringLiteral("%1.%2 = %3")
                    .arg(name, column,
                         flag ? QStringLiteral("CASE WHEN COALESCE(t.%1, '') <> '' THEN t.%1 WHEN %2.%1 = 'Y'"
                                               " THEN 'Y' ELSE '' END")
                                    .arg(column, name)
                              : value);
    }
    // The merge whole or not at all: a failure or a killed run leaves the list as it was.
    db::Transaction tx(f.Db2002);
    if (!sets.isEmpty())
        form::exec(f.adoIns, QStringLiteral("UPDATE %1, %2 t SET %3 WHERE %1.%4 = t.%4 AND %1.%5 = t.%5")
                                 .arg(name, from, sets.join(QStringLiteral(", ")), code, date));
    form::exec(f.adoIns, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 t WHERE NOT EXISTS"
                                        " (SELECT 1 FROM %1 x WHERE x.%5 = t.%5 AND x.%6 = t.%6)")
                             .arg(name, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), from,
                                  code, date));
    tx.commit();
    return int(rows);
}

// The price files the run finds, with their bytes' digests: what a price run reads.
QString PriceFilesRead(const form::TForm1& f) {
    return ListFilesRead(f, {"edt_yyaka", "edt_yyaka_tmp", "edt_yyaka_bi", "edt_ybsuga", "edt_ybsuga_tmp", "edt_yhsuga",
                             "edt_yhsuga_tmp", "edt_ynsuga", "edt_ynsuga_tmp", "edt_Jaeryo", "edt_dur", "edt_Double"});
}

QString FeeFilesRead(const form::TForm1& f) {
    return ListFilesRead(f, {"edt_ybsuga", "edt_ybsuga_tmp", "edt_yhsuga", "edt_yhsuga_tmp", "edt_ynsuga", "edt_ynsuga_tmp"});
}

QString ListFilesRead(const form::TForm1& f, std::initializer_list<const char*> edits) {
    QStringList paths;
    for (const char* edit : edits)
        if (f.find(QLatin1String(edit))) paths << f.edit(QLatin1String(edit)).text;
    return form::FilesFingerprint(paths);
}

}  // namespace prices
