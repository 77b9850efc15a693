#include "platform/ini_file.h"

#include "platform/cp949.h"
#include "platform/drive.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace platform {

namespace {

// Lines are kept as bytes so that a write leaves the others exactly as they were; they are
// decoded only to be compared. Files written on the original system are in CP949.
QString decode(const QByteArray& bytes) {
    if (isUtf8(bytes)) return QString::fromUtf8(bytes);
    try {
        return fromCp949(bytes);
    } catch (const std::runtime_error&) {   // a system without the code page
        return QString::fromLatin1(bytes);
    }
}

QString unreadableText() {
    return QStringLiteral("UTF-8, CP949, 바이트 순서 표시가 있는 UTF-16 중 어느 것으로도 읽을 수 없는 파일입니다.");
}

// The encoding of a file's lines, which new text takes too. A file of ASCII only (or none yet)
// holds any of them: it takes CP949, as the site's other text files, for the first text that
// is not ASCII, or UTF-8 for one the code page lacks.
enum class Encoding { Ascii, Utf8, Cp949, Utf16 };

struct Line {
    QByteArray text;   // without its line end
    QByteArray eol;    // "\r\n", "\n", or empty for a last line without one
};

struct Lines {
    QList<Line> lines;
    QByteArray eol = "\n";   // for a line added: the file's own line end
    bool bom = false;
    Encoding encoding = Encoding::Ascii;
    // A file in UTF-16 with its byte-order mark, as Windows saves a Unicode INI file: its
    // lines are held in UTF-8 and written back in the file's own byte order.
    std::optional<QStringConverter::Encoding> utf16;
};

// The first UTF-16 code unit that is half of a pair without its other half, or -1.
qsizetype loneSurrogateAt(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        else if (c.isSurrogate()) return i;
    }
    return -1;
}

Lines readLines(const QString& path) {
    Lines out;
    // A FIFO or a device would hold the run for good: refused, as a link is for a write.
    if (const QString why = notRegularFile(path); !why.isEmpty())
        throw IniError(QStringLiteral("Unable to read %1: %2").arg(path, why).toStdString());
    QFile f;
    QString why;
    bool missing = false;
    if (!openRegularRead(f, path, &why, &missing)) {
        // Only a file that is not there reads as empty: one that cannot be read would take its
        // settings away without a word (no edition), and a write would replace it.
        if (missing) return out;
        throw IniError(QStringLiteral("Unable to read %1: %2").arg(path, why).toStdString());
    }
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw IniError(QStringLiteral("Unable to read %1: %2").arg(path, f.errorString()).toStdString());
    const auto unreadable = [&] {
        return IniError(QStringLiteral("Unable to read %1: %2").arg(path, unreadableText()).toStdString());
    };
    if (all.startsWith("\xEF\xBB\xBF")) {
        out.bom = true;
        out.encoding = Encoding::Utf8;
        all.remove(0, 3);
    } else if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        out.utf16 = all.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        out.encoding = Encoding::Utf16;
        QStringDecoder decoder(*out.utf16);
        const QString text = decoder.decode(all.mid(2));
        // Half a surrogate pair is no text: in UTF-8 it could only be lost.
        if (decoder.hasError() || all.size() % 2 != 0 || loneSurrogateAt(text) >= 0) throw unreadable();
        all = text.toUtf8();
    }
    // NUL bytes are in no text of the encodings read here (UTF-16 without its mark, UTF-32):
    // its lines cannot be found, and a key written into it would be lost in it.
    if (all.contains('\0')) throw unreadable();
    if (out.encoding == Encoding::Ascii) {
        for (char c : all)
            if (static_cast<unsigned char>(c) >= 0x80) {
                out.encoding = isUtf8(all) ? Encoding::Utf8 : Encoding::Cp949;
                break;
            }
    }
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype nl = all.indexOf('\n', at);
        Line l;
        l.text = all.mid(at, nl < 0 ? -1 : nl - at);
        if (nl >= 0) {
            l.eol = "\n";
            if (l.text.endsWith('\r')) {
                l.text.chop(1);
                l.eol = "\r\n";
            }
        }
        out.lines.append(l);
        at = nl < 0 ? all.size() : nl + 1;
    }
    for (const Line& l : out.lines)
        if (!l.eol.isEmpty()) {
            out.eol = l.eol;
            break;
        }
    return out;
}

// The section name of a header line "[name]", or a null text for any other line.
QString sectionOf(const QByteArray& line) {
    const QString t = decode(line).trimmed();
    if (!t.startsWith('[')) return {};
    const int close = t.indexOf(']');
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QString("") : name;
}

bool keyLine(const QByteArray& line, QString* key, QString* value) {
    const QString t = decode(line);
    const int eq = t.indexOf('=');
    if (eq < 0) return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

QString unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

QString resolve(const QString& name) {
    if (!name.contains('/') && !name.contains('\\') && !name.contains(':'))
        return mapPath(QStringLiteral("C:\\Windows\\") + name);
    return localPath(name);
}

}  // namespace

IniFile::IniFile(const QString& name) : path_(resolve(name)) {}

namespace {

// The index of the key's line in its section (the first section of the name counts, as on
// Windows), or -1.
int keyIndex(const Lines& f, const QString& section, const QString& key, QString* value = nullptr) {
    bool inSection = false;
    for (int i = 0; i < f.lines.size(); ++i) {
        const QString s = sectionOf(f.lines[i].text);
        if (!s.isNull()) {
            if (inSection) break;
            inSection = s.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && keyLine(f.lines[i].text, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            if (value) *value = v;
            return i;
        }
    }
    return -1;
}

[[noreturn]] void writeRefused(const QString& path, const QString& why) {
    throw IniError(QStringLiteral("Unable to write to %1: %2").arg(path, why).toStdString());
}

// `text` (part of the line of `what`, "[section] key") as the file's lines hold it: in the
// file's own encoding, so that no file mixes two. A text the encoding cannot hold is refused.
QByteArray encodeFor(Lines& f, const QString& text, const QString& path, const QString& what) {
    if (const qsizetype at = loneSurrogateAt(text); at >= 0)
        writeRefused(path, QStringLiteral("%1: 짝이 없는 UTF-16 서로게이트(U+%2)는 어느 인코딩으로도 쓸 수 없습니다.")
                               .arg(what, QString::number(text[at].unicode(), 16).toUpper()));
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii) return text.toLatin1();
    if (f.encoding == Encoding::Utf8 || f.encoding == Encoding::Utf16) return text.toUtf8();
    QByteArray bytes;
    try {
        bytes = toCp949(text);
    } catch (const std::runtime_error&) {   // a system without the code page
        if (f.encoding == Encoding::Cp949) throw;
    }
    if (!bytes.isEmpty() && fromCp949(bytes) == text) {
        f.encoding = Encoding::Cp949;
        return bytes;
    }
    if (f.encoding == Encoding::Ascii) {
        f.encoding = Encoding::Utf8;
        return text.toUtf8();
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, n);
        if (fromCp949(toCp949(ch)) != ch)
            writeRefused(path, QStringLiteral("%1: '%2' 글자는 이 파일의 인코딩(CP949)으로 쓸 수 없습니다.").arg(what, ch));
        i += n - 1;
    }
    writeRefused(path, QStringLiteral("%1: 이 파일의 인코딩(CP949)으로 쓸 수 없는 글자가 있습니다.").arg(what));
}

// A carriage return left at a line's end (one ending in CR CR LF) is no part of its value.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Where the value of a key's line starts and ends: after "=" and its blanks, before the blanks
// that end the line.
std::pair<qsizetype, qsizetype> valueSpan(const QByteArray& line) {
    const qsizetype eq = line.indexOf('=');   // no CP949 character holds the byte
    qsizetype from = eq + 1, to = line.size();
    while (from < to && blank(line[from])) ++from;
    while (to > from && blank(line[to - 1])) --to;
    return {from, to};
}

// The key's line with its value replaced, everything around the value as it was: the key as
// written, the blanks on either side of "=" and after the value (which an empty value drops:
// they would read as the blanks before the value put back later).
QByteArray withValue(const QByteArray& line, const QByteArray& value) {
    const auto [from, to] = valueSpan(line);
    return line.left(from) + value + (value.isEmpty() ? QByteArray() : line.mid(to));
}

// Inserts a line at `at` with the file's line end; a last line without one gets it first, and
// the new line is then the last, without one.
void insertLine(Lines& f, qsizetype at, const QByteArray& text) {
    Line l{text, f.eol};
    if (at == f.lines.size() && at > 0 && f.lines.last().eol.isEmpty()) {
        f.lines.last().eol = f.eol;
        l.eol.clear();
    }
    f.lines.insert(at, l);
}

void save(const QString& path, const Lines& f) {
    QByteArray out;
    for (const Line& l : f.lines) out += l.text + l.eol;
    if (f.bom) out.prepend("\xEF\xBB\xBF");
    if (f.utf16) {
        QStringEncoder encoder(*f.utf16, QStringConverter::Flag::WriteBom);
        out = encoder.encode(QString::fromUtf8(out));
    }
    makePrivateDirs(QFileInfo(path).absolutePath());
    try {
        replaceFile(path, out);
    } catch (const FileWriteError& e) {
        if (e.replaced) throw IniError((path + QStringLiteral(": ") + e.cause).toStdString());
        writeRefused(path, e.cause);
    }
}

}  // namespace

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& deflt) const {
    QString v;
    if (keyIndex(readLines(path_), section, key, &v) < 0) return deflt;
    return unquote(v);
}

std::optional<QByteArray> IniFile::readBytes(const QString& section, const QString& key) const {
    const Lines f = readLines(path_);
    const int at = keyIndex(f, section, key);
    if (at < 0) return std::nullopt;
    const QByteArray& line = f.lines[at].text;
    const auto [from, to] = valueSpan(line);
    return line.mid(from, to - from);
}

void IniFile::removeKey(const QString& section, const QString& key) {
    Lines f = readLines(path_);
    const int at = keyIndex(f, section, key);
    if (at < 0) return;
    f.lines.removeAt(at);
    save(path_, f);
}

namespace {

// Sets the key's value in the lines: `value(what, lead)` gives the bytes of the text `lead`
// (the key and "=" of a new line, else empty) followed by the value's.
template <typename Value>
void setValue(Lines& f, const QString& path, const QString& section, const QString& key, Value value) {
    if (key.contains('\n') || key.contains('\r') || section.contains('\n') || section.contains('\r'))
        writeRefused(path, QStringLiteral("a line break in the value"));
    const QString what = QStringLiteral("[%1] %2").arg(section, key);
    int sectionAt = -1, lastInSection = -1, keyAt = -1;
    for (int i = 0; i < f.lines.size(); ++i) {
        const QString s = sectionOf(f.lines[i].text);
        if (!s.isNull()) {
            if (sectionAt >= 0) break;
            if (s.compare(section, Qt::CaseInsensitive) == 0) sectionAt = lastInSection = i;
            continue;
        }
        if (sectionAt < 0) continue;
        if (!decode(f.lines[i].text).trimmed().isEmpty()) lastInSection = i;
        QString k, v;
        if (keyLine(f.lines[i].text, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            keyAt = i;
            break;
        }
    }
    if (keyAt >= 0) {
        f.lines[keyAt].text = withValue(f.lines[keyAt].text, value(what, QString()));
    } else if (sectionAt >= 0) {
        insertLine(f, lastInSection + 1, value(what, key + "="));
    } else {
        const QByteArray header = encodeFor(f, "[" + section + "]", path, what);
        const QByteArray line = value(what, key + "=");
        if (!f.lines.isEmpty() && !f.lines.last().text.trimmed().isEmpty()) insertLine(f, f.lines.size(), {});
        insertLine(f, f.lines.size(), header);
        insertLine(f, f.lines.size(), line);
        f.lines.last().eol = f.eol;
    }
}

}  // namespace

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (value.contains('\n') || value.contains('\r'))
        writeRefused(path_, QStringLiteral("a line break in the value"));
    Lines f = readLines(path_);
    setValue(f, path_, section, key, [&](const QString& what, const QString& lead) {
        return encodeFor(f, lead + value, path_, what);
    });
    save(path_, f);
}

void IniFile::writeBytes(const QString& section, const QString& key, const QByteArray& value) {
    if (value.contains('\n') || value.contains('\r'))
        writeRefused(path_, QStringLiteral("a line break in the value"));
    if (value.contains('\0'))
        writeRefused(path_, QStringLiteral("a NUL byte in the value"));
    Lines f = readLines(path_);
    setValue(f, path_, section, key, [&](const QString& what, const QString& lead) {
        // A UTF-16 file's lines are held in UTF-8: other bytes would not come back.
        if (f.utf16) {
            if (const std::size_t at = utf8ErrorAt(std::string_view(value.constData(), value.size()));
                at != std::string_view::npos)
                writeRefused(path_, QStringLiteral("%1: 0x%2 바이트는 이 파일의 인코딩(UTF-16)으로 쓸 수 없습니다.")
                                        .arg(what, QString::number(static_cast<unsigned char>(value[qsizetype(at)]), 16)
                                                       .toUpper()));
        }
        return encodeFor(f, lead, path_, what) + value;
    });
    save(path_, f);
}

}  // namespace platform
