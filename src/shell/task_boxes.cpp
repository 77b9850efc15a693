// The runner's 171 task boxes, in the order the runner visits them.
#include "shell/task_boxes.h"

#include "fees/stnd_periods.h"
#include "prices/drug_codes2011.h"
#include "refcodes/fixed_rows.h"
#include "refcodes/vital_triggers.h"
#include "tables/dur_prescno.h"
#include "tables/messenger.h"
#include "tables/certificate_tables.h"
#include "tables/claim_errors.h"
#include "tables/patient_record.h"
#include "tables/payment_tables.h"
#include "tables/prescription_tables.h"
#include "tables/temp_work_tables.h"
#include "tables/prescription_rebuild.h"
#include "tables/reference_reloads.h"
#include "tables/yearend_receipt.h"
#include "tables/work_tables.h"
#include "yearly/year_past_field.h"
#include "yearly/year_relations.h"

namespace shell {

const std::vector<TaskBox>& taskBoxes() {
    static const std::vector<TaskBox> boxes = {
        {"chkNanchi", "희귀난치Table", false, nullptr},  // 1
        {"chkHangmok", "자체코드항목정리", false, nullptr},  // 2
        {"chkJonginfo", "종별추가", false, nullptr},  // 3
        {"chkOrlin", "Orlin 데이타정리", false, nullptr},  // 4
        {"chk_VCode200806", "특정코드추가200806", false, nullptr},  // 5
        {"chkAkyulgu", "의료급여 akyulgu", true, nullptr},  // 6
        {"chkSusinTbl", "수신변환Table", false, nullptr},  // 7
        {"chk200807suga", "7월수가추가", false, nullptr},  // 8
        {"chkJanggi", "장기요양기관 진료구분", false, nullptr},  // 9
        {"chkSanjae2008", "산재2008양식", false, nullptr},  // 10
        {"chk_YdrgCal2008", "2008DRG수가 Update", false, nullptr},  // 11
        {"chkPayDG", "응급대불,공상필드추가", false, nullptr},  // 12
        {"chkPacs_Infinity", "PACS인피니트 테이블추가", false, nullptr},  // 13
        {"chkDupli", "중복처방테이블추가", false, nullptr},  // 14
        {"chkJiwon", "진료지원 관련추가", true, nullptr},  // 15
        {"chkIpwon", "입원차트관련추가", false, nullptr},  // 16
        {"chkRevpt", "예약테이블추가", false, nullptr},  // 17
        {"chkMyung", "차트명세서출력", false, nullptr},  // 18
        {"chkDocDaijang", "증명서 출력대장", false, nullptr},  // 19
        {"chkJiwonMng", "진료지원 권한관리", false, nullptr},  // 20
        {"chkOpTable", "수술실 관련 테이블", false, nullptr},  // 21
        {"chkTable2009", "2009년 테이블추가", false, nullptr},  // 22
        {"chkQualify", "자격일련번호 정리", true, nullptr},  // 23
        {"chkSujijung", "수탁기관/의뢰기관 테이블", false, nullptr},  // 24
        {"chkSerious", "건강보험 중증진료등록신청서", false, tables::Add_SeriousTable},  // 25
        {"chkSinche2008", "신체검사2008년", false, nullptr},  // 26
        {"chkSang2009", "2009년 상병", false, nullptr},  // 27
        {"chkEcheinfo", "전자처방전", false, nullptr},  // 28
        {"chk20032004", "2003~2004년 테이블추가", false, nullptr},  // 29
        {"chkTmpsh", "청구Temp테이블생성", false, &tables::Add_TmpshTable},  // 30
        {"chkErrorYYYY", "청구 에러 연단위 테이블", false, &tables::Add_ErrorYearTable},  // 31
        {"chkOffice", "제약회사 통계Table", false, &tables::Add_StatOfficeTable},  // 32
        {"chkYsG", "공지사항/영상관리테이블추가", false, nullptr},  // 33
        {"chkSight", "검안실 Table추가", false, nullptr},  // 34
        {"chkHangchg", "진찰,조제,주사,식대항목변경", false, nullptr},  // 35
        {"chk5Selfcd", "입원료 5단코드", true, nullptr},  // 36
        {"chkFamily", "가족관리", false, &tables::Add_FamilyTemp},  // 37
        {"chk_200904Stnd", "20090401기준정보추가", false, &fees::Add_Stnd20090401},  // 38
        {"chkObgy", "출산관련정보", false, nullptr},  // 39
        {"chkJinkwa", "진료과 정보수정", false, nullptr},  // 40
        {"chkSpeccode", "청구특정코드(JT001)", false, nullptr},  // 41
        {"chkCrmAdd", "CRM테이블추가", false, nullptr},  // 42
        {"chk200904Injung", "200904인증관련", false, nullptr},  // 43
        {"chkInjungMng", "인증번호관리", false, nullptr},  // 44
        {"chk_VCode200905", "특정코드추가200905", false, nullptr},  // 45
        {"chk_200906Stnd", "20090601기준정보추가", false, &fees::Add_Stnd20090601},  // 46
        {"chk_csungbun", "중복처방관련 Table추가", false, tables::Add_CsungbunTable},  // 47
        {"chkSangDeldate", "상병 삭제일자", false, nullptr},  // 48
        {"chk_JangaeJin", "장애진단서", false, &tables::Add_JangaeTable},  // 49
        {"chkAdrg", "환자평가표", false, nullptr},  // 50
        {"chkDiskTbl", "디스켓청구 테이블생성", false, &tables::Add_DiskNumTable},  // 51
        {"chkSuga_5", "수가5단코드 올리기", true, nullptr},  // 52
        {"chkSuga_Gumsa", "검사코드 위탁검사 올리기", true, nullptr},  // 53
        {"chkBaseLast", "최종 자체코드Table추가", false, &tables::Add_LastcodeTable},  // 54
        {"chkYearAdd", "", true, &yearly::YearAddBox},  // 55
        {"chkPastField", "과거필드추가", true, &yearly::PastFieldBox},  // 56
        {"chk_VCode200907", "특정코드추가200907", false, nullptr},  // 57
        {"chk_200907Stnd", "20090701기준정보추가", false, &fees::Add_Stnd20090701},  // 58
        {"chkVcodeJindan", "산정특례등록신청서", false, &tables::Add_VcodeJindanTable},  // 59
        {"chkDocu5", "증명서 6종추가", false, &tables::Add_Docu6Table},  // 60
        {"chkDrg", "DRG관련 테이블추가", false, &tables::Add_DrgTable},  // 61
        {"chkGumsaCo", "검사증상정보 테이블추가", false, tables::Add_ExamcoTable},  // 62
        {"chkSusin", "산재수신코드", true, &tables::Load_CSusin},  // 63
        {"chkVitalTrigger", "바이탈항 트리거추가", false, &refcodes::Alter_VitalTrigger},  // 64
        {"chkJonggum", "종검 Table추가", true, nullptr},  // 65
        {"chkSunapMe", "수납참조 Table", false, &tables::Add_SunapMeTable},  // 66
        {"chkHangmokDt", "항목코드추가", false, &refcodes::Add_HangmokDt},  // 67
        {"chkImage", "영상관련 Table", false, nullptr},  // 68
        {"chkCardtot", "카드 테이블추가", false, &tables::Add_CardTable},  // 69
        {"chkChgName", "수가 명칭 바꾸기", true, nullptr},  // 70
        {"chkPayment00", "수납Payment00 테이블추가", false, &tables::Add_Payment00Table},  // 71
        {"chkPost", "우편번호", true, &tables::Load_Post},  // 72
        {"chkPacs", "팍스 테이블추가", true, nullptr},  // 73
        {"chkEndo", "내시경 테이블추가", false, nullptr},  // 74
        {"chkSusin2", "수신코드", true, &tables::Susin2Box},  // 75
        {"chkPaymentAdd", "수납대장 권한추가", false, nullptr},  // 76
        {"chkBonun60", "보훈 60%감면 정리", false, nullptr},  // 77
        {"chkPat_nae", "내원건수 관리테이블추가", false, &tables::Add_PatNaewonTable},  // 78
        {"chkYearVou", "연말영수증 발급테이블추가", false, &tables::Add_YearVouTable},  // 79
        {"chkPatMemo", "환자메모 테이블추가", false, &tables::Add_PatMemoTable},  // 80
        {"chkMuliInfo", "물리치료 처방정보", false, nullptr},  // 81
        {"chkSelfBidan", "자체코드 비급여단가 정리", false, nullptr},  // 82
        {"chkSelfcdDel", "자체코드 미사용 코드정리", false, nullptr},  // 83
        {"chk_VCode2010", "특정코드(Vcode)2010", false, nullptr},  // 84
        {"chkYakaMach", "약가 KD코드매치", false, nullptr},  // 85
        {"chkgunro_jindan", "근로능력평가용 진단서", false, &tables::Add_GunroJindanTable},  // 86
        {"chkGonghyu2010", "2010년 공휴일추가", false, &refcodes::Update_Gonghyu2010},  // 87
        {"chk_jiperrchkgu", "집계시 오류점검 테이블", false, &tables::Add_JiperrchkguTable},  // 88
        {"chkYaka2010", "2010년 삭제약가작업", false, nullptr},  // 89
        {"chkTool20104", "2010툴작업4", false, nullptr},  // 90
        {"chkNanchiSang2010", "희귀난치상병등록2010", true, nullptr},  // 91
        {"chkCashbag", "Cashbag테이블추가", false, &tables::Add_CashbagTable},  // 92
        {"chkYPharm", "약국수가 올리기", true, nullptr},  // 93
        {"chkChronic", "만성질환 테이블추가", false, &tables::Add_ChronicTable},  // 94
        {"chkCretem", "크레템 테이블추가", false, tables::Add_CretemTable},  // 95
        {"chkJongStnd", "종병 기준정보 올리기", true, nullptr},  // 96
        {"chkSugaDanwi", "2010년1월이후수가 추가", false, nullptr},  // 97
        {"chkJungsinHang", "2010년02월툴작업2", false, nullptr},  // 98
        {"chkAL769", "AL769, AL869단가추가", false, nullptr},  // 99
        {"chkFlu20100315", "신종플루 수가변경(100315)", false, nullptr},  // 100
        {"chkSlefchg_Yoyang", "AB001,AB002항목변경", false, nullptr},  // 101
        {"chkYoyangSuga_2", "요양병원 8등급수가삭제", false, nullptr},  // 102
        {"chkHanBang", "한방관련 추가", true, &refcodes::Add_HanbangKwa},  // 103
        {"chk_SugaJong", "수가 분류 추가", true, nullptr},  // 104
        {"chk_ChgJiwonKey", "진료지원 키 변경(병동)", true, nullptr},  // 105
        {"chk20100701suga", "201007변경수가추가", false, nullptr},  // 106
        {"chkByungdong_pgid", "병동 권한관리 추가", true, nullptr},  // 107
        {"chkYDrgcal", "DRG수가 추가", true, nullptr},  // 108
        {"chkObgy201007", "201007 산부인과변경", false, nullptr},  // 109
        {"chkNeuro_Jindan", "신경학적 테이블추가", false, nullptr},  // 110
        {"chkOpentime", "개문시간 테이블추가", false, &tables::Add_OpentimeTable},  // 111
        {"chkOcsico", "입원증상 테이블추가", true, tables::Add_OcsicoTable},  // 112
        {"chkTool201007_2", "201007_2툴작업(시간,F3)", false, nullptr},  // 113
        {"chkDrg080Add", "DRG 080 인증번호추가", false, nullptr},  // 114
        {"chkKocesCard", "코세스 카드사 올리기", false, nullptr},  // 115
        {"chkByungdong_Hwanja", "병동 환자 등록", true, nullptr},  // 116
        {"chkBfsimsa", "사전심사 테이블 작업", false, nullptr},  // 117
        {"chkChungOff", "청구관리 추가 테이블", false, &tables::Add_ChungOffTable},  // 118
        {"chkGonghyu2011", "2011년 공휴일작업", false, &refcodes::Update_Gonghyu2011},  // 119
        {"chkPurchase", "구입관리 테이블추가", false, &tables::Add_PurchaseTable},  // 120
        {"chkAA900", "AA900 단가추가(20100131)", true, nullptr},  // 121
        {"chkInjungMng080", "인증번호관리(080)", false, nullptr},  // 122
        {"chkE1Sutak", "이원수탁연동 테이블추가", false, &tables::Add_E1SutakTable},  // 123
        {"chkVacAddDat", "예방접종 추가데이타 로드", true, nullptr},  // 124
        {"chkSh00Del", "집계테이블 정리", false, &tables::Del_Sh00TmpField},  // 125
        {"chkDataBackup", "2중데이타 백업테이블추가", false, &tables::Add_DataBackupTable},  // 126
        {"chkSang2011", "2011년 상병작업", true, nullptr},  // 127
        {"chkVCode2011", "2011년 VCode작업", true, nullptr},  // 128
        {"chkWoonDong", "운동치료 추가테이블", true, nullptr},  // 129
        {"chkSugakind", "수가분류작업", true, nullptr},  // 130
        {"chkCastGroupcd", "캐스트묶음코드", false, tables::Add_CastcdTable},  // 131
        {"chkStnd2011", "2011년 기준정보추가", true, &fees::Add_Stnd2011},  // 132
        {"chkYsangOld_Ysang", "상병명칭 구명칭으로", true, nullptr},  // 133
        {"chkStock", "재고관리 테이블추가", true, &tables::Add_StockTable},  // 134
        {"chkSusin081", "081수신관련 테이블추가", false, &tables::Add_Susin081Table},  // 135
        {"chkSelfSangNm2011", "2011상병명칭 일련번호 작은것으로 정리", true, nullptr},  // 136
        {"chkEdiCodeUpdate", "상병-입원6자리 edi코드=자체코드", false, nullptr},  // 137
        {"chkDelJaeryo2011", "2011삭제 재료대 체크작업", false, nullptr},  // 138
        {"chkSmssnd", "사내메신저 테이블추가", true, &tables::Add_SmssndTable},  // 139
        {"chkXrayco", "방사선 증상 테이블추가", true, &tables::Add_XraycoTable},  // 140
        {"chkDaegiMedroom", "진료대기자 진료실정보", true, &tables::Add_DaegiMedroomTable},  // 141
        {"chkSangCode2011", "2011년 완전상병->불완전상병", true, nullptr},  // 142
        {"chkDelDaecode", "2011년 삭제상병 작업", true, nullptr},  // 143
        {"chkYakaSangDanga", "약가단가 상한가 작업", false, nullptr},  // 144
        {"chkDur_Prescno", "처방전간 DUR 발급번호", true, &tables::Add_DurPrescnoTable},  // 145
        {"chkSangName2011", "2011년 상병명칭 수정작업", true, nullptr},  // 146
        {"chkMtDtDur", "처방전 발급번호 정리", false, &tables::Update_MtDtDur},  // 147
        {"chkDUR081No", "DUR081 인증번호 작업", false, nullptr},  // 148
        {"chkSang20110420", "2011년 수정상병작업(110420)", true, nullptr},  // 149
        {"chkHnipDoc", "HNIP 확인발급 테이블추가", true, nullptr},  // 150
        {"chkXrayDoc2", "방사선소견2 테이블추가", true, nullptr},  // 151
        {"chkPandocMngr", "판독실 권한 추가", true, &tables::Add_PandocPgid},  // 152
        {"chkSinche_child", "어린이집 건강검진", true, nullptr},  // 153
        {"chkYoungyang", "영양실 테이블추가", true, nullptr},  // 154
        {"chkguyeojehan", "급여제한여부조회서", true, nullptr},  // 155
        {"chkCichJiwon", "퇴원수납 진료지원 필드", true, nullptr},  // 156
        {"chkAddTrigger2008", "2008년도 트리거 추가", true, &yearly::AddTrigger2008Box},  // 157
        {"chkdoctor_opinion", "의사소견서", true, nullptr},  // 158
        {"chkDangnyo201107", "당뇨병용제 추가", true, &prices::Add_DangnyoYaka},  // 159
        {"chkPojang201107", "포장단위 의약품(201107)", true, &prices::Update_Pojang201107},  // 160
        {"chkBugase", "부가세 테이블추가", true, &tables::Add_BugaseTable},  // 161
        {"chkTmpjip", "임시 집계 테이블 추가", true, &tables::Add_TmpjipTable},  // 162
        {"chkEndoAdd", "내시경 병동 필드추가", true, nullptr},  // 163
        {"chkvital_time", "임시바이탈 테이블 추가", true, &tables::Add_VitalTimeTable},  // 164
        {"chkDrgHangwi", "DRG행위기재만 추가", true, &tables::Load_Drgsuga2011},  // 165
        {"chkPatPast", "환자 과거력 테이블추가", true, &tables::Add_PatPastTable},  // 166
        {"chkChungmngr", "청구관리 권한추가", true, &tables::Add_ChungmngrPgid},  // 167
        {"chkHangJungsin", "향정신성 의약품", true, &prices::Add_JungsinYaka},  // 168
        {"chkInjungMng082", "인증번호관리(082)", true, nullptr},  // 169
        {"chksilgeorae_delyaka", "실거래 약가 삭제작업", true, &prices::Del_SilgeoraeYaka},  // 170
        {"chkDelsang20111007", "상병삭제작업(20111007)", true, nullptr},  // 171
    };
    return boxes;
}

}  // namespace shell
