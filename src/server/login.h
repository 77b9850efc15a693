// Logins of the server: user names with a salted, slow hash of the password
// (PBKDF2-HMAC-SHA256). The password itself is never stored, logged or shown.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace server {

void createLoginTable(sqlite3* db);
// Stores (or replaces) the login of `user` with a fresh salt.
void storeLogin(sqlite3* db, const QString& user, const QString& password);
// True when `user` exists and `password` is its password. A login stored with fewer than
// loginIterations() iterations is stored again with that count.
bool verifyLogin(sqlite3* db, const QString& user, const QString& password);
// A digest of `user` and `password` under a salt drawn once per process, by which a process
// remembers a login it verified without keeping the password.
QByteArray processLoginKey(const QString& user, const QString& password);

// PBKDF2 with HMAC-SHA256 (RFC 8018), `length` bytes of derived key: on the processor's SHA
// extensions where it has them, otherwise through Nettle (the same bytes).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
// The iteration count new and upgraded logins are stored with.
int loginIterations();

}  // namespace server
