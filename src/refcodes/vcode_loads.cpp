/*
 * Loads the V-code reference tables of the 2009 and 2011 releases through the form's qry_Field
 * query, then runs the V-code assignment. Each load reloads sangvcode from a dated .dat file and
 * shows the shared progress text. It then either reloads vcode from its own file or inserts a
 * fixed list of ranges into it. The box functions and Load_VCode2011 run the assignment only after
 * both tables are in place, because the assignment reads vcode and sangvcode.
 */
#include "refcodes/vcode_loads.h"

#include "refcodes/disease_tables.h"
#include "refcodes/vcode_assign.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"

namespace refcodes {

namespace {

const char* const kProgress = "청구상병테이블 작업을 진행중 입니다. ";
const char* const kSangvcodeMissing = "sangvcode 관련된 파일이 없습니다.";

void showProgress(form::TForm1& f) {
    form::progress(f, QString::fromUtf8(kProgress), form::Labels::MainOneTool);
}

void reloadSangvcode(form::TForm1& f, const char* file) {
    reloadTable(f, f.qry_Field, sangvcodeShape(), QLatin1String(file), QString::fromUtf8(kSangvcodeMissing));
}

// One V-code range: codes from `from` through `to` take `code`. A single code has `from` equal to
// `to`, as G404 does for V233.
struct VcodeRow {
    const char* code;
    const char* name;
    const char* from;
    const char* to;
};

const VcodeRow k200905Rows[] = {
    {"V232", "지중해빈혈", "D56", "D569"},
    {"V233", "레녹스-가스토 증후군", "G404", "G404"},
    {"V234", "발작성 수면 및 탈력 발작", "G474", "G474"},
    {"V209", "스타르가르트병", "H355", "H355"},
    {"V127", "심근질환", "I420", "I425"},
    {"V235", "랑뒤-오슬러-베버병", "I780", "I780"},
    {"V236", "특발성 폐섬유증", "J841", "J841"},
    {"V237", "건선성 및 장병증성 관절병증", "M071", "M073"},
    {"V238", "현미경적 다발동맥염", "M317", "M317"},
    {"V239", "댄디-워커 증후군", "Q031", "Q031"},
    {"V240", "열뇌", "Q046", "Q046"},
    {"V241", "무설증", "Q383", "Q383"},
    {"V154", "다골성 섬유성 형성이상", "Q781", "Q781"},
    {"V242", "다발 선천 뼈돌출증", "Q786", "Q786"},
    {"V216", "폰 히펠-린다우 증후군", "Q858", "Q858"},
    {"V243", "루빈스타인-테이비 증후군", "Q872", "Q872"},
    {"V244", "소토스 증후군", "Q873", "Q873"},
    {"V245", "여린엑스 증후군", "Q992", "Q992"},
};

// Wraps UTF-8 text as an SQL string literal, doubling each single quote so a quote inside a name
// cannot end it: O'x becomes 'O''x'.
QString quoted(const char* utf8) { return "'" + QString::fromUtf8(utf8).replace("'", "''") + "'"; }

}  // namespace

void Add_VCode200905(form::TForm1& f) {
    showProgress(f);
    reloadSangvcode(f, "sangvcode20090520.dat");
    // No bvc_seq is named: the 2009 shape of vcode refuses every row, and nothing is shown.
    // The rows are added whatever is there: once in a run (a start again finds them added by an
    // earlier one), and all of them or none.
    form::WritesOnceInRun(f, QStringLiteral("Add_VCode200905 vcode"), {}, [&f] {
        // Every row is inserted with bvc_rate '20'; only the code, name and range come from the
        // table.
        for (const VcodeRow& r : k200905Rows)
            form::guarded(f.qry_Field, QStringLiteral("INSERT INTO vcode (bvc_code,bvc_name,bvc_rate,bvc_s1,bvc_e1) \n"
                                                        " VALUES ( ") +
                                             quoted(r.code) + "," + quoted(r.name) + ",'20'," + quoted(r.from) + "," +
                                             quoted(r.to) + ")");
    });
}

void Add_VCode200907(form::TForm1& f) {
    showProgress(f);
    reloadSangvcode(f, "sangvcode20090520.dat");
    showProgress(f);
    reloadTable(f, f.qry_Field, vcode2009Shape(), QStringLiteral("vcode20090701.dat"),
                QStringLiteral("vcode 관련된 파일이 없습니다."));
}

// Both vcode and sangvcode are reloaded before Update_Vcode2011, which lays their rules over the
// stored codes.
void Load_VCode2011(form::TForm1& f) {
    reloadTable(f, f.qry_Field, vcode2011Shape(), QStringLiteral("vcode201101.dat"),
                QStringLiteral("2011년 산정특례상병 파일(vcode201101.dat)이 없습니다."));
    showProgress(f);
    reloadSangvcode(f, "sangvcode20110101.dat");
    Update_Vcode2011(f);
}

// The load comes first, because Update_Vcode clears and recomputes every V-code from the tables
// just loaded.
void VCode200905Box(form::TForm1& f) {
    Add_VCode200905(f);
    Update_Vcode(f);
}

void VCode200907Box(form::TForm1& f) {
    Add_VCode200907(f);
    Update_Vcode(f);
}

}  // namespace refcodes
