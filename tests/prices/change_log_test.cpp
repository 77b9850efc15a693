#include "prices/change_log.h"

#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

prices::ChangeRow drugRow(const QString& code, const QString& date, const QString& afDanga) {
    prices::ChangeRow r;
    r.code = code;
    r.edi = "E" + code;
    r.name = "it's " + code;
    r.date = date;
    r.danDate = "20110301";
    r.mngrNo = "1";
    r.gubun = "3";
    r.danga = "1000";
    r.afDanga = afDanga;
    r.afOutkum = "5";
    r.afKind = QStringLiteral("급여");
    r.chk = "Y";
    return r;
}

class ChangeLog : public ::testing::Test {
protected:
    void SetUp() override { site.f().MngrNo = "1"; }
    SiteForm site{{"prices_site.sql"}};
};

TEST_F(ChangeLog, CreatedWhenMissingOrEmptyAndLeftAloneWithRows) {
    prices::Add_SelfcdChange(site.f());
    EXPECT_EQ(site.columns("selfcd_change").size(), 17);
    EXPECT_EQ(site.primaryKey("selfcd_change"), QStringList({"bch_code", "bch_date", "bch_edi", "bch_mngrno"}));
    EXPECT_EQ(site.f().lbl_info.caption, QStringLiteral("자체코드변경테이블 작업을 진행중 입니다. "));

    // An older empty log is made again with the current columns; one with rows stays.
    site.exec("drop table selfcd_change");
    site.exec("create table selfcd_change (bch_code varchar(10) NOT NULL, PRIMARY KEY (bch_code))");
    prices::Add_SelfcdChange(site.f());
    EXPECT_EQ(site.columns("selfcd_change").size(), 17);
    site.exec("drop table selfcd_change");
    site.exec("create table selfcd_change (bch_code varchar(10) NOT NULL, PRIMARY KEY (bch_code))");
    site.exec("insert into selfcd_change values ('X')");
    prices::Add_SelfcdChange(site.f());
    EXPECT_EQ(site.columns("selfcd_change").size(), 1);
}

TEST_F(ChangeLog, SameKeyTwiceKeepsTheFirstRowOtherFailuresAreErrors) {
    prices::Prepare_SelfcdChange(site.f());
    prices::Write_SelfcdChange(site.f(), drugRow("S1", "20110301", "950"));
    prices::Write_SelfcdChange(site.f(), drugRow("S1", "20110301", "900"));
    prices::ChangeRow material = drugRow("M1", "20110301", "70");
    material.danga.clear();   // no earlier price
    material.afKind.clear();
    material.gubun = "5";
    prices::Write_SelfcdChange(site.f(), material);
    EXPECT_EQ(site.rows("select bch_code, bch_name, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum, bch_kind, "
                        "bch_afkind, bch_chk, bch_jaeryosanghan from selfcd_change order by bch_code"),
              QStringList({"M1|it's M1|<null>|70|<null>|5|||Y|", QStringLiteral("S1|it's S1|1000|950|<null>|5||급여|Y|")}));

    prices::ChangeRow wide = drugRow("S2", "20110301", "950");
    wide.name = QString(151, 'n');
    try {
        prices::Write_SelfcdChange(site.f(), wide);
        FAIL() << "a row that cannot be written is an error";
    } catch (const form::RunError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("단가변경내역(selfcd_change)을 기록하지 못했습니다: S2 ES2 20110301")))
            << e.text().toStdString();
    }
}

TEST_F(ChangeLog, OnlyProposalsOfOneListAndKindAreDeleted) {
    prices::Prepare_SelfcdChange(site.f());
    // S1 and S4 are proposals of the list and kind; S5 is applied; the others are of another
    // kind or list.
    prices::ChangeRow a = drugRow("S1", "20110301", "1"), b = drugRow("S2", "20110301", "1"),
                      c = drugRow("S3", "20110301", "1"), d = drugRow("S4", "20110301", "1"),
                      e = drugRow("S5", "20110301", "1");
    a.chk = b.chk = c.chk = d.chk = "";
    b.gubun = "5";
    c.danDate = "20110101";
    for (const auto& r : {a, b, c, d, e}) prices::Write_SelfcdChange(site.f(), r);
    site.exec("update selfcd_change set bch_chk = NULL where bch_code = 'S4'");
    prices::Delete_ProposedChanges(site.f(), "20110301", "3");
    EXPECT_EQ(site.column("select bch_code from selfcd_change order by bch_code"), QStringList({"S2", "S3", "S5"}));
}

TEST_F(ChangeLog, OlderLogGetsItsColumnAndATooWideManagerNumberStopsFirst) {
    site.exec("create table selfcd_change (bch_code varchar(10) NOT NULL, bch_edi varchar(10) NOT NULL, "
              "bch_name varchar(150) NULL, bch_date char(8) NOT NULL, bch_dandate char(8) NOT NULL, "
              "bch_mngrno varchar(1) NOT NULL, bch_gubun varchar(1) NULL, bch_danga integer NULL, "
              "bch_afdanga integer NULL, bch_outkum integer NULL, bch_afoutkum integer NULL, bch_kind varchar(30) NULL, "
              "bch_afkind varchar(30) NULL, bch_office varchar(80) NULL, bch_afoffice varchar(80) NULL, "
              "bch_chk char(1) NULL, PRIMARY KEY (bch_code, bch_edi, bch_date, bch_mngrno))");
    site.exec("insert into selfcd_change (bch_code, bch_edi, bch_date, bch_dandate, bch_mngrno) "
              "values ('OLD', 'E', '20100101', '20100101', '1')");
    prices::Prepare_SelfcdChange(site.f());
    EXPECT_TRUE(site.columns("selfcd_change").contains("bch_jaeryosanghan"));
    prices::Write_SelfcdChange(site.f(), drugRow("S1", "20110301", "950"));
    EXPECT_EQ(site.value("select count(*) from selfcd_change"), "2");

    for (const char* dbVer : {"0", "1"}) {
        site.f().DbVer = dbVer;
        site.f().MngrNo = "001";
        try {
            prices::Prepare_SelfcdChange(site.f());
            FAIL() << "a manager number wider than bch_mngrno";
        } catch (const form::RunError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("관리번호 '001'이(가) 단가변경내역(selfcd_change)의 bch_mngrno 너비 1 보다 "
                                               "깁니다.\r단가변경내역을 기록할 수 없어 단가변환을 하지 않습니다."));
        }
    }
}

}  // namespace
