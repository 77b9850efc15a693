#include "shell/backup_history.h"

#include "form/components.h"
#include "form/form1.h"
#include "platform/cp949.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"

#include <QFile>
#include <QFileInfo>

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
}

void BackupHistory::setCell(int col, int row, const QString& text) {
    while (rows_.size() <= row) addRow();
    rows_[row] = padded(rows_[row]);
    if (col >= 0 && col < kColumns) rows_[row][col] = text;
}

QByteArray BackupHistory::toCsv(const QList<QStringList>& rows, Encoding encoding) {
    QString out;
    for (const QStringList& row : rows) out += form::csvLine(padded(row)) + QStringLiteral("\r\n");
    return encoding == Encoding::Utf8 ? out.toUtf8() : platform::toCp949(out);
}

QList<QStringList> BackupHistory::fromCsv(const QByteArray& bytes, Encoding* seen) {
    // Pure ASCII reads alike in both; only text with Korean in it tells them apart.
    const bool utf8 = platform::isUtf8(bytes);
    bool pureAscii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { pureAscii = false; break; }
    if (seen) *seen = utf8 && !pureAscii ? Encoding::Utf8 : Encoding::Cp949;
    QString text = utf8 ? QString::fromUtf8(bytes) : platform::fromCp949(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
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

void BackupHistory::loadFromCsv(const QString& path) {
    QFile file;
    QString why;
    // A FIFO or a device is refused at once: its open would wait for good.
    if (!platform::openRegularRead(file, path, &why))
        throw form::RunError(QStringLiteral("백업이력 파일을 읽을 수 없습니다: ") + path + QStringLiteral(": ") + why);
    Encoding seen = Encoding::Cp949;
    QList<QStringList> rows = fromCsv(file.readAll(), &seen);
    if (rows.isEmpty()) rows = {titleRow(), QStringList(kColumns, QString())};
    rows_ = rows;
    encoding_ = seen;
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
    // A failed write leaves the earlier history whole.
    try {
        platform::replaceFile(path, toCsv(rows_, encoding_));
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
