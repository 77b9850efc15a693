#include "tables/room_order_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "form/column_list.h"

namespace tables {

namespace {

// One table with its fresh table list and progress text.
void step(form::TForm1& f, const form::TableDef& t, const char* text, form::Labels labels) {
    form::TableListScope list(f);
    progress(f, QString::fromUtf8(text), labels);
    missingOrEmpty(f, f.qry_Field, t);
}

form::TableDef def(const char* name, const QString& columns, const QStringList& key, const QStringList& after = {}) {
    return {QString::fromUtf8(name), form::createTableText(QString::fromUtf8(name), columns, key.join(',')), after};
}

// The eye-test order line: twelve order columns, 112 measurements (right and left eye in "od"
// and "os" pairs, varchar(10) but for the glasses memo), the plan and the opinion.
form::TableDef sightch() {
    return def("sightch",
               "jsc_regno integer not null; jsc_kind varchar(2) not null; "
               "jsc_reg_date, jsc_ch_date varchar(8) not null; jsc_ptno varchar(15) not null; "
               "jsc_medroom, jsc_kwa varchar(3) not null; jsc_ord_seq smallint not null; "
               "jsc_ord_date varchar(8) not null; jsc_act_date varchar(8); jsc_bgls, jsc_bcon char(1); "
               "jsc_hgnod, jsc_hgnos, jsc_hgsphod, jsc_hgsphos, jsc_hgcylod, jsc_hgcylos, jsc_hgaxisod, jsc_hgaxisos, "
               "jsc_hgprismod, jsc_hgprismos, jsc_hgbaseod, jsc_hgbaseos, jsc_hgpd, jsc_hgaddod, jsc_hgaddos, "
               "jsc_hgaddpd, jsc_hgcorod, jsc_hgcoros varchar(10); "
               "jsc_arnod, jsc_arnos, jsc_arsphod, jsc_arsphos, jsc_arcylod, jsc_arcylos, jsc_araxisod, jsc_araxisos, "
               "jsc_arprismod, jsc_arprismos, jsc_arbaseod, jsc_arbaseos, jsc_arpd, jsc_araddod, jsc_araddos, "
               "jsc_arcorod, jsc_arcoros varchar(10); "
               "jsc_crnod, jsc_crnos, jsc_crsphod, jsc_crsphos, jsc_crcylod, jsc_crcylos, jsc_craxisod, jsc_craxisos, "
               "jsc_crprismod, jsc_crprismos, jsc_crbaseod, jsc_crbaseos, jsc_crpd, jsc_craddod, jsc_craddos, "
               "jsc_crcorod, jsc_crcoros, jsc_crvod, jsc_crvos, jsc_crhod, jsc_crhos, jsc_craod, jsc_craos varchar(10); "
               "jsc_mrnod, jsc_mrnos, jsc_mrsphod, jsc_mrsphos, jsc_mrcylod, jsc_mrcylos, jsc_mraxisod, jsc_mraxisos, "
               "jsc_mrprismod, jsc_mrprismos, jsc_mrbaseod, jsc_mrbaseos, jsc_mrpd, jsc_mraddod, jsc_mraddos, "
               "jsc_mrcorod, jsc_mrcoros, jsc_mrvod, jsc_mrvos, jsc_mrhod, jsc_mrhos, jsc_mraod, jsc_mraos varchar(10); "
               "jsc_cgnod, jsc_cgnos, jsc_cgsphod, jsc_cgsphos, jsc_cgcylod, jsc_cgcylos, jsc_cgaxisod, jsc_cgaxisos, "
               "jsc_cgprismod, jsc_cgprismos, jsc_cgbaseod, jsc_cgbaseos, jsc_cgpd, jsc_cgaddod, jsc_cgaddos, "
               "jsc_cgaddpd, jsc_cgcorod, jsc_cgcoros varchar(10); jsc_cgglassmemo varchar(60); "
               "jsc_krvod, jsc_krvos, jsc_krhod, jsc_krhos, jsc_krvhod, jsc_krvhos, jsc_krbcod, jsc_krbcos, "
               "jsc_krorod, jsc_kroros, jsc_iod, jsc_ios varchar(10); "
               "jsc_plandate varchar(3); jsc_plangu varchar(1); jsc_opinion varchar(100);",
               {"jsc_regno", "jsc_ch_date", "jsc_ord_seq"},
               {form::createIndexText("sightch_idx1", "sightch", {"jsc_ptno"}),
                form::foreignKeyText("sightch", "waitsight_fk1", {"jsc_regno", "jsc_ch_date", "jsc_ord_seq"}, "waitsight",
                               {"jsw_regno", "jsw_ch_date", "jsw_ord_seq"})});
}

}  // namespace

QString FoodProgramFile() {
    const QByteArray value = qgetenv("TAVIX_PGFILE_FOOD");
    return value.isEmpty() ? QStringLiteral("JiwonFood.exe") : QString::fromUtf8(value);
}

void Add_SightTable(form::TForm1& f) {
    static const form::TableDef waitsight = def(
        "waitsight",
        "jsw_regno integer not null; jsw_kind varchar(2) not null; "
        "jsw_reg_date varchar(8) not null; jsw_ch_date varchar(8) not null; "
        "jsw_ptno varchar(15) not null; jsw_medroom varchar(3) not null; "
        "jsw_kwa varchar(3) not null; jsw_ord_seq smallint not null; "
        "jsw_ord_date varchar(8) not null; jsw_act_date varchar(8); "
        "jsw_name varchar(40) not null; jsw_resno varchar(13) not null; "
        "jsw_yage smallint not null; jsw_mage smallint; jsw_sex varchar(1); "
        "jsw_jo_gubun char(2) not null; jsw_byungdong varchar(4); jsw_room varchar(4); "
        "jsw_reg_time time = current time; jsw_ord_uid varchar(10); jsw_message varchar(200); "
        "jsw_waitgu char(1); jsw_return_time varchar(16); jsw_class char(1); jsw_sclass char(1); "
        "jsw_sight_uid varchar(10) = ''; jsw_ordregno integer; jsw_mngrno varchar(1); "
        "jsw_iwgu varchar(1) = '';",
        {"jsw_regno", "jsw_ch_date", "jsw_ord_seq"});
    static const form::TableDef eyeTest = sightch();
    step(f, waitsight, "검안대기자 테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);
    step(f, eyeTest, "시력검안처방 테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);
}

void Add_YoungyangTable(form::TForm1& f) {
    static const form::TableDef foodself = def(
        "jiwn_foodself",
        "jfs_code varchar(5) not null; jfs_kind varchar(2) not null; jfs_fdate char(8) not null; "
        "jfs_name varchar(40) not null; jfs_cal varchar(10); jfs_fcode2 varchar(10); "
        "jfs_fcode3 varchar(10); jfs_fcode5 varchar(10); jfs_fcode6 varchar(10); "
        "jfs_fcode9 varchar(10); jfs_fcode21 varchar(10); jfs_fcode31 varchar(10); "
        "jfs_fcode51 varchar(10); jfs_fcode61 varchar(10); jfs_fcode91 varchar(10); "
        "jfs_tdate char(8) = '99991231';",
        {"jfs_code", "jfs_fdate"});
    static const form::TableDef waitfood = def(
        "waitfood",
        "jfw_regno integer not null; jfw_reg_date char(8) not null; jfw_ch_date char(8) not null; "
        "jfw_ptno varchar(15) not null; jfw_gu smallint not null; jfw_ord_seq smallint not null; "
        "jfw_name varchar(40) not null; jfw_resno varchar(13) not null; "
        "jfw_yage smallint not null; jfw_mage smallint; jfw_sex char(1); "
        "jfw_jo_gubun char(2) not null; jfw_byungdong varchar(4); jfw_room varchar(4); "
        "jfw_reg_time time = current time; jfw_ord_uid varchar(10); jfw_message varchar(200); "
        "jfw_memo varchar(200); jfw_waitgu char(1); jfw_food_time varchar(16); "
        "jfw_food_uid varchar(10);",
        {"jfw_regno", "jfw_ch_date", "jfw_gu", "jfw_ord_seq"});
    static const form::TableDef foodch = def(
        "foodch",
        "jfc_regno integer not null; jfc_ch_date char(8) not null; jfc_ptno varchar(15) not null; "
        "jfc_gu smallint not null; jfc_ord_seq smallint not null; jfc_seq smallint not null; "
        "jfc_kcode varchar(5) not null; jfc_code varchar(5) not null; "
        "jfc_name varchar(40) not null; jfc_cnt varchar(5) = '1'; jfc_cal smallint; "
        "jfc_memo varchar(100); jfc_gubun varchar(20); jfc_class varchar(1);",
        {"jfc_regno", "jfc_ch_date", "jfc_gu", "jfc_ord_seq", "jfc_seq"},
        {form::foreignKeyText("foodch", "waitfood_fk1", {"jfc_regno", "jfc_ch_date", "jfc_gu", "jfc_ord_seq"}, "waitfood",
                        {"jfw_regno", "jfw_ch_date", "jfw_gu", "jfw_ord_seq"})});
    step(f, foodself, "jiwn_foodself식이분류구분 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
    step(f, waitfood, "waitfood식이대기자 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
    step(f, foodch, "foodch식이대기자 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
    // Every run; the key refuses the rows once present.
    const QString insert = QStringLiteral(
        "insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, xpg_file, xpg_part) "
        "values (:cls, :sub, :name, :explain, :file, '2')");
    const QString explain = QStringLiteral("식이처방 조회 및 마감/통계관리");
    form::guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("41")}, {"sub", QStringLiteral("00")}, {"name", QStringLiteral("영양실")},
             {"explain", explain}, {"file", QString()}});
    form::guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("41")}, {"sub", QStringLiteral("01")}, {"name", QString()},
             {"explain", explain}, {"file", FoodProgramFile()}});
}

void Add_PtchTable(form::TForm1& f) {
    static const form::TableDef ptch = def(
        "ptch",
        "jpc_regno integer not null; jpc_ch_date char(8) not null; jpc_ord_seq smallint not null; "
        "jpc_seq smallint not null; jpc_code varchar(10) not null; "
        "jpc_edi_code varchar(10) not null; jpc_name varchar(100); jpc_div varchar(3); "
        "jpc_ch_seq smallint not null; jpc_chkind varchar(1);",
        {"jpc_regno", "jpc_ch_date", "jpc_ord_seq", "jpc_seq"},
        {form::foreignKeyText("ptch", "waitpt_fk1", {"jpc_regno", "jpc_ch_date", "jpc_ord_seq"}, "waitpt",
                        {"jpw_regno", "jpw_ch_date", "jpw_ord_seq"})});
    step(f, ptch, "물리치료 처방정보 테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);
}

}  // namespace tables
