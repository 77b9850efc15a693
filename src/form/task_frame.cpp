#include "form/task_frame.h"

#include "db/error_class.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "platform/run_report.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace form {

Statement::Statement(db::Query& q, const QString& sql) : q_(q) {
    q_.close();
    q_.clear();
    q_.add(sql);
}

Statement::Statement(db::Query& q, std::initializer_list<QString> lines) : q_(q) {
    q_.close();
    q_.clear();
    for (const QString& line : lines) q_.add(line);
}

Statement::~Statement() {
    q_.clear();
    q_.close();
}

Statement& Statement::bind(const QString& name, const QVariant& value) {
    const QStringView n(name);
    q_.setParam(n.startsWith(u':') ? n.mid(1) : n, value);
    return *this;
}

void Statement::exec() { q_.execSQL(); }

db::Query& Statement::open() {
    q_.open();
    return q_;
}

int ColumnWidth(TForm1& f, const QString& table, const QString& column) {
    const bool v12 = f.DbVer == QLatin1String("1");
    try {
        Statement s(f.qry_tmp, v12 ? std::initializer_list<QString>{
                                         QStringLiteral("select a.width from systabcol a, systable b"),
                                         QStringLiteral(" where a.table_id=b.table_id "),
                                         QStringLiteral(" and b.table_name = :tname and a.column_name = :cname")}
                                   : std::initializer_list<QString>{
                                         QStringLiteral("select length from syscolumns "),
                                         QStringLiteral(" where tname = :tname and cname = :cname")});
        s.bind(QStringLiteral(":tname"), table).bind(QStringLiteral(":cname"), column);
        db::Query& q = s.open();
        return q.eof() ? 0 : q.fieldAt(0).toInt();
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return 0;
    }
}

namespace {

// The first line of a message, without the lines a server adds after it.
QString FirstLine(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    return text.section(lineEnd, 0, 0).trimmed();
}

}  // namespace

QString ServerWords(const db::Error& e) { return FirstLine(e.message()); }

QString Refusal(const std::function<void()>& statement) {
    try {
        statement();
        return {};
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        const QString words = ServerWords(e);
        return words.isEmpty() ? QStringLiteral("refused") : words;
    }
}

bool RowStep(TForm1& f, const QString& row, const std::function<void()>& statement) {
    const QString refused = Refusal(statement);
    if (!refused.isEmpty()) f.LeaveUndone(row, refused);
    return refused.isEmpty();
}

void exec(db::Query& q, const QString& sql) { Statement(q, sql).exec(); }

bool TriggerStep(TForm1& f, db::Query& q, const QString& name, const QString& sql) {
    return RowStep(f, QStringLiteral("trigger ") + name, [&] { exec(q, sql); });
}

bool TriggerStep(TForm1& f, db::Query& q, const QString& name, const QString& sql, const QString& sibling) {
    const QString refused = Refusal([&] { exec(q, sql); });
    if (refused.isEmpty()) return true;
    const std::optional<QString> other = TriggerDefinition(f, sibling);
    if (other && !other->isEmpty()) {
        platform::reportToStderr(QStringLiteral("trigger %1 not made: the server refused it (%2); trigger %3 of the same "
                                                "table carries the same changes [%4]")
                                     .arg(name, refused, sibling, f.RunContext()));
        appendErrLog(QStringLiteral("- %1 트리거를 서버가 받지 않았습니다: %2. 같은 테이블의 %3 트리거가 같은 일을 합니다.")
                         .arg(name, refused, sibling));
        return false;
    }
    f.LeaveUndone(QStringLiteral("trigger ") + name, refused);
    return false;
}

std::optional<QString> TriggerDefinition(TForm1& f, const QString& name) {
    db::Borrowed q(f.qry_Field);
    q.q.add(QStringLiteral("select trigger_defn from systrigger where trigger_name = :name"));
    q.q.setParam(QStringLiteral("name"), name);
    try {
        q.q.open();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return std::nullopt;
    }
    return q.q.eof() ? QString() : q.q.fieldAt(0).toString();
}

namespace {

// The one place that decides which failures a guarded step ignores.
template <class Bind>
bool guardedStep(db::Query& q, const QString& sql, Bind bind) {
    try {
        Statement s(q, sql);
        bind(s);
        s.exec();
        return true;
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;   // the server failed: the run ends
        return false;   // a step already done, or one whose object is missing
    }
}

}  // namespace

bool guarded(db::Query& q, const QString& sql) {
    return guardedStep(q, sql, [](Statement&) {});
}

bool guarded(db::Query& q, const QString& sql, Params params) {
    return guardedStep(q, sql, [&](Statement& s) {
        for (const auto& [name, value] : params) s.bind(name, value);
    });
}

TableListScope::TableListScope(form::TForm1& f) : f_(f) { f_.FillTableList(); }
TableListScope::~TableListScope() { f_.TableList.clear(); }

void progress(form::TForm1& f, const QString& text, Labels labels) {
    f.lbl_info.caption = text;
    f.ProcessMessages();
    f.lblOneJackup.caption = text;
    f.ProcessMessages();
    if (labels == Labels::MainOneTool) {
        f.lblToolJackup.caption = text;
        f.ProcessMessages();
    }
}

SchemaTransaction::SchemaTransaction(db::Query& q) {
    if (db::Database* d = q.database(); d && d->schemaStatementsInTransactions()) tx_.emplace(*d);
}

void SchemaTransaction::commit() {
    if (tx_) tx_->commit();
}

namespace {

// Answers whether the create succeeded.
bool build(db::Query& q, const TableDef& t) {
    const bool created = guarded(q, t.create);
    if (!created && t.afterNeedsCreate) return false;
    for (const QString& step : t.after) guarded(q, step);
    return created;
}

bool remake(db::Query& q, const TableDef& t, bool drop = true) {
    SchemaTransaction tx(q);
    if (drop) guarded(q, t.dropText());
    const bool created = build(q, t);
    tx.commit();
    return created;
}

// The table list compares names exactly while the server ignores case, so a table stored in
// other letters looks missing here. Only the server can tell whether it holds rows; one that
// does is an existing table and is left alone like any other. A table the server cannot read
// counts as empty, which covers a table truly missing.
bool holdsRows(form::TForm1& f, const TableDef& t) { return !f.Chk_TableEmpty(t.name); }

QList<std::pair<QString, QString>> createTextItems(const QString& create);

// While an older release is started again: the "table.column" names (lower case) the field
// catalogues of that release and the ones before it add, rename to or modify; null otherwise.
const QSet<QString>* olderColumns = nullptr;

// While an older release is started again, an empty table with a column its create text lacks,
// or a character column wider than the create makes it, may hold a later release's shape,
// which a remake would lose: it stays as it is. A column this release's catalogues or older
// ones add, rename to or modify does not count: a later shape had dropped or narrowed it and
// the catalogue has just given it back, so the remake is the one a run in release order made.
// A table without every column of the create (but those catalogues give) is no later shape
// of it but an older one or the site's own, made again as in release order. Outside such a run
// an empty table takes its create's shape.
bool laterShape(form::TForm1& f, const TableDef& t) {
    if (!olderColumns) return false;
    const QStringList has = f.TableColumns(t.name);   // none when missing: nothing to lose
    const QString table = t.name.toLower() + QLatin1Char('.');
    QHash<QString, QString> made;   // lower-case name: definition
    for (const auto& [name, definition] : createTextItems(t.create)) made.insert(name.toLower(), definition);
    QSet<QString> present;
    for (const QString& c : has) present.insert(c.toLower());
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        if (!present.contains(it.key()) && !olderColumns->contains(table + it.key())) return false;
    static const QRegularExpression charType(QStringLiteral("^(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& c : has) {
        if (olderColumns->contains(table + c.toLower())) continue;
        const auto it = made.constFind(c.toLower());
        if (it == made.cend()) return true;   // a column the shape lacks
        const QRegularExpressionMatch m = charType.match(*it);
        if (m.hasMatch() && ColumnWidth(f, t.name, c) > m.captured(1).toInt()) return true;   // widened
    }
    return false;
}

// The wider table still gets the keys, indexes and rows the create's after-steps give it: a
// parent made again before it took its foreign key with it. What is there refuses them.
void keepWider(db::Query& q, const TableDef& t) {
    if (t.afterNeedsCreate) return;
    for (const QString& step : t.after) guarded(q, step);
}

}  // namespace

OlderReleaseAgain::OlderReleaseAgain(QSet<QString> catalogueColumns)
    : columns_(std::move(catalogueColumns)), outer_(olderColumns) {
    olderColumns = &columns_;
}
OlderReleaseAgain::~OlderReleaseAgain() { olderColumns = outer_; }
bool OlderReleaseAgain::active() { return olderColumns != nullptr; }

namespace {

// The column items of a create text: each column's name (quotes taken off) and the words of
// its definition after the name.
QList<std::pair<QString, QString>> createTextItems(const QString& create) {
    QList<std::pair<QString, QString>> out;
    const qsizetype open = create.indexOf('(');
    int depth = 0;
    QChar quote;
    QString item;
    auto take = [&out](QString text) {
        text = text.trimmed();
        if (text.startsWith('"')) {
            const qsizetype end = text.indexOf('"', 1);
            out.append({text.mid(1, end - 1), text.mid(end + 1).trimmed()});
            return;
        }
        qsizetype end = 0;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == '_')) ++end;
        const QString word = text.left(end);
        static const QStringList notColumns = {"PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "CONSTRAINT"};
        if (!word.isEmpty() && !notColumns.contains(word, Qt::CaseInsensitive))
            out.append({word, text.mid(end).trimmed()});
    };
    for (qsizetype i = open < 0 ? create.size() : open + 1; i < create.size(); ++i) {
        const QChar c = create[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            take(item);
            item.clear();
            break;
        } else if (c == ',' && depth == 0) {
            take(item);
            item.clear();
            continue;
        }
        item += c;
    }
    if (out.isEmpty()) throw std::logic_error("no column list in the create text: " + create.left(60).toStdString());
    return out;
}

}  // namespace

QStringList createTextColumns(const QString& create) {
    QStringList out;
    for (const auto& [name, definition] : createTextItems(create)) out << name;
    return out;
}

bool keepsLaterShape(form::TForm1& f, const TableDef& t) { return laterShape(f, t); }

TableOutcome missingOrEmptyOutcome(form::TForm1& f, db::Query& q, const TableDef& t) {
    f.Chk_Table(t.name);
    if (holdsRows(f, t)) return TableOutcome::HoldsRows;
    if (laterShape(f, t)) {
        keepWider(q, t);
        return TableOutcome::LaterShapeKept;
    }
    return remake(q, t) ? TableOutcome::Made : TableOutcome::CreateRefused;
}

bool missingOrEmpty(form::TForm1& f, db::Query& q, const TableDef& t) {
    const TableOutcome o = missingOrEmptyOutcome(f, q, t);
    return o == TableOutcome::Made || o == TableOutcome::CreateRefused;
}

bool missing(form::TForm1& f, db::Query& q, const TableDef& t) {
    f.Chk_Table(t.name);
    if (f.TableFound == QLatin1String("Y")) return false;
    if (holdsRows(f, t)) return false;
    if (laterShape(f, t)) {
        keepWider(q, t);
        return false;
    }
    remake(q, t, !t.noDrop);
    return true;
}

void everyRun(form::TForm1& f, db::Query& q, const TableDef& t) {
    f.Chk_Table(t.name);   // asked, as every table task does; the answer does not matter here
    remake(q, t);
}

void everyRunUntested(db::Query& q, const TableDef& t) { remake(q, t); }

QString dataFolder() { return QStringLiteral("c:\\tavix\\db\\data\\"); }

bool inDataFolder(const QString& localPath) {
    const QString root = QFileInfo(platform::mapPath(dataFolder())).canonicalFilePath();
    const QString file = QFileInfo(localPath).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

QString loadClause(const QString& table, const QString& dataFile) {
    return QStringLiteral("load table ") + table + QStringLiteral(" from '") + dataFile +
           QStringLiteral("' format 'ascii' quotes on escapes on strip off delimited by ',' ");
}

QString TableDef::createTextAs(const QString& otherName) const {
    const QRegularExpression head(
        QStringLiteral("^(\\s*CREATE\\s+TABLE\\s+)(?:\"?DBA\"?\\s*\\.\\s*)?\"?") +
            QRegularExpression::escape(name) + QStringLiteral("\"?(?=[\\s(])"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(create);
    // Every create text of a task names its own table; one that does not is the task's fault.
    if (!m.hasMatch()) throw std::logic_error("the create text of " + name.toStdString() + " does not name it");
    return m.captured(1) + QStringLiteral("\"DBA\".\"") + otherName + '"' + create.mid(m.capturedEnd());
}

QString refusedFileText(const QString& fileName, const QString& serverText) {
    return QStringLiteral("자료 파일(") + fileName +
           QStringLiteral(")을 읽을 수 없어 기존 자료를 그대로 둡니다.\r") + serverText;
}

QString noRowsText() { return QStringLiteral("행이 없는 파일"); }

QString dataFileUnfit(const QString& localPath, bool* missing) {
    QFile file;
    QString why;
    bool absent = false;
    const bool opened = platform::openRegularRead(file, localPath, &why, &absent);
    if (missing) *missing = absent;
    if (!opened) return absent ? QString() : why;
    // The server loads nothing from such a file and reports no error: the table would be
    // emptied for it. A DOS end-of-file mark ends the data as the server reads it.
    bool start = true;
    while (!file.atEnd()) {
        QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty()) return file.errorString();
        if (start && chunk.startsWith("\xEF\xBB\xBF")) chunk.remove(0, 3);
        start = false;
        for (const char c : chunk) {
            if (c == '\x1A') return noRowsText();
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return {};
        }
    }
    return noRowsText();
}

namespace {

QString errorMessage(const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::Error*>(&e); d && !d->message().isEmpty()) return d->message();
    return QString::fromUtf8(e.what());
}

// On the way out of a failure: the drop's own error must not hide the failure.
void dropQuietly(db::Query& q, const QString& table) noexcept {
    try {
        guarded(q, QStringLiteral("drop table ") + table);
    } catch (...) {
    }
}

}  // namespace

bool reloadThroughTrial(form::TForm1& f, db::Query& q, const TrialReload& r) {
    f.DataFile = dataFolder() + r.fileName;
    bool missing = false;
    if (const QString unfit = dataFileUnfit(platform::mapPath(f.DataFile), &missing); !unfit.isEmpty()) {
        f.WarnUndone(refusedFileText(r.fileName, unfit), r.fileName, unfit);
        return false;
    }
    if (missing) {
        // A load that warns did not do its work; one skipped without a word is not wanted.
        if (!r.missingText.isEmpty()) f.WarnUndone(r.missingText, r.fileName);
        return false;
    }
    const QString trial = r.table + QStringLiteral("_loadchk");
    guarded(q, QStringLiteral("drop table ") + trial);
    if (const QString create = r.trialCreate(trial); !create.isEmpty()) {
        bool fits = true;
        QString reason;
        try {
            exec(q, create);
            exec(q, loadClause(trial, f.DataFile));
            {
                Statement count(q, QStringLiteral("SELECT COUNT(*) AS cnt FROM ") + trial);
                if (count.open().fieldAt(0).toLongLong() == 0) reason = noRowsText();
            }
            if (reason.isEmpty() && r.check) reason = r.check(trial);
            fits = reason.isEmpty();
        } catch (const std::exception& e) {
            if (!db::isRefusal(e)) {
                dropQuietly(q, trial);
                throw;   // the server failed: the run ends
            }
            fits = false;
            reason = errorMessage(e);
        }
        guarded(q, QStringLiteral("drop table ") + trial);
        if (!fits) {
            f.WarnUndone(refusedFileText(r.fileName, reason), r.fileName, FirstLine(reason));
            return false;
        }
    }
    SchemaTransaction tx(q);
    if (r.replace) r.replace();
    guarded(q, loadClause(r.table, f.DataFile));
    if (r.afterLoad) r.afterLoad();
    tx.commit();
    return true;
}

bool reloadDataFile(form::TForm1& f, db::Query& q, const TableDef& t, const QString& fileName,
                    const QString& missingText) {
    TrialReload r{t.name, fileName, missingText, [&t](const QString& trial) { return t.createTextAs(trial); }};
    r.replace = [&] {
        guarded(q, t.dropText());
        build(q, t);
    };
    return reloadThroughTrial(f, q, r);
}

bool insertIfMissing(db::Query& q, const QString& select, const QStringList& inserts) {
    bool none;
    {
        Statement s(q, select);
        none = s.open().eof();
    }
    if (!none) return false;
    insertEveryRun(q, inserts);
    return true;
}

void insertEveryRun(db::Query& q, const QStringList& inserts) {
    for (const QString& sql : inserts) guarded(q, sql);
}

void gaugeStep(form::TForm1& f) {
    f.gg1.addProgress(1);
    f.g_TableCheck.addProgress(1);
    f.gg_Tool.addProgress(1);
    f.ProcessMessages();
}

}  // namespace form
