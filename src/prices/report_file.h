// A text report for the user, written as the original wrote its text files: CP949, each line
// ending in CR LF. It is readable by its owner only, a report left by an earlier run included,
// which stays whole until the new report is complete.
#pragma once

#include <QByteArray>
#include <QString>

namespace prices {

class ReportFile {
public:
    // The report of the Windows path, making its folder when missing. A link, a FIFO or a
    // folder in its place ends the run with an error naming it, before the report is made.
    explicit ReportFile(const QString& windowsPath);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Adds the line and CR LF.
    void line(const QString& text);
    // Replaces the file by the lines added; what could not be written ends the run with an
    // error naming the file and the cause, the earlier report whole.
    void close();

private:
    QString path_;
    QString local_;
    QByteArray text_;
};

}  // namespace prices
