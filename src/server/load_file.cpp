#include "server/load_file.h"

#include "platform/cp949.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace server::loadfile {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

}  // namespace

Reader::Reader(std::string_view data, Format format)
    : begin_(data.data()), p_(data.data()), end_(data.data() + data.size()), format_(format) {
    // The bytes a field's scan stops at; every other byte is the field's own.
    stopsUnquoted_.fill(false);
    stopsQuoted_.fill(false);
    for (const char c : {format.delimiter, '\n', '\r'}) stopsUnquoted_[byteOf(c)] = true;
    for (const char c : {'\n', '"', '\''}) stopsQuoted_[byteOf(c)] = true;
    if (format.escapes) stopsUnquoted_[byteOf('\\')] = stopsQuoted_[byteOf('\\')] = true;
}

void Reader::setWindow(std::string_view data, size_t offset, int lineNo, bool final) {
    begin_ = data.data();
    p_ = begin_ + offset;
    end_ = begin_ + data.size();
    lineNo_ = lineNo;
    final_ = final;
}

// Replaces the escape at `p` (pointing at the backslash) into `out` and moves past it.
void Reader::escape(const char*& p, std::string& out) {
    if (p + 3 >= end_ && !final_) throw Incomplete{};
    if (p + 1 >= end_) { out += '\\'; ++p; return; }
    char c = p[1];
    switch (c) {
    case 'n': out += '\n'; p += 2; return;
    case 'r': out += '\r'; p += 2; return;
    case 't': out += '\t'; p += 2; return;
    case '\\': out += '\\'; p += 2; return;
    case 'x':
    case 'X':
        if (p + 3 < end_ && hexValue(p[2]) >= 0 && hexValue(p[3]) >= 0) {
            out += char(hexValue(p[2]) * 16 + hexValue(p[3]));
            p += 4;
            return;
        }
        break;
    default:
        break;
    }
    // Not an escape: the backslash and the character after it are data.
    if (c == '\n' || c == '\r') { out += '\\'; ++p; return; }
    out += '\\';
    out += c;
    p += 2;
}

// A row's fields fill slots kept from row to row, with no call for each field.
inline void Reader::keep(const Pending& f) {
    if (npending_ == pending_.size()) pending_.resize(2 * pending_.size() + 16);
    pending_[npending_++] = f;
}

inline Reader::Pending Reader::finishField(const char* start, const char* end, bool inScratch,
                                    size_t offset, bool quoted) {
    Pending f;
    f.quoted = quoted;
    if (inScratch) {
        scratch_.append(start, size_t(end - start));
        f.ptr = nullptr;
        f.offset = offset;
        f.size = scratch_.size() - offset;
    } else {
        f.ptr = start;
        f.offset = 0;
        f.size = size_t(end - start);
    }
    return f;
}

void Reader::readUnquoted() {
    const char delim = format_.delimiter;
    const char* start = p_;
    const char* p = p_;
    bool inScratch = false;
    size_t offset = 0;
    for (;;) {
        while (p != end_ && !stopsUnquoted_[byteOf(*p)]) ++p;
        if (p == end_) {
            if (!final_) throw Incomplete{};
            break;
        }
        const char c = *p;
        if (c == delim || c == '\n') break;
        if (c == '\r') {
            if (p + 1 < end_ && p[1] == '\n') break;
            ++p;
            continue;
        }
        // A backslash, escapes on.
        if (!inScratch) {
            inScratch = true;
            offset = scratch_.size();
        }
        scratch_.append(start, size_t(p - start));
        escape(p, scratch_);
        start = p;
    }
    Pending f = finishField(start, p, inScratch, offset, false);
    if (format_.strip) {
        const char* base = f.ptr ? f.ptr : scratch_.data() + f.offset;
        while (f.size > 0 && isBlank(base[f.size - 1]) && base[f.size - 1] != format_.delimiter) --f.size;
    }
    keep(f);
    p_ = p;
}

void Reader::readQuoted(char quote) {
    const char* p = p_ + 1;  // past the opening quote
    const char* start = p;
    const bool esc = format_.escapes;
    bool inScratch = false;
    size_t offset = 0;
    auto toScratch = [&](const char* upTo) {
        if (!inScratch) {
            inScratch = true;
            offset = scratch_.size();
        }
        scratch_.append(start, size_t(upTo - start));
    };
    for (;;) {
        while (p != end_ && !stopsQuoted_[byteOf(*p)]) ++p;
        if (p == end_) {
            if (!final_) throw Incomplete{};
            throw ParseError("a quoted field is not closed", rowLine_);
        }
        char c = *p;
        if (c == quote) {
            if (p + 1 < end_ && p[1] == quote) {  // a doubled quote stands for one
                toScratch(p + 1);
                p += 2;
                start = p;
                continue;
            }
            break;
        }
        if (c == '\\' && esc) {
            toScratch(p);
            escape(p, scratch_);
            start = p;
            continue;
        }
        if (c == '\n') ++lineNo_;
        ++p;
    }
    Pending f = finishField(start, p, inScratch, offset, true);
    ++p;  // past the closing quote
    while (p < end_ && isBlank(*p) && *p != format_.delimiter) ++p;
    if (p == end_ && !final_) throw Incomplete{};
    if (p < end_ && *p != format_.delimiter && *p != '\n' &&
        !(*p == '\r' && p + 1 < end_ && p[1] == '\n'))
        throw ParseError("text follows a closing quote", lineNo_);
    keep(f);
    p_ = p;
}

bool Reader::next(std::vector<Field>& fields) {
    fields.clear();
    // Skip empty lines; a DOS end-of-file mark ends the data.
    for (;;) {
        if (p_ == end_) return false;
        if (*p_ == '\n') { ++p_; ++lineNo_; continue; }
        if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') { p_ += 2; ++lineNo_; continue; }
        if (*p_ == '\x1A') {
            const char* q = p_;
            while (q < end_ && (*q == '\x1A' || *q == '\r' || *q == '\n')) ++q;
            if (q == end_) {
                if (!final_) throw Incomplete{};
                p_ = end_;
                return false;
            }
        }
        break;
    }
    rowLine_ = lineNo_;
    scratch_.clear();
    npending_ = 0;
    for (;;) {
        bool quotedField = false;
        if (format_.quotes) {
            // Leading blanks go before a quote and before an unquoted field alike; a blank
            // that is the delimiter ends an empty field.
            const char* q = p_;
            while (q < end_ && isBlank(*q) && *q != format_.delimiter) ++q;
            if (q == end_ && !final_) throw Incomplete{};
            p_ = q;
            if (q < end_ && (*q == '"' || *q == '\'')) {
                readQuoted(*q);
                quotedField = true;
            }
        }
        if (!quotedField) readUnquoted();
        if (p_ == end_) {
            if (!final_) throw Incomplete{};
            break;
        }
        if (*p_ == format_.delimiter) { ++p_; continue; }
        if (*p_ == '\n') { ++p_; ++lineNo_; break; }
        if (*p_ == '\r') { p_ += 2; ++lineNo_; break; }  // CR LF, checked by the readers
    }
    fields.reserve(npending_);
    for (size_t i = 0; i < npending_; ++i) {
        const Pending& f = pending_[i];
        const char* base = f.ptr ? f.ptr : scratch_.data() + f.offset;
        fields.push_back(Field{std::string_view(base, f.size), f.quoted});
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// FileRows

namespace {

// Reads up to `size` bytes appended to `out`; returns how many (0 at the end of the file).
size_t readAppend(int fd, std::string& out, size_t size) {
    // The string is filled before it is read into: of a file shorter than a chunk, only its
    // length (and one byte to see the end by).
    struct stat st {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= at)
        size = std::min(size, size_t(st.st_size - at) + 1);
    const size_t old = out.size();
    out.resize(old + size);
    for (;;) {
        const ssize_t n = ::read(fd, out.data() + old, size);
        if (n >= 0) {
            out.resize(old + size_t(n));
            return size_t(n);
        }
        if (errno == EINTR) continue;
        out.resize(old);
        throw std::runtime_error(std::string("the file cannot be read: ") + std::strerror(errno));
    }
}

bool startsWithBom(std::string_view s) { return s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0; }

}  // namespace

FileRows::FileRows(int fd, Format format, size_t chunkSize)
    : fd_(fd), chunkSize_(std::max<size_t>(chunkSize, 16)), reader_(std::string_view(), format) {
    detectEncoding();
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        throw std::runtime_error(std::string("the file cannot be read: ") + std::strerror(errno));
    readAppend(fd_, raw_, chunkSize_);
    if (startsWithBom(raw_)) raw_.erase(0, 3);
    eof_ = raw_.empty();
    refill(0);
}

FileRows::~FileRows() = default;

// UTF-8 when every byte is, otherwise CP949 when every byte is, decided one chunk at a time
// before any row is read. A file of neither is refused with the line that holds the bad bytes:
// those where the file stops being text of the encoding that reads furthest into it (a UTF-8
// file with a stray byte on line 3 is not reported at its first Hangul, which CP949 does not
// read).
void FileRows::detectEncoding() {
    std::string buf;
    bool first = true;
    size_t consumed = 0;              // bytes of the file (after a mark) before buf
    size_t notUtf8 = std::string::npos;
    for (;;) {
        const bool more = readAppend(fd_, buf, chunkSize_) > 0;
        if (first && startsWithBom(buf)) buf.erase(0, 3);
        first = false;
        // Neither code page uses the line-end byte inside a character.
        const size_t cut = more ? buf.rfind('\n') : buf.size();
        if (cut == std::string::npos) continue;
        const size_t upto = more ? cut + 1 : buf.size();
        const size_t bad = platform::utf8ErrorAt(std::string_view(buf).substr(0, upto));
        if (bad != std::string::npos) {
            notUtf8 = consumed + bad;
            break;
        }
        buf.erase(0, upto);
        consumed += upto;
        if (!more) break;
    }
    if (notUtf8 == std::string::npos) {
        encoding_ = "UTF-8";
        return;
    }
    try {
        cp949_ = std::make_unique<platform::Cp949Decoder>();
    } catch (const std::runtime_error& e) {
        throw ParseError(e.what(), 0);
    }
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        throw std::runtime_error(std::string("the file cannot be read: ") + std::strerror(errno));
    buf.clear();
    first = true;
    consumed = 0;
    int lines = 0, notUtf8Line = 0, notCp949Line = 0;
    size_t notCp949 = std::string::npos;
    for (;;) {
        const bool more = readAppend(fd_, buf, chunkSize_) > 0;
        if (first && startsWithBom(buf)) buf.erase(0, 3);
        first = false;
        const size_t cut = more ? buf.rfind('\n') : buf.size();
        if (cut == std::string::npos) continue;
        const size_t upto = more ? cut + 1 : buf.size();
        const std::string_view part = std::string_view(buf).substr(0, upto);
        const auto lineAt = [&](size_t offset) {
            return lines + 1 + int(std::count(part.begin(), part.begin() + (offset - consumed), '\n'));
        };
        if (!notUtf8Line && notUtf8 < consumed + upto) notUtf8Line = lineAt(notUtf8);
        if (notCp949 == std::string::npos) {
            const size_t bad = cp949_->decode(part, nullptr);
            if (bad != std::string::npos) {
                notCp949 = consumed + bad;
                notCp949Line = lineAt(notCp949);
            }
        }
        if (notCp949 != std::string::npos && notUtf8Line) break;
        lines += int(std::count(part.begin(), part.end(), '\n'));
        consumed += upto;
        buf.erase(0, upto);
        if (!more) break;
    }
    if (notCp949 != std::string::npos)
        throw ParseError("the file is neither UTF-8 nor CP949 text", std::max(notUtf8Line, notCp949Line));
    encoding_ = "CP949";
}

bool FileRows::readChunk() {
    if (eof_) return false;
    eof_ = readAppend(fd_, raw_, chunkSize_) == 0;
    return !eof_;
}

void FileRows::refill(size_t keep) {
    const int lineNo = reader_.lineNo();
    text_.erase(0, std::min(keep, text_.size()));
    if (!decodedAll_) {
        // Decode up to the last line end read so far; with none, read on until one or the end.
        size_t cut = raw_.rfind('\n');
        while (cut == std::string::npos && readChunk()) cut = raw_.rfind('\n');
        const size_t upto = eof_ ? raw_.size() : cut + 1;
        const std::string_view part = std::string_view(raw_).substr(0, upto);
        if (cp949_) cp949_->decode(part, &text_);
        else text_.append(part);
        raw_.erase(0, upto);
        if (eof_) decodedAll_ = true;
        else readChunk();  // the next chunk waits in raw_
    }
    reader_.setWindow(text_, 0, lineNo, decodedAll_);
}

bool FileRows::next(std::vector<Field>& fields) {
    for (;;) {
        const size_t start = reader_.offset();
        const int line = reader_.lineNo();
        try {
            if (reader_.next(fields)) return true;
            if (decodedAll_) return false;
        } catch (const Reader::Incomplete&) {
        }
        reader_.setWindow(text_, start, line, decodedAll_);
        refill(start);
    }
}

}  // namespace server::loadfile
