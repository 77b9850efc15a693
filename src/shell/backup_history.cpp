#include "shell/backup_history.h"

#include "form/components.h"
#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace shell {

namespace {

QStringList titleRow() {
    return {QStringLiteral("백업일자"), QStringLiteral("백업시간"), QStringLiteral("백업폴더"),
            QStringLiteral("구분"), QString(), QString()};
}

QStringList padded(QStringList row) {
    while (row.size() < BackupHistory::kColumns) row.append(QString());
    return row;
}

}  // namespace

BackupHistory::BackupHistory() : form::Component(Kind::Other, QStringLiteral("asgBackup")) {
    visible = false;
    rows_ = {titleRow(), QStringList(kColumns, QString())};
    read_ = {std::nullopt, std::nullopt};
}

void BackupHistory::addRow() {
    rows_.append(QStringList(kColumns, QString()));
    read_.append(std::nullopt);
}

void BackupHistory::setCell(int col, int row, const QString& text) {
    while (rows_.size() <= row) addRow();
    rows_[row] = padded(rows_[row]);
    if (col < 0 || col >= kColumns || rows_[row][col] == text) return;
    rows_[row][col] = text;
    read_[row].reset();   // written anew in the file's encoding
}

namespace {

using Encoding = BackupHistory::Encoding;

QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Encoding::Utf16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case Encoding::Cp949: break;
    }
    return platform::toCp949(text);
}

// The rows of CSV text (LF, CR LF or CR line ends; a quoted field may hold them).
QList<QStringList> parseText(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false, fieldStarted = false;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') { field += '"'; ++i; }
                else inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.isEmpty()) {
            inQuotes = true;
            fieldStarted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            row << field;
            rows << padded(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << padded(row);
    }
    return rows;
}

// Where each row of CSV text ends, by the rules parseText reads it with: after a line end
// outside quotes, or at the text's end. The same on UTF-16 text and on bytes of UTF-8 or CP949,
// neither of which holds a quote, a comma or a line end inside a character.
template <class Text>
QList<qsizetype> rowEnds(const Text& text) {
    QList<qsizetype> ends;
    bool inQuotes = false, fieldEmpty = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') ++i;
                else inQuotes = false;
            }
        } else if (c == '"' && fieldEmpty) {
            inQuotes = true;
            fieldEmpty = false;
        } else if (c == ',') {
            fieldEmpty = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            ends << i + 1;
            fieldEmpty = true;
        } else {
            fieldEmpty = false;
        }
    }
    if (ends.isEmpty() ? n > 0 : ends.last() < n) ends << n;
    return ends;
}

// A history file as read: its rows, each row's bytes, whether each ends with a line end, its
// byte-order mark, its line end and its encoding.
struct Parsed {
    QList<QStringList> rows;
    QList<QByteArray> bytes;
    QList<bool> ended;
    QByteArray mark;
    QString lineEnd = QStringLiteral("\r\n");
    Encoding encoding = Encoding::Cp949;
};

QString lineEndOf(const QString& row) {
    if (row.endsWith(QLatin1String("\r\n"))) return QStringLiteral("\r\n");
    if (row.endsWith('\n')) return QStringLiteral("\n");
    if (row.endsWith('\r')) return QStringLiteral("\r");
    return {};
}

// Throws RunError (without the path) for bytes that cannot be read whole.
Parsed parse(const QByteArray& all) {
    Parsed p;
    auto take = [&p](const QString& text, const QByteArray& bytes) {
        const QList<QStringList> rows = parseText(text);
        p.rows << (rows.isEmpty() ? QStringList(BackupHistory::kColumns, QString()) : rows.first());
        p.bytes << bytes;
        const QString end = lineEndOf(text);
        p.ended << !end.isEmpty();
        if (p.rows.size() == 1 && !end.isEmpty()) p.lineEnd = end;
    };
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        // Windows' "Unicode": each character is two bytes (a pair of them four), so a row's
        // bytes are found from its characters.
        const bool le = all.startsWith("\xFF\xFE");
        p.encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        p.mark = all.left(2);
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder.decode(all.mid(2));
        bool lone = false;
        for (qsizetype i = 0; i < text.size() && !lone; ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
            else lone = text[i].isSurrogate();
        }
        if (decoder.hasError() || all.size() % 2 != 0 || lone)
            throw form::RunError(QStringLiteral("UTF-16 파일에 온전하지 않은 글자가 있어 읽을 수 없습니다."));
        qsizetype from = 0;
        for (const qsizetype end : rowEnds(text)) {
            take(text.mid(from, end - from), all.mid(2 + 2 * from, 2 * (end - from)));
            from = end;
        }
        return p;
    }
    // NUL bytes are in no text of the encodings read here (UTF-16 without its mark, UTF-32).
    if (all.contains('\0'))
        throw form::RunError(QStringLiteral("UTF-8, CP949, 바이트 순서 표시가 있는 UTF-16 중 어느 것으로도 읽을 수 없는 "
                                            "파일입니다(NUL 바이트)."));
    QByteArray body = all;
    if (body.startsWith("\xEF\xBB\xBF")) {
        p.mark = body.left(3);
        body.remove(0, 3);
    }
    // Pure ASCII reads alike in both; only text with Korean in it tells them apart. Bytes of
    // neither are kept as they are; the grid shows them as CP949 would.
    const bool utf8 = platform::isUtf8(body);
    bool pureAscii = true;
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x80) { pureAscii = false; break; }
    p.encoding = (utf8 && !pureAscii) || !p.mark.isEmpty() ? Encoding::Utf8 : Encoding::Cp949;
    qsizetype from = 0;
    for (const qsizetype end : rowEnds(body)) {
        const QByteArray bytes = body.mid(from, end - from);
        take(utf8 ? QString::fromUtf8(bytes) : platform::fromCp949(bytes), bytes);
        from = end;
    }
    return p;
}

}  // namespace

QByteArray BackupHistory::toCsv(const QList<QStringList>& rows, Encoding encoding) {
    QString out;
    for (const QStringList& row : rows) out += form::csvLine(padded(row)) + QStringLiteral("\r\n");
    const QByteArray mark = encoding == Encoding::Utf16LE ? QByteArray("\xFF\xFE")
                            : encoding == Encoding::Utf16BE ? QByteArray("\xFE\xFF")
                                                            : QByteArray();
    return mark + encode(out, encoding);
}

QList<QStringList> BackupHistory::fromCsv(const QByteArray& bytes, Encoding* seen) {
    const Parsed p = parse(bytes);
    if (seen) *seen = p.encoding;
    return p.rows;
}

void BackupHistory::loadFromCsv(const QString& path) {
    QFile file;
    QString why;
    // A FIFO or a device is refused at once: its open would wait for good.
    if (!platform::openRegularRead(file, path, &why))
        throw form::RunError(QStringLiteral("백업이력 파일을 읽을 수 없습니다: ") + path + QStringLiteral(": ") + why);
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw form::RunError(QStringLiteral("백업이력 파일을 읽을 수 없습니다: ") + path + QStringLiteral(": ") +
                             file.errorString());
    Parsed p;
    try {
        p = parse(all);
    } catch (const form::RunError& e) {
        throw form::RunError(QStringLiteral("백업이력 파일을 읽을 수 없습니다: ") + path + QStringLiteral(": ") + e.text());
    }
    encoding_ = p.encoding;
    mark_ = p.mark;
    lineEnd_ = p.lineEnd;
    rows_.clear();
    read_.clear();
    if (p.rows.isEmpty()) {
        rows_ = {titleRow(), QStringList(kColumns, QString())};
        read_ = {std::nullopt, std::nullopt};
        return;
    }
    rows_ = p.rows;
    for (qsizetype i = 0; i < p.bytes.size(); ++i) read_.append(Read{p.bytes[i], p.ended[i]});
}

void BackupHistory::checkSavable(const QString& path) {
    try {
        platform::checkReplaceable(path);
    } catch (const platform::FileWriteError& e) {
        throw form::RunError(QStringLiteral("백업이력 파일을 저장할 수 없습니다: ") + path + QStringLiteral(": ") + e.cause);
    }
}

void BackupHistory::saveToCsv(const QString& path) const {
    // A link is never written through (the rename would follow it to its target).
    if (QFileInfo(path).isSymLink())
        throw form::RunError(QStringLiteral("백업이력 파일이 링크입니다. 링크를 지운 뒤에 다시 실행하십시오: ") + path);
    if (const QString why = platform::notRegularFile(path); !why.isEmpty())
        throw form::RunError(QStringLiteral("백업이력 파일을 저장할 수 없습니다: ") + path + QStringLiteral(": ") + why);
    // Rows read and not changed go back as their bytes; the others take the file's encoding.
    QByteArray out = mark_;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (const std::optional<Read>& r = read_.value(i); r) {
            out += r->bytes;
            if (!r->ended && i + 1 < rows_.size()) out += encode(lineEnd_, encoding_);
        } else {
            out += encode(form::csvLine(padded(rows_[i])) + lineEnd_, encoding_);
        }
    }
    // A failed write leaves the earlier history whole.
    try {
        platform::replaceFile(path, out);
    } catch (const platform::FileWriteError& e) {
        throw form::RunError((e.replaced ? QStringLiteral("백업이력 파일: ") : QStringLiteral("백업이력 파일을 저장할 수 없습니다: ")) +
                             path + QStringLiteral(": ") + e.cause);
    }
}

BackupHistory& backupGrid(form::TForm1& f) {
    if (form::Component* c = f.find(QStringLiteral("asgBackup"))) {
        if (auto* grid = dynamic_cast<BackupHistory*>(c)) return *grid;
        throw form::RunError(QStringLiteral("asgBackup: 백업이력 표가 아닙니다."));
    }
    return f.add(std::make_unique<BackupHistory>());
}

}  // namespace shell
