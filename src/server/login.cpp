#include "server/login.h"

#include "server/engine.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace server {

namespace {
constexpr int kIterations = 100000;
constexpr int kKeyLength = 32;

// Constant-time comparison, so that a wrong password learns nothing from timing.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray counter(4, '\0');
        qToBigEndian(block, counter.data());
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

void createLoginTable(sqlite3* db) {
    execSql(db, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS main.__vix_user(user_name TEXT PRIMARY KEY COLLATE NOCASE,"
        " salt BLOB NOT NULL, iterations INTEGER NOT NULL, hash BLOB NOT NULL)"));
}

void storeLogin(sqlite3* db, const QString& user, const QString& password) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kIterations, kKeyLength);
    runSql(db, QStringLiteral("DELETE FROM main.__vix_user WHERE user_name = ?"), {user});
    runSql(db, QStringLiteral("INSERT INTO main.__vix_user(user_name, salt, iterations, hash) VALUES (?,?,?,?)"),
           {user, salt, kIterations, hash});
}

bool verifyLogin(sqlite3* db, const QString& user, const QString& password) {
    const Result r = runSql(db, QStringLiteral(
        "SELECT salt, iterations, hash FROM main.__vix_user WHERE user_name = ?"), {user});
    if (r.rows.isEmpty()) return false;
    const QByteArray salt = r.rows[0][0].toByteArray();
    const int iterations = r.rows[0][1].toInt();
    const QByteArray stored = r.rows[0][2].toByteArray();
    if (iterations < 1) return false;

    // Connections of one process log in again and again with the same password; remember the
    // verified (salt, password) pairs by a digest only, never the password.
    static std::mutex m;
    static QSet<QByteArray> verified;
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(stored);
    h.addData(password.toUtf8());
    const QByteArray key = h.result();
    {
        std::lock_guard lock(m);
        if (verified.contains(key)) return true;
    }
    const bool ok = sameBytes(pbkdf2Sha256(password.toUtf8(), salt, iterations, int(stored.size())), stored);
    if (ok) {
        std::lock_guard lock(m);
        verified.insert(key);
    }
    return ok;
}

}  // namespace server
