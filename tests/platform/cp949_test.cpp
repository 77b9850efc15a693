#include "platform/cp949.h"

#include <gtest/gtest.h>

namespace {

// Reports are read by programs of the code page: every character must come out as its bytes,
// and one the code page lacks must not swallow its neighbours.
TEST(Cp949, EncodesAsciiAndHangulAndMarksWhatTheCodePageLacks) {
    const struct {
        const char* utf8;
        const char* hex;
    } cases[] = {
        {"", ""},
        {" A1\r\n", "2041310d0a"},
        {"자체코드", "c0dac3bcc4dab5e5"},
        {"가a나", "b0a161b3aa"},
        {"a\xF0\x9F\x98\x80" "b", "613f62"},            // an emoji between two letters
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "3f3f"},   // two in a row
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::toCp949(QString::fromUtf8(c.utf8)).toHex(), QByteArray(c.hex)) << c.utf8;
}

// A long text passes the converter's buffer several times over.
TEST(Cp949, LongTextComesOutWhole) {
    const QString text = QString(5000, QChar(0xAC00));   // 가
    const QByteArray out = platform::toCp949(text);
    ASSERT_EQ(out.size(), 10000);
    EXPECT_EQ(out.left(4).toHex(), QByteArray("b0a1b0a1"));
    EXPECT_EQ(out.right(2).toHex(), QByteArray("b0a1"));
}

// The one decoder of the site's files: CP949 part by part, and where bytes stop being text.
TEST(Cp949, DecodesPartsAndNamesTheFirstByteThatIsNoCp949) {
    platform::Cp949Decoder decoder;
    std::string out;
    EXPECT_EQ(decoder.decode("1,\xC7\xD1\xB1\xDB\n", &out), std::string::npos);
    EXPECT_EQ(decoder.decode("a\xB0\xA1", &out), std::string::npos);
    EXPECT_EQ(out, "1,한글\na가");
    out.clear();
    const std::string_view bad("ab\xFF\xFF" "c");   // split: "\xFFc" would be one escape
    ASSERT_EQ(bad.size(), 5u);
    EXPECT_EQ(decoder.decode(bad, &out), 2u);
    EXPECT_EQ(out, "ab");
    out.clear();
    EXPECT_EQ(decoder.decode(bad.substr(4), &out), std::string::npos);   // and after it, text again
    EXPECT_EQ(out, "c");
    EXPECT_EQ(decoder.decode("ab\xB0", nullptr), 2u);  // cut off at the end
    EXPECT_EQ(decoder.decode("\xB0\xA1", nullptr), std::string::npos);  // no state left over
    bool ok = true;
    EXPECT_EQ(platform::fromCp949(QByteArray("\xB0\xA1\xFFz"), &ok), QString::fromUtf8("가\xEF\xBF\xBDz"));
    EXPECT_FALSE(ok);
}

TEST(Cp949, Utf8Check) {
    using platform::utf8ErrorAt;
    const size_t none = std::string::npos;
    EXPECT_EQ(utf8ErrorAt("plain ascii that is longer than eight bytes"), none);
    EXPECT_EQ(utf8ErrorAt("\xEF\xBB\xBF가\xF0\x9F\x98\x80"), none);
    EXPECT_EQ(utf8ErrorAt("abcdefghij\xC0\xAF"), 10u);     // overlong
    EXPECT_EQ(utf8ErrorAt("\xED\xA0\x80"), 0u);           // surrogate
    EXPECT_EQ(utf8ErrorAt("abc\xEA\xB0"), 3u);             // cut short
    EXPECT_EQ(utf8ErrorAt("abc\xEA\xB0", true), none);     // ... where the file was read in part
    EXPECT_EQ(utf8ErrorAt("abc\xEAx", true), 3u);
    EXPECT_EQ(utf8ErrorAt("a\xC7\xD1"), 1u);               // CP949 Hangul
    EXPECT_FALSE(platform::isUtf8(QByteArray("\xB0\xA1")));
    EXPECT_TRUE(platform::isUtf8(QByteArray("가")));
}

}  // namespace
