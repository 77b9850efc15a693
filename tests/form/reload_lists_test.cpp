// Every list the server loads (`load table`), through the box that loads it on a demo site: a
// file that gives no row is refused as a missing one is, and the table keeps its rows.
#include "form/task_frame.h"

#include "shell/runner.h"
#include "support/site_form.h"
#include "support/table_shape.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

struct List {
    const char* box;
    const char* file;
    const char* table;
    const char* first = nullptr;   // a box that makes the table, where this one only fills it
};

// Each file of each box that loads one; a file two boxes load is taken through both.
const List kLists[] = {
    {"chkSang2011", "ysang2011.dat", "ysang"},
    {"chkSang2011", "anchisang2011.dat", "nanchisang"},
    {"chkEdiCodeUpdate", "ysang2011.dat", "ysang"},
    {"chkEdiCodeUpdate", "anchisang2011.dat", "nanchisang"},
    {"chkVCode2011", "vcode201101.dat", "vcode"},
    {"chkVCode2011", "sangvcode20110101.dat", "sangvcode"},
    {"chk_VCode200905", "sangvcode20090520.dat", "sangvcode"},
    {"chk_VCode200907", "vcode20090701.dat", "vcode"},
    {"chk_VCode2010", "vcode201001.dat", "vcode"},
    {"chkSang2009", "ysang20090101.dat", "ysang"},
    {"chkSang2009", "sangvcode20090101.dat", "sangvcode"},
    {"chkNanchiSang2010", "hnanchisang2010.dat", "nanchisang"},
    {"chkSpeccode", "specode.dat", "specode"},
    {"chkSpeccode", "errorinfo.dat", "errorinfo"},
    {"chkErrorYYYY", "errorinfo.dat", "errorinfo", "chkSpeccode"},
    {"chkYPharm", "ypharm201101.dat", "ypharm"},
    {"chkVacAddDat", "vacpart.dat", "vacpart"},
    {"chkVacAddDat", "vactime.dat", "vactime"},
    {"chkVacAddDat", "vactype.dat", "vactype"},
    {"chkVacAddDat", "vacvolm.dat", "vacvolm"},
    {"chkVacAddDat", "basevac.dat", "basevac"},
    {"chkKocesCard", "cardoffice.dat", "cardinfo"},
    {"chkYDrgcal", "ydrgcal201107.dat", "ydrgcal"},
    {"chkYDrgcal", "ydrgcd201107.dat", "ydrgcd"},
    {"chk_YdrgCal2008", "ydrgcal20080101.dat", "ydrgcal"},
    {"chk_YdrgCal2008", "ydrgcd20080101.dat", "ydrgcd"},
    {"chkJongStnd", "stndrate100101.dat", "stndrate"},
    {"chk20100701suga", "Jt013.dat", "jt013_susul"},
    {"chk_SugaJong", "stategumsa.dat", "stategumsa"},
    {"chk_SugaJong", "statexray.dat", "statexray"},
    {"chk_SugaJong", "statesusul.dat", "statesusul"},
    {"chk_SugaJong", "stateyaka.dat", "stateyaka"},
    {"chkSugakind", "sugakind.dat", "sugakind"},
    {"chkPost", "post.dat", "post"},
    {"chkSusin", "csusin.dat", "c_susin"},
    {"chkSusin2", "c_susin2201129.dat", "c_susin2"},
    {"chkDrgHangwi", "drgsuga20110701.dat", "drgsuga"},
    {"chkDrg", "ydrgsugaadd.dat", "ydrgsugaadd"},
    {"chkDrg", "drgsuga.dat", "drgsuga"},
};

// Files without a row, as a copy cut short or a full disk leaves them.
const struct {
    const char* name;
    QByteArray bytes;
} kNoRows[] = {
    {"empty", ""},
    {"blank lines", "\n\r\n\r\n"},
    {"a byte-order mark alone", "\xEF\xBB\xBF"},
};

// The data files the demo site has, and two of lists it has no sample of.
QMap<QString, QByteArray> goodFiles() {
    QMap<QString, QByteArray> out;
    const QDir samples(testing_support::sourceDir() + "/tests/fixtures/data");
    for (const QString& name : samples.entryList({"*.dat"}, QDir::Files)) {
        QFile f(samples.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.insert(name, f.readAll());
    }
    out.insert("drgsuga20110701.dat", "\"A0101\",\"20110701\",\"99991231\",\"01\"\n\"A0102\",\"20110701\",\"99991231\",\"01\"\n");
    return out;
}

int dataLines(const QByteArray& bytes) {
    int n = 0;
    for (const QByteArray& line : bytes.split('\n')) n += line.trimmed().isEmpty() ? 0 : 1;
    return n;
}

struct ReloadLists : ::testing::Test {
    std::unique_ptr<SiteForm> site;
    QMap<QString, QByteArray> good = goodFiles();

    // A fresh demo site with the demo's data files.
    void makeSite() {
        site = std::make_unique<SiteForm>(QStringList{});
        // The demo site's scripts, as scripts/make-demo-site.sh gives them to tavixdb.
        for (const char* script : {"demo_site.sql", "demo_site_old.sql"}) {
            QFile file(testing_support::sourceDir() + "/tests/fixtures/" + script);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString statement;
            for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
                if (line.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) != 0) {
                    if (!line.trimmed().startsWith(QLatin1String("--"))) statement += line + '\n';
                    continue;
                }
                if (!statement.trimmed().isEmpty()) site->run(statement);
                statement.clear();
            }
            if (!statement.trimmed().isEmpty()) site->run(statement);
        }
        // The grades 4 and 5 of 2000-01-01, a field for each of the site's rate columns.
        const int rates = int(site->columns("stndrate").size()) - 2;
        good.insert("stndrate100101.dat", "20000101,4" + QByteArray(",0").repeated(rates) + "\n20000101,5" +
                                              QByteArray(",0").repeated(rates) + "\n");
        for (auto it = good.cbegin(); it != good.cend(); ++it) write(it.key(), it.value());
    }
    void write(const QString& file, const QByteArray& bytes) { site->drive.writeFile(form::dataFolder() + file, bytes); }
    int count(const char* table) { return site->value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The runner's run-log rows of today without their end stamp.
    int openRows() {
        return site->value("SELECT COUNT(*) FROM utilmngr WHERE one_vergubun = '10' AND "
                           "(one_acteddate IS NULL OR one_acteddate = '')")
            .toInt();
    }
    QStringList run(const char* box) {
        form::TForm1& f = site->f();
        site->ui.boxes.clear();
        const int mark = f.UndoneMark();
        testing_support::runBoxes(f, {box});
        return f.UndoneSince(mark);
    }
};

TEST_F(ReloadLists, AFileWithoutARowIsRefusedAsAMissingOneAndAGoodOneLoadsAtTheNextStart) {
    for (const List& l : kLists) {
        SCOPED_TRACE(std::string(l.box) + " " + l.file);
        makeSite();
        form::TForm1& f = site->f();
        const QString file = QString::fromLatin1(l.file);
        if (l.first) ASSERT_EQ(run(l.first).join(", "), QString());
        ASSERT_EQ(run(l.box).join(", "), QString()) << "the demo's own files load";
        const int before = count(l.table);
        ASSERT_GT(before, 0);
        for (const auto& bad : kNoRows) {
            SCOPED_TRACE(bad.name);
            write(file, bad.bytes);
            EXPECT_EQ(run(l.box).join(", "), file + QString::fromUtf8(" (행이 없는 파일)"));
            EXPECT_EQ(count(l.table), before);
            EXPECT_EQ(f.ExitCode(), form::kExitUndone);
            EXPECT_EQ(openRows(), 1);
            ASSERT_FALSE(site->ui.boxes.empty());
            EXPECT_EQ(site->ui.boxes.front().text, form::refusedFileText(file, QString::fromUtf8("행이 없는 파일")));
            EXPECT_EQ(site->ui.boxes.front().type, platform::MsgType::Warning);
        }
        // Emptied by hand, so that the rows counted are the file's.
        site->exec(QStringLiteral("DELETE FROM ") + l.table);
        write(file, good.value(file));
        EXPECT_EQ(run(l.box).join(", "), QString());
        EXPECT_EQ(count(l.table), dataLines(good.value(file)));
        EXPECT_EQ(openRows(), 0);
        EXPECT_EQ(site->ui.boxes.back().text, QString::fromUtf8("테이블추가 작업이 끝났습니다."));
    }
}

}  // namespace
