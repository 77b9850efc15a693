// The thirty clinical-support tables: prescription working copy, laboratory, radiology,
// physiotherapy, the shared status table, dispensary and injection room.
#include "tables/clinical_support.h"

#include "form/column_list.h"

namespace tables {

namespace {

// Builds one JiwonTable from a column list, the primary-key columns and the statements to run
// after the create. after defaults to none and temporary defaults to false. With temporary true,
// the create text comes from createGlobalTemporaryText instead of createTableText, using the same
// name, columns and key. The progress text travels with the definition so that jiwonStep can show
// it.
JiwonTable table(const char* name, const char* progress, const char* columns, const QStringList& key,
                 const QStringList& after = {}, bool temporary = false) {
    // The key columns are joined with bare commas, so {"jec_regno", "jec_ch_date"} becomes
    // "jec_regno,jec_ch_date". An empty key list, as for jiwn_ptpos, gives an empty string k.
    const QString n = QString::fromUtf8(name), list = QString::fromUtf8(columns), k = key.join(',');
    // The TableDef is built by position: name, create text, then after. Its later members keep
    // their defaults, so noDrop is never set for these thirty tables.
    return {form::TableDef{n, temporary ? form::createGlobalTemporaryText(n, list, k) : form::createTableText(n, list, k), after},
            QString::fromUtf8(progress)};
}

// ---- Prescription working copy and laboratory ---------------------------------------------

JiwonTable ocswchtmp() {
    // The prescription working copy is keyed by owc_regno and owc_seq alone, where the worklists
    // use registration number, charge date and order sequence. It is called without the temporary
    // flag, so it is created as an ordinary table. No table in this list references it.
    return table("ocswchtmp", "임시처방테이블 작업을 진행중 입니다. ",
                 "owc_regno integer not null; owc_kind char(2) not null; owc_reg_date char(8) not null; "
                 "owc_ch_date varchar(8) not null; owc_ptno varchar(15) not null; "
                 "owc_medroom varchar(3) not null; owc_kwa varchar(3) not null; owc_seq smallint not null; "
                 "owc_ch_seq smallint; owc_code varchar(10) not null; owc_edi_code varchar(10) not null; "
                 "owc_name varchar(100); owc_div varchar(3); owc_dose varchar(10); owc_day varchar(3); "
                 "owc_qty varchar(10); owc_vdose varchar(10); owc_chkind varchar(1); "
                 "owc_hang varchar(2) not null; owc_mok varchar(2) not null; "
                 "owc_gubun1 varchar(1) not null; owc_gubun2 varchar(1) not null; "
                 "owc_gubun3 varchar(1) not null; owc_gubun33 varchar(1) not null; "
                 "owc_gubun35 varchar(1) not null; owc_gubun36 varchar(1) not null; "
                 "owc_gubun39 varchar(1) not null; owc_gubun4 varchar(1); owc_gubun5 varchar(1); "
                 "owc_gubun6 varchar(1); owc_dan integer not null; owc_kum integer not null; "
                 "owc_idan integer; owc_ikum integer; owc_outkum smallint; owc_cs_dan integer; "
                 "owc_excp varchar(2); owc_via_code varchar(20); owc_zcode varchar(10); "
                 "owc_jinact varchar(10); owc_apply varchar(8); owc_change varchar(1); "
                 "owc_needyak varchar(1); owc_lossadd varchar(1); owc_office varchar(80); "
                 "owc_unit varchar(15); owc_confirm varchar(30); owc_jiwon_class varchar(4); "
                 "owc_jiwon_kind varchar(10); owc_jiwon_code varchar(10); owc_jiwon_detail varchar(120); "
                 "owc_ord_seq smallint; owc_durchk varchar(1); owc_durage varchar(3); "
                 "owc_duragegu varchar(10); owc_sungbun varchar(9); owc_yakkind varchar(3); "
                 "owc_class varchar(2); owc_sclass varchar(1); owc_pay_seq smallint; "
                 "owc_refclaim varchar(1); owc_cancel_date datetime; owc_uid varchar(10); "
                 "owc_jogubun char(2) not null; owc_speconfirm varchar(100); owc_shang varchar(2); "
                 "owc_smok varchar(2); owc_double varchar(1); owc_chclaim varchar(1); "
                 "owc_tmp1-owc_tmp9 varchar(10) = ''; owc_ord_date, owc_rev_date varchar(8) = ''; "
                 "owc_actgu varchar(1) = ''; "
                 "owc_duplicate varchar(2) = '';",
                 {"owc_regno", "owc_seq"});
}

// The laboratory order lines and their temporary working copy share their columns.
const char* examchColumns() {
    // One literal serves both tmpexamch and examch, so an edit here changes both tables; examchKey
    // keeps their keys alike as well. The returned pointer refers to a string literal, which lives
    // for the whole program.
    return "jec_regno integer not null; jec_reg_date char(8) not null; jec_ch_date char(8) not null; "
           "jec_ptno varchar(15) not null; jec_medroom varchar(3) not null; "
           "jec_kwa varchar(3) not null; jec_act_date varchar(8) not null; "
           "jec_ord_seq smallint not null; jec_seq smallint not null; "
           "jec_ord_date varchar(8) not null; jec_gcode varchar(10) not null; "
           "jec_kcode varchar(10) not null; jec_scode varchar(10) not null; "
           "jec_edi_code varchar(10) not null; jec_name varchar(100); jec_value varchar(20); "
           "jec_dnvalue varchar(20); jec_upvalue varchar(20); jec_sutakflag varchar(10); "
           "jec_routine varchar(1); jec_gumche varchar(25); jec_unit varchar(14); "
           "jec_prn_flag varchar(1); jec_exam_uid varchar(10); jec_detail varchar(2);";
}

// Laboratory tables run from groups down to order lines. jiwn_examgu comes first, then
// jiwn_examkind, which references it, then jiwn_examself, which references jiwn_examkind. Next
// come the reservation and waiting lists, then the two order-line tables. examch comes after
// waitexam because its foreign key points there.
std::vector<JiwonTable> laboratory() {
    // The key shared by tmpexamch and examch: registration number, charge date, order sequence and
    // line sequence. Its first three columns are the ones examch's foreign key matches against the
    // key of waitexam.
    const QStringList examchKey{"jec_regno", "jec_ch_date", "jec_ord_seq", "jec_seq"};
    // Only jiwn_examkind's foreign key carries the cascade clauses; every other foreign key in
    // these lists is built without that argument. jiwn_examself's foreign key pairs columns by
    // position, jes_kcode with jek_code and jes_gcode with jek_gcode. Its order therefore differs
    // from jiwn_examkind's key (jek_gcode, jek_code), yet each column still meets its partner.
    // revexam gets an index on ree_date and descending ree_ptno rather than a foreign key.
    // tmpexamch is the single temporary table of the thirty, with no after statements.
    return {
        table("jiwn_examgu", "검사구분테이블 작업을 진행중 입니다. ",
              "jeg_code varchar(10) not null; jeg_name varchar(40) not null;", {"jeg_code"}),
        table("jiwn_examkind", "검사Kind테이블 작업을 진행중 입니다. ",
              "jek_gcode varchar(10) not null; jek_code varchar(10) not null; "
              "jek_name varchar(40) not null;",
              {"jek_gcode", "jek_code"},
              {form::foreignKeyText("jiwn_examkind", "jiwn_examgu_fk1", {"jek_gcode"}, "jiwn_examgu", {"jeg_code"},
                              "on delete cascade on update cascade")}),
        table("jiwn_examself", "검사self테이블 작업을 진행중 입니다. ",
              "jes_gcode varchar(10) not null; jes_kcode varchar(10) not null; "
              "jes_code varchar(10) not null; jes_edi varchar(10) not null; jes_seq smallint; "
              "jes_name varchar(100) not null; jes_gumche varchar(25); jes_routine varchar(1); "
              "jes_unit varchar(14); jes_mupvalue varchar(20); jes_mdnvalue varchar(20); "
              "jes_fupvalue varchar(20); jes_fdnvalue varchar(20); jes_cupvalue varchar(20); "
              "jes_cdnvalue varchar(20); jes_sucode varchar(10);",
              {"jes_gcode", "jes_kcode", "jes_code", "jes_edi"},
              {form::foreignKeyText("jiwn_examself", "jiwn_examkind_fk1", {"jes_kcode", "jes_gcode"}, "jiwn_examkind",
                              {"jek_code", "jek_gcode"})}),
        table("revexam", "검사rev테이블 작업을 진행중 입니다. ",
              "ree_regno integer not null; ree_kind char(2) not null; ree_reg_date char(8) not null; "
              "ree_ch_date char(8) not null; ree_ptno varchar(15); ree_medroom varchar(3) not null; "
              "ree_kwa varchar(3) not null; ree_ord_seq smallint not null; "
              "ree_name varchar(40) not null; ree_resno varchar(13) not null; "
              "ree_yage smallint not null; ree_mage smallint; ree_sex char(1); "
              "ree_jo_gubun char(2) not null; ree_byungdong varchar(4); ree_room varchar(4); "
              "ree_ord_uid varchar(10); ree_message varchar(200); ree_waitgu char(1); "
              "ree_class char(1); ree_sclass char(1); ree_lab_id varchar(4); ree_mngrno varchar(1); "
              "ree_date char(8) not null; ree_time char(5); ree_indate varchar(8); "
              "ree_canid varchar(10); ree_cantime timestamp; ree_canmemo varchar(50);",
              {"ree_regno", "ree_ch_date", "ree_ord_seq"},
              {form::createIndexText("revexampt_inx1", "revexam", {"ree_date", "ree_ptno DESC"})}),
        table("waitexam", "검사wait테이블 작업을 진행중 입니다. ",
              "jew_regno integer not null; jew_kind char(2) not null; jew_reg_date char(8) not null; "
              "jew_ch_date char(8) not null; jew_ptno varchar(15) not null; "
              "jew_medroom varchar(3) not null; jew_kwa varchar(3) not null; "
              "jew_ord_seq smallint not null; jew_ord_date varchar(8) not null; "
              "jew_act_date varchar(8); jew_name varchar(40) not null; jew_resno varchar(13) not null; "
              "jew_yage smallint not null; jew_mage smallint; jew_sex char(1); "
              "jew_jo_gubun char(2) not null; jew_byungdong varchar(4); jew_room varchar(4); "
              "jew_reg_time time = current time; jew_exam_time varchar(8); jew_ord_uid varchar(10); "
              "jew_message varchar(200); jew_waitgu char(1); jew_return_time varchar(16); "
              "jew_class char(1); jew_sclass char(1); jew_lab_id varchar(4); "
              "jew_exam_uid varchar(10) = ''; jew_ordregno integer; jew_mngrno varchar(1); "
              "jew_iwgu varchar(1) = '';",
              {"jew_regno", "jew_ch_date", "jew_ord_seq"}),
        table("tmpexamch", "검사tmpch테이블 작업을 진행중 입니다. ", examchColumns(), examchKey, {}, true),
        table("examch", "검사ch테이블 작업을 진행중 입니다. ", examchColumns(), examchKey,
              {form::foreignKeyText("examch", "waitexam_fk1", {"jec_regno", "jec_ch_date", "jec_ord_seq"}, "waitexam",
                              {"jew_regno", "jew_ch_date", "jew_ord_seq"})}),
    };
}

// ---- Radiology ----------------------------------------------------------------------------

std::vector<JiwonTable> radiology() {
    // Radiology tables in dependency order: jiwn_xraygu, then jiwn_xraykind under it, jiwn_xrayhow
    // under a kind and jiwn_xrayself under a method. Each foreign key uses its parent's full key;
    // for example, jiwn_xrayself's (jxs_gcode, jxs_kcode, jxs_hcode) matches jiwn_xrayhow's three
    // key columns. waitxray is listed before xraych because xraych references it. revxray gets an
    // index on rex_date and descending rex_ptno. xraychdt, xrayread and readcommon have no foreign
    // key. jiwn_xraygu is the table that JiwonMngBox fills with its four groups.
    return {
        table("jiwn_xraygu", "방사선구분테이블 작업을 진행중 입니다. ",
              "jxg_code varchar(3) not null; jxg_name varchar(40) not null; jxg_kind varchar(4);",
              {"jxg_code"}),
        table("jiwn_xraykind", "방사선kind테이블 작업을 진행중 입니다. ",
              "jxk_gcode varchar(3) not null; jxk_code varchar(10) not null; "
              "jxk_name varchar(40) not null;",
              {"jxk_gcode", "jxk_code"},
              {form::foreignKeyText("jiwn_xraykind", "jiwn_xraygu_fk", {"jxk_gcode"}, "jiwn_xraygu", {"jxg_code"})}),
        table("jiwn_xrayhow", "방사선how테이블 작업을 진행중 입니다. ",
              "jxh_gcode varchar(3) not null; jxh_kcode varchar(10) not null; "
              "jxh_code varchar(10) not null; jxh_name varchar(120) not null; "
              "jxh_seq smallint not null; jxh_use varchar(1); jxh_kind varchar(4); "
              "jxh_modality varchar(5);",
              {"jxh_gcode", "jxh_kcode", "jxh_code"},
              {form::foreignKeyText("jiwn_xrayhow", "jiwn_xraykind_fk", {"jxh_gcode", "jxh_kcode"}, "jiwn_xraykind",
                              {"jxk_gcode", "jxk_code"})}),
        table("jiwn_xrayself", "방사선self테이블 작업을 진행중 입니다. ",
              "jxs_gcode varchar(3) not null; jxs_kcode varchar(10) not null; "
              "jxs_hcode varchar(10) not null; jxs_code varchar(10) not null; jxs_name varchar(100); "
              "jxs_dose varchar(5); jxs_code_c varchar(10); jxs_name_c varchar(100); "
              "jxs_dose_c varchar(5); jxs_gubun2 varchar(1);",
              {"jxs_gcode", "jxs_kcode", "jxs_hcode", "jxs_code"},
              {form::foreignKeyText("jiwn_xrayself", "jiwn_xrayhow_fk", {"jxs_gcode", "jxs_kcode", "jxs_hcode"},
                              "jiwn_xrayhow", {"jxh_gcode", "jxh_kcode", "jxh_code"})}),
        table("revxray", "방사선rev테이블 작업을 진행중 입니다. ",
              "rex_regno integer not null; rex_kind char(2) not null; rex_reg_date char(8) not null; "
              "rex_ch_date char(8) not null; rex_ptno varchar(15); rex_medroom varchar(3) not null; "
              "rex_kwa varchar(3) not null; rex_ord_seq smallint not null; "
              "rex_name varchar(40) not null; rex_resno varchar(13) not null; "
              "rex_yage smallint not null; rex_mage smallint; rex_sex char(1); "
              "rex_jo_gubun char(2) not null; rex_byungdong varchar(4); rex_room varchar(4); "
              "rex_ord_uid varchar(10); rex_message varchar(200); rex_waitgu char(1); "
              "rex_class char(1); rex_sclass char(1); rex_xray_id varchar(4); rex_mngrno varchar(1); "
              "rex_date char(8) not null; rex_time char(5); rex_indate varchar(8); "
              "rex_canid varchar(10); rex_cantime timestamp; rex_canmemo varchar(50);",
              {"rex_regno", "rex_ch_date", "rex_ord_seq"},
              {form::createIndexText("revxray_inx1", "revxray", {"rex_date", "rex_ptno DESC"})}),
        table("waitxray", "방사선wait테이블 작업을 진행중 입니다. ",
              "jxw_regno integer not null; jxw_kind char(2) not null; jxw_reg_date char(8) not null; "
              "jxw_ch_date char(8) not null; jxw_ptno varchar(15) not null; "
              "jxw_medroom varchar(3) not null; jxw_kwa varchar(3) not null; "
              "jxw_ord_date varchar(8) not null; jxw_ord_seq smallint not null; "
              "jxw_act_date varchar(8); jxw_name varchar(40) not null; jxw_resno varchar(13) not null; "
              "jxw_yage smallint; jxw_mage smallint; jxw_sex char(1); jxw_jo_gubun char(2) not null; "
              "jxw_byungdong varchar(4); jxw_room varchar(4); jxw_reg_time time = current time; "
              "jxw_ord_uid varchar(10); jxw_message varchar(200); jxw_waitgu char(1); "
              "jxw_return_time varchar(16); jxw_class char(1); jxw_sclass char(1); "
              "jxw_read_name varchar(14); jxw_xray_id varchar(4) not null; jxw_mngrno varchar(1); "
              "jxw_ordregno integer; jxw_iwgu varchar(1) = ''; jxw_autoprn varchar(1) = '';",
              {"jxw_regno", "jxw_ch_date", "jxw_ord_seq"}),
        table("xraych", "방사선ch테이블 작업을 진행중 입니다. ",
              "jxc_regno integer not null; jxc_reg_date char(8) not null; jxc_ch_date char(8) not null; "
              "jxc_ptno varchar(15) not null; jxc_medroom varchar(3) not null; "
              "jxc_kwa varchar(3) not null; jxc_ord_seq smallint not null; "
              "jxc_ord_date varchar(8) not null; jxc_seq smallint not null; jxc_act_date varchar(8); "
              "jxc_gcode varchar(3) not null; jxc_kcode varchar(10) not null; "
              "jxc_hcode varchar(10) not null; jxc_hname varchar(100); jxc_code varchar(10); "
              "jxc_edi_code varchar(10); jxc_name varchar(60); jxc_dose varchar(10); "
              "jxc_chkind varchar(1); jxc_cure_uid varchar(10); jxc_pacsocskey varchar(40); "
              "jxc_pacsresultkey varchar(128); jxc_modality varchar(2); jxc_readkey integer; "
              "jxc_read_date varchar(8);",
              {"jxc_regno", "jxc_ch_date", "jxc_ord_seq", "jxc_seq"},
              {form::foreignKeyText("xraych", "waitxray_fk1", {"jxc_regno", "jxc_ch_date", "jxc_ord_seq"}, "waitxray",
                              {"jxw_regno", "jxw_ch_date", "jxw_ord_seq"})}),
        table("xraychdt", "방사선chdt테이블 작업을 진행중 입니다. ",
              "jxd_regno integer not null; jxd_ch_date char(8) not null; jxd_ord_seq smallint not null; "
              "jxd_seq smallint not null; jxd_ch_seq smallint not null; jxd_gcode varchar(3) not null; "
              "jxd_kcode varchar(10) not null; jxd_hcode varchar(10) not null; "
              "jxd_ptno varchar(15) not null; jxd_code varchar(10); jxd_edi_code varchar(10); "
              "jxd_name varchar(60); jxd_dose varchar(10);",
              {"jxd_regno", "jxd_ch_date", "jxd_ord_seq", "jxd_seq", "jxd_ch_seq"}),
        table("xrayread", "방사선read테이블 작업을 진행중 입니다. ",
              "jxr_read integer not null; jxr_opinion long varchar; jxr_regno integer not null; "
              "jxr_ch_date char(8) not null; jxr_ptno varchar(15) not null; "
              "jxr_ord_seq smallint not null; jxr_seq smallint not null; jxr_read_uid varchar(10); "
              "jxr_read_uname varchar(40);",
              {"jxr_read"}),
        table("readcommon", "방사선readcommon테이블 작업을 진행중 입니다. ",
              "rcm_code varchar(4) not null; rcm_gubun char(1) not null; rcm_pa_name varchar(20); "
              "rcm_pa_common varchar(400);",
              {"rcm_code", "rcm_gubun"}),
    };
}

// ---- Physiotherapy, status, dispensary, injection room ------------------------------------

std::vector<JiwonTable> physiotherapyAndOthers() {
    // Physiotherapy tables come first, then the shared status table jiwonstate, the dispensary
    // list waitpharm and the injection list waitinject. Only jiwn_ptself has a foreign key, on
    // jiwn_ptkind, which is listed before it. jiwn_ptpos gets an empty key list. pt_curememo is
    // keyed by patient number alone, which allows one memo per patient. pthistory and the waiting
    // lists use registration number, charge date and order sequence. jiwonstate adds jst_code to
    // that key, so one order can hold a status row per code.
    return {
        table("jiwn_ptkind", "물리치료kind테이블 작업을 진행중 입니다. ",
              "jpk_code varchar(10) not null; jpk_name varchar(40) not null;", {"jpk_code"}),
        table("jiwn_ptself", "물리치료self테이블 작업을 진행중 입니다. ",
              "jps_kcode varchar(10) not null; jps_scode varchar(10) not null; "
              "jps_edi_code varchar(10) not null; jps_name varchar(120) not null; "
              "jps_seq smallint not null; jps_dose varchar(5); jps_gubun2 varchar(1);",
              {"jps_kcode", "jps_scode"},
              {form::foreignKeyText("jiwn_ptself", "jiwn_ptkind_fk", {"jps_kcode"}, "jiwn_ptkind", {"jpk_code"})}),
        table("jiwn_ptslip", "물리치료slip테이블 작업을 진행중 입니다. ",
              "jpl_code varchar(10) not null; jpl_edi varchar(10); jpl_name varchar(100); "
              "jpl_state varchar(4);",
              {"jpl_code"}),
        table("jiwn_ptcure", "물리치료cure테이블 작업을 진행중 입니다. ",
              "jpc_code varchar(5) not null; jpc_name varchar(14) not null; jpc_use varchar(1);",
              {"jpc_code"}),
        table("jiwn_ptroom", "물리치료room테이블 작업을 진행중 입니다. ",
              "jpr_room varchar(4) not null; jpr_seq smallint not null; jpr_gubun varchar(14);",
              {"jpr_room", "jpr_seq"}),
        table("jiwn_ptpos", "물리치료pos테이블 작업을 진행중 입니다. ",
              "jpp_pos varchar(30) not null; jpp_use varchar(1);", {}),
        table("waitpt", "물리치료wait테이블 작업을 진행중 입니다. ",
              "jpw_regno integer not null; jpw_kind char(2) not null; jpw_reg_date char(8) not null; "
              "jpw_ch_date char(8) not null; jpw_ptno varchar(15) not null; "
              "jpw_medroom varchar(3) not null; jpw_kwa varchar(3) not null; "
              "jpw_ord_seq smallint not null; jpw_ord_date varchar(8) not null; "
              "jpw_act_date varchar(8); jpw_name varchar(40) not null; jpw_resno varchar(13) not null; "
              "jpw_yage smallint; jpw_mage smallint; jpw_sex char(1); jpw_jo_gubun char(2) not null; "
              "jpw_byungdong varchar(4); jpw_room varchar(4); jpw_reg_time time = current time; "
              "jpw_cure_timef varchar(8); jpw_cure_timet varchar(8); jpw_ord_uid varchar(10); "
              "jpw_cnt tinyint; jpw_act tinyint = 0; jpw_cure varchar(40); jpw_part varchar(60); "
              "jpw_message varchar(200); jpw_waitgu char(1); jpw_return_time varchar(16); "
              "jpw_class varchar(1); jpw_sclass varchar(1); jpw_prn varchar(1); "
              "jpw_cure_uid varchar(10) = ''; jpw_cure_name varchar(14) = ''; jpw_cure_id varchar(5); "
              "jpw_cure_bedid varchar(5); jpw_ordregno integer; jpw_iwgu varchar(1) = ''; "
              "jpw_mngrno varchar(1);",
              {"jpw_regno", "jpw_ch_date", "jpw_ord_seq"}),
        table("pt_curememo", "물리치료curememo테이블 작업을 진행중 입니다. ",
              "jpm_ptno varchar(15) not null; jpm_memo varchar(200);", {"jpm_ptno"}),
        table("pthistory", "물리치료pthistory테이블 작업을 진행중 입니다. ",
              "jph_regno integer not null; jph_ch_date char(8) not null; jph_ptno varchar(15) not null; "
              "jph_ord_seq smallint not null; jph_cnt tinyint; jph_act tinyint = 0; jph_kind char(2);",
              {"jph_regno", "jph_ch_date", "jph_ord_seq"}),
        table("jiwonstate", "진료지원현황테이블 작업을 진행중 입니다. ",
              "jst_regno integer not null; jst_kind char(2) not null; jst_reg_date char(8) not null; "
              "jst_ch_date char(8) not null; jst_ptno varchar(15) not null; "
              "jst_medroom varchar(3) not null; jst_kwa varchar(3) not null; "
              "jst_code varchar(4) not null; jst_ord_seq smallint not null; jst_waitgu char(1); "
              "jst_mngrno varchar(1);",
              {"jst_regno", "jst_ch_date", "jst_code", "jst_ord_seq"}),
        table("waitpharm", "진료지원약국테이블 작업을 진행중 입니다. ",
              "jhw_regno integer not null; jhw_kind char(2) not null; jhw_reg_date char(8) not null; "
              "jhw_ch_date char(8) not null; jhw_ptno varchar(15) not null; "
              "jhw_medroom varchar(3) not null; jhw_kwa varchar(3) not null; "
              "jhw_ord_seq smallint not null; jhw_ord_date varchar(8) not null; "
              "jhw_act_date varchar(8); jhw_gubun char(1) not null; jhw_name varchar(40) not null; "
              "jhw_resno varchar(13) not null; jhw_yage smallint not null; jhw_mage smallint; "
              "jhw_sex char(1); jhw_jo_gubun char(2) not null; jhw_byungdong varchar(4); "
              "jhw_room varchar(4); jhw_reg_time time = current time; jhw_ord_uid varchar(10); "
              "jhw_message varchar(200); jhw_presc_seq varchar(5); jhw_waitgu char(1); "
              "jhw_return_time varchar(16); jhw_class char(1); jhw_sclass char(1); jhw_prn varchar(1); "
              "jhw_pharm_time varchar(8); jhw_pharm_uid varchar(10); jhw_mngrno varchar(1);",
              {"jhw_regno", "jhw_ch_date", "jhw_ord_seq"}),
        table("waitinject", "진료지원주사테이블 작업을 진행중 입니다. ",
              "jiw_regno integer not null; jiw_kind char(2) not null; jiw_reg_date char(8) not null; "
              "jiw_ch_date char(8) not null; jiw_ptno varchar(15) not null; "
              "jiw_medroom varchar(3) not null; jiw_kwa varchar(3) not null; "
              "jiw_ord_seq smallint not null; jiw_ord_date varchar(8) not null; "
              "jiw_act_date varchar(8); jiw_name varchar(40) not null; jiw_resno varchar(13) not null; "
              "jiw_yage smallint not null; jiw_mage smallint; jiw_sex char(1); "
              "jiw_jo_gubun char(2) not null; jiw_byungdong varchar(4); jiw_room varchar(4); "
              "jiw_reg_time time = current time; jiw_ord_uid varchar(10); jiw_message varchar(200); "
              "jiw_waitgu char(1); jiw_return_time varchar(16); jiw_class char(1); jiw_sclass char(1); "
              "jiw_prn varchar(1); jiw_inject_time varchar(8); jiw_inject_uid varchar(10); "
              "jiw_mngrno varchar(1);",
              {"jiw_regno", "jiw_ch_date", "jiw_ord_seq"}),
    };
}

}  // namespace

// Builds the thirty tables on the first call and returns the same vector on every later call.
// Since C++11, initialisation of a function-local static happens once even when several threads
// call at the same time.
const std::vector<JiwonTable>& jiwonTables() {
    // The counts are one working copy, seven laboratory, ten radiology and twelve physiotherapy,
    // status, dispensary and injection tables.
    static const std::vector<JiwonTable> tables = [] {
        std::vector<JiwonTable> all{ocswchtmp()};
        // The initializer_list holds the three vectors, and each part is copied again for its
        // iteration; this cost is paid only inside the static's one-time initialiser. Appending
        // the groups in this order keeps each group's internal order, so parents still come before
        // their children.
        for (auto part : {laboratory(), radiology(), physiotherapyAndOthers()})
            all.insert(all.end(), part.begin(), part.end());
        // The lambda's result initialises the static, which then owns the vector for the rest of
        // the program.
        return all;
    }();
    // The returned reference stays valid until the program ends, and its contents never change
    // after the first call.
    return tables;
}

}  // namespace tables
