// The Ui of the real window: Qt message boxes, the event loop, the desktop's opener.
#pragma once

#include "platform/ui.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace gui {

// Installs Qt's own Korean translations (qtbase_ko of Qt's translations folder, Debian
// qt6-translations-l10n) on the application, so that the standard buttons and dialogs speak
// Korean as the program's texts do. False when they are not installed (Qt's English stays).
bool installKoreanTranslations();

class QtUi : public platform::Ui {
public:
    QtUi() = default;

    // The window the boxes are centred on; may be left unset.
    void setParentWindow(QWidget* w) { parent_ = w; }
    // What closing the main window does; the window sets it.
    void setCloseHandler(std::function<void()> fn) { close_ = std::move(fn); }
    // Draws the main window from its model; the window sets it.
    void setRefreshHandler(std::function<void()> fn) { refresh_ = std::move(fn); }

    // A modal box with the type's icon and the buttons; "\r" breaks lines; the text is shown
    // as plain text, never as markup.
    platform::Answer messageBox(platform::MsgType type, const QString& text,
                                platform::Buttons buttons) override;
    void processMessages() override;
    void repaintNow() override;
    // A box with OK that stands at the top of the window while the job goes on; it closes
    // itself when its OK is pressed.
    void notice(const QString& text) override;
    void openDocument(const QString& path) override;
    void closeMainWindow() override;

    // The box's title for each type.
    static QString title(platform::MsgType type);

private:
    QPointer<QWidget> parent_;
    std::function<void()> close_;
    std::function<void()> refresh_;
};

}  // namespace gui
