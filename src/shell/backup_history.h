// The backup history: the hidden six-column grid `asgBackup` and the comma-separated file it
// mirrors. Row 0 is the title row; each further row is one backup.
#pragma once

#include "form/components.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace form {
class TForm1;
}

namespace shell {


class BackupHistory : public form::Component {
public:
    static constexpr int kColumns = 6;

    BackupHistory();   // the grid as the window creates it: the title row and one empty row

    // The grid's rows, title row first; every row has kColumns cells.
    const QList<QStringList>& rows() const { return rows_; }
    int rowCount() const { return int(rows_.size()); }
    QString cell(int col, int row) const { return rows_.value(row).value(col); }
    void setCell(int col, int row, const QString& text);
    void addRow();

    // The encoding of the history file: CP949 as the site's other text files, UTF-8 for a file
    // that was written in it, UTF-16 for one saved as Windows' "Unicode" (with its byte-order
    // mark). The rows this program writes into a file take its encoding.
    enum class Encoding { Cp949, Utf8, Utf16LE, Utf16BE };
    Encoding encoding() const { return encoding_; }

    // Replaces the grid with the file's rows. A row read stays the bytes it was in the file
    // until a cell of it is changed, whatever they are (bytes of no encoding included), so that
    // saving gives back every row the program did not write byte for byte. Throws RunError
    // naming the file when it cannot be read whole (a read that fails, a UTF-16 file with half
    // a character, NUL bytes in a file without a UTF-16 mark): it is then never written.
    void loadFromCsv(const QString& path);
    // Writes the whole grid, title row included, replacing the file in one step: the rows read
    // and unchanged as their bytes, the others in the file's encoding (CP949 for a new file).
    // Throws RunError when the file cannot be written or is a symbolic link (never written
    // through).
    void saveToCsv(const QString& path) const;
    // Throws, as saveToCsv would, when the file could not be written: checked before a backup,
    // so that none is made whose row could not be kept.
    static void checkSavable(const QString& path);

    // CSV text of the rows (CR LF line ends, fields quoted where they need it) in `encoding`,
    // and back: the rows of the bytes in their encoding (UTF-16 by its mark, UTF-8 when the
    // bytes are UTF-8, a UTF-8 mark dropped, else CP949). fromCsv throws RunError for bytes
    // that cannot be read whole.
    static QByteArray toCsv(const QList<QStringList>& rows, Encoding encoding = Encoding::Cp949);
    static QList<QStringList> fromCsv(const QByteArray& bytes, Encoding* seen = nullptr);

private:
    QList<QStringList> rows_;
    // Each row's bytes as read from the file, line end included (a last row may have none);
    // none for a row changed or added since.
    struct Read {
        QByteArray bytes;
        bool ended = true;
    };
    QList<std::optional<Read>> read_;
    QByteArray mark_;               // the file's byte-order mark, written back before its rows
    QString lineEnd_ = QStringLiteral("\r\n");   // the file's own, for the rows written here
    Encoding encoding_ = Encoding::Cp949;
};

// The window's history grid, created on first use.
BackupHistory& backupGrid(form::TForm1& f);

}  // namespace shell
