#include "server/login.h"

#include "server/engine.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

namespace server {

namespace {
// OWASP's figure for PBKDF2-HMAC-SHA256 (2023). Logins stored with fewer iterations (100,000
// before) still log in and are stored again with this count.
constexpr int kIterations = 600000;
constexpr int kKeyLength = 32;

// Compared in constant time, so that a wrong password learns nothing from timing.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && memeql_sec(a.constData(), b.constData(), size_t(a.size()));
}
}  // namespace

// Nettle's PBKDF2 keys HMAC once and reuses that state in every round; OpenSSL 3's copies
// an HMAC context, with allocations, in each of the 600,000 rounds and takes 2.5 times as long.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (iterations < 1 || length < 1) throw Error(QStringLiteral("The password hash could not be computed"));
    QByteArray out(length, '\0');
    pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()),
                       unsigned(iterations), size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()),
                       size_t(length), reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

int loginIterations() { return kIterations; }

void createLoginTable(sqlite3* db) {
    execSql(db, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS main.__vix_user(user_name TEXT PRIMARY KEY COLLATE NOCASE,"
        " salt BLOB NOT NULL, iterations INTEGER NOT NULL, hash BLOB NOT NULL)"));
}

namespace {

// Connections of one process log in again and again with the same password; the verified
// (salt, hash, password) triples are remembered by a digest only, never the password.
std::mutex verifiedMutex;
QSet<QByteArray> verified;

QByteArray verifiedKey(const QByteArray& salt, const QByteArray& stored, const QString& password) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(stored);
    h.addData(password.toUtf8());
    return h.result();
}

// Stores the login with a fresh salt; returns the key under which it counts as verified.
QByteArray store(sqlite3* db, const QString& user, const QString& password) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kIterations, kKeyLength);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_user WHERE user_name = ?"), {user});
    runSql(db, QStringLiteral("INSERT INTO main.__vix_user(user_name, salt, iterations, hash) VALUES (?,?,?,?)"),
           {user, salt, kIterations, hash});
    return verifiedKey(salt, hash, password);
}

}  // namespace

void storeLogin(sqlite3* db, const QString& user, const QString& password) { store(db, user, password); }

QByteArray processLoginKey(const QString& user, const QString& password) {
    static const QByteArray salt = [] {
        QByteArray s(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(s.data()), 4);
        return s;
    }();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(user.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(password.toUtf8());
    return h.result();
}

bool verifyLogin(sqlite3* db, const QString& user, const QString& password) {
    const Result r = runSql(db, QStringLiteral(
        "SELECT salt, iterations, hash FROM main.__vix_user WHERE user_name = ?"), {user});
    if (r.rows.isEmpty()) return false;
    const QByteArray salt = r.rows[0][0].toByteArray();
    const int iterations = r.rows[0][1].toInt();
    const QByteArray stored = r.rows[0][2].toByteArray();
    if (iterations < 1) return false;

    const QByteArray key = verifiedKey(salt, stored, password);
    {
        std::lock_guard lock(verifiedMutex);
        if (verified.contains(key)) return true;
    }
    if (!sameBytes(pbkdf2Sha256(password.toUtf8(), salt, iterations, int(stored.size())), stored)) return false;
    QByteArray upgraded;
    if (iterations < kIterations) {
        // A login stored with an older, smaller count is stored again now that the password is
        // known to be right. When that write cannot be made now (another process holds the
        // database), the next login tries again; this login stands.
        try {
            Savepoint sp(db, "vix_login");
            upgraded = store(db, user, password);
            sp.release();
        } catch (const Error&) {
            upgraded.clear();
        }
    }
    std::lock_guard lock(verifiedMutex);
    verified.insert(key);
    if (!upgraded.isEmpty()) verified.insert(upgraded);
    return true;
}

}  // namespace server
