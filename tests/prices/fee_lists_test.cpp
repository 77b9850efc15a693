/*
 * Tests loading fee list files into the ysuga, ysuga2 and ysuga3 tables: full loads, incremental
 * loads followed by a merge, and single-row puts. Each test starts from three list tables that
 * each hold one OLD row, and six form edit boxes that point at data files on the simulated drive.
 * It then calls the prices functions and checks table rows, indexes, message boxes and the
 * LoadErrors text. The fault tests install a server hook that fails one chosen statement once with
 * DiskFull. They then check that the list is left whole and that a plain second load converges.
 */
#include "prices/fee_lists.h"

#include "server/server.h"
#include "support/site_form.h"

#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

// Builds one file line of 14 comma-joined fields, leaving fields 9 to 12 empty. For example,
// feeLine("AA100", "20110101", "a", "1000") gives "AA100,20110101,01,02,1,2,a,1000,,,,,," plus a
// newline.
QByteArray feeLine(const QString& code, const QString& date, const QString& name, const QString& price,
                   const QString& gajum = {}, const QString& state = {}) {
    QStringList f(14);
    f[0] = code;
    f[1] = date;
    f[2] = "01";
    f[3] = "02";
    f[4] = "1";
    f[5] = "2";
    f[6] = name;
    f[7] = price;
    f[8] = gajum;
    f[13] = state;
    return f.join(',').toUtf8() + "\n";
}

// The data directory; the missing-file warning text in MissingClinicFileChangesNothingAndWarnsOnce
// names this same path.
const QString kData = QStringLiteral("c:\\tavix\\db\\data\\");

class FeeLists : public ::testing::Test {
protected:
    // Seeding each list table with an OLD row lets a test tell a replaced list from a kept one
    // through codes().
    void SetUp() override {
        form::TForm1& f = site.f();
        f.HosHanbang = "N";
        for (const char* t : {"ysuga", "ysuga2", "ysuga3"}) {
            site.exec(prices::FeeTable(t).createText());
            site.exec(QStringLiteral("insert into %1 (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, "
                                     "bys_name, bys_danga) values ('OLD', '20100101', '', '', '', '', 'old', 1)")
                          .arg(t));
        }
        // boxes[i] pairs with files[i]. The first three are the full lists dated 20110101; the tmp
        // ones are the incremental lists dated 20110701.
        const char* boxes[] = {"edt_ynsuga", "edt_ybsuga", "edt_yhsuga", "edt_ynsuga_tmp", "edt_ybsuga_tmp", "edt_yhsuga_tmp"};
        const char* files[] = {"ynsuga20110101.dat", "ybsuga20110101.dat", "yhsuga20110101.dat",
                               "tmp_ynsuga20110701.dat", "tmp_ybsuga20110701.dat", "tmp_yhsuga20110701.dat"};
        for (int i = 0; i < 6; ++i) f.edit(boxes[i]).text = kData + files[i];
    }
    // Writes under kData, where the edit boxes point.
    void file(const QString& name, const QByteArray& content) { site.drive.writeFile(kData + name, content); }
    // Each row reads as code/date/price in code and date order, for example "OLD/20100101/1".
    QStringList codes(const char* table) {
        return site.column(QStringLiteral("select bys_code || '/' || bys_date || '/' || bys_danga from %1 "
                                          "order by bys_code, bys_date").arg(table));
    }

    SiteForm site{{"prices_site.sql"}};
};

// With HosHanbang "N", ysuga3 keeps its OLD row even though yhsuga20110101.dat exists.
TEST_F(FeeLists, FullLoadRebuildsClinicAndHospitalListsAndLeavesTheOrientalOneElsewhere) {
    file("ynsuga20110101.dat", feeLine("AA100", "20110101", "it's", "1000", "12.5") + feeLine("AA200", "20110101", "b", "20"));
    file("ybsuga20110101.dat", feeLine("AA100", "20110101", "a", "2000"));
    file("yhsuga20110101.dat", feeLine("HA100", "20110101", "h", "300"));
    prices::Load_Ysuga(site.f());
    EXPECT_EQ(codes("ysuga"), QStringList({"AA100/20110101/1000", "AA200/20110101/20"}));
    EXPECT_EQ(codes("ysuga2"), QStringList({"AA100/20110101/2000"}));
    EXPECT_EQ(codes("ysuga3"), QStringList({"OLD/20100101/1"}));
    EXPECT_EQ(site.value("select bys_name from ysuga where bys_code = 'AA100'"), "it's");
    // Only two indexes appear because ysuga3 was not rebuilt.
    EXPECT_EQ(site.column("select iname from sysindexes where tname like 'ysuga%' order by iname"),
              QStringList({"ysuga2_idx1", "ysuga_idx1"}));
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
    EXPECT_TRUE(site.ui.boxes.empty());

    // Loading the same files again gives the same tables; the oriental list too where kept.
    site.f().HosHanbang = "Y";
    prices::Load_Ysuga(site.f());
    EXPECT_EQ(codes("ysuga"), QStringList({"AA100/20110101/1000", "AA200/20110101/20"}));
    EXPECT_EQ(codes("ysuga3"), QStringList({"HA100/20110101/300"}));
    // After the load, the first status panel is left empty.
    EXPECT_EQ(site.f().statusBar().panels[0], "");
}

// No ynsuga file exists here, so each call shows one message box and loads nothing. ysuga2 keeps
// OLD even though its own files are present, and no ysuga2_tmp table is made.
TEST_F(FeeLists, MissingClinicFileChangesNothingAndWarnsOnce) {
    file("ybsuga20110101.dat", feeLine("AA100", "20110101", "a", "2000"));
    file("tmp_ybsuga20110701.dat", feeLine("AA100", "20110701", "a", "2000"));
    prices::Load_Ysuga(site.f());
    prices::Load_YsugaTmp(site.f());
    const QString text = QStringLiteral("청구수가 파일이 없습니다.\r파일을 c:\\tavix\\db\\data\\ 에 복사한후 실행하십시요");
    EXPECT_EQ(site.ui.boxTexts(), QStringList({text, text}));
    EXPECT_EQ(codes("ysuga2"), QStringList({"OLD/20100101/1"}));
    EXPECT_FALSE(site.hasTable("ysuga2_tmp"));
    EXPECT_TRUE(site.f().LoadErrors.isEmpty());
}

// Only the first file exists, so ysuga loads while ysuga2 keeps OLD. That adds one LoadErrors line
// and shows no box.
TEST_F(FeeLists, MissingOrBadHospitalFileKeepsThatListAndRecordsALine) {
    file("ynsuga20110101.dat", feeLine("AA100", "20110101", "a", "1000"));
    prices::Load_Ysuga(site.f());
    EXPECT_EQ(codes("ysuga"), QStringList({"AA100/20110101/1000"}));
    EXPECT_EQ(codes("ysuga2"), QStringList({"OLD/20100101/1"}));
    EXPECT_EQ(site.f().LoadErrors, QStringLiteral("청구수가 로드오류\r\n"));

    site.f().LoadErrors.clear();
    // The second row's price "1,2" splits into an extra field, giving 15 fields with price "1",
    // and its date is "2011". The whole ysuga2 load is rejected, not just that row.
    file("ybsuga20110101.dat", feeLine("AA100", "20110101", "a", "2000") + feeLine("AA300", "2011", "x", "1,2"));
    // The missing ysuga3 file adds the second LoadErrors line.
    site.f().HosHanbang = "Y";   // its file is missing too
    prices::Load_Ysuga(site.f());
    EXPECT_EQ(codes("ysuga2"), QStringList({"OLD/20100101/1"}));
    EXPECT_EQ(codes("ysuga3"), QStringList({"OLD/20100101/1"}));
    EXPECT_EQ(site.f().LoadErrors, QStringLiteral("청구수가 로드오류\r\n청구수가 로드오류\r\n"));
    EXPECT_TRUE(site.ui.boxes.empty());
    // The rejected load leaves no staging table behind.
    EXPECT_FALSE(site.hasTable("ysuga2_load"));
}

// The existing AA100/20110101 row carries bys_gajum '9' and bys_state 'S01', so the test can see
// whether the merge replaces whole rows.
TEST_F(FeeLists, IncrementalRowsReplaceWholeRowsAndAddNewOnes) {
    site.exec("insert into ysuga (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, bys_name, bys_danga, "
              "bys_gajum, bys_state) values ('AA100', '20110101', '01', '01', '1', '1', 'a', 1000, '9', 'S01')");
    site.exec("insert into ysuga (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, bys_name, bys_danga) "
              "values ('AA100', '20100101', '01', '01', '1', '1', 'a', 900)");
    file("tmp_ynsuga20110701.dat", feeLine("AA100", "20110101", "it's new", "1100") + feeLine("AB100", "20110701", "b", "50"));
    file("tmp_ybsuga20110701.dat", feeLine("AA100", "20110701", "h", "2100"));
    file("tmp_yhsuga20110701.dat", feeLine("HA100", "20110701", "h", "1"));
    // Load_YsugaTmp stages the incremental rows, and Merge_YsugaTmp writes them into the lists, so
    // the calls must come in this order.
    prices::Load_YsugaTmp(site.f());
    prices::Merge_YsugaTmp(site.f());
    // AA100/20110101's gajum and state become empty strings rather than null. AA100/20100101 and
    // OLD are untouched, and AB100 is added.
    EXPECT_EQ(site.rows("select bys_code, bys_date, bys_hang, bys_name, bys_danga, bys_gajum, bys_state from ysuga "
                        "order by bys_code, bys_date"),
              QStringList({"AA100|20100101|01|a|900|<null>|<null>", "AA100|20110101|01|it's new|1100||",
                           "AB100|20110701|01|b|50||", "OLD|20100101||old|1|<null>|<null>"}));
    EXPECT_EQ(codes("ysuga2"), QStringList({"AA100/20110701/2100", "OLD/20100101/1"}));
    EXPECT_EQ(codes("ysuga3"), QStringList({"OLD/20100101/1"}));
    EXPECT_FALSE(site.hasTable("ysuga3_tmp"));
}

// Fields left unset in row are empty strings.
TEST_F(FeeLists, PutFamilyReplacesOneRow) {
    QStringList row(14);
    row[0] = "OLD";
    row[1] = "20100101";
    row[4] = row[5] = "1";
    row[6] = "put";
    row[7] = "5";
    prices::Put_YsugaRow(site.f(), row);
    prices::Put_Ysuga2Row(site.f(), row);
    row[1] = "20110101";
    prices::Put_Ysuga3Row(site.f(), row);
    EXPECT_EQ(codes("ysuga"), QStringList({"OLD/20100101/5"}));
    // A put with the same code and date replaces that row (price 1 becomes 5). At a new date in
    // ysuga3, it adds a row beside OLD.
    EXPECT_EQ(codes("ysuga2"), QStringList({"OLD/20100101/5"}));
    EXPECT_EQ(codes("ysuga3"), QStringList({"OLD/20100101/1", "OLD/20110101/5"}));
    // A table name outside the known lists throws RunError.
    EXPECT_THROW(prices::FeeTable("ysuga9"), form::RunError);
}

}  // namespace

namespace {

// A server failure at any statement of the list's swap ends the load with the failure; the
// list is then whole, the old one or the loaded one, and the next load puts the loaded one in
// its place without a table left behind.
TEST_F(FeeLists, AFailureDuringTheSwapLeavesAWholeListAndTheNextLoadConverges) {
    file("ynsuga20110101.dat", feeLine("AA100", "20110101", "a", "1000"));
    // Clearing this box leaves ysuga as the only list loaded in the fault tests.
    site.f().edit("edt_ybsuga").text = QString();   // the clinic's list alone
    // The statements of a swap, old or new; those a swap does not send fail nothing.
    const char* steps[] = {"alter table ysuga rename", "alter table ysuga_load rename", "drop table ysuga_old",
                           "drop table ysuga", "create index ysuga_idx1", "commit"};
    int faults = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // Each step starts from ysuga holding just the OLD row.
        site.exec("delete from ysuga");
        site.exec("insert into ysuga (bys_code, bys_date, bys_hang, bys_mok, bys_gubun1, bys_gubun2, bys_name, "
                  "bys_danga) values ('OLD', '20100101', '', '', '', '', 'old', 1)");
        bool failed = false;
        // Fails only the first statement that equals step, or starts with step followed by a
        // space, ignoring case. The failed flag keeps later statements unaffected.
        server::setFaultHook([&](const QString& sql) {
            if (failed || (sql.trimmed().compare(QLatin1String(step), Qt::CaseInsensitive) != 0 &&
                               !sql.startsWith(QLatin1String(step) + ' ', Qt::CaseInsensitive)))
                return server::Fault::None;
            failed = true;
            return server::Fault::DiskFull;
        });
        // The load's failure is swallowed here; the checks below judge only the state it leaves.
        try {
            prices::Load_Ysuga(site.f());
        } catch (const std::exception&) {
        }
        server::setFaultHook({});
        if (!failed) continue;   // no such statement in this swap
        ++faults;
        const QStringList list = codes("ysuga");
        // Either list is accepted, since a failure before or after the swap point each leave a
        // whole list.
        EXPECT_TRUE(list == QStringList({"OLD/20100101/1"}) || list == QStringList({"AA100/20110101/1000"})) << list.join(' ').toStdString();
        // A plain reload must reach the loaded list with one index and no leftover table.
        prices::Load_Ysuga(site.f());
        EXPECT_EQ(codes("ysuga"), QStringList({"AA100/20110101/1000"}));
        EXPECT_EQ(site.column("select iname from sysindexes where tname like 'ysuga%' order by iname"),
                  QStringList({"ysuga_idx1"}));
        for (const char* t : {"ysuga_load", "ysuga_old"}) EXPECT_FALSE(site.hasTable(t)) << t;
    }
    // Requires that at least three of the six step texts were actually sent.
    EXPECT_GE(faults, 3);
}

}  // namespace

namespace {

// The list is dropped, made anew and loaded in one transaction: a server failure at any of
// those statements ends the run with the old list whole, its index too, and the next load
// converges.
TEST_F(FeeLists, AFailureWhileTheListIsMadeAndLoadedKeepsTheOldList) {
    file("ynsuga20110101.dat", feeLine("AA100", "20110101", "a", "1000"));
    site.f().edit("edt_ybsuga").text = QString();   // the clinic's list alone
    // The index on bys_name lets the test see that the old list's index survives a failed rebuild.
    site.exec("create index ysuga_idx1 on ysuga (bys_name)");
    for (const char* step : {"create table \"DBA\".\"ysuga\"", "load table ysuga ", "select count(*) as cnt from ysuga"}) {
        SCOPED_TRACE(step);
        bool failed = false;
        server::setFaultHook([&](const QString& sql) {
            // Unlike the swap test, matching here is by prefix only.
            if (failed || !sql.startsWith(QLatin1String(step), Qt::CaseInsensitive)) return server::Fault::None;
            failed = true;
            return server::Fault::DiskFull;
        });
        // Every one of these steps must make the load throw.
        EXPECT_ANY_THROW(prices::Load_Ysuga(site.f()));
        server::setFaultHook({});
        EXPECT_TRUE(failed);
        EXPECT_EQ(codes("ysuga"), QStringList({"OLD/20100101/1"}));
        EXPECT_EQ(site.column("select iname from sysindexes where tname like 'ysuga%' order by iname"),
                  QStringList({"ysuga_idx1"}));
    }
    // With the hook removed, the load completes and keeps the index name.
    prices::Load_Ysuga(site.f());
    EXPECT_EQ(codes("ysuga"), QStringList({"AA100/20110101/1000"}));
    EXPECT_EQ(site.column("select iname from sysindexes where tname like 'ysuga%' order by iname"),
              QStringList({"ysuga_idx1"}));
    EXPECT_FALSE(site.hasTable("ysuga_load"));
}

}  // namespace
