/*
 * Exercises the consent window TFHtml and needsConsent: which program paths call for the window,
 * how FormCreate and FormShow react to the rooms and institutions in use, what the two buttons do,
 * and that a failed connection halts. ConsentSite builds a fresh database from startup_site.sql
 * plus optional extra statements, and its hooks answer the password prompt with kPassword.
 * ScriptedUi records every message box and answers questions with the Answer it was built with.
 */
#include "shell/consent.h"

#include "fixtures/site_fixture.h"
#include "platform/scripted_ui.h"
#include "server/server.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace shell;
using namespace form;
using platform::Answer;

namespace {

const QString kPassword = QStringLiteral("consent-test-pw");

// Because drive is a member, it is constructed before this body runs, so whatever TempDrive sets
// up is in place while the database is created and filled.
struct ConsentSite {
    explicit ConsentSite(const QStringList& extra = {}) {
        const db::ConnectionSettings s = db::defaultSettings();
        QDir().mkpath(QFileInfo(s.databaseFile).absolutePath());
        server::createDatabase(s.databaseFile, kPassword);
        db::Database setup("setup");
        setup.open(s, kPassword);
        for (const QString& sql : testing_support::fixtureStatements("startup_site.sql")) setup.execute(sql);
        for (const QString& sql : extra) setup.execute(sql);
    }
    StartupHooks hooks() const {
        StartupHooks h = defaultStartupHooks();
        h.password = [](platform::Ui&) { return kPassword; };
        return h;
    }
    testing_support::TempDrive drive;
};

}  // namespace

TEST(Consent, OnlyTheToolsOwnNameShowsTheWindow) {
    // A bare name, or one with a directory and a VIX_ prefix, passes; a trailing .BAK or a
    // different tool's name does not.
    EXPECT_TRUE(needsConsent("/OPT/TAVIX/VIX_TOOL_DODUDARUZE.EXE"));
    EXPECT_TRUE(needsConsent("TOOL_DODUDARUZE.EXE"));
    EXPECT_FALSE(needsConsent("/OPT/TAVIX/TOOL_DODUDARUZE.EXE.BAK"));
    EXPECT_FALSE(needsConsent("/OPT/TAVIX/VIXFIELDADD.EXE"));
}

TEST(Consent, OneRoomInUseAsksNothingAndListsTheInstitutionsInUse) {
    ConsentSite site;
    platform::ScriptedUi ui;
    TFHtml fh(ui, site.hooks());
    fh.FormCreate();
    fh.FormShow();
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(fh.ccbHosInfo.size(), 2u);   // two of the three rows are in use
    for (const QStringList& item : fh.ccbHosInfo) EXPECT_EQ(item.size(), 7);
    QStringList codes;
    for (const QStringList& item : fh.ccbHosInfo) codes << item[0];
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"11100002", "11100003"}));
    // The list's order is not assumed, so the entry with code 11100002 is picked out before its
    // seven fields are compared.
    const QStringList& second = fh.ccbHosInfo[0][0] == "11100002" ? fh.ccbHosInfo[0] : fh.ccbHosInfo[1];
    EXPECT_EQ(second, (QStringList{"11100002", QStringLiteral("새병원"), "02-222-2222", "202-02-00002",
                                   QStringLiteral("이원장"), "2002", "new@clinic.kr"}));
    EXPECT_EQ(fh.itemIndex, -1);
    EXPECT_FALSE(fh.Declined);
}

TEST(Consent, TwoRoomsAskTheQuestionAndEitherAnswerKeepsTheWindowOpen) {
    for (Answer a : {Answer::Yes, Answer::No}) {
        // Marking every room in use and no institution in use makes FormShow ask the question and
        // leave the institution list empty.
        ConsentSite site({"update medroom set bmr_use = 'Y'", "update hosinfo set bhi_usechk = 'N'"});
        platform::ScriptedUi ui{a};
        TFHtml fh(ui, site.hooks());
        fh.FormCreate();
        fh.FormShow();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].type, platform::MsgType::Information);
        EXPECT_EQ(ui.boxes[0].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(ui.boxes[0].text,
                  QStringLiteral("전자처방전은 대표원장님의 사용동의가 필요합니다.\r본인이 대표 원장님이십니까?"));
        EXPECT_EQ(fh.Representative, a == Answer::Yes);
        EXPECT_FALSE(fh.Closed);
        EXPECT_TRUE(fh.ccbHosInfo.empty());
    }
}

TEST(Consent, NoEndsTheProgramAndYesDoesNothing) {
    platform::ScriptedUi ui;
    // No hooks are passed, and no database is set up for the buttons.
    TFHtml fh(ui);
    fh.Button1Click();
    EXPECT_FALSE(fh.Closed);
    fh.Button2Click();
    EXPECT_TRUE(fh.Declined);
    EXPECT_TRUE(fh.Closed);
}

TEST(Consent, AConnectionFailureHalts) {
    ConsentSite site;
    platform::ScriptedUi ui;
    StartupHooks h = site.hooks();
    // A wrong password makes the connection fail, so FormCreate shows one error box and then
    // throws HaltError.
    h.password = [](platform::Ui&) { return QStringLiteral("wrong"); };
    TFHtml fh(ui, h);
    EXPECT_THROW(fh.FormCreate(), HaltError);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("\rDataBase Connection Error"));
}
