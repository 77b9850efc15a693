#include "gui/qt_ui.h"

#include "platform/programs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace gui {

using platform::Answer;
using platform::Buttons;
using platform::MsgType;

QString QtUi::title(MsgType type) {
    switch (type) {
        case MsgType::Error: return QStringLiteral("Error");
        case MsgType::Warning: return QStringLiteral("Warning");
        case MsgType::Information: return QStringLiteral("Information");
        case MsgType::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

Answer QtUi::messageBox(MsgType type, const QString& text, Buttons buttons) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
        case MsgType::Error: icon = QMessageBox::Critical; break;
        case MsgType::Warning: icon = QMessageBox::Warning; break;
        case MsgType::Information: icon = QMessageBox::Information; break;
        case MsgType::Confirmation: icon = QMessageBox::Question; break;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace('\r', '\n');
    QMessageBox box(icon, title(type), shown,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    parent_.data());
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo) box.setDefaultButton(QMessageBox::Yes);
    const int r = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtUi::processMessages() { QCoreApplication::processEvents(); }

void QtUi::openDocument(const QString& path) {
    platform::openDocument(path, [](const QString& local) { return QDesktopServices::openUrl(QUrl::fromLocalFile(local)); });
}

void QtUi::closeMainWindow() {
    if (close_) close_();
}

}  // namespace gui
