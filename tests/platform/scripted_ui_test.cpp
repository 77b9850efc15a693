#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ScriptedUi, AnswersQuestionsInOrderAndOkBoxesByItself) {
    ScriptedUi ui{Answer::Yes, Answer::No};
    EXPECT_EQ(ui.messageBox(MsgType::Information, "a", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(ui.messageBox(MsgType::Confirmation, "q1", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(ui.messageBox(MsgType::Warning, "b", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(ui.messageBox(MsgType::Confirmation, "q2", Buttons::YesNo), Answer::No);
    EXPECT_EQ(ui.boxTexts(), (QStringList{"a", "q1", "b", "q2"}));
    EXPECT_EQ(ui.count(MsgType::Confirmation), 2);
    EXPECT_TRUE(ui.shown("b"));
    EXPECT_EQ(ui.lastBox().answer, Answer::No);
    EXPECT_TRUE(ui.failure().isEmpty());
}

TEST(ScriptedUi, MissingOrUnfittingAnswerFailsLoudly) {
    ScriptedUi ui{Answer::Ok};
    EXPECT_THROW(ui.messageBox(MsgType::Confirmation, "진행할까요?", Buttons::YesNo), ScriptedUi::ScriptError);
    EXPECT_TRUE(ui.failure().contains("진행할까요?"));

    ScriptedUi none;
    EXPECT_THROW(none.messageBox(MsgType::Confirmation, "q", Buttons::YesNo), ScriptedUi::ScriptError);
    EXPECT_TRUE(none.failure().startsWith("no answer left"));

    ScriptedUi strict{Answer::Ok};
    strict.autoOk = false;
    EXPECT_EQ(strict.messageBox(MsgType::Error, "e", Buttons::Ok), Answer::Ok);
    EXPECT_THROW(strict.messageBox(MsgType::Error, "e2", Buttons::Ok), ScriptedUi::ScriptError);
}

TEST(ScriptedUi, RecordsWindowsDocumentsProgramsAndCloses) {
    ScriptedUi ui;
    int hooked = 0;
    ui.onClose = [&] { ++hooked; };
    ui.windowShown("[Tavix]  Table & Field Add Util", 388, 720);
    ui.openDocument("c:\\tavix\\Doublecd.txt");
    ui.programStarted("/b/ZOD_EDURER", {});
    ui.processMessages();
    ui.closeMainWindow();
    EXPECT_EQ(ui.windows.at(0).height, 720);
    EXPECT_EQ(ui.documents, QStringList{"c:\\tavix\\Doublecd.txt"});
    EXPECT_EQ(ui.programs.at(0).path, "/b/ZOD_EDURER");
    EXPECT_EQ(ui.processCount, 1);
    EXPECT_EQ(ui.closeCount, 1);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(ui.log.last(), "close");
    EXPECT_EQ(ui.log.size(), 4);
}

}  // namespace
