/*
 * Tests the load-file field reader and its chunked, file-backed form. Reader splits a text buffer
 * into rows of Field values, each a text plus a quoted flag, following a Format of delimiter,
 * quotes, escapes and strip options; line() gives the line the last row began on. FileRows reads a
 * file descriptor in chunks of a given size, works out whether the file is UTF-8 or CP949, and
 * must give the same rows and lines as Reader on the whole text. Broken quoting and bytes of
 * neither encoding raise ParseError.
 */
#include "server/load_file.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

using server::loadfile::Field;
using server::loadfile::FileRows;
using server::loadfile::ParseError;
using server::loadfile::Reader;

namespace {

// Reads every row; each field rendered as its text, prefixed with Q when it was quoted.
std::vector<std::vector<std::string>> readAll(std::string_view data, server::loadfile::Format format = {}) {
    Reader r(data, format);
    std::vector<Field> fields;
    std::vector<std::vector<std::string>> rows;
    while (r.next(fields)) {
        std::vector<std::string> row;
        // next refills the one fields vector for each row, so each field is copied into its own
        // std::string before the next call.
        for (const Field& f : fields) row.push_back((f.quoted ? "Q" : "") + std::string(f.text));
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

struct LineCase {
    const char* name;
    const char* input;
    Rows expected;
};

class ReaderCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderCases, ReadsFieldsAsTheServerDoes) {
    EXPECT_EQ(readAll(GetParam().input), GetParam().expected) << GetParam().name;
}

// A default Format reads with quotes, escapes and strip on, as the blank and escape cases show;
// case names hold spaces and Korean text, so the test names use the index instead.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReaderCases,
    ::testing::Values(
        LineCase{"plain", "a,b,c\n", {{"a", "b", "c"}}},
        LineCase{"quoted comma", "1,\"x, y\",2\n", {{"1", "Qx, y", "2"}}},
        LineCase{"single quotes, other quote inside", "'it\"s',\"it's\"\n", {{"Qit\"s", "Qit's"}}},
        LineCase{"doubled quote", "\"say \"\"hi\"\"\",'a''b'\n", {{"Qsay \"hi\"", "Qa'b"}}},
        LineCase{"blanks of unquoted fields stripped (QUOTES ON, STRIP ON)", "  a  , b ,\"  c  \"\n",
                 {{"a", "b", "Q  c  "}}},
        LineCase{"empty unquoted and quoted", ",\"\",\n", {{"", "Q", ""}}},
        LineCase{"escapes", "a\\nb,c\\\\d,\\x41\\x2C,\"q\\tq\"\n", {{"a\nb", "c\\d", "A,", "Qq\tq"}}},
        LineCase{"unknown escape stays", "c:\\data\\f,\\q\n", {{"c:\\data\\f", "\\q"}}},
        LineCase{"CR LF and no final newline", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        LineCase{"lone CR is data", "a\rb,c\n", {{"a\rb", "c"}}},
        LineCase{"quoted field over a line end", "\"a\nb\",c\n", {{"Qa\nb", "c"}}},
        LineCase{"empty lines and end-of-file mark", "\na,b\n\r\n\nc,d\n\x1A", {{"a", "b"}, {"c", "d"}}},
        LineCase{"Korean", "1,\"홍길동\",서울\n", {{"1", "Q홍길동", "서울"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The clause's options decide which bytes end a field or start an escape.
TEST(LoadFileReader, FollowsTheClauseOptions) {
    using server::loadfile::Format;
    // Format is braced as delimiter, quotes, escapes, strip, in that order.
    const struct {
        const char* name;
        Format format;
        const char* input;
        Rows expected;
    } cases[] = {
        {"escapes off", {',', true, false, false}, "a\\nb,\"c\\\\d\"\n", {{"a\\nb", "Qc\\\\d"}}},
        {"other delimiter", {'|', true, true, false}, "a,b|\"c|d\"|e\\x41\n", {{"a,b", "Qc|d", "eA"}}},
        {"backslash delimiter", {'\\', true, true, false}, "a\\b\n", {{"a", "b"}}},
        {"quotes off", {',', false, true, false}, "\"a\",'b\n", {{"\"a\"", "'b"}}},
        {"strip", {',', true, true, true}, "a  ,\" b \" ,c\t\n", {{"a", "Q b ", "c"}}},
        {"strip off keeps trailing blanks only", {',', true, true, false}, "  a  , b ,\"  c  \"\n",
         {{"a  ", "b ", "Q  c  "}}},
        {"quotes off keeps leading blanks", {',', false, true, false}, "  a  ,b\n", {{"  a  ", "b"}}},
        {"a blank delimiter is no blank", {'\t', true, true, true}, "\t b \t\n", {{"", "b", ""}}},
    };
    // With a backslash delimiter the backslash ends the field instead of starting an escape; with
    // a tab delimiter and strip on, the tabs still split fields and only the space is stripped.
    for (const auto& c : cases) EXPECT_EQ(readAll(c.input, c.format), c.expected) << c.name;
}

TEST(LoadFileReader, CountsLinesForMessages) {
    Reader r("a,b\n\n\"x\ny\",z\nlast,row\n");
    std::vector<Field> f;
    ASSERT_TRUE(r.next(f));
    EXPECT_EQ(r.line(), 1);
    ASSERT_TRUE(r.next(f));
    EXPECT_EQ(r.line(), 3);
    ASSERT_TRUE(r.next(f));
    EXPECT_EQ(r.line(), 5);
    EXPECT_FALSE(r.next(f));
}

TEST(LoadFileReader, RefusesBrokenQuoting) {
    std::vector<Field> f;
    // The quote never closes before the end of the text, so the later line cannot rescue it.
    Reader open("1,\"never closed\n2,x\n");
    EXPECT_THROW(open.next(f), ParseError);
    // Characters between a closing quote and the delimiter are refused, while blanks there are
    // allowed, as the strip case shows.
    Reader trailing("1,\"ab\"cd,2\n");
    EXPECT_THROW(trailing.next(f), ParseError);
}

TEST(LoadFileReader, EscapedFieldsSurviveLongRows) {
    // Escaped fields live in a scratch buffer that grows while the row is read.
    std::string line;
    // Each field holds a doubled backslash that decodes to one, giving 200 escaped fields plus
    // "end"; the first is checked after the buffer grew for all the others.
    for (int i = 0; i < 200; ++i) line += "v\\\\" + std::to_string(i) + ",";
    line += "end\n";
    auto rows = readAll(line);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 201u);
    EXPECT_EQ(rows[0][0], "v\\0");
    EXPECT_EQ(rows[0][199], "v\\199");
}

// A data file read in chunks gives what the whole file read at once gives, wherever the
// chunks end: inside a CP949 or UTF-8 character, a quoted field over a line end, an escape,
// a CR LF pair.
TEST(LoadFileChunks, EveryChunkSizeReadsTheFileExactly) {
    // Starts with the UTF-8 byte order mark; the CP949 copy and the expected rows leave these
    // three bytes out.
    std::string utf8 = "\xEF\xBB\xBF";
    for (int i = 0; i < 40; ++i) {
        utf8 += std::to_string(i) + ",\"홍길동 " + std::to_string(i) + "\",서울특별시 가나다\r\n";
        // Every seventh row adds a quoted field over a line end, escapes and an empty line: 40
        // rows, plus 6 such (i = 0, 7, ..., 35), plus the last row make the 47 checked below.
        if (i % 7 == 0) utf8 += "\"여러\n줄, 한 필드\",a\\x41b\\\\c\n\n";
    }
    utf8 += "끝,\"마지막\"";  // no line end at the end
    // The same text in CP949: two bytes a Korean character.
    std::string cp949(utf8.size(), '\0');
    {
        // A Korean character takes three bytes in UTF-8 and two in CP949 while ASCII stays one, so
        // the buffer sized to the UTF-8 text suffices and is then cut to the bytes written.
        iconv_t cd = iconv_open("CP949", "UTF-8");
        ASSERT_NE(cd, iconv_t(-1));
        char* in = utf8.data() + 3;
        size_t inLeft = utf8.size() - 3;
        char* out = cp949.data();
        size_t outLeft = cp949.size();
        ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), size_t(-1));
        cp949.resize(cp949.size() - outLeft);
        iconv_close(cd);
    }
    const Rows expected = readAll(std::string_view(utf8).substr(3));
    ASSERT_EQ(expected.size(), 47u);
    std::vector<int> expectedLines;
    {
        Reader whole(std::string_view(utf8).substr(3));
        std::vector<Field> f;
        while (whole.next(f)) expectedLines.push_back(whole.line());
    }
    ASSERT_EQ(expectedLines[2], 5);  // after the two-line field and the empty line
    for (const auto& [bytes, encoding] : {std::pair{utf8, "UTF-8"}, std::pair{cp949, "CP949"}}) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(bytes.data(), qint64(bytes.size()));
        file.flush();
        // Odd sizes put the chunk edges at many offsets within multibyte characters, CR LF pairs,
        // escapes and quoted line ends.
        for (size_t chunk : {16, 17, 18, 19, 23, 31, 64, 101, 4096}) {
            // The file is reopened for each size so every pass starts at offset zero.
            const int fd = ::open(file.fileName().toLocal8Bit().constData(), O_RDONLY);
            ASSERT_GE(fd, 0);
            FileRows rows(fd, {}, chunk);
            // FileRows finds the encoding itself, and the CP949 rows must equal the UTF-8 expected
            // ones, so its fields come out as UTF-8.
            EXPECT_EQ(rows.encoding(), encoding);
            Rows got;
            std::vector<int> lines;
            std::vector<Field> fields;
            while (rows.next(fields)) {
                std::vector<std::string> row;
                for (const Field& f : fields) row.push_back((f.quoted ? "Q" : "") + std::string(f.text));
                got.push_back(row);
                lines.push_back(rows.line());
            }
            ::close(fd);
            EXPECT_EQ(got, expected) << encoding << " in chunks of " << chunk;
            EXPECT_EQ(lines, expectedLines) << encoding << " in chunks of " << chunk;
        }
    }
}

// A file of neither encoding is refused before any row, with the line that holds the bad
// bytes: in a CP949 file or in a UTF-8 one, in the first chunk or far into the file.
TEST(LoadFileChunks, RefusesBytesOfNeitherEncodingWithTheirLine) {
    std::string cp949Lines, utf8Lines;
    for (int i = 0; i < 30; ++i) {
        cp949Lines += "1,\xC7\xD1\xB1\xDB\n";  // CP949 "한글"
        utf8Lines += "1,한글\n";
    }
    const struct {
        std::string bytes;
        int line;
    } cases[] = {
        {cp949Lines + "2,\xFF\xFF\n", 31},
        {utf8Lines + "2,\xFF\xFF\n", 31},
        {"1,한글\nok\n2,\xFF\n", 3},
        {"\xEF\xBB\xBF" "1,한글\nok\nok\n2,\xFF\n", 4},
        {"1,\xC7\xD1\n2,\xC7\n", 2},  // a character cut off at the end
    };
    // The 30 good lines put the bad bytes well past the first 16-byte chunk.
    for (const auto& c : cases) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.bytes.data(), qint64(c.bytes.size()));
        file.flush();
        for (size_t chunk : {16, 4096}) {
            const int fd = ::open(file.fileName().toLocal8Bit().constData(), O_RDONLY);
            try {
                // Only the constructor runs: the bad bytes are found while it checks the encoding,
                // before any row is asked for.
                FileRows rows(fd, {}, chunk);
                ADD_FAILURE() << "no error for line " << c.line;
            } catch (const ParseError& e) {
                EXPECT_EQ(e.line(), c.line) << "in chunks of " << chunk;
                EXPECT_STREQ(e.what(), "the file is neither UTF-8 nor CP949 text");
            }
            ::close(fd);
        }
    }
}

}  // namespace
