/*
 * Applies the July 2010 fee changes in a fixed order. The opentime table is made when it is
 * missing or empty, and jt013_susul is rebuilt from Jt013.dat. The burn V-codes V247 to V251 are
 * then replaced in vcode, and the V-code assignment runs last. The replacement is one delete
 * followed by one insert per disease-code range from burnCodes, all inside a single step that the
 * run memory allows only once per run.
 */
#include "refcodes/july2010_fee_changes.h"

#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "refcodes/disease_tables.h"
#include "refcodes/steps.h"
#include "refcodes/vcode_assign.h"

namespace refcodes {

namespace {

const form::TableDef& opentime() {
    // Keyed by xot_date char(8), with optional start and end times of up to five characters each;
    // the last string is the drop statement.
    static const form::TableDef t{"opentime",
                                    "create table DBA.opentime (xot_date char(8) NOT NULL, "
                                    "xot_stime varchar(5) NULL, xot_etime varchar(5) NULL, PRIMARY KEY (xot_date))",
                                    {},
                                    "drop table opentime "};
    return t;
}

// A single char(5) column, bjt_code, that is also the primary key.
const Shape& jt013Shape() {
    static const Shape s{"jt013_susul", " \"bjt_code\" char(5) NOT NULL,\n PRIMARY KEY (\"bjt_code\")", {},
                         "drop table jt013_susul "};
    return s;
}

// One vcode code and name. Each pair in ranges becomes its own row, with the pair's ends going to
// bvc_s1 and bvc_e1, so a pair with equal ends, such as T202 to T202, names one disease code.
struct BurnCode {
    const char* code;
    const char* name;
    std::vector<std::pair<const char*, const char*>> ranges;
};

// In the order they are inserted; V251 has one row without a range.
const std::vector<BurnCode>& burnCodes() {
    // The ranges number 1 + 7 + 7 + 4 + 2, which gives the 21 rows inserted.
    static const std::vector<BurnCode> list = {
        {"V251", "등록 중증화상환자가 등록일로부터 1년간 고시에서 정한 해당 상병으로 가정간호를 받는 경우", {{"", ""}}},
        {"V247",
         "2도이상(T20.2, T21.2, T22.2, T23.2, T24.2, T25.2, T30.2)이면서 체표면적 20%이상(T31.2~T31.9)인 경우",
         {{"T202", "T202"}, {"T212", "T212"}, {"T222", "T222"}, {"T232", "T232"}, {"T242", "T242"},
          {"T252", "T252"}, {"T302", "T302"}}},
        {"V248",
         "3도이상(T20.3, T21.3, T22.3, T23.3, T24.3, T25.3, T30.3)이면서 체표면적 10%이상(T31.1~T31.9)인 경우",
         {{"T203", "T203"}, {"T213", "T213"}, {"T223", "T223"}, {"T233", "T233"}, {"T243", "T243"},
          {"T253", "T253"}, {"T303", "T303"}}},
        {"V249",
         "기능 및 미용에 중요한 영향을 주는 안면부, 수부, 족부화상은 2도이상, 성기 및 회음부, 눈 및 각막 등 "
         "안구화상(T20.2~T20.3, T23.2~T23.3, T25.2~T25.3, T26.0~T26.4)인 경우",
         {{"T202", "T203"}, {"T232", "T233"}, {"T252", "T253"}, {"T260", "T264"}}},
        {"V250", "흡입, 내부장기 화상(T27.1~T27.3, T28.1~T28.3)인 경우", {{"T271", "T273"}, {"T281", "T283"}}},
    };
    return list;
}

}  // namespace

void Add_Suga20100701(form::TForm1& f) {
    db::Query& q = f.qry_Field;
    form::progress(f, QStringLiteral("개문시간 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    {
        form::TableListScope list(f);
        form::missingOrEmpty(f, q, opentime());
    }
    form::progress(f, QStringLiteral("수술코드 테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    reloadTable(f, q, jt013Shape(), QStringLiteral("Jt013.dat"), QStringLiteral("수술관련 파일(Jt013.dat)이 없습니다."));

    // Put again, the rows would take new numbers: once in a run, and all of them or none.
    form::WritesOnceInRun(f, QStringLiteral("Add_Suga20100701 vcode"), {}, [&q] {
        // BETWEEN on strings covers V247, V248, V249, V250 and V251, so every row of the five
        // codes is removed before any is put back.
        form::exec(q, QStringLiteral("DELETE FROM vcode WHERE bvc_code BETWEEN'V247' AND 'V251'"));
        for (const BurnCode& b : burnCodes())
            for (const auto& [from, to] : b.ranges)
                tryRun(q, {QStringLiteral("INSERT INTO vcode (bvc_code,bvc_name,bvc_rate,bvc_s1,bvc_e1) "),
                           QStringLiteral("VALUES (:code, :name, '10', :s1, :e1)")},
                       {{"code", QString::fromUtf8(b.code)},
                        {"name", QString::fromUtf8(b.name)},
                        {"s1", QString::fromUtf8(from)},
                        {"e1", QString::fromUtf8(to)}});
    });
    // Runs after the inserts, so the assignment sees the new burn codes.
    Update_Vcode(f);
}

}  // namespace refcodes
