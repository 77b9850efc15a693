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

}  // namespace
