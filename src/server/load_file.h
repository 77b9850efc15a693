// Reading the data files of LOAD TABLE: one table row per line, fields separated by a
// delimiter, a field optionally enclosed in quotes, backslash escapes honoured.
// The reader works on bytes and hands out fields that point into the data or into a
// per-row scratch buffer, so that a million-line file loads without a copy per field.
// FileRows reads a file in chunks, so that memory stays bounded whatever the file's size.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Cp949Decoder;
}

namespace server::loadfile {

// The options of the load clause that shape how a line is read.
struct Format {
    char delimiter = ',';
    bool quotes = true;    // a field may be enclosed in ' or " (the opening one closes it)
    bool escapes = true;   // \n \r \t \\ \xHH are replaced; any other backslash stays as it is
    bool strip = true;     // remove trailing blanks of unquoted fields (STRIP ON, the default)
};

// With quotes on, an unquoted field loses its leading blanks too (QUOTES OFF keeps them).
//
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

// Reads rows one after the other from [begin, end). Lines end with LF or CR LF; a quoted
// field may run over a line end. Empty lines and a trailing end-of-file mark (0x1A) are
// skipped.
class Reader {
public:
    Reader(std::string_view data, Format format = {});

    // Thrown by a reader over a window that is not the end of the data (see setWindow) when a
    // row runs past the window's end: the window must be extended and the row read again.
    struct Incomplete {};
    // Reads on in `data` (a window of the data that ends at a line end unless `final`) from
    // `offset`, counting lines from `lineNo`.
    void setWindow(std::string_view data, size_t offset, int lineNo, bool final);
    size_t offset() const { return size_t(p_ - begin_); }
    int lineNo() const { return lineNo_; }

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
    void keep(const Pending& f);

    const char* begin_;
    const char* p_;
    const char* end_;
    bool final_ = true;
    Format format_;
    int lineNo_ = 1;
    int rowLine_ = 0;
    std::string scratch_;
    std::vector<Pending> pending_;   // the row's fields are its first npending_
    size_t npending_ = 0;
    std::array<bool, 256> stopsUnquoted_{}, stopsQuoted_{};
};

// The rows of a data file read in chunks; a UTF-8 byte-order mark is skipped. The encoding is
// decided over the whole file first (a file that is not valid UTF-8 is CP949, and one of
// neither is refused before any row is read); then each chunk is decoded up to its last line end, so a
// character is never cut, and a row that runs over a chunk's end is read again once the next
// chunk is there. Memory: a few chunks plus the longest row.
class FileRows {
public:
    // `fd` is an open regular file, read from its start; it stays the caller's.
    // Throws ParseError (bytes of neither encoding, with their line) or std::runtime_error
    // (a read failed).
    FileRows(int fd, Format format, size_t chunkSize = size_t(1) << 20);
    ~FileRows();
    FileRows(const FileRows&) = delete;
    FileRows& operator=(const FileRows&) = delete;

    // As Reader::next.
    bool next(std::vector<Field>& fields);
    int line() const { return reader_.line(); }
    const std::string& encoding() const { return encoding_; }

private:
    // Reads the next chunk into raw_; false at the end of the file.
    bool readChunk();
    // Keeps the text from `keep` on and appends the next chunk's complete lines.
    void refill(size_t keep);
    void detectEncoding();

    int fd_;
    size_t chunkSize_;
    std::string encoding_;
    std::unique_ptr<platform::Cp949Decoder> cp949_;  // for CP949 files
    std::string raw_;             // bytes read and not yet decoded
    std::string text_;            // UTF-8 text the reader works on
    bool eof_ = false;            // the file is read to its end
    bool decodedAll_ = false;     // raw_ is used up at the end of the file
    int linesDecoded_ = 0;        // line ends of the file before raw_, for messages
    Reader reader_;
};

}  // namespace server::loadfile
