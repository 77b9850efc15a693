// Reading the data files of LOAD TABLE: one table row per line, fields separated by a
// delimiter, a field optionally enclosed in quotes, backslash escapes honoured.
// The reader works on bytes and hands out fields that point into the file or into a
// per-row scratch buffer, so that a million-line file loads without a copy per field.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server::loadfile {

// The options of the load clause that shape how a line is read.
struct Format {
    char delimiter = ',';
    bool quotes = true;    // a field may be enclosed in ' or " (the opening one closes it)
    bool escapes = true;   // \n \r \t \\ \xHH are replaced; any other backslash stays as it is
    bool strip = false;    // remove trailing blanks of unquoted fields
};

// A field of the current row. `quoted` tells a quoted empty field ('' or "") from an empty
// unquoted one, which the loader treats as "no value".
struct Field {
    std::string_view text;
    bool quoted = false;
};

// A line that cannot be read: unterminated quote, broken escape.
class ParseError : public std::runtime_error {
public:
    ParseError(const std::string& what, int line) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The file's bytes as UTF-8: a UTF-8 byte-order mark is skipped; valid UTF-8 is returned as
// a view of `bytes` itself; anything else is read as the Korean double-byte code page (CP949)
// and converted into `storage`, which the returned view then points into.
// Throws ParseError when the bytes are neither. `encoding` receives "UTF-8" or "CP949".
std::string_view decodeToUtf8(std::string_view bytes, std::string& storage,
                              std::string* encoding = nullptr);

bool isValidUtf8(std::string_view bytes);

// Reads rows one after the other from [begin, end). Lines end with LF or CR LF; a quoted
// field may run over a line end. Empty lines and a trailing end-of-file mark (0x1A) are
// skipped.
class Reader {
public:
    Reader(std::string_view data, Format format = {});

    // Reads the next row into `fields` (cleared first). Returns false at the end of the data.
    // The fields stay valid until the next call. Throws ParseError.
    bool next(std::vector<Field>& fields);

    // 1-based number of the line on which the row just read started.
    int line() const { return rowLine_; }

private:
    struct Pending {
        const char* ptr;      // into the data, or null when the text is in scratch_
        size_t offset, size;  // offset into scratch_ when ptr is null
        bool quoted;
    };
    void readQuoted(char quote);
    void readUnquoted();
    void escape(const char*& p, std::string& out);
    // The field that ends at `end`: in the scratch buffer from `offset` when part of it was
    // copied there, else the file's own bytes from `start`.
    Pending finishField(const char* start, const char* end, bool inScratch, size_t offset,
                        bool quoted);

    const char* p_;
    const char* end_;
    Format format_;
    int lineNo_ = 1;
    int rowLine_ = 0;
    std::string scratch_;
    std::vector<Pending> pending_;
};

}  // namespace server::loadfile
