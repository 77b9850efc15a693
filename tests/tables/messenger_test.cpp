#include "tables/messenger.h"

#include "shell/runner.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

const char* const kText = "081송수신관련 테이블 작업을 진행중 입니다. ";

class Messenger : public ::testing::Test {
protected:
    void runBoxes(std::initializer_list<const char*> boxes) {
        for (const char* b : boxes) f.setChecked(b, true);
        shell::btnAddTable2008Click(f);
        for (const char* b : boxes) f.setChecked(b, false);
    }
    SiteForm site;
    form::TForm1& f = site.f();
};

TEST_F(Messenger, MessengerBoxCreatesSentAndReceivedTables) {
    runBoxes({"chkSmssnd"});
    EXPECT_EQ(site.columns("smssnd"), (QStringList{"snd_uid", "snd_songday", "snd_susinuid", "snd_snd_cancel_date",
                                                   "snd_chk", "snd_doc"}));
    EXPECT_EQ(site.columns("smsrcv"), (QStringList{"rcv_uid", "rcv_susinday", "rcv_songid", "rcv_su_cancel_date",
                                                   "rcv_chk", "rcv_doc"}));
    EXPECT_EQ(site.primaryKey("smsrcv"), (QStringList{"rcv_songid", "rcv_susinday", "rcv_uid"}));
    EXPECT_FALSE(site.hasTable("smsrcvvorim"));
    EXPECT_EQ(f.lbl_info.caption, QString::fromUtf8(kText));
    EXPECT_EQ(f.lblOneJackup.caption, QString::fromUtf8(kText));

    // A message sent without a receiver gets the empty text, which the key accepts.
    site.exec("insert into smssnd (snd_uid, snd_songday) values ('u1', '20110401120000')");
    EXPECT_EQ(site.rows("select snd_susinuid, snd_chk, snd_doc from smssnd"), QStringList{"||"});
}

TEST_F(Messenger, BothTasksInOneRunRebuildEmptyTablesAndKeepFilledOnes) {
    site.exec("create table smsrcvvorim (snd_hosnum varchar(10) not null, primary key (snd_hosnum))");
    site.exec("insert into smsrcvvorim values ('11100011')");
    const int mark = site.mark();
    runBoxes({"chkSusin081", "chkSmssnd"});
    const QStringList sent = site.sent(mark);
    EXPECT_EQ(sent.filter("CREATE TABLE \"DBA\".\"smssnd\"").size(), 2);
    EXPECT_EQ(sent.filter("CREATE TABLE \"DBA\".\"smsrcv\"").size(), 2);
    EXPECT_TRUE(sent.filter("\"smsrcvvorim\"").isEmpty());
    EXPECT_EQ(site.rows("select * from smsrcvvorim"), QStringList{"11100011"});
    EXPECT_EQ(site.columns("smssnd").size(), 6);

    site.exec("drop table smsrcvvorim");
    runBoxes({"chkSusin081"});
    EXPECT_EQ(site.columns("smsrcvvorim"),
              (QStringList{"snd_hosnum", "snd_songday", "snd_susinuid", "snd_rcvmsg", "snd_doc"}));
    EXPECT_EQ(site.primaryKey("smsrcvvorim"), (QStringList{"snd_hosnum", "snd_songday"}));
}

}  // namespace
