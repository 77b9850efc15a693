#include "tables/room_order_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "tables/table_text.h"

namespace tables {

namespace {

const char* const kEmpty = "''";
const char* const kNow = "current time";

// One table with its fresh table list and progress text.
void step(shell::TForm1& f, const TableDef& t, const char* text, Labels labels) {
    TableListScope list(f);
    progress(f, QString::fromUtf8(text), labels);
    missingOrEmpty(f, f.qry_Field, t);
}

TableDef def(const char* name, const std::vector<ColumnText>& columns, const QStringList& key,
             const QStringList& after = {}) {
    return {QString::fromUtf8(name), createTableText(QString::fromUtf8(name), columns, key), after};
}

// The 112 measurement columns of an eye test, varchar(10) but for the glasses memo.
std::vector<std::string> measurementNames() {
    std::vector<std::string> out;
    const char* const eyeRow[] = {"nod", "nos", "sphod", "sphos", "cylod", "cylos", "axisod", "axisos",
                                  "prismod", "prismos", "baseod", "baseos", "pd", "addod", "addos"};
    auto group = [&](const std::string& g, std::initializer_list<const char*> tail) {
        for (const char* s : eyeRow) out.push_back("jsc_" + g + s);
        for (const char* s : tail) out.push_back("jsc_" + g + s);
    };
    group("hg", {"addpd", "corod", "coros"});
    group("ar", {"corod", "coros"});
    group("cr", {"corod", "coros", "vod", "vos", "hod", "hos", "aod", "aos"});
    group("mr", {"corod", "coros", "vod", "vos", "hod", "hos", "aod", "aos"});
    group("cg", {"addpd", "corod", "coros", "glassmemo"});
    for (const char* s : {"krvod", "krvos", "krhod", "krhos", "krvhod", "krvhos", "krbcod", "krbcos", "krorod", "kroros",
                          "iod", "ios"})
        out.push_back(std::string("jsc_") + s);
    return out;
}

TableDef sightch() {
    static const std::vector<std::string> names = measurementNames();
    std::vector<ColumnText> c{{"jsc_regno", "integer", NN}, {"jsc_kind", "varchar(2)", NN},
                              {"jsc_reg_date", "varchar(8)", NN}, {"jsc_ch_date", "varchar(8)", NN},
                              {"jsc_ptno", "varchar(15)", NN}, {"jsc_medroom", "varchar(3)", NN},
                              {"jsc_kwa", "varchar(3)", NN}, {"jsc_ord_seq", "smallint", NN},
                              {"jsc_ord_date", "varchar(8)", NN}, {"jsc_act_date", "varchar(8)", NUL},
                              {"jsc_bgls", "char(1)", NUL}, {"jsc_bcon", "char(1)", NUL}};
    for (const std::string& n : names)
        c.push_back({n.c_str(), n == "jsc_cgglassmemo" ? "varchar(60)" : "varchar(10)", NUL});
    c.push_back({"jsc_plandate", "varchar(3)", NUL});
    c.push_back({"jsc_plangu", "varchar(1)", NUL});
    c.push_back({"jsc_opinion", "varchar(100)", NUL});
    return def("sightch", c, {"jsc_regno", "jsc_ch_date", "jsc_ord_seq"},
               {createIndexText("sightch_idx1", "sightch", {"jsc_ptno"}),
                foreignKeyText("sightch", "waitsight_fk1", {"jsc_regno", "jsc_ch_date", "jsc_ord_seq"}, "waitsight",
                               {"jsw_regno", "jsw_ch_date", "jsw_ord_seq"})});
}

}  // namespace

QString FoodProgramFile() {
    const QByteArray value = qgetenv("TAVIX_PGFILE_FOOD");
    return value.isEmpty() ? QStringLiteral("JiwonFood.exe") : QString::fromUtf8(value);
}

void Add_SightTable(shell::TForm1& f) {
    static const TableDef waitsight = def(
        "waitsight",
        {{"jsw_regno", "integer", NN}, {"jsw_kind", "varchar(2)", NN}, {"jsw_reg_date", "varchar(8)", NN},
         {"jsw_ch_date", "varchar(8)", NN}, {"jsw_ptno", "varchar(15)", NN}, {"jsw_medroom", "varchar(3)", NN},
         {"jsw_kwa", "varchar(3)", NN}, {"jsw_ord_seq", "smallint", NN}, {"jsw_ord_date", "varchar(8)", NN},
         {"jsw_act_date", "varchar(8)", NUL}, {"jsw_name", "varchar(40)", NN}, {"jsw_resno", "varchar(13)", NN},
         {"jsw_yage", "smallint", NN}, {"jsw_mage", "smallint", NUL}, {"jsw_sex", "varchar(1)", NUL},
         {"jsw_jo_gubun", "char(2)", NN}, {"jsw_byungdong", "varchar(4)", NUL}, {"jsw_room", "varchar(4)", NUL},
         {"jsw_reg_time", "time", NUL, kNow}, {"jsw_ord_uid", "varchar(10)", NUL}, {"jsw_message", "varchar(200)", NUL},
         {"jsw_waitgu", "char(1)", NUL}, {"jsw_return_time", "varchar(16)", NUL}, {"jsw_class", "char(1)", NUL},
         {"jsw_sclass", "char(1)", NUL}, {"jsw_sight_uid", "varchar(10)", NUL, kEmpty},
         {"jsw_ordregno", "integer", NUL}, {"jsw_mngrno", "varchar(1)", NUL}, {"jsw_iwgu", "varchar(1)", NUL, kEmpty}},
        {"jsw_regno", "jsw_ch_date", "jsw_ord_seq"});
    static const TableDef eyeTest = sightch();
    step(f, waitsight, "검안대기자 테이블 작업을 진행중 입니다. ", Labels::MainOneTool);
    step(f, eyeTest, "시력검안처방 테이블 작업을 진행중 입니다. ", Labels::MainOneTool);
}

void Add_YoungyangTable(shell::TForm1& f) {
    static const TableDef foodself = def(
        "jiwn_foodself",
        {{"jfs_code", "varchar(5)", NN}, {"jfs_kind", "varchar(2)", NN}, {"jfs_fdate", "char(8)", NN},
         {"jfs_name", "varchar(40)", NN}, {"jfs_cal", "varchar(10)", NUL}, {"jfs_fcode2", "varchar(10)", NUL},
         {"jfs_fcode3", "varchar(10)", NUL}, {"jfs_fcode5", "varchar(10)", NUL}, {"jfs_fcode6", "varchar(10)", NUL},
         {"jfs_fcode9", "varchar(10)", NUL}, {"jfs_fcode21", "varchar(10)", NUL}, {"jfs_fcode31", "varchar(10)", NUL},
         {"jfs_fcode51", "varchar(10)", NUL}, {"jfs_fcode61", "varchar(10)", NUL}, {"jfs_fcode91", "varchar(10)", NUL},
         {"jfs_tdate", "char(8)", NUL, "'99991231'"}},
        {"jfs_code", "jfs_fdate"});
    static const TableDef waitfood = def(
        "waitfood",
        {{"jfw_regno", "integer", NN}, {"jfw_reg_date", "char(8)", NN}, {"jfw_ch_date", "char(8)", NN},
         {"jfw_ptno", "varchar(15)", NN}, {"jfw_gu", "smallint", NN}, {"jfw_ord_seq", "smallint", NN},
         {"jfw_name", "varchar(40)", NN}, {"jfw_resno", "varchar(13)", NN}, {"jfw_yage", "smallint", NN},
         {"jfw_mage", "smallint", NUL}, {"jfw_sex", "char(1)", NUL}, {"jfw_jo_gubun", "char(2)", NN},
         {"jfw_byungdong", "varchar(4)", NUL}, {"jfw_room", "varchar(4)", NUL}, {"jfw_reg_time", "time", NUL, kNow},
         {"jfw_ord_uid", "varchar(10)", NUL}, {"jfw_message", "varchar(200)", NUL}, {"jfw_memo", "varchar(200)", NUL},
         {"jfw_waitgu", "char(1)", NUL}, {"jfw_food_time", "varchar(16)", NUL}, {"jfw_food_uid", "varchar(10)", NUL}},
        {"jfw_regno", "jfw_ch_date", "jfw_gu", "jfw_ord_seq"});
    static const TableDef foodch = def(
        "foodch",
        {{"jfc_regno", "integer", NN}, {"jfc_ch_date", "char(8)", NN}, {"jfc_ptno", "varchar(15)", NN},
         {"jfc_gu", "smallint", NN}, {"jfc_ord_seq", "smallint", NN}, {"jfc_seq", "smallint", NN},
         {"jfc_kcode", "varchar(5)", NN}, {"jfc_code", "varchar(5)", NN}, {"jfc_name", "varchar(40)", NN},
         {"jfc_cnt", "varchar(5)", NUL, "'1'"}, {"jfc_cal", "smallint", NUL}, {"jfc_memo", "varchar(100)", NUL},
         {"jfc_gubun", "varchar(20)", NUL}, {"jfc_class", "varchar(1)", NUL}},
        {"jfc_regno", "jfc_ch_date", "jfc_gu", "jfc_ord_seq", "jfc_seq"},
        {foreignKeyText("foodch", "waitfood_fk1", {"jfc_regno", "jfc_ch_date", "jfc_gu", "jfc_ord_seq"}, "waitfood",
                        {"jfw_regno", "jfw_ch_date", "jfw_gu", "jfw_ord_seq"})});
    step(f, foodself, "jiwn_foodself식이분류구분 테이블 작업을 진행중 입니다. ", Labels::MainOne);
    step(f, waitfood, "waitfood식이대기자 테이블 작업을 진행중 입니다. ", Labels::MainOne);
    step(f, foodch, "foodch식이대기자 테이블 작업을 진행중 입니다. ", Labels::MainOne);
    // Every run; the key refuses the rows once present.
    const QString insert = QStringLiteral(
        "insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part) "
        "values (:cls, :sub, :name, :explain, :file, '2')");
    const QString explain = QStringLiteral("식이처방 조회 및 마감/통계관리");
    guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("41")}, {"sub", QStringLiteral("00")}, {"name", QStringLiteral("영양실")},
             {"explain", explain}, {"file", QString()}});
    guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("41")}, {"sub", QStringLiteral("01")}, {"name", QString()},
             {"explain", explain}, {"file", FoodProgramFile()}});
}

void Add_PtchTable(shell::TForm1& f) {
    static const TableDef ptch = def(
        "ptch",
        {{"jpc_regno", "integer", NN}, {"jpc_ch_date", "char(8)", NN}, {"jpc_ord_seq", "smallint", NN},
         {"jpc_seq", "smallint", NN}, {"jpc_code", "varchar(10)", NN}, {"jpc_edi_code", "varchar(10)", NN},
         {"jpc_name", "varchar(100)", NUL}, {"jpc_div", "varchar(3)", NUL}, {"jpc_ch_seq", "smallint", NN},
         {"jpc_chkind", "varchar(1)", NUL}},
        {"jpc_regno", "jpc_ch_date", "jpc_ord_seq", "jpc_seq"},
        {foreignKeyText("ptch", "waitpt_fk1", {"jpc_regno", "jpc_ch_date", "jpc_ord_seq"}, "waitpt",
                        {"jpw_regno", "jpw_ch_date", "jpw_ord_seq"})});
    step(f, ptch, "물리치료 처방정보 테이블 작업을 진행중 입니다. ", Labels::MainOneTool);
}

}  // namespace tables
