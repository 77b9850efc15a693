#include "yearly/year_set.h"

#include "form/column_list.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "yearly/year_relations.h"

namespace yearly {

namespace {

// A table's columns and key; the backup tables share the definition of the table they copy.
struct Definition {
    const char* columns;
    const char* key;
};

// Visit and prescription tables.
// ocswb1: 23 columns
const Definition kOcswb1{
    "owb_regno integer not null; owb_kind char(2) not null; owb_reg_date char(8) not null;"
    "owb_ch_date varchar(8) not null; owb_ptno varchar(15) not null;"
    "owb_medroom, owb_kwa varchar(3) not null; owb_seq smallint not null; owb_code varchar(7) not null;"
    "owb_edi_code varchar(5) not null; owb_name varchar(80) = ''; owb_cause varchar(1);"
    "owb_spc varchar(4);"
    "owb_tx, owb_main_sang, owb_pos_sang, owb_doubt, owb_result, owb_end, owb_refclaim varchar(1);"
    "owb_tmp1-owb_tmp3 varchar(10) = ''",
    "owb_regno,owb_seq"};
// ocswco: 9 columns
const Definition kOcswco{
    "owo_regno integer not null; owo_kind char(2) not null; owo_reg_date char(8) not null;"
    "owo_ch_date varchar(8) not null; owo_ptno varchar(15) not null;"
    "owo_medroom, owo_kwa varchar(3) not null; owo_seq smallint not null; owo_name varchar(120)",
    "owo_regno,owo_seq"};
// ocswch: 85 columns
const Definition kOcswch{
    "owc_regno integer not null; owc_kind char(2) not null; owc_reg_date char(8) not null;"
    "owc_ch_date varchar(8) not null; owc_ptno varchar(15) not null;"
    "owc_medroom, owc_kwa varchar(3) not null; owc_seq smallint not null; owc_ch_seq smallint;"
    "owc_code, owc_edi_code varchar(10) not null; owc_name varchar(100); owc_div varchar(3);"
    "owc_dose varchar(10); owc_day varchar(3); owc_qty, owc_vdose varchar(10); owc_chkind varchar(1);"
    "owc_hang, owc_mok varchar(2) not null;"
    "owc_gubun1-owc_gubun3, owc_gubun33, owc_gubun35, owc_gubun36, owc_gubun39 varchar(1) not null;"
    "owc_gubun4-owc_gubun6 varchar(1); owc_dan, owc_kum integer not null; owc_idan, owc_ikum integer;"
    "owc_outkum smallint; owc_cs_dan integer; owc_excp varchar(2); owc_via_code varchar(20);"
    "owc_zcode, owc_jinact varchar(10); owc_apply varchar(8);"
    "owc_change, owc_needyak, owc_lossadd varchar(1); owc_office varchar(80); owc_unit varchar(15);"
    "owc_confirm varchar(30); owc_jiwon_class varchar(4); owc_jiwon_kind, owc_jiwon_code varchar(10);"
    "owc_jiwon_detail varchar(120); owc_ord_seq smallint; owc_durchk varchar(1); owc_durage varchar(3);"
    "owc_duragegu varchar(10); owc_sungbun varchar(9); owc_yakkind varchar(3); owc_class varchar(2);"
    "owc_sclass varchar(1); owc_pay_seq smallint; owc_refclaim varchar(1); owc_cancel_date datetime;"
    "owc_uid varchar(10); owc_jogubun char(2) not null; owc_speconfirm varchar(100);"
    "owc_shang, owc_smok varchar(2); owc_double, owc_chclaim varchar(1);"
    "owc_tmp1-owc_tmp9 varchar(10) = ''; owc_duplicate varchar(2) = '';"
    "owc_ord_date, owc_rev_date varchar(8) = ''; owc_actgu varchar(1) = '';"
    "owc_via_time varchar(10) = ''; owc_ord_seq2 smallint; owc_dc_gu varchar(1)",
    "owc_regno,owc_seq"};
// chmt: 37 columns
const Definition kChmt{
    "omt_pub_date char(8) not null; omt_pub_seq char(5) not null; omt_mngrno varchar(1) not null;"
    "omt_hosnum varchar(10); omt_ch_gubun char(1) not null; omt_ptno varchar(15); omt_name varchar(40);"
    "omt_resno varchar(13); omt_jijung varchar(10); omt_hosnm varchar(40);"
    "omt_hostel, omt_hosfax varchar(13); omt_hosemail varchar(30); omt_sang1, omt_sang2 varchar(5);"
    "omt_viatime varchar(1); omt_viah, omt_viam varchar(2); omt_viac varchar(200); omt_term varchar(3);"
    "omt_ref varchar(200); omt_rpt_cnt varchar(2); omt_inj_out_in varchar(1); omt_ch_day varchar(3);"
    "omt_drresno varchar(15); omt_drnm varchar(14); omt_drlcsno, omt_drjong varchar(10);"
    "omt_speccode varchar(5); omt_kind char(2); omt_quaseq smallint; omt_jogubun varchar(2);"
    "omt_regno integer; omt_nanchicode, omt_chasangcode varchar(4); omt_pub_time time = current time;"
    "omt_duplicate varchar(2) = ''",
    "omt_pub_date,omt_pub_seq,omt_mngrno"};
// chdt: 26 columns
const Definition kChdt{
    "odt_pub_date char(8) not null; odt_pub_seq char(5) not null; odt_ch_seq smallint not null;"
    "odt_mngrno varchar(1) not null; odt_hosnum varchar(10); odt_yakgu, odt_gubun3, odt_gubun6 char(1);"
    "odt_edi_code varchar(10); odt_edi_name varchar(50); odt_qty varchar(10); odt_div varchar(3);"
    "odt_dose varchar(10); odt_chto varchar(3); odt_excp varchar(2); odt_office varchar(40);"
    "odt_change varchar(1); odt_ptno varchar(15); odt_ch_code varchar(10); odt_via varchar(50);"
    "odt_kind char(2); odt_jogubun varchar(2); odt_regno integer; odt_double varchar(1) = '';"
    "odt_confirm varchar(10) = ''; odt_duplicate varchar(2) = ''",
    "odt_pub_date,odt_pub_seq,odt_ch_seq,odt_mngrno"};
// ocsme: 7 columns
const Definition kOcsme{
    "ocm_reg_date varchar(8) not null; ocm_kind char(2) not null; ocm_ptno varchar(15) not null;"
    "ocm_jogubun char(2) not null; ocm_mngrno varchar(1) not null; ocm_seq smallint not null;"
    "ocm_memo varchar(70)",
    "ocm_reg_date,ocm_kind,ocm_ptno,ocm_jogubun,ocm_mngrno,ocm_seq"};
// cib1: 21 columns
const Definition kCib1{
    "icb_regno integer not null; icb_kind char(2) not null; icb_reg_date char(8) not null;"
    "icb_ch_date varchar(8) not null; icb_ptno varchar(15) not null;"
    "icb_medroom, icb_kwa varchar(3) not null; icb_seq smallint not null; icb_code varchar(7) not null;"
    "icb_edi_code varchar(5) not null; icb_name varchar(80) = ''; icb_cause varchar(1);"
    "icb_spc varchar(4); icb_tx, icb_main_sang, icb_pos_sang, icb_doubt varchar(1);"
    "icb_billkwa varchar(3); icb_tmp1-icb_tmp3 varchar(10) = ''",
    "icb_regno,icb_kind,icb_ch_date,icb_seq"};
// cich: 72 columns
const Definition kCich{
    "ici_regno integer not null; ici_kind char(2) not null; ici_reg_date char(8) not null;"
    "ici_ch_date varchar(8) not null; ici_ptno varchar(15) not null;"
    "ici_medroom, ici_kwa varchar(3) not null; ici_seq smallint not null; ici_ch_seq smallint;"
    "ici_code, ici_edi_code varchar(10) not null; ici_name varchar(100); ici_div varchar(3);"
    "ici_dose varchar(10); ici_day varchar(3); ici_qty, ici_vdose varchar(10); ici_chkind varchar(1);"
    "ici_hang, ici_mok varchar(2) not null;"
    "ici_gubun1-ici_gubun3, ici_gubun33, ici_gubun35, ici_gubun36, ici_gubun39 varchar(1) not null;"
    "ici_gubun4-ici_gubun6 varchar(1); ici_dan, ici_kum integer not null; ici_idan, ici_ikum integer;"
    "ici_outkum smallint; ici_cs_dan integer; ici_excp varchar(2); ici_via_code varchar(20);"
    "ici_zcode, ici_jinact varchar(10); ici_apply varchar(8); ici_change, ici_lossadd varchar(1);"
    "ici_office varchar(80); ici_unit varchar(15); ici_confirm varchar(30); ici_durchk varchar(1);"
    "ici_durage varchar(3); ici_duragegu varchar(10); ici_sungbun varchar(9); ici_yakkind varchar(3);"
    "ici_class varchar(2); ici_sclass varchar(1); ici_pay_seq smallint; ici_refclaim varchar(1);"
    "ici_cancel_date datetime; ici_uid varchar(10); ici_jogubun char(2) not null;"
    "ici_speconfirm varchar(100); ici_shang, ici_smok varchar(2); ici_double, ici_chclaim varchar(1);"
    "ici_tmp1-ici_tmp9 varchar(10) = ''",
    "ici_regno,ici_kind,ici_ch_date,ici_seq"};
// cime: 8 columns
const Definition kCime{
    "icm_regno integer not null; icm_kind char(2) not null; icm_reg_date char(8) not null;"
    "icm_ptno varchar(15) not null; icm_jogubun char(2) not null; icm_seq smallint not null;"
    "icm_memo varchar(70); icm_mngrno varchar(1)",
    "icm_regno,icm_kind,icm_reg_date,icm_ptno,icm_jogubun,icm_seq"};

// Claim tables. A few columns carry the prefix of another table: sh00 has osr_nanchicode and
// cs0_tmp1-cs0_tmp6, sh23 ends with cs1_tmp1-cs1_tmp3. csr_regno is an integer defaulting to ''.
// swb1: 22 columns
const Definition kSwb1{
    "cb1_clmnum varchar(12) not null; cb1_ptno varchar(15) not null; cb1_jinday varchar(8) not null;"
    "cb1_cgu varchar(2) not null; cb1_hosnum varchar(10) not null; cb1_jogubun char(2) not null;"
    "cb1_cseq, cb1_seq smallint not null; cb1_swch char(1); cb1_wkyyyymm char(6); cb1_shenum char(5);"
    "cb1_ch_date varchar(8); cb1_kwa varchar(3); cb1_code varchar(7); cb1_edi_code varchar(5);"
    "cb1_name varchar(80) = ''; cb1_cause varchar(1); cb1_spc varchar(4);"
    "cb1_tx, cb1_main_sang, cb1_pos_sang, cb1_doubt varchar(1)",
    "cb1_clmnum,cb1_ptno,cb1_jinday,cb1_cgu,cb1_hosnum,cb1_jogubun,cb1_cseq,cb1_seq"};
// sh00: 57 columns
const Definition kSh00{
    "csr_clmnum varchar(12) not null; csr_ptno varchar(15) not null; csr_jinday varchar(8) not null;"
    "csr_cgu varchar(2) not null; csr_hosnum varchar(10) not null; csr_jogubun char(2) not null;"
    "csr_cseq smallint not null; csr_wkyyyymm char(6) not null; csr_swch char(1) not null;"
    "csr_shenum char(5) = ''; csr_akyulgu char(1) = ''; csr_kind char(2) = ''; csr_regno integer = '';"
    "csr_suname varchar(14) = ''; csr_resno char(13) = ''; csr_piname varchar(14) = '';"
    "csr_johapcd varchar(15) = ''; csr_johapnm varchar(40) = ''; csr_cardno varchar(15) = '';"
    "csr_gongsang char(1) = ''; csr_cen char(2) = ''; csr_jiping char(1) = '';"
    "csr_s_comnum varchar(20) = ''; csr_s_comname varchar(40) = ''; csr_s_jisa varchar(15) = '';"
    "csr_s_applyday varchar(8) = ''; csr_s_drugoutnum varchar(3) = '0'; csr_j_accnum varchar(20) = '';"
    "csr_j_carcode varchar(10) = ''; csr_sj_startday varchar(8) = '';"
    "csr_termst, csr_termed varchar(12) = ''; csr_sj_accday varchar(8) = '';"
    "csr_bonrate varchar(2) = ''; csr_bonratecd varchar(4) = ''; csr_mihonmo char(1) = 'N';"
    "csr_ipstartday, csr_ipendday varchar(8) = ''; csr_jinkwa, csr_chebangcnt varchar(3) = '';"
    "csr_editgu char(1) = ''; osr_nanchicode varchar(4) = ''; csr_ippath, csr_yoyanggu varchar(2) = '';"
    "csr_adrgjinilja varchar(8) = ''; csr_billgigan, csr_tmp1-csr_tmp5 varchar(16) = '';"
    "cs0_tmp1-cs0_tmp4 integer = 0; cs0_tmp5, cs0_tmp6 varchar(16) = ''",
    "csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq"};
// sh21: 80 columns
const Definition kSh21{
    "cs1_clmnum varchar(12) not null; cs1_ptno varchar(15) not null; cs1_jinday varchar(8) not null;"
    "cs1_cgu varchar(2) not null; cs1_hosnum varchar(10) not null; cs1_jogubun char(2) not null;"
    "cs1_cseq smallint not null; cs1_wkyyyymm char(6) not null; cs1_swch char(1) not null;"
    "cs1_shenum char(5); cs1_suname varchar(14); cs1_cen char(2); cs1_resno char(13); cs1_age smallint;"
    "cs1_piname varchar(14); cs1_mihonmo char(1) = 'N'; cs1_johapcd varchar(15);"
    "cs1_johapnm varchar(40); cs1_cardno varchar(15); cs1_kind char(2) = ''; cs1_regno integer not null;"
    "cs1_day char(62); cs1_gigan, cs1_ipsu, cs1_drugoutnum varchar(3) = '0'; cs1_chebangcnt varchar(3);"
    "cs1_termst, cs1_termed varchar(12); cs1_inday, cs1_outday varchar(8) = ''; cs1_jinkwa char(3) = '';"
    "cs1_firstipday varchar(8) = ''; cs1_jinresult char(1); cs1_gongsang varchar(1);"
    "cs1_vcdgu varchar(5) = ''; cs1_machchk varchar(1); cs1_s_comnum varchar(20);"
    "cs1_s_comname varchar(40); cs1_s_applyday varchar(8); cs1_j_swch char(1); cs1_j_accnum varchar(20);"
    "cs1_sj_accday varchar(8); cs1_bosw varchar(2); cs1_bom1 varchar(6); cs1_bom2 varchar(8);"
    "cs1_bom3 varchar(6); cs1_bom4 varchar(7); cs1_chsw varchar(2); cs1_chm1 varchar(6);"
    "cs1_chm2 varchar(8); cs1_chm3 varchar(6); cs1_chm4 varchar(7); cs1_nlsw varchar(2);"
    "cs1_nlm1 varchar(6); cs1_nlm2 varchar(8); cs1_nlm3 varchar(6); cs1_nlm4 varchar(7);"
    "cs1_rcvrlt varchar(10); cs1_snderrchk varchar(1); cs1_rcvtongilja, cs1_rcvsimcha varchar(8);"
    "cs1_resave varchar(2); cs1_jobeditgu varchar(1); cs1_uid varchar(10); cs1_editgu char(1);"
    "cs1_errgu char(1) = 'N'; cs1_memo varchar(200); cs1_nanchicode varchar(4) = '';"
    "cs1_ippath, cs1_yoyanggu varchar(2) = ''; cs1_adrgjinilja varchar(8) = ''; cs1_ipdiv2 char(1) = '';"
    "cs1_ipdiv3, cs1_billgigan, cs1_tmp1-cs1_tmp5 varchar(16) = ''; cs1_prncnt smallint = 0",
    "cs1_clmnum,cs1_ptno,cs1_jinday,cs1_cgu,cs1_hosnum,cs1_jogubun,cs1_cseq"};
// sh20: 61 columns
const Definition kSh20{
    "cs0_clmnum varchar(12) not null; cs0_ptno varchar(15) not null; cs0_jinday varchar(8) not null;"
    "cs0_cgu varchar(2) not null; cs0_hosnum varchar(10) not null; cs0_jogubun char(2) not null;"
    "cs0_cseq smallint not null; cs0_wkyyyymm char(6) not null; cs0_swch char(1) not null;"
    "cs0_shenum char(5); cs0_firstipday varchar(8) = ''; cs0_chojinnum varchar(1);"
    "cs0_jaejinnum varchar(2); cs0_choyajinnum varchar(1); cs0_jaeyajinnum varchar(2);"
    "cs0_chebangnum, cs0_rate varchar(3);"
    "cs0_sumh1, cs0_sumh2, cs0_ctsum3, cs0_mrisum, cs0_spesum, cs0_addkum, cs0_totkum, cs0_boninkum, cs0_billkum, cs0_jisukum, cs0_yaksum, cs0_dbs, cs0_jangkum, cs0_chogakum, cs0_nanchikum, cs0_bohuntotkum, cs0_bohunbillkum, cs0_2totkum, cs0_2boninkum, cs0_2billkum, cs0_2sutakdirkum, cs0_2simrltkum, cs0_2editkum1, cs0_2editkum2, cs0_2chogakum, cs0_2jintotkum, cs0_2bohunkum, cs0_2bhsimrltkum integer = 0;"
    "cs0_2akyulgu char(1); cs0_2dabulkum, cs0_2jangkum, cs0_2boninrekum, cs0_2boninchkum integer = 0;"
    "cs0_ipdivsw varchar(4) = ''; cs0_ipdiv1, cs0_ipdiv4, cs0_tmp1-cs0_tmp4 integer = 0;"
    "cs0_tmp5, cs0_tmp6 varchar(16) = ''; cs0_bohun100kum, cs0_bohunbikum integer = 0",
    "cs0_clmnum,cs0_ptno,cs0_jinday,cs0_cgu,cs0_hosnum,cs0_jogubun,cs0_cseq"};
// sh22: 16 columns
const Definition kSh22{
    "cs2_clmnum varchar(12) not null; cs2_ptno varchar(15) not null; cs2_jinday varchar(8) not null;"
    "cs2_cgu varchar(2) not null; cs2_hosnum varchar(10) not null; cs2_jogubun char(2) not null;"
    "cs2_cseq smallint not null; cs2_hang, cs2_mok varchar(3) not null; cs2_gubun1 char(1) not null;"
    "cs2_wkyyyymm char(6) not null; cs2_swch char(1) not null; cs2_shenum char(5); cs2_cnt smallint = 0;"
    "cs2_jinsum, cs2_hangsum integer = 0",
    "cs2_clmnum,cs2_ptno,cs2_jinday,cs2_cgu,cs2_hosnum,cs2_jogubun,cs2_cseq,cs2_hang,cs2_mok,cs2_gubun1"};
// sh23: 50 columns
const Definition kSh23{
    "cs3_clmnum varchar(12) not null; cs3_ptno varchar(15) not null; cs3_jinday varchar(8) not null;"
    "cs3_cgu varchar(2) not null; cs3_hosnum varchar(10) not null; cs3_jogubun char(2) not null;"
    "cs3_cseq smallint not null; cs3_linenum char(4) not null; cs3_wkyyyymm char(6) not null;"
    "cs3_swch char(1) not null; cs3_shenum char(5); cs3_hang, cs3_prnmok, cs3_edimok char(3) not null;"
    "cs3_sefhang, cs3_sefmok char(2) not null; cs3_gubun1 char(3); cs3_gubun2 char(3) not null;"
    "cs3_code, cs3_edicode varchar(10) not null; cs3_danga integer not null; cs3_div varchar(3);"
    "cs3_dose varchar(10); cs3_day varchar(3); cs3_qty varchar(10); cs3_linekum integer not null;"
    "cs3_confirm varchar(30); cs3_byunilja varchar(8); cs3_ediname varchar(70);"
    "cs3_exception varchar(2); cs3_startday, cs3_endday varchar(8); cs3_oldlinenum varchar(4) = '';"
    "cs3_rltjocd varchar(8); cs3_rltjokum varchar(9); cs3_rltjocdnm varchar(150);"
    "cs3_yakhyo, cs3_age varchar(3); cs3_office varchar(40);"
    "cs3_chisik, cs3_chisik2, cs3_chisik3 varchar(150) = ''; cs3_tmp1-cs3_tmp3 varchar(16) = '';"
    "cs3_rltjodose varchar(10) = ''; cs3_rltjoday varchar(3) = ''; cs1_tmp1-cs1_tmp3 varchar(16) = ''",
    "cs3_clmnum,cs3_ptno,cs3_jinday,cs3_cgu,cs3_hosnum,cs3_jogubun,cs3_cseq,cs3_linenum"};
// sh2p: 16 columns
const Definition kSh2p{
    "csp_clmnum varchar(12) not null; csp_ptno varchar(15) not null; csp_jinday varchar(8) not null;"
    "csp_cgu varchar(2) not null; csp_hosnum varchar(10) not null; csp_jogubun char(2) not null;"
    "csp_cseq smallint not null; csp_hang, csp_mok varchar(3) not null; csp_gubun1 char(1) not null;"
    "csp_wkyyyymm char(6) not null; csp_swch char(1) not null; csp_shenum char(5); csp_cnt smallint;"
    "csp_jinsum, csp_hangsum integer = 0",
    "csp_clmnum,csp_ptno,csp_jinday,csp_cgu,csp_hosnum,csp_jogubun,csp_cseq,csp_hang,csp_mok,csp_gubun1"};
// sh2w: 16 columns
const Definition kSh2w{
    "csw_clmnum varchar(12) not null; csw_ptno varchar(15) not null; csw_jinday varchar(8) not null;"
    "csw_cgu varchar(2) not null; csw_hosnum varchar(10) not null; csw_jogubun char(2) not null;"
    "csw_cseq smallint not null; csw_danwigu char(2) not null; csw_seq smallint not null;"
    "csw_wkyyyymm char(6) not null; csw_swch char(1) not null; csw_shenum char(5);"
    "csw_chjo varchar(70) = ''; csw_chebanglin varchar(4) = ''; csw_gu char(5) = '';"
    "csw_chebangno varchar(13) = ''",
    "csw_clmnum,csw_ptno,csw_jinday,csw_cgu,csw_hosnum,csw_jogubun,csw_cseq,csw_danwigu,csw_seq"};
// shmt: 16 columns
const Definition kShmt{
    "cmt_clmnum varchar(12) not null; cmt_ptno varchar(15) not null; cmt_jinday varchar(8) not null;"
    "cmt_cgu varchar(2) not null; cmt_hosnum varchar(10) not null; cmt_jogubun char(2) not null;"
    "cmt_cseq smallint not null; cmt_pub_date char(8) not null; cmt_pub_seq char(5) not null;"
    "cmt_wkyyyymm char(6) not null; cmt_swch char(1) not null; cmt_shenum char(5);"
    "cmt_ch_gubun char(1) not null; cmt_name varchar(14); cmt_resno varchar(13); cmt_ch_day varchar(3)",
    "cmt_clmnum,cmt_ptno,cmt_jinday,cmt_cgu,cmt_hosnum,cmt_jogubun,cmt_cseq,cmt_pub_date,cmt_pub_seq"};
// shdt: 29 columns
const Definition kShdt{
    "cdt_clmnum varchar(12) not null; cdt_ptno varchar(15) not null; cdt_jinday varchar(8) not null;"
    "cdt_cgu varchar(2) not null; cdt_hosnum varchar(10) not null; cdt_jogubun char(2) not null;"
    "cdt_cseq smallint not null; cdt_wkyyyymm char(6) not null; cdt_swch char(1) not null;"
    "cdt_shenum char(5); cdt_pub_date char(8) not null; cdt_pub_seq char(5) not null;"
    "cdt_ch_seq smallint not null; cdt_yakgu, cdt_gubun3, cdt_gubun6 char(1); cdt_edi_code varchar(10);"
    "cdt_edi_name varchar(50); cdt_qty varchar(10); cdt_div varchar(3); cdt_ilto varchar(10);"
    "cdt_chto varchar(3); cdt_excp varchar(2); cdt_office varchar(40); cdt_change varchar(1);"
    "cdt_ch_code varchar(10); cdt_via varchar(50); cdt_double, cdt_confirm varchar(1)",
    "cdt_clmnum,cdt_ptno,cdt_jinday,cdt_cgu,cdt_hosnum,cdt_jogubun,cdt_cseq,cdt_pub_date,cdt_pub_seq,cdt_ch_seq"};
// sb31: 49 columns
const Definition kSb31{
    "cs1_clmnum varchar(12) not null; cs1_cseq smallint not null; cs1_hosnum varchar(10) not null;"
    "cs1_wkyyyymm char(6) not null; cs1_swch char(1) not null; cs1_shenum char(5) not null;"
    "cs1_ptno varchar(15) not null; cs1_suname varchar(14); cs1_resno char(13); cs1_piname varchar(14);"
    "cs1_jogubun char(2); cs1_johapcd varchar(15); cs1_johapnm varchar(40); cs1_cardno varchar(15);"
    "cs1_gigan, cs1_ilsu, cs1_toyaksu varchar(3); cs1_exception varchar(2);"
    "cs1_checnt, cs1_cheilsu varchar(3); cs1_bohoja varchar(1); cs1_drugoutnum varchar(3);"
    "cs1_gubun varchar(1); cs1_termst, cs1_termed varchar(12); cs1_inday, cs1_outday varchar(8);"
    "cs1_jinkwa char(3); cs1_jinresult, cs1_gongsang varchar(1); cs1_bosw varchar(2);"
    "cs1_bom1 varchar(6); cs1_bom2 varchar(8); cs1_bom3 varchar(6); cs1_bom4 varchar(7);"
    "cs1_chsw varchar(2); cs1_chm1 varchar(6); cs1_chm2 varchar(8); cs1_chm3 varchar(6);"
    "cs1_chm4 varchar(7); cs1_rcvrlt varchar(10); cs1_snderrchk varchar(1);"
    "cs1_rcvtongilja, cs1_rcvsimcha varchar(8); cs1_resave varchar(2); cs1_uid varchar(10);"
    "cs1_editgu varchar(1); cs1_errgu varchar(1) = 'N'; cs1_memo varchar(200)",
    "cs1_clmnum,cs1_cseq,cs1_hosnum"};
// sb30: 19 columns
const Definition kSb30{
    "cs0_clmnum varchar(12) not null; cs0_cseq smallint not null; cs0_hosnum varchar(10) not null;"
    "cs0_wkyyyymm char(6) not null; cs0_swch char(1) not null; cs0_shenum char(5) not null;"
    "cs0_ptno varchar(15) not null; cs0_jogubun char(2);"
    "cs0_totkum, cs0_boninkum, cs0_billkum, cs0_dbs, cs0_jangkum, cs0_chogakum, cs0_ipdivsw, cs0_ipdiv1-cs0_ipdiv4 integer = 0",
    "cs0_clmnum,cs0_cseq,cs0_hosnum"};
// sbb1: 15 columns
const Definition kSbb1{
    "cb1_clmnum varchar(12) not null; cb1_cseq smallint not null; cb1_hosnum varchar(10) not null;"
    "cb1_seq smallint not null; cb1_wkyyyymm char(6) not null; cb1_swch char(1) not null;"
    "cb1_shenum char(5) not null; cb1_ptno varchar(15) not null; cb1_jogubun char(2);"
    "cb1_ch_date varchar(8) not null; cb1_kwa varchar(3) not null; cb1_code varchar(7) not null;"
    "cb1_edi_code varchar(5) not null; cb1_name varchar(80) = ''; cb1_main_sang varchar(1) = ''",
    "cb1_clmnum,cb1_cseq,cb1_hosnum,cb1_seq"};
// sb3w: 13 columns
const Definition kSb3w{
    "csw_clmnum varchar(12) not null; csw_cseq smallint not null; csw_hosnum varchar(10) not null;"
    "csw_danwigu char(2) not null; csw_seq smallint not null; csw_wkyyyymm char(6) not null;"
    "csw_swch char(1) not null; csw_shenum char(5); csw_ptno varchar(15) not null; csw_jogubun char(2);"
    "csw_chjo varchar(70) = ''; csw_chebanglin varchar(4) = ''; csw_gu char(5) = ''",
    "csw_clmnum,csw_cseq,csw_hosnum,csw_danwigu,csw_seq"};
// sbmt: 14 columns
const Definition kSbmt{
    "cmt_clmnum varchar(12) not null; cmt_cseq smallint not null; cmt_hosnum varchar(10) not null;"
    "cmt_pub_date char(8) not null; cmt_pub_seq char(5) not null; cmt_wkyyyymm char(6) not null;"
    "cmt_swch char(1) not null; cmt_shenum char(5) not null; cmt_ptno varchar(15) not null;"
    "cmt_jogubun char(2); cmt_ch_gubun char(1) not null; cmt_name varchar(14); cmt_resno varchar(13);"
    "cmt_ch_day varchar(3)",
    "cmt_clmnum,cmt_cseq,cmt_hosnum,cmt_pub_date,cmt_pub_seq"};
// errorls: 20 columns
const Definition kErrorls{
    "cer_clmnum varchar(12) not null; cer_ptno varchar(15) not null; cer_jinday varchar(8) not null;"
    "cer_cgu varchar(2) not null; cer_hosnum varchar(10) not null; cer_jogubun char(2) not null;"
    "cer_cseq, cer_seq smallint not null; cer_gubun char(1) = ''; cer_errgu varchar(3) = '';"
    "cer_iwgu char(1) = ''; cer_code varchar(10) = ''; cer_ch_date char(8) = '';"
    "cer_chamjo1, cer_chamjo2 varchar(200) = ''; cer_swch char(1) = ''; cer_wkyyyymm char(6) = '';"
    "cer_shenum char(5) = ''; cer_chkgu, cer_kind char(1) = ''",
    "cer_clmnum,cer_ptno,cer_jinday,cer_cgu,cer_hosnum,cer_jogubun,cer_cseq,cer_seq"};

const std::vector<YearSetTable> kSet = {
    {"ocswb1", kOcswb1.columns, kOcswb1.key},   {"ocswco", kOcswco.columns, kOcswco.key},
    {"ocswch", kOcswch.columns, kOcswch.key},   {"chmt", kChmt.columns, kChmt.key},
    {"chdt", kChdt.columns, kChdt.key},         {"ocsme", kOcsme.columns, kOcsme.key},
    {"cib1", kCib1.columns, kCib1.key},         {"cich", kCich.columns, kCich.key},
    {"cime", kCime.columns, kCime.key},         {"bakocswb1", kOcswb1.columns, kOcswb1.key},
    {"bakocswch", kOcswch.columns, kOcswch.key}, {"bakcib1", kCib1.columns, kCib1.key},
    {"bakcich", kCich.columns, kCich.key},      {"swb1", kSwb1.columns, kSwb1.key},
    {"sh00", kSh00.columns, kSh00.key},         {"sh21", kSh21.columns, kSh21.key},
    {"sh20", kSh20.columns, kSh20.key},         {"sh22", kSh22.columns, kSh22.key},
    {"sh23", kSh23.columns, kSh23.key},         {"sh2p", kSh2p.columns, kSh2p.key},
    {"sh2w", kSh2w.columns, kSh2w.key},         {"shmt", kShmt.columns, kShmt.key},
    {"shdt", kShdt.columns, kShdt.key},         {"sb31", kSb31.columns, kSb31.key},
    {"sb30", kSb30.columns, kSb30.key},         {"sbb1", kSbb1.columns, kSbb1.key},
    {"sb3w", kSb3w.columns, kSb3w.key},         {"sbmt", kSbmt.columns, kSbmt.key},
    {"errorls", kErrorls.columns, kErrorls.key},
};

constexpr const char* kNaewon = "onw_regno,onw_ch_date,onw_kind,onw_kwa";
constexpr const char* kSh00ByClaim = "csr_clmnum,csr_jinday,csr_hosnum,csr_cseq,csr_ptno,csr_cgu,csr_jogubun";
constexpr const char* kSh00ByPatient = "csr_ptno,csr_cgu,csr_jogubun,csr_clmnum,csr_jinday,csr_hosnum,csr_cseq";

// A foreign key, or an index when it has no parent; "YYYY" stands for the year. The columns of
// a key pair with the parent's in the order written.
struct Relation {
    const char* table;
    const char* name;
    const char* columns;
    const char* parent = nullptr;
    const char* parentColumns = nullptr;
};

const Relation kRelations[] = {
    {"ocswb1YYYY", "naewon_fk", "owb_regno,owb_ch_date,owb_kind,owb_kwa", "naewon", kNaewon},
    {"ocswcoYYYY", "naewon_fk", "owo_regno,owo_ch_date,owo_kind,owo_kwa", "naewon", kNaewon},
    {"ocswchYYYY", "naewon_fk", "owc_regno,owc_ch_date,owc_kind,owc_kwa", "naewon", kNaewon},
    {"ocswchYYYY", "ocswchYYYY_idx1", "owc_reg_date,owc_ptno,owc_kwa,owc_jogubun"},
    {"chdtYYYY", "chmtYYYY_fk1", "odt_pub_date,odt_mngrno,odt_pub_seq", "chmtYYYY", "omt_pub_date,omt_mngrno,omt_pub_seq"},
    {"chdtYYYY", "chdtYYYY_idx1", "odt_regno"},
    {"cib1YYYY", "naewon_fk", "icb_regno,icb_ch_date,icb_kind,icb_kwa", "naewon", kNaewon},
    {"cichYYYY", "naewon_fk", "ici_regno,ici_ch_date,ici_kind,ici_kwa", "naewon", kNaewon},
    // Single tables: each year's build adds its own key from them.
    {"jiperrorls", "jiperrorlsYYYY_fk", "cer_cseq,cer_clmnum,cer_hosnum", "sb31YYYY", "cs1_cseq,cs1_clmnum,cs1_hosnum"},
    {"shmach", "shmachYYYY_fk", "cma_ptno,cma_cgu,cma_jogubun,cma_clmnum,cma_jinday,cma_hosnum,cma_cseq", "sh00YYYY",
     kSh00ByPatient},
    {"bakocswb1YYYY", "baknaewon_fk", "owb_regno,owb_ch_date,owb_kind,owb_kwa", "baknaewon", kNaewon},
    {"bakocswchYYYY", "baknaewon_fk", "owc_regno,owc_ch_date,owc_kind,owc_kwa", "baknaewon", kNaewon},
    {"bakocswchYYYY", "bakocswchYYYY_idx1", "owc_reg_date,owc_ptno,owc_kwa,owc_jogubun"},
    {"bakcib1YYYY", "baknaewon_fk", "icb_regno,icb_ch_date,icb_kind,icb_kwa", "baknaewon", kNaewon},
    {"bakcichYYYY", "baknaewon_fk", "ici_regno,ici_ch_date,ici_kind,ici_kwa", "baknaewon", kNaewon},
    {"swb1YYYY", "swb1YYYY_fk", "cb1_clmnum,cb1_jinday,cb1_hosnum,cb1_cseq,cb1_ptno,cb1_cgu,cb1_jogubun", "sh00YYYY",
     kSh00ByClaim},
    {"sh21YYYY", "sh21YYYY_fk", "cs1_clmnum,cs1_jinday,cs1_hosnum,cs1_cseq,cs1_ptno,cs1_cgu,cs1_jogubun", "sh00YYYY",
     kSh00ByClaim},
    {"sh20YYYY", "sh20YYYY_fk", "cs0_ptno,cs0_cgu,cs0_jogubun,cs0_clmnum,cs0_jinday,cs0_hosnum,cs0_cseq", "sh00YYYY",
     kSh00ByPatient},
    {"sh22YYYY", "sh22YYYY_fk", "cs2_ptno,cs2_cgu,cs2_jogubun,cs2_clmnum,cs2_jinday,cs2_hosnum,cs2_cseq", "sh00YYYY",
     kSh00ByPatient},
    {"sh23YYYY", "sh23YYYY_fk", "cs3_clmnum,cs3_jinday,cs3_hosnum,cs3_cseq,cs3_ptno,cs3_cgu,cs3_jogubun", "sh00YYYY",
     kSh00ByClaim},
    {"sh23YYYY", "sh23YYYY_idx1", "cs3_clmnum,cs3_shenum,cs3_sefhang,cs3_sefmok,cs3_linekum,cs3_edicode"},
    {"sh2pYYYY", "sh2pYYYY_fk", "csp_ptno,csp_cgu,csp_jogubun,csp_clmnum,csp_jinday,csp_hosnum,csp_cseq", "sh00YYYY",
     kSh00ByPatient},
    {"sh2wYYYY", "sh2wYYYY_fk", "csw_clmnum,csw_jinday,csw_hosnum,csw_cseq,csw_ptno,csw_cgu,csw_jogubun", "sh00YYYY",
     kSh00ByClaim},
    {"shmtYYYY", "shmtYYYY_fk", "cmt_ptno,cmt_cgu,cmt_jogubun,cmt_clmnum,cmt_jinday,cmt_hosnum,cmt_cseq", "sh00YYYY",
     kSh00ByPatient},
    {"shdtYYYY", "shdtYYYY_fk", "cdt_clmnum,cdt_jinday,cdt_hosnum,cdt_cseq,cdt_ptno,cdt_cgu,cdt_jogubun", "sh00YYYY",
     kSh00ByClaim},
    {"sb30YYYY", "sb31YYYY_fk", "cs0_cseq,cs0_clmnum,cs0_hosnum", "sb31YYYY", "cs1_cseq,cs1_clmnum,cs1_hosnum"},
    {"sbb1YYYY", "sb31YYYY_fk", "cb1_clmnum,cb1_hosnum,cb1_cseq", "sb31YYYY", "cs1_clmnum,cs1_hosnum,cs1_cseq"},
    {"sbb1YYYY", "sbb1YYYY_idx1", "cb1_hosnum,cb1_wkyyyymm,cb1_swch,cb1_ptno"},
    {"sb3wYYYY", "sb31YYYY_fk", "csw_clmnum,csw_hosnum,csw_cseq", "sb31YYYY", "cs1_clmnum,cs1_hosnum,cs1_cseq"},
    {"sbmtYYYY", "sb31YYYY_fk", "cmt_cseq,cmt_clmnum,cmt_hosnum", "sb31YYYY", "cs1_cseq,cs1_clmnum,cs1_hosnum"},
};

// The claim statement's detail tables as the set first makes its trigger: the year copy's
// trigger adds shmm and error of the year.
const std::vector<ShenumTarget> kSh00Targets = {
    {"swb1", "cb1"}, {"sh20", "cs0"}, {"sh21", "cs1"}, {"sh22", "cs2"}, {"sh23", "cs3"},  {"sh2p", "csp"},
    {"sh2w", "csw"}, {"shmt", "cmt"}, {"shdt", "cdt"}, {"shmach", "cma", false},           {"errorls", "cer", false}};

QString withYear(const char* name, const QString& year) {
    return QString::fromLatin1(name).replace(QLatin1String("YYYY"), year);
}

QString indexText(const Relation& r, const QString& year) {
    QStringList columns;
    for (const QString& c : QString::fromLatin1(r.columns).split(',')) columns << '"' + c + "\" ASC";
    return QStringLiteral("CREATE INDEX \"") + withYear(r.name, year) + QStringLiteral("\" ON \"DBA\".\"") +
           withYear(r.table, year) + QStringLiteral("\" (") + columns.join(',') + ')';
}

QString progressText(const QString& year) { return year + QStringLiteral("년도 테이블 작업을 진행중 입니다. "); }

// One table of the set: created when missing; one that exists keeps its columns and rows.
void createStep(form::TForm1& f, const YearSetTable& t, const QString& year) {
    const QString name = QString::fromLatin1(t.base) + year;
    form::TableListScope list(f);
    form::progress(f, progressText(year), form::Labels::MainOne);
    f.Chk_Table(name);
    if (f.TableFound == QLatin1String("Y") && !f.Chk_TableEmpty(name)) return;
    // Nothing is dropped: an existing empty table refuses the create and stays as it is.
    try {
        form::guarded(f.qry_Field, yearSetCreateText(t, year));
    } catch (const db::Error&) {
        throw;   // a failure of the server itself ends the run
    } catch (const std::exception&) {
        form::appendErrLog(QStringLiteral("- ") + name + QStringLiteral(" 테이블을 생성하는 중 오류발생."));
    }
}

}  // namespace

const std::vector<YearSetTable>& yearSetTables() { return kSet; }

QString yearSetCreateText(const YearSetTable& t, const QString& year) {
    return form::createTableText(QString::fromLatin1(t.base) + year, QString::fromLatin1(t.columns),
                                   QString::fromLatin1(t.key));
}

QStringList yearSetKeyTexts(const QString& year) {
    QStringList out;
    for (const Relation& r : kRelations)
        out << (r.parent ? yearForeignKeyText({r.table, r.name, r.columns, r.parent, r.parentColumns}, year)
                         : indexText(r, year));
    return out;
}

void Build_YearSet(form::TForm1& f, const QString& year, const std::vector<YearSetTable>& tables) {
    for (const YearSetTable& t : tables) createStep(f, t, year);
    // Sent on every build, whatever became of the tables: what exists already is refused.
    for (const QString& sql : yearSetKeyTexts(year)) form::guarded(f.qry_Field, sql);
    // A trigger naming a missing table is refused, which would leave the head without any: each
    // names the detail tables that exist, and takes one made after it on a later build.
    keepOrWidenSetTrigger(f, year, true, sb31ShenumTargets());
    keepOrWidenSetTrigger(f, year, false, kSh00Targets);
}

void Add_Table2009(form::TForm1& f) { Build_YearSet(f, QStringLiteral("2009"), kSet); }
void Add_Table2003(form::TForm1& f) { Build_YearSet(f, QStringLiteral("2003"), kSet); }
void Add_Table2004(form::TForm1& f) { Build_YearSet(f, QStringLiteral("2004"), kSet); }

void Table20032004Box(form::TForm1& f) {
    Add_Table2003(f);
    Add_Table2004(f);
}

}  // namespace yearly
