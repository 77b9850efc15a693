#include "gui/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using platform::Answer;
using platform::Buttons;
using platform::MsgType;

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows one box through the Ui, reads it while it is open and presses the given button.
Answer showAndPress(gui::QtUi& ui, MsgType type, const QString& text, Buttons buttons,
                    QMessageBox::StandardButton press, Seen* seen) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat()};
        box->button(press)->click();
    });
    return ui.messageBox(type, text, buttons);
}

TEST(QtUi, BoxesShowTheTypeButtonsAndLinesOfTheText) {
    ensureApplication();
    gui::QtUi ui;
    struct Case {
        MsgType type; Buttons buttons; QMessageBox::StandardButton press;
        QMessageBox::Icon icon; Answer answer;
    } cases[] = {
        {MsgType::Error, Buttons::Ok, QMessageBox::Ok, QMessageBox::Critical, Answer::Ok},
        {MsgType::Warning, Buttons::Ok, QMessageBox::Ok, QMessageBox::Warning, Answer::Ok},
        {MsgType::Information, Buttons::Ok, QMessageBox::Ok, QMessageBox::Information, Answer::Ok},
        {MsgType::Confirmation, Buttons::YesNo, QMessageBox::Yes, QMessageBox::Question, Answer::Yes},
        {MsgType::Confirmation, Buttons::YesNo, QMessageBox::No, QMessageBox::Question, Answer::No},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(showAndPress(ui, c.type, "\r<b>첫줄</b>\r둘째", c.buttons, c.press, &seen), c.answer);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, "\n<b>첫줄</b>\n둘째");
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.buttons, c.buttons == Buttons::Ok ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                                         : QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.title, gui::QtUi::title(c.type));
    }
}

// Clinic staff read Korean: the titles are the program's, the buttons Qt's own Korean words.
TEST(QtUi, BoxesSpeakKorean) {
    ensureApplication();
    ASSERT_TRUE(gui::installKoreanTranslations()) << "Qt's Korean translations are not installed";
    gui::QtUi ui;
    QStringList titles, buttons;
    for (MsgType type : {MsgType::Error, MsgType::Warning, MsgType::Information, MsgType::Confirmation}) {
        const Buttons b = type == MsgType::Confirmation ? Buttons::YesNo : Buttons::Ok;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            titles << box->windowTitle();
            for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
            box->buttons().first()->click();
        });
        ui.messageBox(type, "본문", b);
    }
    EXPECT_EQ(titles, QStringList({"오류", "경고", "알림", "확인"}));
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"아니요(N)", "예(Y)", "확인", "확인", "확인"}));
}

// A notice stands open beside the job, which goes on at once: no modal box, nothing to answer;
// its OK closes it.
TEST(QtUi, ANoticeShowsWithoutWaiting) {
    ensureApplication();
    gui::QtUi ui;
    ui.notice("\r새 약가\r다시 하시기 바랍니다.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QMessageBox* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) shown = box;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "\n새 약가\n다시 하시기 바랍니다.");
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->icon(), QMessageBox::Information);
    EXPECT_EQ(shown->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    shown->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(shown->isVisible());
}

TEST(QtUi, CloseGoesToTheWindowsHandler) {
    ensureApplication();
    gui::QtUi ui;
    ui.closeMainWindow();   // no handler yet: nothing happens
    int closed = 0;
    ui.setCloseHandler([&] { ++closed; });
    ui.closeMainWindow();
    EXPECT_EQ(closed, 1);
}

}  // namespace
