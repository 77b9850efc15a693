#include "server/login.h"

#include "server/engine.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <immintrin.h>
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

namespace {

// PBKDF2-HMAC-SHA256 on the processor's SHA extensions. Every start of a role verifies the
// login, and Nettle spends a third of those 1.2 million compressions on HMAC's bookkeeping
// (padding, byte order, copies). Here the HMAC states are keyed once, and each round is two
// compressions of one block whose padding never changes, the chained value kept as words.
#define VIX_SHA_TARGET __attribute__((target("sha,sse4.1")))

alignas(16) constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
alignas(16) constexpr uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// A SHA-256 state as the round instruction holds it: words (A, B, E, F) and (C, D, G, H),
// A and C in the top lanes.
struct ShaState {
    __m128i abef, cdgh;
};

// From and to the hash words H0..H7 in two registers, H0 and H4 in the lowest lanes.
VIX_SHA_TARGET inline ShaState fromWords(__m128i h0123, __m128i h4567) {
    const __m128i badc = _mm_shuffle_epi32(h0123, 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(h4567, 0x1B);
    return {_mm_alignr_epi8(badc, hgfe, 8), _mm_blend_epi16(hgfe, badc, 0xF0)};
}

VIX_SHA_TARGET inline void toWords(const ShaState& s, __m128i& h0123, __m128i& h4567) {
    const __m128i abef = _mm_shuffle_epi32(s.abef, 0x1B);
    const __m128i ghcd = _mm_shuffle_epi32(s.cdgh, 0xB1);
    h0123 = _mm_blend_epi16(abef, ghcd, 0xF0);
    h4567 = _mm_alignr_epi8(ghcd, abef, 8);
}

// One compression of the block whose words W0..W15 are in w0..w3, W0 in the lowest lane.
VIX_SHA_TARGET inline void compress(ShaState& s, __m128i w0, __m128i w1, __m128i w2, __m128i w3) {
    __m128i w[4] = {w0, w1, w2, w3};
    __m128i abef = s.abef, cdgh = s.cdgh;
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
        if (g >= 4) {
            // W[t] for t = 4g..4g+3 from W[t-16..t-13], W[t-12..], W[t-7..t-4] and W[t-4..t-1].
            const __m128i w7 = _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4);
            w[g & 3] = _mm_sha256msg2_epu32(
                _mm_add_epi32(_mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]), w7), w[(g + 3) & 3]);
        }
        const __m128i wk = _mm_add_epi32(w[g & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * g)));
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);  // (A, B, E, F) of two rounds on, (C, D, G, H) of four
        abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));  // (A, B, E, F) of four
    }
    s.abef = _mm_add_epi32(s.abef, abef);
    s.cdgh = _mm_add_epi32(s.cdgh, cdgh);
}

inline uint32_t loadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void storeBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

VIX_SHA_TARGET void compressBytes(ShaState& s, const uint8_t* block) {
    alignas(16) uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = loadBigEndian32(block + 4 * i);
    const auto* v = reinterpret_cast<const __m128i*>(w);
    compress(s, _mm_load_si128(v), _mm_load_si128(v + 1), _mm_load_si128(v + 2), _mm_load_si128(v + 3));
    explicit_bzero(w, sizeof w);
}

// The last bytes of a message (fewer than 128) with its padding: `total` counts every byte
// of the message, those hashed before included.
VIX_SHA_TARGET void finish(ShaState& s, const uint8_t* tail, size_t tailLength, uint64_t total) {
    uint8_t buffer[128] = {};
    std::memcpy(buffer, tail, tailLength);
    buffer[tailLength] = 0x80;
    const size_t blocks = tailLength + 9 <= 64 ? 1 : 2;
    const uint64_t bits = total * 8;
    storeBigEndian32(buffer + blocks * 64 - 8, uint32_t(bits >> 32));
    storeBigEndian32(buffer + blocks * 64 - 4, uint32_t(bits));
    for (size_t b = 0; b < blocks; ++b) compressBytes(s, buffer + 64 * b);
    explicit_bzero(buffer, sizeof buffer);
}

VIX_SHA_TARGET ShaState initialState() {
    const auto* iv = reinterpret_cast<const __m128i*>(kInitialHash);
    return fromWords(_mm_load_si128(iv), _mm_load_si128(iv + 1));
}

VIX_SHA_TARGET void pbkdf2OnShaExtensions(const uint8_t* password, size_t passwordLength, const uint8_t* salt,
                                          size_t saltLength, unsigned iterations, uint8_t* out, size_t length) {
    // HMAC's key block: a key longer than a block is hashed first (RFC 2104).
    uint8_t key[64] = {};
    ShaState s = initialState();
    if (passwordLength > 64) {
        const size_t full = passwordLength / 64;
        for (size_t b = 0; b < full; ++b) compressBytes(s, password + 64 * b);
        finish(s, password + 64 * full, passwordLength - 64 * full, passwordLength);
        alignas(16) uint32_t digest[8];
        __m128i d0, d1;
        toWords(s, d0, d1);
        _mm_store_si128(reinterpret_cast<__m128i*>(digest), d0);
        _mm_store_si128(reinterpret_cast<__m128i*>(digest + 4), d1);
        for (int i = 0; i < 8; ++i) storeBigEndian32(key + 4 * i, digest[i]);
        explicit_bzero(digest, sizeof digest);
    } else if (passwordLength > 0) {
        std::memcpy(key, password, passwordLength);
    }
    uint8_t padded[64];
    for (int i = 0; i < 64; ++i) padded[i] = key[i] ^ 0x36;
    ShaState inner = initialState();
    compressBytes(inner, padded);
    for (int i = 0; i < 64; ++i) padded[i] = key[i] ^ 0x5c;
    ShaState outer = initialState();
    compressBytes(outer, padded);

    // The salt's whole blocks are the same for every block of output; salt || INT(i) ends
    // in one or two blocks of its own.
    ShaState salted = inner;
    const size_t saltBlocks = saltLength / 64;
    for (size_t b = 0; b < saltBlocks; ++b) compressBytes(salted, salt + 64 * b);
    const size_t saltRest = saltLength - 64 * saltBlocks;
    uint8_t tail[68];
    if (saltRest > 0) std::memcpy(tail, salt + 64 * saltBlocks, saltRest);

    // The block after a digest: the 32 bytes of the digest, 0x80, and the length of
    // 64 + 32 bytes in bits.
    const __m128i pad0 = _mm_set_epi32(0, 0, 0, int(0x80000000u));
    const __m128i pad1 = _mm_set_epi32(768, 0, 0, 0);
    alignas(16) uint32_t t[8];
    for (uint32_t i = 1; size_t(i - 1) * 32 < length; ++i) {
        storeBigEndian32(tail + saltRest, i);
        ShaState x = salted;
        finish(x, tail, saltRest + 4, 64 + saltLength + 4);
        __m128i u0, u1;
        toWords(x, u0, u1);
        x = outer;
        compress(x, u0, u1, pad0, pad1);
        toWords(x, u0, u1);
        __m128i t0 = u0, t1 = u1;
        for (unsigned r = 1; r < iterations; ++r) {
            x = inner;
            compress(x, u0, u1, pad0, pad1);
            toWords(x, u0, u1);
            x = outer;
            compress(x, u0, u1, pad0, pad1);
            toWords(x, u0, u1);
            t0 = _mm_xor_si128(t0, u0);
            t1 = _mm_xor_si128(t1, u1);
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(t), t0);
        _mm_store_si128(reinterpret_cast<__m128i*>(t + 4), t1);
        uint8_t bytes[32];
        for (int k = 0; k < 8; ++k) storeBigEndian32(bytes + 4 * k, t[k]);
        const size_t at = size_t(i - 1) * 32;
        std::memcpy(out + at, bytes, std::min<size_t>(32, length - at));
        explicit_bzero(bytes, sizeof bytes);
        explicit_bzero(&x, sizeof x);
    }
    explicit_bzero(t, sizeof t);
    explicit_bzero(key, sizeof key);
    explicit_bzero(padded, sizeof padded);
    explicit_bzero(tail, sizeof tail);
    explicit_bzero(&s, sizeof s);
    explicit_bzero(&inner, sizeof inner);
    explicit_bzero(&outer, sizeof outer);
    explicit_bzero(&salted, sizeof salted);
}

bool hasShaExtensions() {
    static const bool has = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    return has;
}

}  // namespace

// Where the processor lacks the SHA extensions, Nettle's PBKDF2 (which keys HMAC once too).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (iterations < 1 || length < 1) throw Error(QStringLiteral("The password hash could not be computed"));
    QByteArray out(length, '\0');
    const auto* p = reinterpret_cast<const uint8_t*>(password.constData());
    const auto* s = reinterpret_cast<const uint8_t*>(salt.constData());
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    if (hasShaExtensions())
        pbkdf2OnShaExtensions(p, size_t(password.size()), s, size_t(salt.size()), unsigned(iterations), o, size_t(length));
    else
        pbkdf2_hmac_sha256(size_t(password.size()), p, unsigned(iterations), size_t(salt.size()), s, size_t(length), o);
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
