#include "platform/cp949.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {

QByteArray toCp949(const QString& text) {
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == iconv_t(-1)) throw std::runtime_error("the CP949 code page is not available");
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

}  // namespace platform
