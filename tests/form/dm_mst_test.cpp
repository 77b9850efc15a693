#include "form/dm_mst.h"

#include "platform/scripted_ui.h"
#include "form/form1.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace form;

TEST(DataModule, OnlyExactlyTwoCreatesTheDurClient) {
    const struct {
        const char* ini;   // the file's content; nullptr: no file
        bool created;
    } cases[] = {
        {"[Config]\r\nDUR=2\r\n", true},
        {"[config]\r\ndur = 2 \r\n", true},           // blanks around a value are not part of it
        {"[Config]\r\nDUR=\" 2\"\r\n", false},
        {"[Config]\r\nDUR=02\r\n", false},
        {"[Config]\r\nDUR=3\r\n", false},
        {"[Other]\r\nDUR=2\r\n", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        testing_support::TempDrive drive;
        if (c.ini) drive.writeFile("C:\\Windows\\Vorim2006.ini", c.ini);
        platform::ScriptedUi ui;
        TForm1 f(ui);
        TDMmst dm(f);
        dm.DataModuleCreate();
        EXPECT_EQ(dm.DurClient != nullptr, c.created) << (c.ini ? c.ini : "no file");
    }
}

TEST(DataModule, ItsQueriesRunOnTheSecondConnection) {
    platform::ScriptedUi ui;
    TForm1 f(ui);
    TDMmst dm(f);
    EXPECT_EQ(dm.queries().size(), 23u);
    for (db::Query* q : dm.queries()) EXPECT_EQ(q->database(), &f.bdeCon);
}
