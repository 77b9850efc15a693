#include "platform/ini_file.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <QStringEncoder>
#include <gtest/gtest.h>

using platform::IniFile;
using testing_support::TempDrive;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniFile, BareNameOpensTheFileInTheWindowsFolderIgnoringCase) {
    TempDrive drive;
    drive.writeFile("c:\\WINDOWS\\brand.ini", "[Brand]\r\nPg=mev\r\n");
    IniFile ini("BRAND.INI");
    EXPECT_EQ(ini.path(), drive.root() + "/WINDOWS/brand.ini");
    EXPECT_EQ(ini.readString("Brand", "Pg", ""), "mev");
}

TEST(IniFile, ReadsLikeWindows) {
    TempDrive drive;
    const QString path = drive.writeFile("c:\\windows\\x.ini",
        "; comment\n"
        "[Other]\n"
        "Pg=wrong\n"
        "[ brand ]\n"
        "  PG  =  Kesto  \n"
        "Quoted=\"two words \"\n"
        "Empty=\n"
        "[Brand]\n"
        "Late=second section of the name is not read\n");
    IniFile ini(path);
    struct Case { const char* section; const char* key; const char* expected; } cases[] = {
        {"Brand", "Pg", "Kesto"},
        {"BRAND", "pg", "Kesto"},
        {"Brand", "Quoted", "two words "},
        {"Brand", "Empty", ""},
        {"Brand", "Missing", "dflt"},
        {"Brand", "Late", "dflt"},
        {"Nowhere", "Pg", "dflt"},
        {"Other", "Pg", "wrong"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(IniFile(drive.root() + "/none.ini").readString("a", "b", "d"), "d");
}

TEST(IniFile, WriteKeepsEveryOtherLineAndComment) {
    TempDrive drive;
    const QByteArray before =
        "; patch programs\r\n"
        "[PatchFile]\r\n"
        "A=old.exe\r\n"
        "; keep me\r\n"
        "patch201110=20111001_patch.exe\r\n"
        "\r\n"
        "[Next]\r\n"
        "K=v\r\n";
    const QString path = drive.writeFile("c:\\windows\\PatchList.ini", before);
    IniFile ini("patchlist.ini");
    ini.writeString("patchfile", "PATCH201110", "");
    QByteArray expected = before;
    expected.replace("patch201110=20111001_patch.exe", "patch201110=");
    EXPECT_EQ(readAll(path), expected);

    // A file of ASCII only takes Korean text in CP949, as the site's other text files.
    ini.writeString("PatchFile", "New", "값");
    expected.replace("patch201110=\r\n", "patch201110=\r\nNew=\xB0\xAA\r\n");
    EXPECT_EQ(readAll(path), expected);

    ini.writeString("Added", "K", "1");
    expected += "\r\n[Added]\r\nK=1\r\n";
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(ini.readString("PatchFile", "new", ""), "값");
    EXPECT_EQ(ini.readString("Next", "K", ""), "v");
}

TEST(IniFile, WriteCreatesTheFileAndItsFolder) {
    TempDrive drive;
    IniFile ini("Vorim2006.ini");
    ini.writeString("Config", "DUR", "3");
    EXPECT_EQ(readAll(drive.root() + "/Windows/Vorim2006.ini"), "[Config]\nDUR=3\n");
}

TEST(IniFile, OtherLinesInCp949StayByteForByte) {
    TempDrive drive;
    const QByteArray cp949Line = "Name=\xC7\xD1\xB1\xDB";  // "한글" in CP949
    const QString path = drive.writeFile("c:\\windows\\k.ini", "[S]\n" + cp949Line + "\nA=1\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "Name", ""), "한글");
    ini.writeString("S", "A", "2");
    EXPECT_EQ(readAll(path), "[S]\n" + cp949Line + "\nA=2\n");
}

// Each line is read as UTF-8 when it is, else as CP949, as every other reader of the site's files
// decides: a file of the original system (sections and keys in Korean) beside lines written here,
// and a line in neither encoding, which only misses the keys it does not name.
TEST(IniFile, EachLineIsUtf8OrCp949) {
    TempDrive drive;
    const QString path = drive.writeFile("c:\\windows\\h.ini",
        "[\xC7\xD1\xB1\xDB]\r\n"                  // [한글] in CP949
        "\xC0\xCC\xB8\xA7=\xB0\xA1\xB3\xAA\r\n"      // 이름=가나
        "\xFF\xFE=broken\r\n"                       // neither encoding
        "UTF=\xED\x95\x9C\xEA\xB8\x80\r\n"            // 한글 in UTF-8
        "\xC7\xD1=\x80\r\n"                         // a cut character in the value
        "[\xEA\xB0\x80]\r\nK=utf-8 section\r\n");  // [가] in UTF-8
    IniFile ini(path);
    struct Case { const char* section; const char* key; const char* expected; } cases[] = {
        {"한글", "이름", "가나"},
        {"한글", "UTF", "한글"},
        {"한글", "한", "\xEF\xBF\xBD"},   // U+FFFD for the byte that is no CP949
        {"한글", "broken", "dflt"},
        {"가", "K", "utf-8 section"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt"),
                  QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
}

// A file in UTF-16 with its byte-order mark, as Windows saves a Unicode INI file, is read and
// written back in UTF-16 of its byte order. One with NUL bytes, in no encoding read (UTF-16
// without its mark, or cut in the middle of a character), is refused by name and never written:
// a key appended to it in 8-bit text would be lost in it.
TEST(IniFile, Utf16WithItsMarkIsReadAndWrittenBackInItsEncoding) {
    TempDrive drive;
    const QString text = QStringLiteral("[PatchFile]\r\n; 한글\r\nA=\"c:\\a.exe\"\r\n");
    const auto utf16 = [](QStringConverter::Encoding e, const QString& t, bool mark = true) {
        QStringEncoder encoder(e, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(t));
    };
    for (QStringConverter::Encoding e : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(int(e));
        const QByteArray bytes = utf16(e, text);
        const QString path = drive.writeFile("c:\\windows\\PatchList.ini", bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.readBytes("PatchFile", "A"), std::optional<QByteArray>("\"c:\\a.exe\""));
        ini.writeString("PatchFile", "A", "");
        ini.writeString("PatchFile", "B", QStringLiteral("가"));
        EXPECT_EQ(readAll(path), utf16(e, QStringLiteral("[PatchFile]\r\n; 한글\r\nA=\r\nB=가\r\n")));
        ini.writeString("PatchFile", "A", "\"c:\\a.exe\"");
        ini.removeKey("PatchFile", "B");
        EXPECT_EQ(readAll(path), bytes);
    }
    for (const QByteArray& bad : {utf16(QStringConverter::Utf16LE, text, false),
                                  utf16(QStringConverter::Utf16LE, text).chopped(1)}) {
        const QString path = drive.writeFile("c:\\windows\\PatchList.ini", bad);
        IniFile ini(path);
        try {
            ini.writeString("PatchFile", "A", "");
            ADD_FAILURE() << "written";
        } catch (const platform::IniError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to read " + path +
                                                       QStringLiteral(": UTF-8, CP949, 바이트 순서 표시가 있는 UTF-16 중 "
                                                                      "어느 것으로도 읽을 수 없는 파일입니다."));
        }
        EXPECT_THROW(ini.readString("PatchFile", "A", ""), platform::IniError);
        EXPECT_EQ(readAll(path), bad);
    }
}

QByteArray utf16le(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// A bundle empties its key and puts the value back as the bytes it read, through a saved copy
// of its own: every file comes back byte for byte, with its own blanks around "=" and its own
// line ends, and while the key is empty the other lines stay as they were. A value is carried,
// not made: bytes that are no text of the file's encoding, and a value in another encoding than
// the lines left once it is emptied, come back as they were.
TEST(IniFile, AKeyEmptiedAndPutBackLeavesTheFileByteForByte) {
    TempDrive drive;
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray emptied;   // the file while the key is empty
    } cases[] = {
        {"CP949, CR LF, blanks around =",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe = C:\\Tavix\\Bin\\\xC6\xD0\xC4\xA1\\20111001_patch.exe\r\nB=1\r\n",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe = \r\nB=1\r\n"},
        {"UTF-8, tabs, no line end at the end",
         "; \xED\x95\x9C\n[PatchFile]\n20111001_patch.exe\t=\t\"C:\\\xED\x8C\xA8\xEC\xB9\x98.exe\"",
         "; \xED\x95\x9C\n[PatchFile]\n20111001_patch.exe\t=\t"},
        {"line ends of both kinds",
         "[PatchFile]\n20111001_patch.exe=x.exe\r\nB=1\n",
         "[PatchFile]\n20111001_patch.exe=\r\nB=1\n"},
        {"UTF-16 with its mark", utf16le(QStringLiteral("[PatchFile]\r\n20111001_patch.exe = C:\\패치.exe\r\n")),
         utf16le(QStringLiteral("[PatchFile]\r\n20111001_patch.exe = \r\n"))},
        {"a lone CP949 lead byte", "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=C:\\\xB0\r\n",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=\r\n"},
        {"a Latin-1 byte among CP949", "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=C:\\caf\xE9.exe\r\n",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=\r\n"},
        {"a Latin-1 byte among UTF-8", "; \xED\x95\x9C\n[PatchFile]\n20111001_patch.exe=C:\\caf\xE9.exe\n",
         "; \xED\x95\x9C\n[PatchFile]\n20111001_patch.exe=\n"},
        {"a CP949 value under a UTF-8 comment",
         "; \xED\x8C\xA8\xEC\xB9\x98\r\n[PatchFile]\r\n20111001_patch.exe=C:\\\xC6\xD0\xC4\xA1.exe\r\n",
         "; \xED\x8C\xA8\xEC\xB9\x98\r\n[PatchFile]\r\n20111001_patch.exe=\r\n"},
        {"a UTF-8 value under a CP949 comment",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=C:\\\xED\x8C\xA8\xEC\xB9\x98.exe\r\n",
         "; \xC6\xD0\xC4\xA1\r\n[PatchFile]\r\n20111001_patch.exe=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = drive.writeFile("c:\\windows\\PatchList.ini", c.bytes);
        const QString savedPath = drive.root() + "/saved.ini";
        QFile::remove(savedPath);
        IniFile ini(path), saved(savedPath);
        const std::optional<QByteArray> raw = ini.readBytes("PatchFile", "20111001_patch.exe");
        ASSERT_TRUE(raw);
        saved.writeBytes("PatchFile", "20111001_patch.exe", *raw);
        EXPECT_EQ(readAll(savedPath), "[PatchFile]\n20111001_patch.exe=" + *raw + "\n");
        ini.writeString("PatchFile", "20111001_patch.exe", "");
        EXPECT_EQ(readAll(path), c.emptied);
        ini.writeBytes("PatchFile", "20111001_patch.exe", *saved.readBytes("PatchFile", "20111001_patch.exe"));
        EXPECT_EQ(readAll(path), c.bytes);
    }
}

// New lines take the file's encoding and line end; a last line without its end keeps that
// place at the end. A file of ASCII only takes CP949, or UTF-8 for text the code page lacks.
TEST(IniFile, NewLinesTakeTheFilesEncodingAndLineEnd) {
    TempDrive drive;
    struct Case {
        const char* name;
        QByteArray before;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        {"Korean into CP949", "[S]\r\n; \xC7\xD1\r\nA=1\r\n", "B", "\xED\x8C\xA8\xEC\xB9\x98",
         "[S]\r\n; \xC7\xD1\r\nA=1\r\nB=\xC6\xD0\xC4\xA1\r\n"},
        {"Korean into UTF-8", "[S]\n; \xED\x95\x9C\nA=1\n", "B", "\xED\x8C\xA8\xEC\xB9\x98",
         "[S]\n; \xED\x95\x9C\nA=1\nB=\xED\x8C\xA8\xEC\xB9\x98\n"},
        {"Korean into ASCII", "[S]\r\nA=1", "B", "\xED\x8C\xA8\xEC\xB9\x98", "[S]\r\nA=1\r\nB=\xC6\xD0\xC4\xA1"},
        {"no CP949 for it", "[S]\r\nA=1\r\n", "B", "\xF0\x9F\x98\x80", "[S]\r\nA=1\r\nB=\xF0\x9F\x98\x80\r\n"},
        {"a new section", "[S]\r\nA=1", "B", "2", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = drive.writeFile("c:\\windows\\k.ini", c.before);
        IniFile(path).writeString(c.after.contains("[T]") ? "T" : "S", c.key, QString::fromUtf8(c.value));
        EXPECT_EQ(readAll(path), c.after);
    }
}

// A text the file's encoding cannot hold is refused by name, the file as it was; so is a UTF-16
// file with half a surrogate pair, which is no text, bytes put back into a UTF-16 file that are
// no UTF-8 (they would not come back), and bytes that would split the line.
TEST(IniFile, TextTheEncodingCannotHoldIsRefusedByName) {
    TempDrive drive;
    const QString lone = QString(QChar(0xD83D));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString value;
        QString said;
        std::optional<QByteArray> carried = std::nullopt;   // bytes put back, in place of value
    } cases[] = {
        {"CP949 and an emoji", "[PatchFile]\r\nA=\xC6\xD0\xC4\xA1\r\n", QStringLiteral("x😀"),
         QStringLiteral(": [PatchFile] A: '😀' 글자는 이 파일의 인코딩(CP949)으로 쓸 수 없습니다.")},
        {"half a pair", "[PatchFile]\nA=1\n", "x" + lone,
         QStringLiteral(": [PatchFile] A: 짝이 없는 UTF-16 서로게이트(U+D83D)는 어느 인코딩으로도 쓸 수 없습니다.")},
        {"a UTF-16 file with half a pair", utf16le("[PatchFile]\r\nA=" + lone + "\r\n"), "1",
         QStringLiteral(": UTF-8, CP949, 바이트 순서 표시가 있는 UTF-16 중 어느 것으로도 읽을 수 없는 파일입니다.")},
        {"CP949 bytes put back into UTF-16", utf16le("[PatchFile]\r\nA=1\r\n"), {},
         QStringLiteral(": [PatchFile] A: 0xC6 바이트는 이 파일의 인코딩(UTF-16)으로 쓸 수 없습니다."),
         QByteArray("C:\\\xC6\xD0\xC4\xA1.exe")},
        {"a line break put back", "[PatchFile]\nA=1\n", {}, QStringLiteral(": a line break in the value"),
         QByteArray("x\r\n[Evil]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = drive.writeFile("c:\\windows\\PatchList.ini", c.bytes);
        try {
            if (c.carried) IniFile(path).writeBytes("PatchFile", "A", *c.carried);
            else IniFile(path).writeString("PatchFile", "A", c.value);
            ADD_FAILURE() << "written";
        } catch (const platform::IniError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(path + c.said)) << e.what();
        }
        EXPECT_EQ(readAll(path), c.bytes);
    }
}

TEST(IniFile, LineBreakInAValueIsRefusedAndTheFileKept) {
    TempDrive drive;
    const QString path = drive.writeFile("c:\\windows\\p.ini", "[PatchFile]\nA=1\n");
    IniFile ini(path);
    EXPECT_THROW(ini.writeString("PatchFile", "A", "x\r\n[Evil]\r\nB=2"), platform::IniError);
    EXPECT_EQ(readAll(path), "[PatchFile]\nA=1\n");
}

TEST(IniFile, RawValuesKeepTheirQuotesAndKeysGoWithoutTheOtherLines) {
    TempDrive drive;
    const QString path = drive.writeFile("c:\\windows\\PatchList.ini",
                                         "; kept\r\n[PatchFile]\r\nA = \"c:\\x y\\a.exe\" \r\nB=\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readBytes("PatchFile", "A"), std::optional<QByteArray>("\"c:\\x y\\a.exe\""));
    EXPECT_EQ(ini.readBytes("patchfile", "b"), std::optional<QByteArray>(""));
    EXPECT_EQ(ini.readBytes("PatchFile", "C"), std::nullopt);
    ini.writeString("PatchFile", "A", "");
    ini.writeBytes("PatchFile", "A", "\"c:\\x y\\a.exe\"");
    EXPECT_EQ(ini.readString("PatchFile", "A", ""), "c:\\x y\\a.exe");
    ini.removeKey("PatchFile", "B");
    ini.removeKey("PatchFile", "C");
    EXPECT_EQ(readAll(path), "; kept\r\n[PatchFile]\r\nA = \"c:\\x y\\a.exe\"\r\n");
}

// Only a file that is not there reads as empty: one that is there and cannot be read is refused
// by name, never taken for a file without settings, nor written over.
TEST(IniFile, AFileThatCannotBeReadIsRefusedByName) {
    TempDrive drive;
    const QString loop = drive.root() + "/Windows/BRAND.INI";
    QDir().mkpath(drive.root() + "/Windows");
    ASSERT_TRUE(QFile::link(loop, loop));   // a link to itself
    IniFile ini("BRAND.INI");
    try {
        ini.readString("Brand", "Pg", "");
        ADD_FAILURE() << "read as empty";
    } catch (const platform::IniError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to read " + loop + ": " + QString::fromLocal8Bit(std::strerror(ELOOP)));
    }
    EXPECT_THROW(ini.writeString("Brand", "Pg", "MEV"), platform::IniError);
    EXPECT_TRUE(QFileInfo(loop).isSymLink());

    const QString closed = drive.writeFile("c:\\windows\\Vorim2006.ini", "[Config]\r\nDUR=2\r\n");
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    if (::geteuid() != 0) {   // root reads it all the same
        EXPECT_THROW(IniFile("Vorim2006.ini").readString("Config", "DUR", ""), platform::IniError);
    }
    EXPECT_EQ(IniFile("nothere.ini").readString("Config", "DUR", "none"), "none");
}

TEST(IniFile, UnwritableFileThrows) {
    TempDrive drive;
    // A folder where the file should be cannot be written over, whoever runs the test.
    QDir().mkpath(drive.root() + "/Windows/Taken.ini");
    IniFile ini("Taken.ini");
    EXPECT_THROW(ini.writeString("S", "K", "V"), platform::IniError);
}

}  // namespace
