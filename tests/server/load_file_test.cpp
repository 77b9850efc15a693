#include "server/load_file.h"

#include <gtest/gtest.h>

using server::loadfile::decodeToUtf8;
using server::loadfile::Field;
using server::loadfile::isValidUtf8;
using server::loadfile::ParseError;
using server::loadfile::Reader;

namespace {

// Reads every row; each field rendered as its text, prefixed with Q when it was quoted.
std::vector<std::vector<std::string>> readAll(std::string_view data) {
    Reader r(data);
    std::vector<Field> fields;
    std::vector<std::vector<std::string>> rows;
    while (r.next(fields)) {
        std::vector<std::string> row;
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

INSTANTIATE_TEST_SUITE_P(
    Fields, ReaderCases,
    ::testing::Values(
        LineCase{"plain", "a,b,c\n", {{"a", "b", "c"}}},
        LineCase{"quoted comma", "1,\"x, y\",2\n", {{"1", "Qx, y", "2"}}},
        LineCase{"single quotes, other quote inside", "'it\"s',\"it's\"\n", {{"Qit\"s", "Qit's"}}},
        LineCase{"doubled quote", "\"say \"\"hi\"\"\",'a''b'\n", {{"Qsay \"hi\"", "Qa'b"}}},
        LineCase{"blanks kept", "  a  , b ,\"  c  \"\n", {{"  a  ", " b ", "Q  c  "}}},
        LineCase{"empty unquoted and quoted", ",\"\",\n", {{"", "Q", ""}}},
        LineCase{"escapes", "a\\nb,c\\\\d,\\x41\\x2C,\"q\\tq\"\n", {{"a\nb", "c\\d", "A,", "Qq\tq"}}},
        LineCase{"unknown escape stays", "c:\\data\\f,\\q\n", {{"c:\\data\\f", "\\q"}}},
        LineCase{"CR LF and no final newline", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        LineCase{"lone CR is data", "a\rb,c\n", {{"a\rb", "c"}}},
        LineCase{"quoted field over a line end", "\"a\nb\",c\n", {{"Qa\nb", "c"}}},
        LineCase{"empty lines and end-of-file mark", "\na,b\n\r\n\nc,d\n\x1A", {{"a", "b"}, {"c", "d"}}},
        LineCase{"Korean", "1,\"홍길동\",서울\n", {{"1", "Q홍길동", "서울"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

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
    Reader open("1,\"never closed\n2,x\n");
    EXPECT_THROW(open.next(f), ParseError);
    Reader trailing("1,\"ab\"cd,2\n");
    EXPECT_THROW(trailing.next(f), ParseError);
}

TEST(LoadFileReader, EscapedFieldsSurviveLongRows) {
    // Escaped fields live in a scratch buffer that grows while the row is read.
    std::string line;
    for (int i = 0; i < 200; ++i) line += "v\\\\" + std::to_string(i) + ",";
    line += "end\n";
    auto rows = readAll(line);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 201u);
    EXPECT_EQ(rows[0][0], "v\\0");
    EXPECT_EQ(rows[0][199], "v\\199");
}

TEST(LoadFileDecode, KeepsUtf8AndConvertsCp949) {
    std::string enc, storage;
    const std::string utf8 = "\xEF\xBB\xBF" "가,b";
    const std::string_view same = decodeToUtf8(utf8, storage, &enc);
    EXPECT_EQ(same, "가,b");
    EXPECT_EQ(same.data(), utf8.data() + 3);  // no copy of a UTF-8 file
    EXPECT_EQ(enc, "UTF-8");
    // "한글" in CP949.
    EXPECT_EQ(decodeToUtf8("1,\xC7\xD1\xB1\xDB\n", storage, &enc), "1,한글\n");
    EXPECT_EQ(enc, "CP949");
}

TEST(LoadFileDecode, RefusesBytesOfNeitherEncodingWithTheLine) {
    try {
        std::string storage;
        decodeToUtf8("ok\nok\n\xFF\xFF\n", storage);
        FAIL() << "no error";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.line(), 3);
    }
}

TEST(LoadFileDecode, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8("plain ascii that is longer than eight bytes"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(isValidUtf8("abc\xEA\xB0"));       // cut short
}

}  // namespace
