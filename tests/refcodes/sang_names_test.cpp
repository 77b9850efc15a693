// The 2011 revision of disease names.
#include "refcodes/sang_names.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(SangNames, RevisionListNamesEveryRowOfItsCodesAndTheLaterEntryDecides) {
    SangSite site;
    site.script(u(R"(
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_ename) VALUES ('M130', '7AA', '다발관절염', 'Polyarthritis');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_ename) VALUES ('M130', '7AA', '다른 이름', 'Other');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_ename) VALUES ('M766', '7AA', '아킬레스', 'Achilles');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_ename) VALUES ('M912', '7AA', '편평', 'Coxa');
INSERT INTO ysang (byb_code, byb_kwa, byb_name, byb_ename) VALUES ('M1300', '7AA', '여러 부위', 'Multiple');
INSERT INTO selfsang (bss_code, bss_edi, bss_name) VALUES ('S-M130', 'M130', '내 이름');
)"));
    const QStringList others = site.rows("SELECT * FROM ysang WHERE byb_code NOT IN ('M130', 'M766', 'M912') ORDER BY byb_seq");
    for (int run = 0; run < 2; ++run) {
        site.runBoxes({"chkSangName2011"});
        EXPECT_EQ(site.rows("SELECT byb_name, byb_ename FROM ysang WHERE byb_code = 'M130'"),
                  QStringList(2, u("상세불명의 다발관절염|Polyarthritis, unspecified")));
        EXPECT_EQ(site.rows("SELECT byb_name, byb_ename FROM ysang WHERE byb_code = 'M766'"),
                  QStringList{u("아킬레스 윤활낭염|Achilles bursitis")});
        EXPECT_EQ(site.rows("SELECT byb_name, byb_ename FROM ysang WHERE byb_code = 'M912'"),
                  QStringList{u("이전의 연소성 골연골증으로 인한 고관절 변형|Hip deformity due to previous juvenile osteochondrosis")});
        EXPECT_EQ(site.rows("SELECT * FROM ysang WHERE byb_code NOT IN ('M130', 'M766', 'M912') ORDER BY byb_seq"), others);
        EXPECT_EQ(site.value("SELECT bss_name FROM selfsang WHERE bss_code = 'S-M130'"), u("내 이름"));
    }
    // No progress text.
    EXPECT_EQ(site.f().lbl_info.caption, QString());
}

TEST(SangNames, EveryEntryIsSentInOrder) {
    SangSite site;
    const int since = site.mark();
    site.runBoxes({"chkSangName2011"});
    int updates = 0;
    for (const QString& s : site.sent(since))
        if (s.startsWith("UPDATE ysang SET byb_name")) ++updates;
    EXPECT_EQ(updates, 41);
}

TEST(SangNames, ANameTooWideEndsTheRunAtThatEntry) {
    SangSite site;
    site.run("INSERT INTO ysang (byb_code, byb_kwa, byb_name) VALUES ('M880', '7AA', 'x')");
    site.run("INSERT INTO ysang (byb_code, byb_kwa, byb_name) VALUES ('M130', '7AA', 'x')");
    site.run("ALTER TABLE ysang MODIFY byb_ename varchar(24) NULL");
    EXPECT_THROW(site.runBoxes({"chkSangName2011"}), std::exception);
    EXPECT_EQ(site.value("SELECT byb_name FROM ysang WHERE byb_code = 'M880'"), u("두개골의 파젯병"));
    EXPECT_EQ(site.value("SELECT byb_name FROM ysang WHERE byb_code = 'M130'"), "x");
}

TEST(SangNames, UpdateSangNameForThePriceRun) {
    SangSite site;
    EXPECT_NO_THROW(refcodes::Update_SangName(site.f(), "NONE", "a", "b"));
    refcodes::Update_SangName(site.f(), "I420", u("새 이름"), "New");
    EXPECT_EQ(site.rows("SELECT byb_name, byb_ename FROM ysang WHERE byb_code = 'I420'"), QStringList{u("새 이름|New")});
    site.run("DROP TABLE ysang");
    EXPECT_THROW(refcodes::Update_SangName(site.f(), "I420", "a", "b"), db::Error);
}

}  // namespace
