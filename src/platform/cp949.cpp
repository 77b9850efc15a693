#include "platform/cp949.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {

namespace {

// Converts `in` with iconv from one code to the other. A sequence the target lacks, or the
// source does not hold, goes through `skip`, which appends its stand-in and steps past it.
template <class Skip>
QByteArray convert(const char* to, const char* from, QByteArray in, Skip skip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) throw std::runtime_error("the CP949 code page is not available");
    QByteArray out;
    out.reserve(in.size() * 3 / 2 + 16);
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
        skip(out, src, left);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toCp949(const QString& text) {
    // A character outside the code page: one '?' in its place, then past its UTF-8 bytes.
    return convert("CP949", "UTF-8", text.toUtf8(), [](QByteArray& out, char*& src, size_t& left) {
        out.append('?');
        do {
            ++src;
            --left;
        } while (left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
    });
}

QString fromCp949(const QByteArray& bytes, bool* ok) {
    if (ok) *ok = true;
    // A byte that is no CP949 (or a character cut off at the end): U+FFFD, then on.
    return QString::fromUtf8(convert("UTF-8", "CP949", bytes, [ok](QByteArray& out, char*& src, size_t& left) {
        if (ok) *ok = false;
        out.append("\xEF\xBF\xBD");
        ++src;
        --left;
    }));
}

bool isUtf8(const QByteArray& bytes, bool cutAtEnd) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) more = 2;
        else if (c >= 0xF0 && c <= 0xF4) more = 3;
        else return false;
        if (i + more >= n && more > 0) {
            if (!cutAtEnd) return false;
            for (qsizetype k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80) return false;
            return true;
        }
        for (int k = 1; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace platform
