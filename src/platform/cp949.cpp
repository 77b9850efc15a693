#include "platform/cp949.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace platform {

namespace {

iconv_t openConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) throw std::runtime_error("the CP949 code page is not available");
    return cd;
}

}  // namespace

QByteArray toCp949(const QString& text) {
    iconv_t cd = openConverter("CP949", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    char* src = in.data();
    size_t left = size_t(in.size());
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, int(dst - buf));
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // A character outside the code page: one '?' in its place, then past its UTF-8 bytes.
        out.append('?');
        do {
            ++src;
            --left;
        } while (left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

QString fromCp949(const QByteArray& bytes, bool* ok) {
    if (ok) *ok = true;
    Cp949Decoder decoder;
    std::string out;
    out.reserve(size_t(bytes.size()) * 3 / 2 + 16);
    std::string_view rest(bytes.constData(), size_t(bytes.size()));
    // A byte that is no CP949 (or a character cut off at the end): U+FFFD, then on.
    for (;;) {
        const size_t bad = decoder.decode(rest, &out);
        if (bad == std::string::npos) break;
        if (ok) *ok = false;
        out += "\xEF\xBF\xBD";
        rest.remove_prefix(bad + 1);
    }
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

std::size_t utf8ErrorAt(std::string_view s, bool cutAtEnd) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = begin;
    const auto* const end = p + s.size();
    while (p < end) {
        // Most bytes of the site's files are ASCII: skip eight of them at a time.
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
        else return size_t(p - begin);
        const int have = int(std::min<ptrdiff_t>(n, end - p - 1));
        for (int i = 1; i <= have; ++i) {
            if ((p[i] & 0xC0) != 0x80) return size_t(p - begin);
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (have < n) return cutAtEnd ? std::string::npos : size_t(p - begin);
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return size_t(p - begin);
        p += n + 1;
    }
    return std::string::npos;
}

bool isUtf8(const QByteArray& bytes, bool cutAtEnd) {
    return utf8ErrorAt(std::string_view(bytes.constData(), size_t(bytes.size())), cutAtEnd) ==
           std::string::npos;
}

Cp949Decoder::Cp949Decoder() : cd_(openConverter("UTF-8", "CP949")) {}

Cp949Decoder::~Cp949Decoder() { iconv_close(static_cast<iconv_t>(cd_)); }

std::size_t Cp949Decoder::decode(std::string_view part, std::string* out) {
    const auto cd = static_cast<iconv_t>(cd_);
    char* src = const_cast<char*>(part.data());  // iconv does not write through it
    size_t left = part.size();
    char scratch[1 << 16];
    size_t bad = std::string::npos;
    while (left > 0) {
        char* o = scratch;
        size_t room = sizeof scratch;
        const size_t rc = iconv(cd, &src, &left, &o, &room);
        if (out) out->append(scratch, size_t(o - scratch));
        if (rc != size_t(-1)) break;
        if (errno == E2BIG) continue;
        bad = size_t(src - part.data());
        break;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return bad;
}

}  // namespace platform
