#include "platform/ui_log.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(UiLog, EveryEventIsOneLineWhateverItsText) {
    EXPECT_EQ(boxLogLine(MsgType::Warning, Buttons::YesNo, "첫줄\r둘째 \"따옴\" \\ \n끝", Answer::No),
              "box warning yesno \"첫줄\\r둘째 \\\"따옴\\\" \\\\ \\n끝\" -> no");
    EXPECT_EQ(boxLogLine(MsgType::Error, Buttons::Ok, "\rDll Load 실패!", Answer::Ok),
              "box error ok \"\\rDll Load 실패!\" -> ok");
    EXPECT_EQ(windowLogLine("[Tavix]  원클릭           ", 388, 233),
              "window \"[Tavix]  원클릭           \" 388x233");
    EXPECT_EQ(windowLogLine("50%2 %1", 1, 2), "window \"50%2 %1\" 1x2");
    EXPECT_EQ(programLogLine("/b/ZOD_EDURER", {"a b", ""}), "program \"/b/ZOD_EDURER\" \"a b\" \"\"");
    EXPECT_EQ(documentLogLine("/c/x\ty.txt"), "document \"/c/x\\ty.txt\"");
}

}  // namespace
