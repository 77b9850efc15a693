// A text report for the user, written as the original wrote its text files: CP949, each line
// ending in CR LF. It is readable by its owner only, a report left by an earlier run included.
#pragma once

#include <QFile>
#include <QString>

namespace prices {

class ReportFile {
public:
    // Empties (or creates) the file of the Windows path, making its folder when missing. A file
    // that cannot be opened ends the run with an error naming it.
    explicit ReportFile(const QString& windowsPath);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Writes the line and CR LF; a failed write ends the run with an error naming the file.
    void line(const QString& text);
    // Closes the file; what could not be written ends the run as a failed write.
    void close();

private:
    QString path_;
    QFile file_;
};

}  // namespace prices
