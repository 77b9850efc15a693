#include "db/database.h"

#include "db/odbc_backend.h"
#include "platform/drive.h"
#include "platform/own_library.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>

namespace db {

namespace {

class EmbeddedBackend : public Backend {
public:
    explicit EmbeddedBackend(std::unique_ptr<server::Connection> c) : conn_(std::move(c)) {}
    server::Result execute(const QString& sql, const QVariantList& params) override {
        return conn_->execute(sql, params);
    }
    server::Result query(const QString& sql, const QVariantList& params) override { return conn_->query(sql, params); }
    QStringList tableNames() override { return conn_->tableNames(); }
    int connectionNumber() override { return conn_->number(); }
    bool begin() override {
        conn_->begin();
        return true;
    }
    void commit() override { conn_->commit(); }
    void rollback() override { conn_->rollback(); }
    bool schemaStatementsInTransactions() const override { return true; }

private:
    std::unique_ptr<server::Connection> conn_;
};

// A timeout in whole seconds from 1 to 86400; unset: `fallback`. No value means "wait for ever".
int timeoutSetting(const QProcessEnvironment& env, const QString& name, int fallback) {
    const QString v = env.value(name).trimmed();
    if (v.isEmpty()) return fallback;
    bool ok = false;
    const int seconds = v.toInt(&ok);
    if (!ok || seconds < 1 || seconds > 86400)
        throw Error(QStringLiteral("%1 must be a number of seconds from 1 to 86400, not '%2'").arg(name, v));
    return seconds;
}

}  // namespace

std::unique_ptr<Backend> makeOdbcBackend(const QString& connectionName, const ConnectionSettings& settings,
                                         const QString& password) {
    QString why;
    auto entry = reinterpret_cast<OdbcEntry>(
        platform::ownLibraryFunction(QString::fromLatin1(kOdbcModule), kOdbcEntry, &why));
    if (!entry) throw Error(QStringLiteral("The ODBC module cannot be loaded: %1").arg(why), {}, QStringLiteral("08001"));
    return std::unique_ptr<Backend>(entry(connectionName, settings, password));
}

QString odbcSourceName(const QString& typed) {
    QString why;
    auto entry = reinterpret_cast<OdbcSourceNameEntry>(
        platform::ownLibraryFunction(QString::fromLatin1(kOdbcModule), kOdbcSourceNameEntry, &why));
    if (!entry) return typed;
    QString resolved;
    entry(typed, &resolved);
    return resolved;
}

ConnectionSettings defaultSettings() {
    ConnectionSettings s;
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString server = env.value("TAVIX_SERVER").trimmed();
    if (server.compare("odbc", Qt::CaseInsensitive) == 0) {
        s.kind = ConnectionSettings::Kind::Odbc;
        s.dataSource = env.value("TAVIX_ODBC_DSN", "Tavix");
        s.loginTimeout = timeoutSetting(env, QStringLiteral("TAVIX_ODBC_LOGIN_TIMEOUT"), s.loginTimeout);
        s.statementTimeout = timeoutSetting(env, QStringLiteral("TAVIX_ODBC_STATEMENT_TIMEOUT"), s.statementTimeout);
    } else if (server.isEmpty() || server.compare("embedded", Qt::CaseInsensitive) == 0) {
        s.databaseFile = platform::mapPath(QStringLiteral("C:\\Tavix\\Db\\Tavix.db"));
    } else {
        // A mistyped choice must not quietly become the embedded server.
        throw Error(QStringLiteral("TAVIX_SERVER must be 'embedded' or 'odbc', not '%1'").arg(server));
    }
    return s;
}

void Database::open(const ConnectionSettings& settings, const QString& password) {
    close();
    if (settings.kind == ConnectionSettings::Kind::Odbc) {
        backend_ = makeOdbcBackend(databaseName_, settings, password);
    } else {
        backend_ = std::make_unique<EmbeddedBackend>(server::Connection::connect(
            settings.databaseFile, settings.user, password, databaseName_));
    }
}

void Database::close() {
    backend_.reset();
    depth_ = 0;
}

Backend& Database::backend(const QString& sql) {
    if (!backend_)
        throw Error(QStringLiteral("Database %1 is not connected").arg(databaseName_), sql, QStringLiteral("08003"));
    return *backend_;
}

server::Result Database::execute(const QString& sql, const QVariantList& params) {
    return backend(sql).execute(sql, params);
}

server::Result Database::query(const QString& sql, const QVariantList& params) {
    return backend(sql).query(sql, params);
}

QStringList Database::tableNames() {
    return backend().tableNames();
}

int Database::connectionNumber() { return backend_ ? backend_->connectionNumber() : 0; }

bool Database::begin() {
    const bool opened = backend().begin();
    if (opened) ++depth_;
    return opened;
}

void Database::commit() {
    backend().commit();
    if (depth_ > 0) --depth_;
}

void Database::rollback() {
    if (depth_ > 0) --depth_;
    if (backend_) backend_->rollback();
}

Transaction::Transaction(Database& db) : db_(db), open_(db.begin()) {}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.rollback();
    } catch (...) {
        // The connection is gone or failing: its transaction is lost with it.
    }
}

void Transaction::commit() {
    if (!open_) return;
    db_.commit();   // a failed commit is undone by the destructor
    open_ = false;
}

QString bindNamedParams(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {            // copy a quoted text or name whole
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0) j = n;
            out += sql.mid(i, j - i);
            i = j - 1;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_') &&
                   (i == 0 || sql[i - 1] != ':')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            if (names) names->append(sql.mid(i + 1, j - i - 1));
            out += '?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// A row's value that its column refuses: a text too long, a value that is no number or date,
// a number out of range, NULL where none is allowed.
// Its state, which the embedded server leaves empty: the state names what the words no longer
// alone decide once the row is added to them. Empty for any other error.
QString valueErrorState(const Error& e) {
    const QString state = e.sqlState();
    for (const char* s : {"22001", "22003", "22018", "23502"})
        if (state == QLatin1String(s)) return state;
    const QString m = e.message();
    static const QRegularExpression range(QStringLiteral("^Value .* out of range for destination"));
    static const QRegularExpression null(QStringLiteral("^Column '.*' in table '.*' cannot be NULL$"));
    QString named;
    if (m.startsWith(QLatin1String("Cannot convert "))) named = QStringLiteral("22018");
    else if (m.startsWith(QLatin1String("Right truncation of string data"))) named = QStringLiteral("22001");
    else if (range.match(m).hasMatch()) named = QStringLiteral("22003");
    else if (null.match(m).hasMatch()) named = QStringLiteral("23502");
    if (named.isEmpty()) return {};
    return state.isEmpty() ? named : state;   // a server's own state for it stays
}

// "행: <table> (<name> '<value>', ...)": the tables the statement updates, or the table it
// inserts into or reads first, and its values by name.
QString rowOfStatement(const QString& statement, const QStringList& names, const QVariantList& values) {
    static const QRegularExpression table(
        QStringLiteral("^\\s*(?:UPDATE\\s+(.+?)\\s+SET\\b|(?:INSERT\\s+INTO|DELETE\\s+FROM|SELECT\\b.*?\\bFROM)\\s+([\\w.\"]+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = table.match(statement);
    QStringList shown;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        const QVariant& v = values[i];
        shown << names[i] + (v.isNull() || !v.isValid() ? QStringLiteral(" NULL")
                                                        : QStringLiteral(" '") + v.toString() + QLatin1Char('\''));
    }
    shown.removeDuplicates();
    QString t = m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
    t.remove(QLatin1Char('"'));
    return QStringLiteral("행: %1 (%2)").arg(t, shown.join(QStringLiteral(", ")));
}

// A text with its markers replaced, and their names in lower case (as setParam keeps them).
struct MarkedText {
    QString sql;
    QStringList names;
};

// The tasks send a few texts again and again with other values, through query components
// that alternate between them: each text's markers are replaced once.
const MarkedText& markedText(const QString& text) {
    static thread_local QHash<QString, MarkedText> known;
    if (auto it = known.constFind(text); it != known.cend()) return *it;
    if (known.size() >= 1024) known.clear();
    MarkedText m;
    QStringList names;
    m.sql = bindNamedParams(text, &names);
    for (const QString& n : names) m.names << n.toLower();
    return *known.insert(text, std::move(m));
}

}  // namespace

namespace {

// Whether `name` is `lower` (a name in lower case) ignoring case, as toLower() compares them.
bool sameName(const QString& lower, QStringView name) {
    for (const QChar c : name)
        if (c.unicode() >= 0x80) return name.toString().toLower() == lower;
    if (name.size() != lower.size()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= 'A' && c <= 'Z') c = char16_t(c + ('a' - 'A'));
        if (c != lower[i].unicode()) return false;
    }
    return true;
}

}  // namespace

void Query::clear() {
    SQL.clear();
    // Names once bound stay for the next statement; a component that bound many lets go.
    if (params_.size() > 64) params_.clear();
    for (Param& p : params_) p.set = false;
}

void Query::setParam(QStringView name, const QVariant& value) {
    QStringView n = name;
    if (n.startsWith(u':')) n = n.mid(1);
    for (Param& p : params_) {
        if (sameName(p.name, n)) {
            p.value = value;
            p.set = true;
            return;
        }
    }
    params_.push_back({n.toString().toLower(), value, true});
}

server::Result Query::run(bool query) {
    if (!db_) throw Error(QStringLiteral("Query has no database"));
    if (SQL != lastLines_) {
        const MarkedText& m = markedText(text());
        lastSql_ = m.sql;
        lastNames_ = m.names;
        lastLines_ = SQL;
    }
    const QString& sql = lastSql_;
    const QStringList& names = lastNames_;
    QVariantList values;
    values.reserve(names.size());
    for (const QString& name : names) {
        const auto it = std::find_if(params_.begin(), params_.end(),
                                     [&](const Param& p) { return p.set && p.name == name; });
        if (it == params_.end())
            throw Error(QStringLiteral("Parameter '%1' has no value").arg(name), text());
        values << it->value;
    }
    try {
        return query ? db_->query(sql, values) : db_->execute(sql, values);
    } catch (const Error& e) {
        const QString state = valueErrorState(e);
        if (state.isEmpty() || names.isEmpty()) throw;
        // A value of a row the column refuses: the site finds the row by its table and the
        // statement's values (its key among them), which the server's words leave out.
        throw Error(e.message() + QStringLiteral("\r") + rowOfStatement(text(), names, values), e.statement(), state);
    }
}

void Query::open() {
    close();
    result_ = run(true);   // kept packed: a wide result costs what its values hold
    active_ = true;
    row_ = 0;
}

void Query::execSQL() {
    close();
    result_ = run(false);
}

void Query::close() {
    active_ = false;
    row_ = 0;
    result_ = server::Result();
}

QVariant Query::field(const QString& name) const {
    if (eof()) throw Error(QStringLiteral("No current row for field '%1'").arg(name), text());
    int idx = int(result_.columns.indexOf(name));
    for (int i = 0; idx < 0 && i < result_.columns.size(); ++i)
        if (result_.columns[i].compare(name, Qt::CaseInsensitive) == 0) idx = i;
    if (idx < 0) throw Error(QStringLiteral("Field '%1' not found").arg(name), text());
    return valueAt(idx);
}

QVariant Query::fieldAt(int index) const {
    if (eof() || index < 0 || index >= result_.columns.size())
        throw Error(QStringLiteral("No field %1 in the current row").arg(index), text());
    return valueAt(index);
}

void Table::open() {
    close();
    if (!db_) throw Error(QStringLiteral("Table has no database"));
    QString name = tableName;
    const int dot = name.lastIndexOf('.');
    if (dot >= 0) name = name.mid(dot + 1);
    name.remove('"');
    // The table must exist: reading no rows still names its columns in order.
    const server::Result cols =
        db_->execute(QStringLiteral("SELECT * FROM \"%1\" WHERE 1 = 0").arg(name));
    fields_ = cols.columns;
    const server::Result idx = db_->execute(
        QStringLiteral("SELECT iname FROM sysindexes WHERE tname = ? ORDER BY iname"), {name});
    for (const auto& row : idx.rows) indexes_ << row.value(0).toString();
    active_ = true;
}

}  // namespace db
