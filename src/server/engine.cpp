#include "server/engine.h"
#include "server/file_guard.h"

#include "platform/safe_walk.h"

#include "server/catalog_views.h"
#include "server/heap_top.h"
#include "server/key_failures.h"
#include "server/sa_functions.h"
#include "server/statement_cache.h"
#include "server/stored_numerics.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace server {

QString connectionDroppedMessage() { return QStringLiteral("Connection was terminated"); }

int lockTimeoutMs() {
    const QString v = qEnvironmentVariable("TAVIX_LOCK_TIMEOUT").trimmed();
    if (v.isEmpty()) return 30000;
    bool ok = false;
    const double seconds = v.toDouble(&ok);
    if (!ok || seconds < 0 || seconds > 86400)
        throw Error(QStringLiteral("TAVIX_LOCK_TIMEOUT must be a number of seconds from 0 to 86400, not '%1'").arg(v));
    return int(seconds * 1000);
}

QString failureState(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QLatin1String(kStateLockTimeout);
    case SQLITE_FULL: return QLatin1String(kStateDiskFull);
    case SQLITE_NOMEM: return QLatin1String(kStateNoMemory);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return QLatin1String(kStateIo);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM:
    case SQLITE_NOLFS: return QLatin1String(kStateSystem);
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return QLatin1String(kStateInterrupted);
    default: return {};
    }
}

namespace {

// SQLite makes the journal files of a database beside it, and where this user may not make
// files in that folder it says only "attempt to write a readonly database": the folder is named.
QString unwritableFolderNote(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file) return {};
    const QString folder = QFileInfo(QString::fromUtf8(file)).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0) return {};
    // A pinned folder is named by its own path, not its descriptor's.
    return QStringLiteral(" (this user may not make files in the folder %1, where the server keeps the database's "
                          "journal files beside it: let this user make files there, or run as the user who may)")
        .arg(QString::fromStdString(platform::shownPath(folder.toStdString())));
}

// SQLite names no file where it finds one damaged: the site must know which to restore.
QString damagedFileNote(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file) return {};
    return QStringLiteral(" (database file %1)").arg(QString::fromUtf8(file));
}

}  // namespace

Error sqliteError(sqlite3* db, int rc, const QString& statement, sqlite3_stmt* failed) {
    // SQLite reports some writes on a full disk as I/O errors (the shared-memory file of the
    // write-ahead log, grown at the first read of a handle): the system's cause tells.
    if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN) {
        if (const QString link = takeRefusedOpen(); !link.isEmpty())
            return Error(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + QStringLiteral(" (") + link + ')',
                         statement, failureState(rc));
    }
    if (db && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN)) {
        const int e = sqlite3_system_errno(db);
        if (e == ENOSPC || e == EDQUOT)
            return Error(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)) + QStringLiteral(" (%1: %2)")
                             .arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromLocal8Bit(std::strerror(e))),
                         statement, QLatin1String(kStateDiskFull));
    }
    const QString state = failureState(rc);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        int seconds = 30;
        try {
            seconds = (lockTimeoutMs() + 999) / 1000;
        } catch (const Error&) {
        }
        return Error(QStringLiteral("database is locked: another connection held its lock longer than "
                                    "the lock timeout (%1 s)").arg(seconds),
                     statement, state);
    }
    const QString m = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_READONLY) return Error(m + unwritableFolderNote(db), statement, state);
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) return Error(m + damagedFileNote(db), statement, state);
    if (!state.isEmpty()) return Error(m, statement, state);
    if (std::optional<QString> key = foreignKeyFailure(db, failed)) return Error(*key, statement);
    return Error(keyFailureMessage(db, m), statement);
}

// ---------------------------------------------------------------------------------------
// SQLite helpers

namespace {

QString sqliteMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

}  // namespace

void bindValue(sqlite3_stmt* st, int i, const QVariant& v, QByteArray* utf8) {
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(st, i, qint64(v.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray s = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QTime: {
        const QByteArray s = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        if (utf8) {
            *utf8 = v.toString().toUtf8();
            sqlite3_bind_text(st, i, utf8->constData(), int(utf8->size()), SQLITE_STATIC);
            return;
        }
        const QByteArray s = v.toString().toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(shownNumber(sqlite3_column_double(st, i)));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

namespace {

struct StmtGuard {
    sqlite3_stmt* st = nullptr;
    ~StmtGuard() { sqlite3_finalize(st); }
};

// The compiled questions for each handle's header values: SQLite's schema version and the
// count of the server's own schema text edits.
struct HeaderStatements {
    sqlite3_stmt* schema = nullptr;
    sqlite3_stmt* edits = nullptr;
};
std::mutex& versionMutex() {
    static std::mutex m;
    return m;
}
QHash<sqlite3*, HeaderStatements>& versionStatements() {
    static QHash<sqlite3*, HeaderStatements> statements;
    return statements;
}

// A value of the database header; these pragmas never make the handle parse the schema.
int headerValue(sqlite3* db, sqlite3_stmt* HeaderStatements::*which, const char* sql) {
    sqlite3_stmt* st = nullptr;
    {
        std::lock_guard lock(versionMutex());
        st = versionStatements().value(db).*which;
    }
    if (!st) {
        if (const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); rc != SQLITE_OK) {
            sqlite3_finalize(st);
            throw sqliteError(db, rc, QString::fromLatin1(sql));
        }
        std::lock_guard lock(versionMutex());
        versionStatements()[db].*which = st;
    }
    const int rc = sqlite3_step(st);
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    if (rc != SQLITE_ROW) {
        const Error e = sqliteError(db, rc, QString::fromLatin1(sql));
        sqlite3_reset(st);
        throw e;
    }
    sqlite3_reset(st);
    return value;
}

}  // namespace

int textEditsOf(sqlite3* db) { return headerValue(db, &HeaderStatements::edits, "PRAGMA main.user_version"); }

int sqliteSchemaVersionOf(sqlite3* db) {
    return headerValue(db, &HeaderStatements::schema, "PRAGMA main.schema_version");
}

qint64 schemaVersionOf(sqlite3* db) {
    const int schema = sqliteSchemaVersionOf(db);
    return (qint64(quint32(schema)) << 32) | quint32(textEditsOf(db));
}

sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql, const QString& statement, unsigned flags) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), flags, &st, &tail); rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw sqliteError(db, rc, statement);
    }
    for (const char* p = tail; p && *p; ++p) {
        if (!isspace(static_cast<unsigned char>(*p)) && *p != ';') {
            sqlite3_finalize(st);
            throw Error(QStringLiteral("Syntax error: more than one statement in one text"), statement);
        }
    }
    return st;
}

void bindParams(sqlite3_stmt* st, const QVariantList& params, const QString& statement,
                std::vector<QByteArray>* utf8) {
    const int markers = sqlite3_bind_parameter_count(st);
    if (markers != params.size())
        throw Error(QStringLiteral("Wrong number of parameters: the statement has %1, %2 given")
                        .arg(markers).arg(params.size()),
                    statement);
    if (utf8) utf8->resize(std::max(utf8->size(), size_t(params.size())));
    for (int i = 0; i < params.size(); ++i) bindValue(st, i + 1, params[i], utf8 ? &(*utf8)[size_t(i)] : nullptr);
}

Result runSql(sqlite3* db, const QString& sql, const QVariantList& params, const QString& statement) {
    const QString shown = statement.isEmpty() ? sql : statement;
    StmtGuard g;
    g.st = prepareOne(db, sql, shown, 0);
    if (!g.st) return {};  // only blanks or comments
    bindParams(g.st, params, shown);

    Result r;
    int ncol = -1;
    for (;;) {
        const int rc = sqlite3_step(g.st);
        if (ncol < 0) {
            // Read after the first step: a statement compiled against an older schema (another
            // handle changed it) is compiled again there, and may name other columns.
            ncol = sqlite3_column_count(g.st);
            r.isQuery = ncol > 0 && sqlite3_stmt_readonly(g.st);
            for (int c = 0; c < ncol; ++c) r.columns << QString::fromUtf8(sqlite3_column_name(g.st, c));
        }
        if (rc == SQLITE_ROW) {
            QVariantList row;
            row.reserve(ncol);
            for (int c = 0; c < ncol; ++c) row << columnValue(g.st, c);
            r.rows << row;
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            throw sqliteError(db, rc, shown, g.st);
        }
    }
    if (!r.isQuery) {
        r.rowsAffected = sqlite3_stmt_readonly(g.st) ? 0 : sqlite3_changes64(db);
        r.columns.clear();
        r.rows.clear();
    }
    return r;
}

void execSql(sqlite3* db, const QString& sql, const QString& statement) {
    char* err = nullptr;
    if (const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const QString m = err ? QString::fromUtf8(err) : sqliteMessage(db);
        sqlite3_free(err);
        const QString shown = statement.isEmpty() ? sql : statement;
        if (!failureState(rc).isEmpty()) throw sqliteError(db, rc, shown);
        throw Error(translateSqliteError(m), shown);
    }
}

QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& params) {
    const Result r = runSql(db, sql, params);
    if (r.rows.isEmpty() || r.rows[0].isEmpty()) return {};
    return r.rows[0][0];
}

bool mainTableExists(sqlite3* db, const char* name) {
    const auto lookUp = [db](const char* table) {
        return sqlite3_table_column_metadata(db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    if (lookUp(name) == SQLITE_OK) return true;
    // Not found, or no schema read: sqlite_schema is found whenever SQLite has read it.
    if (const int rc = lookUp("sqlite_schema"); rc != SQLITE_OK) throw sqliteError(db, rc, {});
    // Not in the schema this handle parsed, which another handle may have changed since: a
    // statement naming the table is compiled against the file's schema, read again if it moved.
    const QByteArray probe = "SELECT 1 FROM main.\"" + QByteArray(name).replace('"', "\"\"") + '"';
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, probe.constData(), int(probe.size()), &st, nullptr);
    sqlite3_finalize(st);
    if (!failureState(rc).isEmpty()) throw sqliteError(db, rc, {});
    return rc == SQLITE_OK && lookUp(name) == SQLITE_OK;
}

Savepoint::Savepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
    execSql(db_, QStringLiteral("SAVEPOINT %1").arg(QLatin1String(name_)));
}

Savepoint::~Savepoint() {
    if (done_) return;
    const QByteArray undo = "ROLLBACK TO " + name_ + "; RELEASE " + name_;
    sqlite3_exec(db_, undo.constData(), nullptr, nullptr, nullptr);
}

void Savepoint::release() {
    execSql(db_, QStringLiteral("RELEASE %1").arg(QLatin1String(name_)));
    done_ = true;
}

QString translateSqliteError(const QString& m) {
    static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.|temp\\.)?(.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression noColumnNamed(QStringLiteral("^table (\\S+) has no column named (.+)$"));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: ([^.]+)\\.(.+)$"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: ([^.]+)\\."));
    static const QRegularExpression check(QStringLiteral("^CHECK constraint failed: __vix_(len|typ)_(.+)$"));
    QRegularExpressionMatch mm;
    if ((mm = noTable.match(m)).hasMatch())
        return QStringLiteral("Table '%1' not found").arg(mm.captured(1));
    if ((mm = noColumn.match(m)).hasMatch())
        return QStringLiteral("Column '%1' not found").arg(mm.captured(1));
    if ((mm = noColumnNamed.match(m)).hasMatch())
        return QStringLiteral("Column '%1' not found in table '%2'").arg(mm.captured(2), mm.captured(1));
    if ((mm = notNull.match(m)).hasMatch())
        return QStringLiteral("Column '%1' in table '%2' cannot be NULL").arg(mm.captured(2), mm.captured(1));
    if ((mm = unique.match(m)).hasMatch())
        return QStringLiteral("Primary key or unique index for table '%1' is not unique").arg(mm.captured(1));
    if ((mm = check.match(m)).hasMatch()) {
        if (mm.captured(1) == QLatin1String("len"))
            return QStringLiteral("Right truncation of string data (column '%1')").arg(mm.captured(2));
        return QStringLiteral("Cannot convert a value of column '%1' to its type").arg(mm.captured(2));
    }
    if (m == QLatin1String("FOREIGN KEY constraint failed"))
        return QStringLiteral("Foreign key violated: no primary key value for a foreign key, or a "
                              "row still referenced by a foreign key");
    if (m == QLatin1String("incomplete input")) return QStringLiteral("Syntax error near end of statement");
    // SQLite's words for the rest, said as the server says them.
    static const QRegularExpression near(QStringLiteral("^near \"(.*)\": syntax error$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.+)$"));
    static const QRegularExpression ambiguous(QStringLiteral("^ambiguous column name: (.+)$"));
    static const QRegularExpression arguments(QStringLiteral(R"(^wrong number of arguments to function (.+)\(\)$)"));
    static const QRegularExpression values(QStringLiteral(R"(^(table \S+ has \d+ columns but \d+ values were supplied|)"
                                                          R"(\d+ values for \d+ columns)$)"));
    static const QRegularExpression view(QStringLiteral("^cannot modify (.+) because it is a view$"));
    if ((mm = near.match(m)).hasMatch()) return QStringLiteral("Syntax error near '%1'").arg(mm.captured(1));
    if ((mm = noFunction.match(m)).hasMatch())
        return QStringLiteral("The function '%1' is not supported by the embedded server").arg(mm.captured(1));
    if ((mm = ambiguous.match(m)).hasMatch())
        return QStringLiteral("Column '%1' found in more than one table -- need a correlation name").arg(mm.captured(1));
    if ((mm = arguments.match(m)).hasMatch())
        return QStringLiteral("Wrong number of parameters to function '%1'").arg(mm.captured(1));
    if (values.match(m).hasMatch()) return QStringLiteral("Wrong number of values for INSERT");
    if ((mm = view.match(m)).hasMatch())
        return QStringLiteral("Writing rows through the view '%1' is not supported by the embedded server").arg(mm.captured(1));
    if (m.startsWith(QLatin1String("misuse of aggregate"))) return QStringLiteral("Invalid use of an aggregate function");
    if (m.startsWith(QLatin1String("sub-select returns")))
        return QStringLiteral("Subquery allowed only one select list item");
    if (m.startsWith(QLatin1String("near ")) || m.contains(QLatin1String("syntax error")))
        return QStringLiteral("Syntax error %1").arg(m);
    return m;
}

// ---------------------------------------------------------------------------------------
// Engine

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
QMap<QString, std::weak_ptr<Engine>>& registry() {
    static QMap<QString, std::weak_ptr<Engine>> r;
    return r;
}
QSet<int>& liveSerials() {
    static QSet<int> s;
    return s;
}

}  // namespace

std::shared_ptr<Engine> Engine::open(const QString& file) {
    const QString key = QFileInfo(file).absoluteFilePath();
    std::lock_guard lock(registryMutex());
    if (auto e = registry().value(key).lock()) return e;
    std::shared_ptr<Engine> e(new Engine(key));
    registry()[key] = e;
    return e;
}

Engine::Engine(QString file) : file_(std::move(file)) {
    static int lastSerial = 0;   // under the registry's mutex (open)
    serial_ = ++lastSerial;
    liveSerials().insert(serial_);
}

Engine::~Engine() {
    if (scratch_) sqlite3_close_v2(scratch_);
    std::lock_guard lock(registryMutex());
    liveSerials().remove(serial_);
    auto it = registry().find(file_);
    if (it != registry().end() && it->expired()) registry().erase(it);
}

bool Engine::live(int serial) {
    std::lock_guard lock(registryMutex());
    return liveSerials().contains(serial);
}

sqlite3* Engine::openHandle(std::optional<int>* textEdits) {
    const int timeoutMs = lockTimeoutMs();
    sqlite3* db = nullptr;
    // The file the run walked to at its start, in its folder's descriptor, when it was pinned.
    const QString openPath = QString::fromStdString(platform::pinnedOpenPath(QFile::encodeName(file_).toStdString()));
    const QByteArray path = openPath.toUtf8();
    // A file this process cannot write (a read-only copy or mount), with no changes in a
    // write-ahead log beside it: read as it stands, making no file beside it (SQLite would make
    // the log's files read-only as the database, and a later open that can write would fail on
    // them; on a read-only mount it cannot make them and reads nothing).
    const QFileInfo info(openPath);
    const bool readOnlyFile = info.exists() && !info.isWritable() && QFileInfo(openPath + QStringLiteral("-wal")).size() == 0;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") + "?immutable=1";
    // No mutex of SQLite's own per handle: every statement on a handle runs under the engine's
    // mutex (dispatch), and taking SQLite's for each column read was a twelfth of a conversion.
    const int rc = readOnlyFile
                       ? sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                       : sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString m = db ? sqliteMessage(db) : QStringLiteral("out of memory");
        if (const QString link = takeRefusedOpen(); !link.isEmpty()) m += QStringLiteral(": ") + link;
        sqlite3_close(db);
        throw Error(QStringLiteral("Unable to start specified database: %1 (%2)").arg(file_, m), {},
                    QLatin1String(kStateIo));
    }
    mapFreeHeapTop();
    sqlite3_busy_timeout(db, timeoutMs);
    // Mistyped names must fail, not turn into texts.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    try {
        if (textEdits) {
            // A file that is not a database is refused just below, in the server's words.
            try {
                *textEdits = textEditsOf(db);
            } catch (const Error&) {
                textEdits->reset();
            }
        }
        // Refuse a file that is not a database of this server before touching it.
        if (!mainTableExists(db, "__vix_user"))
            throw Error(QStringLiteral("Unable to start specified database: %1 is not a database of this server").arg(file_));
        // FULL: a statement reported as committed survives a power failure, not only a crash.
        // A page cache of 4 MB holds the pages of the schema and the catalogue of a site of a
        // thousand tables (about 2 MB); with SQLite's 2 MB every parse of the schema read them
        // again. A larger one only grows a run's memory with the site's rows.
        // A read-only file keeps the journal it has.
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
        execSql(db, QStringLiteral("PRAGMA foreign_keys=ON; %1PRAGMA synchronous=FULL; PRAGMA cache_size=-%2")
                        .arg(readOnly ? QString() : QStringLiteral("PRAGMA journal_mode=WAL; "))
                        .arg(kPageCacheKiB));
        createCatalogViews(db);
        storeNumericsExactly(*this, db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

void Engine::closeHandle(sqlite3* db) {
    {
        std::lock_guard lock(versionMutex());
        const HeaderStatements h = versionStatements().take(db);
        sqlite3_finalize(h.schema);
        sqlite3_finalize(h.edits);
    }
    Catalog::releaseStatements(db);
    sqlite3_close_v2(db);
}

namespace {

// SQLite's NOCASE folds ASCII letters only.
bool foldsAsAscii(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() > 0x7f && (c.toLower() != c || c.toUpper() != c)) return false;
    return true;
}

}  // namespace

Catalog& Engine::catalog(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const qint64 v = schemaVersionOf(db);
    if (!catalogValid_ || v != catalogSchemaVersion_) {
        catalog_ = Catalog::load(db);
        catalogValid_ = true;
        catalogSchemaVersion_ = v;
        ++generation_;
    }
    return catalog_;
}

struct Engine::NamedTables {
    qint64 version = -1;
    const Catalog* whole = nullptr;   // the cached catalogue, when it was of this version
    // By case-folded name; null: no such table. Entries stay until the version moves on, so
    // that a statement's pointers hold through its run.
    QHash<QString, std::shared_ptr<const TableInfo>> tables, views;
    QHash<QString, QStringList> children;   // childTables
};

namespace {

bool sameKeys(const QList<ForeignKeyInfo>& a, const QList<ForeignKeyInfo>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].role != b[i].role || a[i].parentTable != b[i].parentTable || a[i].columns != b[i].columns ||
            a[i].parentColumns != b[i].parentColumns)
            return false;
    return true;
}

}  // namespace

bool Engine::catalogCurrent(sqlite3* db) {
    std::lock_guard lock(mutex_);
    return catalogValid_ && schemaVersionOf(db) == catalogSchemaVersion_;
}

Catalog Engine::workingCatalog(sqlite3* db, QStringList names, const QString& index) {
    std::lock_guard lock(mutex_);
    bool ascii = foldsAsAscii(index);
    for (const QString& n : names) ascii = ascii && foldsAsAscii(n);
    if (!ascii || (catalogValid_ && schemaVersionOf(db) == catalogSchemaVersion_)) return catalog(db);
    if (!index.isEmpty()) {
        const Result r = runSql(db, QStringLiteral("SELECT table_name FROM main.__vix_table WHERE table_id IN "
                                                   "(SELECT table_id FROM main.__vix_index WHERE index_name = ?1 "
                                                   "AND kind <> 'P')"), {index});
        for (const QVariantList& row : r.rows) names << row[0].toString();
    }
    // The tables and their children as the statements before read them (namedTable).
    const std::shared_ptr<NamedTables> named = namedTables(db);
    Catalog c;
    c.partial = true;
    c.partialVersion = named->version;
    QSet<qint64> ids;
    QList<const TableInfo*> found;
    auto add = [&](const QString& name) {
        const TableInfo* t = namedTable(db, *named, name, false);
        if (!t || ids.contains(t->id)) return;
        ids.insert(t->id);
        found << t;
    };
    for (const QString& name : names) {
        add(name);
        if (const TableInfo* t = namedTable(db, *named, name, false))
            for (const QString& child : childTables(db, *named, t->name)) add(child);
    }
    std::sort(found.begin(), found.end(), [](const TableInfo* a, const TableInfo* b) { return a->id < b->id; });
    for (const TableInfo* t : found) c.tables << *t;
    c.readNextNumbers(db);
    return c;
}

void Engine::catalogCommitted(sqlite3* db, Catalog&& changed) {
    std::lock_guard lock(mutex_);
    if (changed.partial) {
        // The tables read one by one stay read for the new version, the changed ones as the
        // statement left them; which tables reference which is read again.
        catalogValid_ = false;
        auto next = std::make_shared<NamedTables>();
        next->version = schemaVersionOf(db);
        if (named_ && !named_->whole && named_->version == changed.partialVersion) {
            QSet<qint64> ids;
            QSet<QString> names;
            for (const TableInfo& t : changed.tables) {
                ids.insert(t.id);
                names.insert(t.name.toCaseFolded());
            }
            for (auto it = named_->tables.cbegin(); it != named_->tables.cend(); ++it)
                if (it.value() ? !ids.contains(it.value()->id) : !names.contains(it.key()))
                    next->tables.insert(it.key(), it.value());
            next->views = named_->views;
            // Which tables reference which stays while no key of the changed tables changed.
            bool keysKept = true;
            for (const TableInfo& t : changed.tables) {
                const std::shared_ptr<const TableInfo> before = named_->tables.value(t.name.toCaseFolded());
                keysKept = keysKept && before && before->id == t.id && sameKeys(before->foreignKeys, t.foreignKeys);
            }
            if (keysKept) next->children = named_->children;
            for (const TableInfo& t : changed.tables)
                next->tables.insert(t.name.toCaseFolded(), std::make_shared<const TableInfo>(t));
        } else if (named_ && named_->whole && named_->version == changed.partialVersion) {
            // So do the listed views read by name beside the whole catalogue (the relisting
            // replaces those it lists again).
            next->views = named_->views;
        }
        named_ = std::move(next);
        ++generation_;
        return;
    }
    const qint64 before = catalogSchemaVersion_;
    catalog_ = std::move(changed);
    catalogValid_ = true;
    catalogSchemaVersion_ = schemaVersionOf(db);
    keepNamedViews(before);
    ++generation_;
}

void Engine::catalogCommitted(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const qint64 before = catalogSchemaVersion_;
    catalogSchemaVersion_ = schemaVersionOf(db);
    keepNamedViews(before);
    ++generation_;
}

void Engine::keepNamedViews(qint64 before) {
    // This connection's statement moved the version on: the listed views read at the version
    // before stand (its relisting replaces those it lists again); the tables are read anew.
    if (!named_ || !named_->whole || named_->version != before || named_->views.isEmpty()) return;
    auto next = std::make_shared<NamedTables>();
    next->version = catalogSchemaVersion_;
    next->whole = &catalog_;
    next->views = named_->views;
    named_ = std::move(next);
}

void Engine::viewsCommitted(sqlite3* db) {
    std::lock_guard lock(mutex_);
    ++viewChanges_;
    catalog_.views = Catalog::loadViews(db);
    catalog_.listedViews.clear();
    catalog_.listedViewsRead = false;
    catalogSchemaVersion_ = schemaVersionOf(db);
    ++generation_;
}

void Engine::viewRelisted(const TableInfo& view) {
    std::lock_guard lock(mutex_);
    ++viewChanges_;
    for (TableInfo& v : catalog_.listedViews)
        if (v.id == view.id) v = view;
    // A view read by name is replaced; a statement's pointer to it is not used after.
    if (named_) named_->views.insert(view.name.toCaseFolded(), std::make_shared<const TableInfo>(view));
    ++generation_;
}

void Engine::invalidateCatalog() {
    std::lock_guard lock(mutex_);
    catalogValid_ = false;
    named_.reset();
    textEditsSeen_.reset();   // a rollback may have undone a count this engine took for its own
    ++generation_;
}

std::shared_ptr<Engine::NamedTables> Engine::namedTables(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const qint64 v = schemaVersionOf(db);
    if (catalogValid_ && v == catalogSchemaVersion_) {
        if (!named_ || named_->version != v || named_->whole != &catalog_) {
            named_ = std::make_shared<NamedTables>();
            named_->version = v;
            named_->whole = &catalog_;
        }
    } else if (!named_ || named_->version != v) {
        named_ = std::make_shared<NamedTables>();
        named_->version = v;
    }
    return named_;
}

const TableInfo* Engine::namedTable(sqlite3* db, NamedTables& named, const QString& name, bool listedView) {
    std::lock_guard lock(mutex_);
    if (named.whole && !listedView) return named.whole->find(name);
    if (!foldsAsAscii(name)) {
        Catalog& c = catalog(db);
        if (!listedView) return c.find(name);
        if (!c.listedViewsRead) {
            c.listedViews = Catalog::loadListedViews(db);
            c.listedViewsRead = true;
        }
        return c.findView(name);
    }
    auto& cache = listedView ? named.views : named.tables;
    const QString key = name.toCaseFolded();
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        std::optional<TableInfo> t = Catalog::loadTable(db, name, listedView);
        it = cache.insert(key, t ? std::make_shared<const TableInfo>(std::move(*t)) : nullptr);
    }
    return it->get();
}

QStringList Engine::childTables(sqlite3* db, NamedTables& named, const QString& parent) {
    std::lock_guard lock(mutex_);
    QStringList out;
    if (named.whole || !foldsAsAscii(parent)) {
        const Catalog& c = named.whole ? *named.whole : catalog(db);
        for (const TableInfo& t : c.tables)
            for (const ForeignKeyInfo& fk : t.foreignKeys)
                if (fk.parentTable.compare(parent, Qt::CaseInsensitive) == 0) {
                    out << t.name;
                    break;
                }
        return out;
    }
    const QString key = parent.toCaseFolded();
    auto it = named.children.constFind(key);
    if (it != named.children.constEnd()) return *it;
    out = Catalog::childNames(db, parent);
    named.children.insert(key, out);
    return out;
}

QSet<QString> Engine::viewNames(sqlite3* db) {
    std::lock_guard lock(mutex_);
    if (catalogValid_ && schemaVersionOf(db) == catalogSchemaVersion_) return catalog_.views;
    return viewTexts(db)->names;
}

namespace {

// The names a view's text holds (lower case), and whether it selects a *.
std::pair<QSet<QString>, bool> namesOfText(const QString& text) {
    QSet<QString> names;
    bool star = false;
    try {
        const QList<Token> t = tokenize(text);
        for (int k = 0; k < t.size(); ++k) {
            if (t[k].isName()) names.insert(t[k].value().toLower());
            else if (t[k].isPunct("*") && k > 0)
                star = star || t[k - 1].is("select") || t[k - 1].is("distinct") || t[k - 1].is("all") ||
                       t[k - 1].isPunct(",") || t[k - 1].isPunct(".");
        }
    } catch (const Error&) {
    }
    return {names, star};
}

}  // namespace

std::shared_ptr<const Engine::ViewTexts> Engine::viewTexts(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const int v = sqliteSchemaVersionOf(db);
    if (viewTextsValid_ && v == viewTextsVersion_) return viewTexts_;
    // The rows as SQLite holds them (name, then text): most new versions change no view, and the
    // texts read before stand without being converted again.
    QList<std::pair<QByteArray, QByteArray>> rows;
    {
        StmtGuard g;
        g.st = prepareOne(db, QStringLiteral("SELECT name, sql FROM main.sqlite_schema WHERE type = 'view'"), {}, 0);
        for (int rc; (rc = sqlite3_step(g.st)) != SQLITE_DONE;) {
            if (rc != SQLITE_ROW) throw sqliteError(db, rc, QString::fromUtf8(sqlite3_sql(g.st)));
            auto text = [&](int c) {
                return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(g.st, c)), sqlite3_column_bytes(g.st, c));
            };
            rows.append({text(0), text(1)});
        }
    }
    viewTextsVersion_ = v;
    viewTextsValid_ = true;
    if (viewTexts_ && rows == viewTextRows_) return viewTexts_;
    viewTextRows_ = rows;
    auto texts = std::make_shared<ViewTexts>();
    for (const auto& [rawName, rawSql] : rows) {
        ViewText view{QString::fromUtf8(rawName), QString::fromUtf8(rawSql), {}, false};
        if (isPrivateName(view.name)) continue;
        auto known = textNames_.constFind(view.sql);
        if (known == textNames_.constEnd()) known = textNames_.insert(view.sql, namesOfText(view.sql));
        view.names = known->first;
        view.star = known->second;
        const QString name = view.name.toLower();
        const int k = int(texts->views.size());
        texts->names.insert(name);
        texts->at.insert(name, k);
        for (const QString& n : view.names) texts->naming[n] << k;
        texts->views << std::move(view);
    }
    viewTexts_ = std::move(texts);
    return viewTexts_;
}

void Engine::viewTextsKept(sqlite3* db, int before) {
    std::lock_guard lock(mutex_);
    if (viewTextsValid_ && viewTextsVersion_ == before) viewTextsVersion_ = sqliteSchemaVersionOf(db);
}

std::shared_ptr<const ViewShape> Engine::viewShape(const QString& sqliteSql) {
    std::lock_guard lock(mutex_);
    auto it = viewShapes_.constFind(sqliteSql);
    if (it == viewShapes_.constEnd()) {
        std::optional<ViewShape> shape = viewShapeOf(sqliteSql);
        it = viewShapes_.insert(sqliteSql, shape ? std::make_shared<const ViewShape>(std::move(*shape)) : nullptr);
    }
    return *it;
}

sqlite3* Engine::scratchHandle() {
    std::lock_guard lock(mutex_);
    if (scratch_) return scratch_;
    // The server's functions come with every handle the process opens (registerServerFunctions).
    if (const int rc = sqlite3_open_v2(":memory:", &scratch_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        rc != SQLITE_OK) {
        sqlite3_close(scratch_);
        scratch_ = nullptr;
        throw sqliteError(nullptr, rc, {});
    }
    // Mistyped names must fail here too, as on the database's handles.
    sqlite3_db_config(scratch_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(scratch_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return scratch_;
}

void Engine::forgetNamedTables(bool keepViews, qint64 version) {
    std::lock_guard lock(mutex_);
    if (!keepViews || !named_ || named_->views.isEmpty()) {
        named_.reset();
        return;
    }
    auto next = std::make_shared<NamedTables>();
    next->version = version;
    next->views = named_->views;
    named_ = std::move(next);
}

quint64 Engine::viewChanges() const {
    std::lock_guard lock(mutex_);
    return viewChanges_;
}

void Engine::writeBegins(qint64 version, std::shared_ptr<NamedTables>& statementNamed) {
    std::lock_guard lock(mutex_);
    if (catalogValid_ && catalogSchemaVersion_ != version) catalogValid_ = false;
    if (named_ && named_->version != version) named_.reset();
    if (statementNamed && statementNamed->version != version) statementNamed.reset();
    takeTextEditsOfOthers(int(quint32(version)));
}

void Engine::takeTextEditsOfOthers(int edits) {
    std::lock_guard lock(mutex_);
    if (textEditsSeen_ == edits) return;
    textEditsSeen_ = edits;
    userTriggersValid_ = false;
    viewTextsValid_ = false;
    globalTemporaryValid_ = false;
    storedFunctionNames_.reset();
    if (autoIndexes == 0) autoIndexes = -1;   // another process may have made one
}

void Engine::ownTextEdit(int before, int after) {
    std::lock_guard lock(mutex_);
    if (textEditsSeen_ == before) textEditsSeen_ = after;
}

void Engine::forgetTextEditsSeen() {
    std::lock_guard lock(mutex_);
    textEditsSeen_.reset();
}

std::optional<int> Engine::textEditsSeen() const {
    std::lock_guard lock(mutex_);
    return textEditsSeen_;
}

QSet<QString> Engine::storedFunctionNames(sqlite3* db) {
    std::lock_guard lock(mutex_);
    if (storedFunctionNames_) return *storedFunctionNames_;
    QSet<QString> names;
    if (mainTableExists(db, "__vix_procedure")) {
        const Result r = runSql(db, QStringLiteral("SELECT proc_name FROM main.__vix_procedure"));
        for (const QVariantList& row : r.rows) names.insert(row.value(0).toString().toLower());
    }
    storedFunctionNames_ = names;
    return names;
}

void Engine::forgetStoredFunctionNames() {
    std::lock_guard lock(mutex_);
    storedFunctionNames_.reset();
}

quint64 Engine::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void Engine::bumpGeneration() {
    std::lock_guard lock(mutex_);
    ++generation_;
}

QSet<QString> Engine::globalTemporaryTables(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const int v = sqliteSchemaVersionOf(db);
    if (!globalTemporaryValid_ || v != globalTemporaryVersion_) {
        QSet<QString> names;
        if (catalogValid_ && schemaVersionOf(db) == catalogSchemaVersion_) {
            // The cached catalogue is of this schema: no read of the table list.
            for (const TableInfo& t : catalog_.tables)
                if (t.isGlobalTemporary()) names.insert(t.name.toLower());
        } else {
            const Result r = runSql(db, QStringLiteral(
                "SELECT table_name FROM main.__vix_table WHERE table_type = 'GBL TEMP'"));
            for (const QVariantList& row : r.rows) names.insert(row[0].toString().toLower());
        }
        globalTemporary_ = std::move(names);
        globalTemporaryVersion_ = v;
        globalTemporaryValid_ = true;
    }
    return globalTemporary_;
}

QList<Engine::TriggerText> Engine::userTriggers(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const int v = sqliteSchemaVersionOf(db);
    if (!userTriggersValid_ || v != userTriggersVersion_) {
        QList<TriggerText> triggers;
        const Result r = runSql(db, QStringLiteral(
            "SELECT name, tbl_name, sql FROM main.sqlite_schema WHERE type = 'trigger' AND substr(name, 1, 6) <> '__vix_'"));
        for (const QVariantList& row : r.rows) triggers << TriggerText{row[0].toString(), row[1].toString(), row[2].toString()};
        userTriggers_ = std::move(triggers);
        userTriggersVersion_ = v;
        userTriggersValid_ = true;
    }
    return userTriggers_;
}

QList<Engine::TriggerText> Engine::userTriggersOn(sqlite3* db, const QString& table) {
    QList<TriggerText> out;
    for (const TriggerText& t : userTriggers(db))
        if (t.table.compare(table, Qt::CaseInsensitive) == 0) out << t;
    return out;
}

void Engine::forgetUserTriggers() {
    std::lock_guard lock(mutex_);
    userTriggersValid_ = false;
    viewTextsValid_ = false;
    globalTemporaryValid_ = false;
}

qint64 Engine::schemaRowHint(const QString& table) const {
    std::lock_guard lock(mutex_);
    return schemaRowHints_.value(table.toLower(), 0);
}

void Engine::setSchemaRowHints(QHash<QString, qint64> hints) {
    std::lock_guard lock(mutex_);
    schemaRowHints_ = std::move(hints);
}

int Engine::tempGeneration(const QString& table) const {
    std::lock_guard lock(mutex_);
    return tempGenerations_.value(table.toLower(), 0);
}

void Engine::bumpTempGeneration(const QString& table) {
    std::lock_guard lock(mutex_);
    tempGenerations_[table.toLower()] += 1;
    ++generation_;
}

ConnectionState* Engine::registerConnection(sqlite3* db, const QString& user, const QString& appName,
                                             std::optional<int> textEdits) {
    std::lock_guard lock(mutex_);
    int number = 1;
    for (ConnectionState* c : connections_) number = std::max(number, c->number + 1);
    static int lastNumber = 0;  // numbers are not reused within a process, as on the server
    number = std::max(number, lastNumber + 1);
    lastNumber = number;
    auto* c = new ConnectionState;
    c->number = number;
    c->name = appName;
    c->userid = user;
    c->db = db;
    c->engine = this;
    c->knownTextEdits = textEdits;
    connections_.append(c);
    return c;
}

void Engine::unregisterConnection(ConnectionState* c) {
    std::lock_guard lock(mutex_);
    connections_.removeAll(c);
    delete c;
}

QList<ConnectionState*> Engine::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool Engine::otherHandleOpen(const ConnectionState* self) const {
    std::lock_guard lock(mutex_);
    for (const ConnectionState* c : connections_)
        if (c != self && c->db) return true;
    return false;
}

void Engine::loginVerified(const QByteArray& key) {
    std::lock_guard lock(mutex_);
    verifiedLogins_.insert(key);
}

bool Engine::loginStands(const QByteArray& key) const {
    std::lock_guard lock(mutex_);
    return verifiedLogins_.contains(key) && otherHandleOpen(nullptr);
}

ConnectionState* Engine::findConnection(int number) const {
    std::lock_guard lock(mutex_);
    for (ConnectionState* c : connections_)
        if (c->number == number) return c;
    return nullptr;
}

ConnectionState::ConnectionState() = default;
ConnectionState::~ConnectionState() = default;

const TableInfo* StatementContext::table(const QString& name, bool listedView) {
    if (!named) named = engine.namedTables(conn.db);
    return engine.namedTable(conn.db, *named, name, listedView);
}

QStringList StatementContext::childTables(const QString& parent) {
    if (!named) named = engine.namedTables(conn.db);
    return engine.childTables(conn.db, *named, parent);
}

void StatementContext::fail(const QString& message) const { throw Error(message, sql); }

}  // namespace server
