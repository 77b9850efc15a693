// The backup history: the hidden six-column grid `asgBackup` and the comma-separated file it
// mirrors. Row 0 is the title row; each further row is one backup.
#pragma once

#include "form/components.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace shell {

class TForm1;

class BackupHistory : public Component {
public:
    static constexpr int kColumns = 6;

    BackupHistory();   // the grid as the window creates it: the title row and one empty row

    // The grid's rows, title row first; every row has kColumns cells.
    const QList<QStringList>& rows() const { return rows_; }
    int rowCount() const { return int(rows_.size()); }
    QString cell(int col, int row) const { return rows_.value(row).value(col); }
    void setCell(int col, int row, const QString& text);
    void addRow() { rows_.append(QStringList(kColumns, QString())); }

    // Replaces the grid with the file's rows. Throws RunError when the file cannot be read.
    void loadFromCsv(const QString& path);
    // Writes the whole grid, title row included, replacing the file in one step.
    // Throws RunError when the file cannot be written.
    void saveToCsv(const QString& path) const;

    // CSV text of the rows (CR LF line ends, fields quoted where they need it) and back.
    static QByteArray toCsv(const QList<QStringList>& rows);
    static QList<QStringList> fromCsv(const QByteArray& text);

private:
    QList<QStringList> rows_;
};

// The window's history grid, created on first use.
BackupHistory& backupGrid(TForm1& f);

}  // namespace shell
