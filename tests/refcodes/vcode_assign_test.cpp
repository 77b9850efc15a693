// The V-code assignment in its two forms, as one table of cases on one fixture.
#include "refcodes/vcode_assign.h"

#include "refcodes/sang_site.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SangSite;

struct Case {
    const char* what;
    const char* code;
    const char* name;      // empty: every row of the code
    const char* full;      // Update_Vcode: "vcode|chkvcode"
    const char* form2011;  // Update_Vcode2011
};

const Case kNational[] = {
    {"fixed range over a vcode range", "I420", "", "V127|<null>", "V127|<null>"},
    {"fixed range, inside", "I4200", "", "V127|<null>", "V127|<null>"},
    {"fixed range, inside", "I424", "", "V127|<null>", "V127|<null>"},
    {"fixed range, upper bound", "I4249", "", "V127|<null>", "V127|<null>"},
    {"past the fixed range: the vcode range stays", "I425", "", "V100|<null>", "V100|<null>"},
    {"text order: past I4249", "I42491", "", "V100|<null>", "V100|<null>"},
    {"vcode range, lower bound", "D56", "", "V232|<null>", "V232|<null>"},
    {"vcode range, inside", "D560", "", "V232|<null>", "V232|<null>"},
    {"vcode range, upper bound", "D569", "", "V232|<null>", "V232|<null>"},
    {"past the vcode range", "D57", "", "|<null>", "|<null>"},
    {"a range with an empty bound covers nothing", "F200", "", "|<null>", "|<null>"},
    {"second fixed range", "M310", "", "V135|<null>", "V135|<null>"},
    {"third fixed range, upper bound", "Q2029", "", "V144|<null>", "V144|<null>"},
    {"fourth fixed range", "Q204", "", "V225|<null>", "V225|<null>"},
    {"exception by name", "E700", "고전적 페닐케톤뇨증", "V123|Y", "V123|Y"},
    {"exception: another name of the code", "E700", "기타 고페닐알라닌혈증", "|Y", "|Y"},
    {"two names of one code, first", "E701", "이름가", "V111|Y", "V111|Y"},
    {"two names of one code, second", "E701", "이름나", "V112|Y", "V112|Y"},
    {"exception whose name matches no row", "K999", "", "|Y", "|Y"},
    {"a range's V194 becomes V193 in the 2011 form", "G700", "", "V194|<null>", "V193|<null>"},
    {"an exception's V194 stays", "G710", "", "V194|Y", "V194|Y"},
    {"no rule: cleared, or kept by the 2011 form", "Z999", "", "|<null>", "V888|<null>"},
    {"a stored V194 no rule gives", "H000", "", "|<null>", "V193|<null>"},
};

const Case kOwn[] = {
    {"own code by its national code, fixed range", "S-I420", "", "V127|", "V127|"},
    {"own code by its national code, vcode range", "S-D560", "", "V232|", "V232|"},
    {"own code of a range's V194", "S-G700", "", "V194|", "V193|"},
    {"own code, fourth fixed range", "S-Q204", "", "V225|", "V225|"},
    {"own code equal to a listed code, other national code", "E700", "", "|Y", "|Y"},
    {"own code linked to a listed code: marked afresh only in 2011", "S-E700", "", "|Y", "|"},
    {"own code without a rule", "S-Z999", "", "|", "V888|"},
    {"own code with a stored V194", "S-H000", "", "|", "V193|"},
};

void check(SangSite& site, bool form2011) {
    for (const Case& c : kNational) {
        SCOPED_TRACE(std::string(c.what) + " " + c.code);
        EXPECT_EQ(site.national(c.code, QString::fromUtf8(c.name)),
                  QString::fromUtf8(form2011 ? c.form2011 : c.full));
    }
    for (const Case& c : kOwn) {
        SCOPED_TRACE(std::string(c.what) + " " + c.code);
        EXPECT_EQ(site.own(c.code), QString::fromUtf8(form2011 ? c.form2011 : c.full));
    }
}

TEST(VcodeAssign, FullFormThroughItsBox) {
    SangSite site;
    site.runBoxes({"chk_VCode200806"});
    check(site, false);
    site.runBoxes({"chk_VCode200806"});   // the same result every time
    check(site, false);
    EXPECT_EQ(site.ui.boxTexts(), QStringList(2, QString::fromUtf8("테이블추가 작업이 끝났습니다.")));
}

TEST(VcodeAssign, Form2011) {
    SangSite site;
    refcodes::Update_Vcode2011(site.f());
    check(site, true);
    refcodes::Update_Vcode2011(site.f());
    check(site, true);
}

TEST(VcodeAssign, RemovedRangeKeepsItsCodeOnlyUnderThe2011Form) {
    SangSite site;
    refcodes::Update_Vcode(site.f());
    site.run("DELETE FROM vcode WHERE bvc_code = 'V232'");
    refcodes::Update_Vcode2011(site.f());
    EXPECT_EQ(site.national("D560"), "V232|<null>");
    refcodes::Update_Vcode(site.f());
    EXPECT_EQ(site.national("D560"), "|<null>");
}

TEST(VcodeAssign, EmptyVcodeLeavesFixedRangesAndExceptions) {
    SangSite site;
    site.run("DELETE FROM vcode");
    refcodes::Update_Vcode(site.f());
    EXPECT_EQ(site.national("I420"), "V127|<null>");
    EXPECT_EQ(site.national("I425"), "|<null>");
    EXPECT_EQ(site.national("D560"), "|<null>");
    EXPECT_EQ(site.national("E700", QString::fromUtf8("고전적 페닐케톤뇨증")), "V123|Y");
}

TEST(VcodeAssign, ValuesTravelBound) {
    SangSite site;
    site.run("INSERT INTO sangvcode (bsv_code, bsv_name, bsv_vcode) VALUES ('E700', 'it''s; drop table ysang', 'V1')");
    const int since = site.mark();
    refcodes::Update_Vcode(site.f());
    for (const QString& s : site.sent(since)) EXPECT_FALSE(s.contains("drop table")) << s.toStdString();
    EXPECT_TRUE(site.hasTable("ysang"));
}

TEST(VcodeAssign, MissingTableOrColumnEndsTheRun) {
    struct Broken {
        const char* what;
        const char* sql;
    };
    const Broken cases[] = {
        {"no sangvcode", "DROP TABLE sangvcode"},
        {"no vcode", "DROP TABLE vcode"},
        {"no bss_chkvcode", "ALTER TABLE selfsang DELETE bss_chkvcode"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        SangSite site;
        site.run(c.sql);
        EXPECT_THROW(site.runBoxes({"chk_VCode200806"}), std::exception);
        EXPECT_THROW(refcodes::Update_Vcode2011(site.f()), std::exception);
    }
}

}  // namespace
