#include "gui/qt_ui.h"

#include "platform/programs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QLocale>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <algorithm>
#include <QUrl>

namespace gui {

bool installKoreanTranslations() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    auto* t = new QTranslator(app);
    if (!t->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

using platform::Answer;
using platform::Buttons;
using platform::MsgType;

QString QtUi::title(MsgType type) {
    switch (type) {
        case MsgType::Error: return QStringLiteral("오류");
        case MsgType::Warning: return QStringLiteral("경고");
        case MsgType::Information: return QStringLiteral("알림");
        case MsgType::Confirmation: return QStringLiteral("확인");
    }
    return {};
}

namespace {

// A box stands in the middle of its window (kept on the screen), where the user is looking;
// without a window shown yet, in the middle of the screen. `atTop`: at the window's top edge
// instead, so that a box shown after it in the middle leaves it in sight.
void centreOnParent(QMessageBox& box, QWidget* parent, bool atTop = false) {
    box.adjustSize();
    const QWidget* over = parent && parent->isVisible() ? parent->window() : nullptr;
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = over ? over->frameGeometry().center() : area.center();
    QRect r(QPoint(0, 0), box.frameGeometry().size());
    r.moveCenter(centre);
    if (atTop && over) r.moveTop(over->frameGeometry().top());
    if (area.isValid()) {
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
    }
    box.move(r.topLeft());
}

}  // namespace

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
    centreOnParent(box, parent_.data());
    const int r = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtUi::processMessages() { QCoreApplication::processEvents(); }

void QtUi::repaintNow() {
    if (refresh_) refresh_();
    QCoreApplication::processEvents();
}

void QtUi::notice(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace('\r', '\n');
    auto* box = new QMessageBox(QMessageBox::Information, title(MsgType::Information), shown, QMessageBox::Ok,
                                parent_.data());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    centreOnParent(*box, parent_.data(), true);
    box->show();
    QCoreApplication::processEvents();
}

void QtUi::openDocument(const QString& path) {
    platform::openDocument(path, [](const QString& local) { return QDesktopServices::openUrl(QUrl::fromLocalFile(local)); });
}

void QtUi::closeMainWindow() {
    if (close_) close_();
}

}  // namespace gui
