/*
 * Checks how form::readReleaseFile and form::ReadReleaseData read a release list, using a 121-row
 * file shaped like the deleted-drug release and its matching ReleaseList. Each variant is written
 * over one temporary file and read back. It must either come back whole or be refused with no
 * rows, the line to blame and the start of the reason. Other tests cover non-regular paths, lists
 * of bare codes, symbolic links that leave the data folder, and the warning boxes and undone work
 * a site records.
 */
#include "form/release_data.h"

#include "fixtures/site_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

using form::ReleaseList;
using form::ReleaseRead;

namespace {

// A list of the deleted-drug shape: 121 nine-digit codes, the 41st suspended.
ReleaseList deletedDrugs() {
    ReleaseList l;
    l.fileName = "deldrug_20110228.dat";
    l.what = "실거래 삭제약가";
    l.codePattern = "[0-9]{9}";
    l.kinds = {"삭제", "급여정지"};
    l.count = 121;
    l.kindCounts = {{"급여정지", 1}};
    // deletedLines puts these codes at rows 1, 41 and 121, so the entry numbered 0 lines up with
    // the last row.
    l.telling = {{1, "641600710"}, {41, "649800780", "급여정지"}, {0, "698001070"}};
    return l;
}

// The 121 rows: the three telling codes where the release puts them, made-up codes between.
QList<QByteArray> deletedLines() {
    QList<QByteArray> lines;
    for (int i = 1; i <= 121; ++i) {
        // The made-up codes stay nine digits and distinct, e.g. i = 5 gives "6" + "10000005" =
        // "610000005". The quoted, two-suspended and withLine cases reuse that shape for the row
        // they replace.
        QByteArray code = "6" + QByteArray::number(10000000 + i);
        if (i == 1) code = "641600710";
        if (i == 41) code = "649800780";
        if (i == 121) code = "698001070";
        // Each row is code,kind in UTF-8, with 급여정지 only on row 41 and 삭제 everywhere else.
        lines << code + (i == 41 ? "," + QString("급여정지").toUtf8() : "," + QString("삭제").toUtf8());
    }
    return lines;
}

// Every line gets the terminator, the last one included, so a joined file ends with a line break.
QByteArray joined(const QList<QByteArray>& lines, const char* end = "\r\n") {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + end;
    return out;
}

// Converts UTF-8 text to CP949 with iconv. The buffer is twice the input plus 4 bytes, which
// leaves room because each Hangul syllable shrinks from three UTF-8 bytes to two CP949 bytes.
QByteArray cp949(const QString& text) {
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("CP949", "UTF-8");
    QByteArray out(in.size() * 2 + 4, '\0');
    char* i = const_cast<char*>(in.constData());
    size_t il = size_t(in.size());
    char* o = out.data();
    size_t ol = size_t(out.size());
    iconv(cd, &i, &il, &o, &ol);
    iconv_close(cd);
    // ol holds the unused space left after conversion, so the truncation keeps only the bytes
    // written.
    out.truncate(out.size() - qsizetype(ol));
    return out;
}

// The text as Windows saves it "as Unicode": UTF-16, little-endian unless told, its mark first
// unless told.
QByteArray utf16(const QByteArray& utf8, bool bigEndian = false, bool mark = true) {
    QByteArray out = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
    for (const char16_t u : QString::fromUtf8(utf8).toStdU16String()) {
        // Each UTF-16 unit is split into its two bytes, e.g. '6' (U+0036) becomes 36 00 when
        // little-endian and 00 36 when big-endian.
        const char hi = char(u >> 8), lo = char(u & 0xff);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// For Ok cases, line and reason are ignored, and the cases give 0 and "".
struct Case {
    const char* name;
    QByteArray content;
    ReleaseRead::Status status;
    int line;             // the line named in the refusal
    const char* reason;   // the start of the reason
};

QByteArray withLine(int index, const QByteArray& replacement) {
    QList<QByteArray> l = deletedLines();
    l[index - 1] = replacement;
    return joined(l);
}

}  // namespace

TEST(ReleaseData, FilesThatDoNotFitTheirListAreRefusedWholeNamingTheLine) {
    QList<QByteArray> fewer = deletedLines();
    fewer.removeAt(60);
    QList<QByteArray> blanks = deletedLines();
    // The blank line goes in first and the BOM line then goes ahead of all rows. Row 41 must still
    // come out at index 40, so neither may count as a row.
    blanks.insert(10, "   ");
    blanks.insert(0, "\xEF\xBB\xBF");   // a BOM alone on the first line
    QList<QByteArray> cp = deletedLines();
    // Each line is converted to CP949 on its own, so the file has no UTF-8 bytes left for the
    // reader to fall back on.
    for (QByteArray& l : cp) l = cp949(QString::fromUtf8(l));
    QList<QByteArray> quoted = deletedLines();
    // Row 5 keeps its code but has both fields quoted. The Ok check on rows[4] expects the quotes
    // stripped, leaving nine characters.
    quoted[4] = "\"610000005\",\"삭제\"";
    QList<QByteArray> twoSuspended = deletedLines();
    // Row 6 becomes a second 급여정지 row, which breaks the count of exactly one.
    twoSuspended[5] = "610000006,급여정지";
    const Case cases[] = {
        {"as the release gives it", joined(deletedLines()), ReleaseRead::Status::Ok, 0, ""},
        {"blank lines, a BOM and quotes", joined(blanks), ReleaseRead::Status::Ok, 0, ""},
        {"quoted fields", joined(quoted), ReleaseRead::Status::Ok, 0, ""},
        {"lines ending in LF only", joined(deletedLines(), "\n"), ReleaseRead::Status::Ok, 0, ""},
        {"CP949", joined(cp), ReleaseRead::Status::Ok, 0, ""},
        {"120 of 121 rows", joined(fewer), ReleaseRead::Status::Refused, 120, "행이 121개여야 하는데 120개입니다"},
        {"122 rows", joined(deletedLines()) + "610000999,삭제\r\n", ReleaseRead::Status::Refused, 122,
         "행이 121개를 넘습니다"},
        {"unterminated quote", withLine(7, "\"610000007,삭제"), ReleaseRead::Status::Refused, 7, "따옴표가 닫히지 않았습니다"},
        {"unterminated quoted text", withLine(8, "610000008,\"삭제"), ReleaseRead::Status::Refused, 8,
         "따옴표가 닫히지 않았습니다"},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), ReleaseRead::Status::Refused, 1,
         "코드와 내용을 나누는 쉼표가 없습니다"},
        {"empty", "", ReleaseRead::Status::Refused, 0, "행이 하나도 없습니다"},
        {"blank lines only", "\r\n  \r\n", ReleaseRead::Status::Refused, 2, "행이 하나도 없습니다"},
        {"eight digits", withLine(3, "61000003,삭제"), ReleaseRead::Status::Refused, 3, "코드 '61000003'의 형식이"},
        {"letter in a code", withLine(3, "61000000A,삭제"), ReleaseRead::Status::Refused, 3, "코드 '61000000A'의 형식이"},
        {"unknown kind", withLine(9, "610000009,급여"), ReleaseRead::Status::Refused, 9, "'급여'은(는) 허용되는 구분이"},
        {"no text", withLine(9, "610000009,"), ReleaseRead::Status::Refused, 9, "''은(는) 허용되는 구분이"},
        {"duplicate code", withLine(9, "641600710,삭제"), ReleaseRead::Status::Refused, 9, "코드 '641600710'이(가) 두 번"},
        {"wrong first row", withLine(1, "641600711,삭제"), ReleaseRead::Status::Refused, 1, "1번째 행은(는) '641600710'"},
        {"suspended code deleted", withLine(41, "649800780,삭제"), ReleaseRead::Status::Refused, 121,
         "'급여정지' 행이 1개여야 하는데 0개입니다"},
        {"two suspended", joined(twoSuspended), ReleaseRead::Status::Refused, 121, "'급여정지' 행이 1개여야 하는데 2개입니다"},
        {"text after a closing quote", withLine(2, "\"610000002\"x,삭제"), ReleaseRead::Status::Refused, 2,
         "닫는 따옴표 뒤에 글자가 있습니다"},
        {"invalid in both encodings", withLine(2, "610000002,\x80\x80"), ReleaseRead::Status::Refused, 2,
         "UTF-8도 CP949도 아닌"},
        {"UTF-16 with its mark", utf16(joined(deletedLines())), ReleaseRead::Status::Refused, 1,
         "UTF-16으로 저장된 파일입니다. UTF-8이나 CP949로 바꿔 저장하십시오(예: iconv -f UTF-16 -t UTF-8)"},
        {"UTF-16 big-endian", utf16(joined(deletedLines()), true), ReleaseRead::Status::Refused, 1,
         "UTF-16으로 저장된 파일입니다."},
        {"UTF-16 without its mark", utf16(joined(deletedLines()), false, false), ReleaseRead::Status::Refused, 1,
         "UTF-16으로 저장된 파일입니다."},
        {"a line too long", withLine(2, "610000002," + QByteArray(5000, 'x')), ReleaseRead::Status::Refused, 2,
         "줄이 너무 깁니다"},
        {"a NUL in a text", withLine(9, "610000009," + QString("삭").toUtf8() + QByteArray(1, '\0') + QString("제").toUtf8()),
         ReleaseRead::Status::Refused, 9, "NUL 글자(0x00)가 있습니다"},
        {"a NUL in a code", withLine(4, QByteArray("6100\0" "00004,", 11) + QString("삭제").toUtf8()),
         ReleaseRead::Status::Refused, 4, "NUL 글자(0x00)가 있습니다"},
        {"a NUL at a line's end", withLine(5, "610000005," + QString("삭제").toUtf8() + QByteArray(1, '\0')),
         ReleaseRead::Status::Refused, 5, "NUL 글자(0x00)가 있습니다"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same path, and Truncate makes sure no bytes from a longer earlier
        // case remain.
        const QString path = dir.filePath("list.dat");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const ReleaseRead r = form::readReleaseFile(path, deletedDrugs());
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        if (c.status == ReleaseRead::Status::Ok) {
            ASSERT_EQ(r.rows.size(), 121);
            EXPECT_EQ(r.rows[40].text, "급여정지");
            EXPECT_EQ(r.rows[4].code.size(), 9);
        } else {
            // A refusal returns no rows at all, even when the fault is far down the file.
            EXPECT_TRUE(r.rows.isEmpty());
            EXPECT_EQ(r.line, c.line);
            EXPECT_TRUE(r.reason.startsWith(QString::fromUtf8(c.reason))) << r.reason.toStdString();
        }
    }
}

TEST(ReleaseData, OnlyRegularFilesAreReadAndAFifoNeverBlocks) {
    QTemporaryDir dir;
    // A path that does not exist is reported as Missing, not Refused.
    EXPECT_EQ(form::readReleaseFile(dir.filePath("none.dat"), deletedDrugs()).status, ReleaseRead::Status::Missing);
    const QString fifo = dir.filePath("fifo.dat");
    // A FIFO with no writer would block an ordinary open. The read must refuse it as not a regular
    // file without blocking, and it treats a directory the same way.
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const ReleaseRead r = form::readReleaseFile(fifo, deletedDrugs());
    EXPECT_EQ(r.status, ReleaseRead::Status::Refused);
    EXPECT_EQ(r.reason, "일반 파일이 아닙니다");
    EXPECT_EQ(form::readReleaseFile(dir.path(), deletedDrugs()).reason, "일반 파일이 아닙니다");
}

TEST(ReleaseData, ListsOfCodesReadTheirFirstLinesOnlyAndKnownCodesOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("codes.dat");
    ReleaseList codes;
    codes.codePattern = "[0-9]{9}";
    codes.hasText = false;
    codes.linesRead = 3;
    codes.uniqueCodes = false;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" 645303420 \r\n\r\n645303420\r\nnot a code at all\r\n");
    f.close();
    ReleaseRead r = form::readReleaseFile(path, codes);
    ASSERT_EQ(r.status, ReleaseRead::Status::Ok);
    EXPECT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[1].line, 3);

    ReleaseList names;
    names.codePattern = "[0-9]{8}J";
    names.codes = {"65560008J", "65560345J"};
    names.maxCount = 2;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("65560008J,a\n64160464J,b\n");
    f.close();
    r = form::readReleaseFile(path, names);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.reason, "코드 '64160464J'은(는) 이 목록의 코드가 아닙니다");
}

// A list that is a link is read where the link leads only inside the data folder; one to a file
// elsewhere is refused by name and the run left undone, as a price list is.
TEST(ReleaseData, ALinkOutOfTheDataFolderIsRefused) {
    testing_support::Site site;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("deldrug.dat");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(joined(deletedLines()));
    f.close();
    // The copy sits inside the data folder, and the list's name is made to point either at it or
    // outside the folder.
    const QString inside = site.drive.writeFile("c:\\tavix\\db\\data\\deldrug_copy.dat", joined(deletedLines()));
    const QString list = QFileInfo(inside).path() + "/deldrug_20110228.dat";
    // QFile::link makes a symbolic link at list pointing to the file outside. Reading it must give
    // no rows, show one warning box and leave the list's name in UndoneWork.
    ASSERT_TRUE(QFile::link(outside, list));
    EXPECT_TRUE(form::ReadReleaseData(site.f(), deletedDrugs()).isEmpty());
    EXPECT_EQ(site.ui.boxTexts(), QStringList({"실거래 삭제약가 파일(deldrug_20110228.dat)이 올바르지 않습니다: "
                                               "데이터 폴더 밖의 파일을 가리키는 링크입니다"}));
    EXPECT_EQ(site.f().UndoneWork(),
              QStringList({"deldrug_20110228.dat (데이터 폴더 밖의 파일을 가리키는 링크입니다)"}));

    ASSERT_TRUE(QFile::remove(list));
    // A relative target resolves against the link's own folder, so the list reads the copy and
    // yields its 121 rows.
    ASSERT_TRUE(QFile::link("deldrug_copy.dat", list));   // a relative link that stays in the folder
    EXPECT_EQ(form::ReadReleaseData(site.f(), deletedDrugs()).size(), 121);
    ASSERT_TRUE(QFile::remove(list));
    // A link to a file that does not exist is reported as missing rather than refused.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("none.dat"), list));   // a link to nothing: missing
    EXPECT_TRUE(form::ReadReleaseData(site.f(), deletedDrugs()).isEmpty());
    EXPECT_EQ(site.ui.boxTexts().last(), "실거래 삭제약가 파일(deldrug_20110228.dat)이 없습니다.");
}

TEST(ReleaseData, TheTaskSeesWarningsNamingTheFileAndTheLine) {
    testing_support::Site site;
    ReleaseList l = deletedDrugs();
    // The list file does not exist yet, which produces the first, "missing" box.
    EXPECT_TRUE(form::ReadReleaseData(site.f(), l).isEmpty());
    site.drive.writeFile("c:\\tavix\\db\\data\\deldrug_20110228.dat", withLine(7, "\"610000007,삭제"));
    EXPECT_TRUE(form::ReadReleaseData(site.f(), l).isEmpty());
    site.drive.writeFile("c:\\tavix\\db\\data\\deldrug_20110228.dat", "");
    EXPECT_TRUE(form::ReadReleaseData(site.f(), l).isEmpty());
    EXPECT_EQ(site.ui.boxTexts(),
              QStringList({"실거래 삭제약가 파일(deldrug_20110228.dat)이 없습니다.",
                           "실거래 삭제약가 파일(deldrug_20110228.dat) 7번째 줄이 올바르지 않습니다: 따옴표가 닫히지 않았습니다",
                           "실거래 삭제약가 파일(deldrug_20110228.dat)이 올바르지 않습니다: 행이 하나도 없습니다"}));
    // Missing and refused files both show Warning boxes.
    for (const auto& b : site.ui.boxes) EXPECT_EQ(b.type, platform::MsgType::Warning);
    site.drive.writeFile("c:\\tavix\\db\\data\\deldrug_20110228.dat", joined(deletedLines()));
    EXPECT_EQ(form::ReadReleaseData(site.f(), l).size(), 121);
}
