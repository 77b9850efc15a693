// The backup history: the hidden six-column grid `asgBackup` and the comma-separated file it
// mirrors. Row 0 is the title row; each further row is one backup.
#pragma once

#include "form/components.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    void addRow() { rows_.append(QStringList(kColumns, QString())); }

    // The encoding of the history file: CP949 as the site's other text files, or UTF-8 for a
    // file that was written in it. A file is written back in the encoding it was read in.
    enum class Encoding { Cp949, Utf8 };
    Encoding encoding() const { return encoding_; }

    // Replaces the grid with the file's rows, keeping the file's encoding. Throws RunError when
    // the file cannot be read.
    void loadFromCsv(const QString& path);
    // Writes the whole grid, title row included, replacing the file in one step, in the
    // encoding it was read in (CP949 for a new file). Throws RunError when the file cannot be
    // written or is a symbolic link (never written through).
    void saveToCsv(const QString& path) const;
    // Throws, as saveToCsv would, when the file could not be written: checked before a backup,
    // so that none is made whose row could not be kept.
    static void checkSavable(const QString& path);

    // CSV text of the rows (CR LF line ends, fields quoted where they need it) in `encoding`,
    // and back: UTF-8 when the bytes are UTF-8 (a byte-order mark dropped), else CP949.
    static QByteArray toCsv(const QList<QStringList>& rows, Encoding encoding = Encoding::Cp949);
    static QList<QStringList> fromCsv(const QByteArray& bytes, Encoding* seen = nullptr);

private:
    QList<QStringList> rows_;
    Encoding encoding_ = Encoding::Cp949;
};

// The window's history grid, created on first use.
BackupHistory& backupGrid(form::TForm1& f);

}  // namespace shell
