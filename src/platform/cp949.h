// Text in the Korean double-byte code page (CP949), in which the original wrote its text files,
// and the one check of UTF-8 beside it: every reader of the site's files decides with these.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text in CP949. A character the code page lacks becomes '?'.
QByteArray toCp949(const QString& text);

// CP949 bytes as text; a byte that is no CP949 becomes U+FFFD (and `ok`, when given, false).
QString fromCp949(const QByteArray& bytes, bool* ok = nullptr);

// The offset of the first byte at which `bytes` stop being UTF-8 (ASCII included; overlong
// forms, surrogates and values past U+10FFFF are not UTF-8), or npos. A character cut off at
// the end counts as UTF-8 when `cutAtEnd`, for a file read only in part.
std::size_t utf8ErrorAt(std::string_view bytes, bool cutAtEnd = false);

// Whether the bytes are UTF-8, as utf8ErrorAt decides.
bool isUtf8(const QByteArray& bytes, bool cutAtEnd = false);

// Decodes CP949 text part by part, with one converter for all parts. A part must not cut a
// character (a line end never does: no CP949 character holds the byte).
class Cp949Decoder {
public:
    // Throws std::runtime_error when the system lacks the code page.
    Cp949Decoder();
    ~Cp949Decoder();
    Cp949Decoder(const Cp949Decoder&) = delete;
    Cp949Decoder& operator=(const Cp949Decoder&) = delete;

    // Appends the part as UTF-8 to `out`, when given. Returns the offset in `part` of the first
    // byte that is no CP949 (a character cut off at the end included), or npos; `out` then
    // holds the text before it.
    std::size_t decode(std::string_view part, std::string* out);

private:
    void* cd_;
};

}  // namespace platform
