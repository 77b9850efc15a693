#include "server/auto_index.h"
#include "server/decimal_functions.h"
#include "server/engine.h"
#include "server/heap_top.h"
#include "server/login.h"
#include "server/schema_ops.h"
#include "server/dml_rewrite.h"
#include "server/statement_cache.h"
#include "server/stored_numerics.h"
#include "server/temporary_use.h"
#include "platform/decimal.h"
#include "platform/private_files.h"
#include "platform/run_report.h"
#include "platform/safe_walk.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

Error::Error(const QString& m, const QString& s, const QString& state)
    : std::runtime_error(
          (s.isEmpty() ? m : maskSecrets(m, s) + QStringLiteral(" [statement: ") + maskSecrets(s) + ']').toStdString()),
      message_(s.isEmpty() ? m : maskSecrets(m, s)),
      statement_(maskSecrets(s)),
      sqlState_(state) {}

struct Connection::Impl {
    std::shared_ptr<Engine> engine;
    ConnectionState* state = nullptr;

    ~Impl() {
        if (state) {
            sqlite3* db = state->db;
            endTemporaryUse(*engine, *state);
            if (db && !engine->otherHandleOpen(state)) dropAutoIndexesAtClose(*engine, db);
            engine->unregisterConnection(state);
            if (db) Engine::closeHandle(db);
        }
    }
};

namespace {
// A statement log that was asked for and cannot be written refuses the connection, rather than
// a run going on without it.
void checkStatementLog() {
    const QString path = qEnvironmentVariable("TAVIX_STATEMENT_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    QString why;
    if (!platform::openPrivateAppend(f, &why))
        throw Error(QStringLiteral("TAVIX_STATEMENT_LOG cannot be written: %1: %2")
                        .arg(path, why.isEmpty() ? f.errorString() : why));
}

// Why no database file is found at `file`: a folder on its way that this user may not enter
// hides the file, which may well be there, and is named.
QString notFound(const QString& file) {
    const QString closed = hiddenBehind(file);
    if (closed.isEmpty()) return QStringLiteral("Specified database not found: %1").arg(file);
    return QStringLiteral("Specified database cannot be read: %1: %2").arg(file, closed);
}

}  // namespace

QString hiddenBehind(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 || errno != EACCES) return {};
    QStringList folders;
    for (QString dir = QFileInfo(file).absolutePath();; dir = QFileInfo(dir).absolutePath()) {
        folders.prepend(dir);
        if (QFileInfo(dir).isRoot()) break;
    }
    QString closed = folders.last();
    for (const QString& dir : folders)
        if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), X_OK, AT_EACCESS) != 0) {
            closed = dir;
            break;
        }
    return QStringLiteral("%1 (this user may not enter the folder %2)")
        .arg(QString::fromLocal8Bit(std::strerror(EACCES)), closed);
}

namespace {
// The user as the catalogue names it (SYSUSERPERM): the server's one user is DBA, whatever case
// the login was typed in.
QString catalogueUser(const QString& user) {
    return user.compare(QLatin1String("dba"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DBA") : user.toLower();
}
}  // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::connect(const QString& file, const QString& user,
                                                const QString& password, const QString& appName) {
    // A database the run walked to at its start is looked for where it was reached.
    if (!QFileInfo(QFile::decodeName(platform::pinnedOpenPath(QFile::encodeName(file).toStdString()).c_str())).isFile())
        throw Error(notFound(file));
    checkStatementLog();
    auto impl = std::make_unique<Impl>();
    impl->engine = Engine::open(file);
    const QByteArray login = processLoginKey(user, password);
    if (impl->engine->loginStands(login)) {
        // Every handle parses the whole schema on its first statement: a further connection
        // with a login another open one verified opens its own when it is first used. Its
        // settings are refused now, as the handle's would be.
        lockTimeoutMs();
        impl->state = impl->engine->registerConnection(nullptr, catalogueUser(user), appName, std::nullopt);
        return std::unique_ptr<Connection>(new Connection(std::move(impl)));
    }
    std::optional<int> textEdits;
    sqlite3* db = impl->engine->openHandle(&textEdits);
    try {
        if (!verifyLogin(db, user, password))
            throw Error(QStringLiteral("Invalid user ID or password"));
    } catch (...) {
        Engine::closeHandle(db);
        throw;
    }
    try {
        upgradeAutoincrementTriggers(db);
    } catch (const Error& e) {
        // Tried again at the next login; until then the earlier triggers number as before.
        platform::reportToStderr(QStringLiteral("%1: autoincrement triggers not brought up to date: %2").arg(file, e.message()));
    }
    impl->state = impl->engine->registerConnection(db, catalogueUser(user), appName, textEdits);
    impl->engine->loginVerified(login);
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

namespace {

// The connection's handle, opened now if connect() left that to its first use.
sqlite3* handleOf(Connection::Impl& impl) {
    ConnectionState& st = *impl.state;
    if (!st.db) {
        std::optional<int> textEdits;
        sqlite3* db = impl.engine->openHandle(&textEdits);
        std::lock_guard lock(impl.engine->mutex());
        st.db = db;
        st.knownTextEdits = textEdits;
    }
    return st.db;
}

Result runStatement(Connection::Impl& impl, const QString& sql, const QVariantList& params, bool packRows) {
    ConnectionState& st = *impl.state;
    if (st.dropped) {
        logStatement(st.number, sql, false, connectionDroppedMessage());
        throw Error(connectionDroppedMessage(), sql, QLatin1String(kStateDropped));
    }
    try {
        handleOf(impl);
    } catch (const Error& e) {
        logStatement(st.number, sql, false, e.message());
        throw;
    }
    StatementContext ctx{*impl.engine, st, sql, params, {}};
    ctx.packRows = packRows;
    return dispatch(ctx);
}

}  // namespace

Result Connection::execute(const QString& sql, const QVariantList& params) {
    return runStatement(*impl_, sql, params, false);
}

Result Connection::query(const QString& sql, const QVariantList& params) {
    return runStatement(*impl_, sql, params, true);
}

namespace {

// Room for `n` more bytes at the end of `data`, grown as append grows it: one step for each
// value instead of one for its tag, its length and its bytes. A large new block is mapped
// before the rows so far are copied into it: page faults are dear (heap_top.h).
char* appended(QByteArray& data, qsizetype n) {
    const qsizetype at = data.size();
    if (data.capacity() - at < n) {
        const qsizetype room = std::max(at + n, 2 * data.capacity());
        if (room < (qsizetype(64) << 10)) {
            data.reserve(room);
        } else {
            QByteArray bigger;
            bigger.reserve(room);
            mapRange(bigger.data(), size_t(room));
            bigger.append(data.constData(), data.size());
            data.swap(bigger);
        }
    }
    data.resize(at + n);
    return data.data() + at;
}

}  // namespace

void PackedRows::addInt(qint64 v) {
    char* p = appended(data_, 1 + sizeof v);
    *p = 'I';
    memcpy(p + 1, &v, sizeof v);
}

void PackedRows::addDouble(double v) {
    char* p = appended(data_, 1 + sizeof v);
    *p = 'D';
    memcpy(p + 1, &v, sizeof v);
}

void PackedRows::addBytes(char tag, const char* bytes, int n) {
    const qint32 len = n;
    char* p = appended(data_, 1 + sizeof len + n);
    *p = tag;
    memcpy(p + 1, &len, sizeof len);
    if (n > 0) memcpy(p + 1 + sizeof len, bytes, size_t(n));
}

QVariant PackedRows::value(qsizetype row, int col) const {
    const char* p = data_.constData() + starts_[row];
    const char* end = row + 1 < starts_.size() ? data_.constData() + starts_[row + 1] : data_.constData() + data_.size();
    for (int c = 0; p < end; ++c) {
        const char tag = *p++;
        qsizetype n = 0;
        if (tag == 'I' || tag == 'D') {
            n = 8;
        } else if (tag == 'T' || tag == 'B') {
            qint32 len;
            memcpy(&len, p, sizeof len);
            p += sizeof len;
            n = len;
        }
        if (c == col) {
            switch (tag) {
            case 'I': {
                qint64 v;
                memcpy(&v, p, sizeof v);
                return QVariant(v);
            }
            case 'D': {
                double v;
                memcpy(&v, p, sizeof v);
                return QVariant(v);
            }
            case 'T': return QVariant(QString::fromUtf8(p, n));
            case 'B': return QVariant(QByteArray(p, n));
            default: return QVariant();
            }
        }
        p += n;
    }
    return QVariant();
}

namespace {

void refuseDropped(const ConnectionState& st, const char* what) {
    if (st.dropped) throw Error(connectionDroppedMessage(), QLatin1String(what), QLatin1String(kStateDropped));
}

QByteArray levelName(int level) { return "vix_tx" + QByteArray::number(level); }

// What the server keeps of a connection's statements that a rollback may have undone: the
// cached catalogue, stored functions, compiled statements, the private copies and the older
// schema forms this handle held.
void forgetUndone(Engine& engine, ConnectionState& st, int level) {
    engine.invalidateCatalog();
    engine.forgetUserTriggers();
    engine.autoIndexes = -1;   // a drop of the server's own indexes may be undone
    storedFunctionsChanged(engine);
    if (st.cache) st.cache->clear();
    if (level < st.tempCopiesAtLevel.size()) st.tempCopies = st.tempCopiesAtLevel[level];
    if (!st.staleTables.isEmpty()) refreshSchema(st);
    st.knownTextEdits.reset();   // an edit of a table's text may be undone
}

}  // namespace

void Connection::begin() {
    ConnectionState& st = *impl_->state;
    refuseDropped(st, "BEGIN");
    handleOf(*impl_);
    std::lock_guard lock(impl_->engine->mutex());
    refuseDropped(st, "BEGIN");
    st.headerVersion = -1;
    if (st.transactionDepth == 0) {
        cacheOf(st).control(StatementCache::Control::BeginImmediate, QStringLiteral("BEGIN"));
    } else {
        execSql(st.db, QStringLiteral("SAVEPOINT %1").arg(QLatin1String(levelName(st.transactionDepth))),
                QStringLiteral("BEGIN"));
    }
    st.tempCopiesAtLevel.resize(st.transactionDepth);
    st.tempCopiesAtLevel.append(st.tempCopies);
    ++st.transactionDepth;
}

void Connection::commit() {
    ConnectionState& st = *impl_->state;
    std::lock_guard lock(impl_->engine->mutex());
    refuseDropped(st, "COMMIT");
    st.headerVersion = -1;
    if (st.transactionDepth == 0) throw Error(QStringLiteral("No transaction is open"), QStringLiteral("COMMIT"));
    if (sqlite3_get_autocommit(st.db))
        throw Error(QStringLiteral("The transaction was rolled back by the server after a failure"),
                    QStringLiteral("COMMIT"), QLatin1String(kStateRolledBack));
    if (st.transactionDepth > 1) {
        execSql(st.db, QStringLiteral("RELEASE %1").arg(QLatin1String(levelName(st.transactionDepth - 1))),
                QStringLiteral("COMMIT"));
        --st.transactionDepth;
        return;
    }
    try {
        meetInjectedFault(QStringLiteral("COMMIT"));
        cacheOf(st).control(StatementCache::Control::Commit, QStringLiteral("COMMIT"));
    } catch (...) {
        // Not made durable: undone whole, as the server does with a transaction it cannot commit.
        if (!sqlite3_get_autocommit(st.db)) sqlite3_exec(st.db, "ROLLBACK", nullptr, nullptr, nullptr);
        st.transactionDepth = 0;
        forgetUndone(*impl_->engine, st, 0);
        throw;
    }
    st.transactionDepth = 0;
}

void Connection::rollback() {
    ConnectionState& st = *impl_->state;
    std::lock_guard lock(impl_->engine->mutex());
    st.headerVersion = -1;
    if (st.transactionDepth == 0) return;
    const int level = st.transactionDepth - 1;
    if (level == 0 || sqlite3_get_autocommit(st.db)) {
        if (!sqlite3_get_autocommit(st.db)) sqlite3_exec(st.db, "ROLLBACK", nullptr, nullptr, nullptr);
        st.transactionDepth = 0;
        forgetUndone(*impl_->engine, st, 0);
        return;
    }
    const QByteArray name = levelName(level);
    const QByteArray undo = "ROLLBACK TO " + name + "; RELEASE " + name;
    sqlite3_exec(st.db, undo.constData(), nullptr, nullptr, nullptr);
    st.transactionDepth = level;
    forgetUndone(*impl_->engine, st, level);
}

int Connection::transactionDepth() const { return impl_->state->transactionDepth; }

int Connection::number() const { return impl_->state->number; }

QStringList Connection::tableNames() {
    ConnectionState& st = *impl_->state;
    if (st.dropped) throw Error(connectionDroppedMessage(), {}, QLatin1String(kStateDropped));
    QStringList out;
    handleOf(*impl_);
    std::lock_guard lock(impl_->engine->mutex());
    for (const QString& name : impl_->engine->catalog(st.db).tableNames())
        out << QStringLiteral("DBA.") + name;
    return out;
}

void createDatabase(const QString& file, const QString& dbaPassword) {
    // In a folder the caller holds open, through its descriptor.
    const QString at = QFile::decodeName(platform::pinnedOpenPath(QFile::encodeName(file).toStdString()).c_str());
    if (QFileInfo::exists(at)) throw Error(QStringLiteral("Database file already exists: %1").arg(file));
    if (dbaPassword.isEmpty()) throw Error(QStringLiteral("The dba password must not be empty"));
    // The file is made owner-only before SQLite sees it; its log files take the same mode.
    const QByteArray path = at.toUtf8();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(QStringLiteral("Unable to create database %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString m = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        QFile::remove(at);
        throw Error(QStringLiteral("Unable to create database %1: %2").arg(file, m));
    }
    try {
        execSql(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        execSql(db, QStringLiteral("BEGIN"));
        Catalog::createPrivateTables(db);
        createLoginTable(db);
        storeLogin(db, QStringLiteral("dba"), dbaPassword);
        markNumericsExact(db);
        execSql(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(at);
        throw;
    }
    sqlite3_close(db);
}

// A scale with kNumericScaleCut (decimal_functions.h) is a quotient's or an average's, kept to
// 15 significant digits: no zero beyond them is shown as one of its digits.
QString shownValue(const QVariant& value, int numericScale) {
    if (numericScale < 0) return value.toString();
    const bool cut = numericScale & kNumericScaleCut;
    numericScale &= ~kNumericScaleCut;
    std::optional<platform::Decimal> d;
    const bool binary = value.typeId() == QMetaType::Double;
    if (binary) d = platform::Decimal::fromDouble(value.toDouble());
    else if (value.typeId() == QMetaType::LongLong) d = platform::Decimal::fromInteger(value.toLongLong());
    if (!d) return value.toString();
    // A value of an exact type is the decimal its double stands for: the zeros of its scale are
    // its digits, at any count.
    return QString::fromStdString(d->shownAtScale(numericScale, binary && cut));
}

}  // namespace server
