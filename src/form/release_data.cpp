#include "form/release_data.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/cp949.h"
#include "platform/drive.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace form {

namespace {

struct Unfit {
    int line;
    QString reason;
};

// Opens a regular file for reading without ever blocking on a FIFO or a device.
int openRegular(const QString& path, ReleaseRead& out) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) out.status = ReleaseRead::Status::Missing;
        else throw Unfit{0, QStringLiteral("파일을 열 수 없습니다")};
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Unfit{0, QStringLiteral("일반 파일이 아닙니다")};
    }
    return fd;
}

// Reads one line of at most kMaxLineBytes, without its end; false at the end of the file.
bool readLine(QFile& file, QByteArray& line, int lineNo) {
    if (file.atEnd()) return false;
    line = file.readLine(kMaxLineBytes + 2);
    if (line.endsWith('\n')) line.chop(1);
    else if (!file.atEnd()) throw Unfit{lineNo, QStringLiteral("줄이 너무 깁니다")};
    if (line.size() > kMaxLineBytes) throw Unfit{lineNo, QStringLiteral("줄이 너무 깁니다")};
    return true;
}

// The Korean double-byte code page, line by line.
class Cp949 {
public:
    Cp949() {
        try {
            decoder_.emplace();
        } catch (const std::runtime_error&) {
            throw Unfit{0, QStringLiteral("CP949 글자표를 쓸 수 없습니다")};
        }
    }
    // False when the bytes are not CP949 text.
    bool decode(const QByteArray& bytes, QString* text) {
        std::string out;
        if (decoder_->decode(std::string_view(bytes.constData(), size_t(bytes.size())), text ? &out : nullptr) !=
            std::string::npos)
            return false;
        if (text) *text = QString::fromStdString(out);
        return true;
    }

private:
    std::optional<platform::Cp949Decoder> decoder_;
};

// Blanks and control characters at either end go.
QString trimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

// A field at `pos`: a double-quoted text (a doubled quote inside stands for one) or the text
// up to `stop` (or the end). `pos` moves past it.
QString field(const QString& line, qsizetype& pos, QChar stop, int lineNo) {
    while (pos < line.size() && line.at(pos).unicode() <= 0x20) ++pos;
    if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
        QString out;
        for (qsizetype i = pos + 1; i < line.size(); ++i) {
            if (line.at(i) != QLatin1Char('"')) {
                out += line.at(i);
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                out += QLatin1Char('"');
                ++i;
            } else {
                pos = i + 1;
                while (pos < line.size() && line.at(pos).unicode() <= 0x20) ++pos;
                if (pos < line.size() && line.at(pos) != stop)
                    throw Unfit{lineNo, QStringLiteral("닫는 따옴표 뒤에 글자가 있습니다")};
                return out;
            }
        }
        throw Unfit{lineNo, QStringLiteral("따옴표가 닫히지 않았습니다")};
    }
    const qsizetype end = stop.isNull() ? -1 : line.indexOf(stop, pos);
    const QString out = trimControls(end < 0 ? line.mid(pos) : line.mid(pos, end - pos));
    pos = end < 0 ? line.size() : end;
    if (out.contains(QLatin1Char('"'))) throw Unfit{lineNo, QStringLiteral("따옴표가 맞지 않습니다")};
    return out;
}

ReleaseRow parseRow(const QString& line, const ReleaseList& list, int lineNo) {
    ReleaseRow row;
    row.line = lineNo;
    qsizetype pos = 0;
    if (!list.hasText) {
        row.code = field(line, pos, QChar(), lineNo);
        return row;
    }
    row.code = field(line, pos, QLatin1Char(','), lineNo);
    if (pos >= line.size()) throw Unfit{lineNo, QStringLiteral("코드와 내용을 나누는 쉼표가 없습니다")};
    ++pos;   // the comma
    // The text is the rest of the line: unquoted it may hold commas.
    while (pos < line.size() && line.at(pos).unicode() <= 0x20) ++pos;
    if (pos < line.size() && line.at(pos) == QLatin1Char('"')) row.text = field(line, pos, QChar(), lineNo);
    else row.text = trimControls(line.mid(pos));
    return row;
}

void checkRow(const ReleaseRow& row, const ReleaseList& list, const QRegularExpression& code,
              QSet<QString>& seen) {
    if (!code.match(row.code).hasMatch())
        throw Unfit{row.line, QStringLiteral("코드 '%1'의 형식이 맞지 않습니다").arg(row.code)};
    if (!list.codes.isEmpty() && !list.codes.contains(row.code))
        throw Unfit{row.line, QStringLiteral("코드 '%1'은(는) 이 목록의 코드가 아닙니다").arg(row.code)};
    if (list.uniqueCodes && seen.contains(row.code))
        throw Unfit{row.line, QStringLiteral("코드 '%1'이(가) 두 번 나옵니다").arg(row.code)};
    seen.insert(row.code);
    if (!list.hasText) return;
    if (!list.kinds.isEmpty() && !list.kinds.contains(row.text))
        throw Unfit{row.line, QStringLiteral("'%1'은(는) 허용되는 구분이 아닙니다 (%2)")
                                    .arg(row.text, list.kinds.join(QStringLiteral(", ")))};
    if (row.text.isEmpty()) throw Unfit{row.line, QStringLiteral("내용이 비어 있습니다")};
    // A text wider than the column it goes to would be refused row by row: the list goes whole.
    if (list.maxTextWidth > 0 && TextWidth(row.text) > list.maxTextWidth)
        throw Unfit{row.line, QStringLiteral("'%1'이(가) %2바이트보다 깁니다").arg(row.text).arg(list.maxTextWidth)};
}

void checkWhole(const QList<ReleaseRow>& rows, const ReleaseList& list, int lastLine) {
    if (rows.isEmpty()) throw Unfit{lastLine, QStringLiteral("행이 하나도 없습니다")};
    if (list.count > 0 && rows.size() != list.count)
        throw Unfit{lastLine, QStringLiteral("행이 %1개여야 하는데 %2개입니다").arg(list.count).arg(rows.size())};
    for (const KindCount& k : list.kindCounts) {
        int n = 0;
        for (const ReleaseRow& r : rows) n += r.text == k.kind ? 1 : 0;
        if (n != k.count)
            throw Unfit{lastLine, QStringLiteral("'%1' 행이 %2개여야 하는데 %3개입니다").arg(k.kind).arg(k.count).arg(n)};
    }
    for (const TellingRow& t : list.telling) {
        if (t.index < 0) {
            bool found = false;
            for (const ReleaseRow& r : rows) found = found || (r.code == t.code && (t.text.isEmpty() || r.text == t.text));
            if (!found)
                throw Unfit{lastLine, QStringLiteral("'%1'%2 행이 없습니다")
                                            .arg(t.code, t.text.isEmpty() ? QString() : ", '" + t.text + "'")};
            continue;
        }
        const int i = t.index == 0 ? int(rows.size()) - 1 : t.index - 1;
        if (i < 0 || i >= rows.size())
            throw Unfit{lastLine, QStringLiteral("%1번째 행이 없습니다").arg(t.index)};
        const ReleaseRow& r = rows[i];
        const QString which = t.index == 0 ? QStringLiteral("마지막 행") : QStringLiteral("%1번째 행").arg(t.index);
        if (r.code != t.code || (!t.text.isEmpty() && r.text != t.text))
            throw Unfit{r.line, QStringLiteral("%1은(는) '%2'%3이어야 합니다")
                                      .arg(which, t.code, t.text.isEmpty() ? QString() : ", '" + t.text + "'")};
    }
}

void readInto(const QString& path, const ReleaseList& list, ReleaseRead& out) {
    const int fd = openRegular(path, out);
    if (fd < 0) return;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Unfit{0, QStringLiteral("파일을 열 수 없습니다")};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // A list saved as "Unicode" is UTF-16, which neither encoding reads: said so, with how to
    // mend it, before its first line is taken for text of another kind. It starts with its
    // byte-order mark, or without one with a NUL beside its first letter.
    const QByteArray start = file.peek(2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF" || (start.size() == 2 && (start[0] == '\0') != (start[1] == '\0')))
        throw Unfit{1, QStringLiteral("UTF-16으로 저장된 파일입니다. UTF-8이나 CP949로 바꿔 저장하십시오"
                                      "(예: iconv -f UTF-16 -t UTF-8)")};

    // First pass: the lines' lengths and the file's encoding, UTF-8 when every line read is
    // UTF-8, CP949 when every line is CP949 (as the server's LOAD TABLE decides).
    QByteArray bytes;
    Cp949 cp949;
    int lines = 0, firstNotUtf8 = 0, firstNotCp949 = 0;
    while ((list.linesRead == 0 || lines < list.linesRead) && readLine(file, bytes, lines + 1)) {
        ++lines;
        if (lines > 2 * kMaxRows) throw Unfit{lines, QStringLiteral("줄이 너무 많습니다")};
        const bool utf8 = platform::isUtf8(bytes), cp = cp949.decode(bytes, nullptr);
        if (!utf8 && !cp) throw Unfit{lines, QStringLiteral("UTF-8도 CP949도 아닌 글자가 있습니다")};
        if (!utf8 && !firstNotUtf8) firstNotUtf8 = lines;
        if (!cp && !firstNotCp949) firstNotCp949 = lines;
        if (firstNotUtf8 && firstNotCp949)
            throw Unfit{lines, QStringLiteral("UTF-8과 CP949가 섞여 있습니다")};
    }
    const bool utf8 = firstNotUtf8 == 0;

    // Second pass: the rows, each checked as it is read.
    if (!file.seek(0)) throw Unfit{0, QStringLiteral("파일을 다시 읽을 수 없습니다")};
    const QRegularExpression code(QRegularExpression::anchoredPattern(list.codePattern));
    const int maxRows = list.count > 0 ? list.count : list.maxCount > 0 ? list.maxCount : kMaxRows;
    QSet<QString> seen;
    int lineNo = 0;
    while (lineNo < lines && readLine(file, bytes, lineNo + 1)) {
        ++lineNo;
        // As the server's bulk load refuses a text with one: no name is stored with it.
        if (bytes.contains('\0')) throw Unfit{lineNo, QStringLiteral("NUL 글자(0x00)가 있습니다")};
        QString line;
        if (utf8) line = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        else if (!cp949.decode(bytes, &line)) throw Unfit{lineNo, QStringLiteral("UTF-8도 CP949도 아닌 글자가 있습니다")};
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        line = trimControls(line);
        if (line.isEmpty()) continue;
        const ReleaseRow row = parseRow(line, list, lineNo);
        checkRow(row, list, code, seen);
        if (out.rows.size() >= maxRows)
            throw Unfit{lineNo, QStringLiteral("행이 %1개를 넘습니다").arg(maxRows)};
        out.rows << row;
    }
    checkWhole(out.rows, list, lineNo);
}

}  // namespace

QString releaseDataFolder() { return QStringLiteral("c:\\tavix\\db\\data\\"); }

ReleaseRead readReleaseFile(const QString& path, const ReleaseList& list) {
    ReleaseRead out;
    try {
        readInto(path, list, out);
    } catch (const Unfit& r) {
        out.status = ReleaseRead::Status::Refused;
        out.rows.clear();
        out.line = r.line;
        out.reason = r.reason;
    }
    if (out.status != ReleaseRead::Status::Ok) out.rows.clear();
    return out;
}

QList<ReleaseRow> ReadReleaseData(TForm1& f, const ReleaseList& list) {
    const QString path = platform::mapPath(releaseDataFolder() + list.fileName);
    // A link to a file elsewhere is no release file, as for the price lists. The file checked is
    // the one read: by its resolved path, never through the link again.
    const QString real = QFileInfo(path).canonicalFilePath();   // empty when missing
    ReleaseRead r;
    if (!real.isEmpty() && !inDataFolder(real)) {
        r.status = ReleaseRead::Status::Refused;
        r.reason = QStringLiteral("데이터 폴더 밖의 파일을 가리키는 링크입니다");
    } else {
        r = readReleaseFile(real.isEmpty() ? path : real, list);
    }
    switch (r.status) {
    case ReleaseRead::Status::Ok:
        return r.rows;
    case ReleaseRead::Status::Missing:
        f.WarnUndone(QStringLiteral("%1 파일(%2)이 없습니다.").arg(list.what, list.fileName), list.fileName);
        return {};
    case ReleaseRead::Status::Refused: {
        const QString where = r.line > 0 ? QStringLiteral(" %1번째 줄이").arg(r.line) : QStringLiteral("이");
        f.WarnUndone(QStringLiteral("%1 파일(%2)%3 올바르지 않습니다: %4").arg(list.what, list.fileName, where, r.reason),
                     list.fileName, r.line > 0 ? QStringLiteral("%1번째 줄: %2").arg(r.line).arg(r.reason) : r.reason);
        return {};
    }
    }
    return {};
}

}  // namespace form
