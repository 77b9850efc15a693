// The runner's 171 task boxes, in the order the runner visits them.
#include "form/task_box_list.h"

namespace form {

const std::vector<TaskBoxDef>& taskBoxDefs() {
    static const std::vector<TaskBoxDef> boxes = {
        {"chkNanchi", "희귀난치Table", false},  // 1
        {"chkHangmok", "자체코드항목정리", false},  // 2
        {"chkJonginfo", "종별추가", false},  // 3
        {"chkOrlin", "Orlin 데이타정리", false},  // 4
        {"chk_VCode200806", "특정코드추가200806", false},  // 5
        {"chkAkyulgu", "의료급여 akyulgu", true},  // 6
        {"chkSusinTbl", "수신변환Table", false},  // 7
        {"chk200807suga", "7월수가추가", false},  // 8
        {"chkJanggi", "장기요양기관 진료구분", false},  // 9
        {"chkSanjae2008", "산재2008양식", false},  // 10
        {"chk_YdrgCal2008", "2008DRG수가 Update", false},  // 11
        {"chkPayDG", "응급대불,공상필드추가", false},  // 12
        {"chkPacs_Infinity", "PACS인피니트 테이블추가", false},  // 13
        {"chkDupli", "중복처방테이블추가", false},  // 14
        {"chkJiwon", "진료지원 관련추가", true},  // 15
        {"chkIpwon", "입원차트관련추가", false},  // 16
        {"chkRevpt", "예약테이블추가", false},  // 17
        {"chkMyung", "차트명세서출력", false},  // 18
        {"chkDocDaijang", "증명서 출력대장", false},  // 19
        {"chkJiwonMng", "진료지원 권한관리", false},  // 20
        {"chkOpTable", "수술실 관련 테이블", false},  // 21
        {"chkTable2009", "2009년 테이블추가", false},  // 22
        {"chkQualify", "자격일련번호 정리", true},  // 23
        {"chkSujijung", "수탁기관/의뢰기관 테이블", false},  // 24
        {"chkSerious", "건강보험 중증진료등록신청서", false},  // 25
        {"chkSinche2008", "신체검사2008년", false},  // 26
        {"chkSang2009", "2009년 상병", false},  // 27
        {"chkEcheinfo", "전자처방전", false},  // 28
        {"chk20032004", "2003~2004년 테이블추가", false},  // 29
        {"chkTmpsh", "청구Temp테이블생성", false},  // 30
        {"chkErrorYYYY", "청구 에러 연단위 테이블", false},  // 31
        {"chkOffice", "제약회사 통계Table", false},  // 32
        {"chkYsG", "공지사항/영상관리테이블추가", false},  // 33
        {"chkSight", "검안실 Table추가", false},  // 34
        {"chkHangchg", "진찰,조제,주사,식대항목변경", false},  // 35
        {"chk5Selfcd", "입원료 5단코드", true},  // 36
        {"chkFamily", "가족관리", false},  // 37
        {"chk_200904Stnd", "20090401기준정보추가", false},  // 38
        {"chkObgy", "출산관련정보", false},  // 39
        {"chkJinkwa", "진료과 정보수정", false},  // 40
        {"chkSpeccode", "청구특정코드(JT001)", false},  // 41
        {"chkCrmAdd", "CRM테이블추가", false},  // 42
        {"chk200904Injung", "200904인증관련", false},  // 43
        {"chkInjungMng", "인증번호관리", false},  // 44
        {"chk_VCode200905", "특정코드추가200905", false},  // 45
        {"chk_200906Stnd", "20090601기준정보추가", false},  // 46
        {"chk_csungbun", "중복처방관련 Table추가", false},  // 47
        {"chkSangDeldate", "상병 삭제일자", false},  // 48
        {"chk_JangaeJin", "장애진단서", false},  // 49
        {"chkAdrg", "환자평가표", false},  // 50
        {"chkDiskTbl", "디스켓청구 테이블생성", false},  // 51
        {"chkSuga_5", "수가5단코드 올리기", true},  // 52
        {"chkSuga_Gumsa", "검사코드 위탁검사 올리기", true},  // 53
        {"chkBaseLast", "최종 자체코드Table추가", false},  // 54
        {"chkYearAdd", "", true},  // 55
        {"chkPastField", "과거필드추가", true},  // 56
        {"chk_VCode200907", "특정코드추가200907", false},  // 57
        {"chk_200907Stnd", "20090701기준정보추가", false},  // 58
        {"chkVcodeJindan", "산정특례등록신청서", false},  // 59
        {"chkDocu5", "증명서 6종추가", false},  // 60
        {"chkDrg", "DRG관련 테이블추가", false},  // 61
        {"chkGumsaCo", "검사증상정보 테이블추가", false},  // 62
        {"chkSusin", "산재수신코드", true},  // 63
        {"chkVitalTrigger", "바이탈항 트리거추가", false},  // 64
        {"chkJonggum", "종검 Table추가", true},  // 65
        {"chkSunapMe", "수납참조 Table", false},  // 66
        {"chkHangmokDt", "항목코드추가", false},  // 67
        {"chkImage", "영상관련 Table", false},  // 68
        {"chkCardtot", "카드 테이블추가", false},  // 69
        {"chkChgName", "수가 명칭 바꾸기", true},  // 70
        {"chkPayment00", "수납Payment00 테이블추가", false},  // 71
        {"chkPost", "우편번호", true},  // 72
        {"chkPacs", "팍스 테이블추가", true},  // 73
        {"chkEndo", "내시경 테이블추가", false},  // 74
        {"chkSusin2", "수신코드", true},  // 75
        {"chkPaymentAdd", "수납대장 권한추가", false},  // 76
        {"chkBonun60", "보훈 60%감면 정리", false},  // 77
        {"chkPat_nae", "내원건수 관리테이블추가", false},  // 78
        {"chkYearVou", "연말영수증 발급테이블추가", false},  // 79
        {"chkPatMemo", "환자메모 테이블추가", false},  // 80
        {"chkMuliInfo", "물리치료 처방정보", false},  // 81
        {"chkSelfBidan", "자체코드 비급여단가 정리", false},  // 82
        {"chkSelfcdDel", "자체코드 미사용 코드정리", false},  // 83
        {"chk_VCode2010", "특정코드(Vcode)2010", false},  // 84
        {"chkYakaMach", "약가 KD코드매치", false},  // 85
        {"chkgunro_jindan", "근로능력평가용 진단서", false},  // 86
        {"chkGonghyu2010", "2010년 공휴일추가", false},  // 87
        {"chk_jiperrchkgu", "집계시 오류점검 테이블", false},  // 88
        {"chkYaka2010", "2010년 삭제약가작업", false},  // 89
        {"chkTool20104", "2010툴작업4", false},  // 90
        {"chkNanchiSang2010", "희귀난치상병등록2010", true},  // 91
        {"chkCashbag", "Cashbag테이블추가", false},  // 92
        {"chkYPharm", "약국수가 올리기", true},  // 93
        {"chkChronic", "만성질환 테이블추가", false},  // 94
        {"chkCretem", "크레템 테이블추가", false},  // 95
        {"chkJongStnd", "종병 기준정보 올리기", true},  // 96
        {"chkSugaDanwi", "2010년1월이후수가 추가", false},  // 97
        {"chkJungsinHang", "2010년02월툴작업2", false},  // 98
        {"chkAL769", "AL769, AL869단가추가", false},  // 99
        {"chkFlu20100315", "신종플루 수가변경(100315)", false},  // 100
        {"chkSlefchg_Yoyang", "AB001,AB002항목변경", false},  // 101
        {"chkYoyangSuga_2", "요양병원 8등급수가삭제", false},  // 102
        {"chkHanBang", "한방관련 추가", true},  // 103
        {"chk_SugaJong", "수가 분류 추가", true},  // 104
        {"chk_ChgJiwonKey", "진료지원 키 변경(병동)", true},  // 105
        {"chk20100701suga", "201007변경수가추가", false},  // 106
        {"chkByungdong_pgid", "병동 권한관리 추가", true},  // 107
        {"chkYDrgcal", "DRG수가 추가", true},  // 108
        {"chkObgy201007", "201007 산부인과변경", false},  // 109
        {"chkNeuro_Jindan", "신경학적 테이블추가", false},  // 110
        {"chkOpentime", "개문시간 테이블추가", false},  // 111
        {"chkOcsico", "입원증상 테이블추가", true},  // 112
        {"chkTool201007_2", "201007_2툴작업(시간,F3)", false},  // 113
        {"chkDrg080Add", "DRG 080 인증번호추가", false},  // 114
        {"chkKocesCard", "코세스 카드사 올리기", false},  // 115
        {"chkByungdong_Hwanja", "병동 환자 등록", true},  // 116
        {"chkBfsimsa", "사전심사 테이블 작업", false},  // 117
        {"chkChungOff", "청구관리 추가 테이블", false},  // 118
        {"chkGonghyu2011", "2011년 공휴일작업", false},  // 119
        {"chkPurchase", "구입관리 테이블추가", false},  // 120
        {"chkAA900", "AA900 단가추가(20100131)", true},  // 121
        {"chkInjungMng080", "인증번호관리(080)", false},  // 122
        {"chkE1Sutak", "이원수탁연동 테이블추가", false},  // 123
        {"chkVacAddDat", "예방접종 추가데이타 로드", true},  // 124
        {"chkSh00Del", "집계테이블 정리", false},  // 125
        {"chkDataBackup", "2중데이타 백업테이블추가", false},  // 126
        {"chkSang2011", "2011년 상병작업", true},  // 127
        {"chkVCode2011", "2011년 VCode작업", true},  // 128
        {"chkWoonDong", "운동치료 추가테이블", true},  // 129
        {"chkSugakind", "수가분류작업", true},  // 130
        {"chkCastGroupcd", "캐스트묶음코드", false},  // 131
        {"chkStnd2011", "2011년 기준정보추가", true},  // 132
        {"chkYsangOld_Ysang", "상병명칭 구명칭으로", true},  // 133
        {"chkStock", "재고관리 테이블추가", true},  // 134
        {"chkSusin081", "081수신관련 테이블추가", false},  // 135
        {"chkSelfSangNm2011", "2011상병명칭 일련번호 작은것으로 정리", true},  // 136
        {"chkEdiCodeUpdate", "상병-입원6자리 edi코드=자체코드", false},  // 137
        {"chkDelJaeryo2011", "2011삭제 재료대 체크작업", false},  // 138
        {"chkSmssnd", "사내메신저 테이블추가", true},  // 139
        {"chkXrayco", "방사선 증상 테이블추가", true},  // 140
        {"chkDaegiMedroom", "진료대기자 진료실정보", true},  // 141
        {"chkSangCode2011", "2011년 완전상병->불완전상병", true},  // 142
        {"chkDelDaecode", "2011년 삭제상병 작업", true, "2011년 삭제상병 대체코드 작업"},  // 143
        {"chkYakaSangDanga", "약가단가 상한가 작업", false, "실거래가 때문에 약가단가가 상한가 보다 큰 작업"},  // 144
        {"chkDur_Prescno", "처방전간 DUR 발급번호", true},  // 145
        {"chkSangName2011", "2011년 상병명칭 수정작업", true},  // 146
        {"chkMtDtDur", "처방전 발급번호 정리", false},  // 147
        {"chkDUR081No", "DUR081 인증번호 작업", false},  // 148
        {"chkSang20110420", "2011년 수정상병작업(110420)", true},  // 149
        {"chkHnipDoc", "HNIP 확인발급 테이블추가", true},  // 150
        {"chkXrayDoc2", "방사선소견2 테이블추가", true},  // 151
        {"chkPandocMngr", "판독실 권한 추가", true},  // 152
        {"chkSinche_child", "어린이집 건강검진", true},  // 153
        {"chkYoungyang", "영양실 테이블추가", true},  // 154
        {"chkguyeojehan", "급여제한여부조회서", true},  // 155
        {"chkCichJiwon", "퇴원수납 진료지원 필드", true},  // 156
        {"chkAddTrigger2008", "2008년도 트리거 추가", true},  // 157
        {"chkdoctor_opinion", "의사소견서", true},  // 158
        {"chkDangnyo201107", "당뇨병용제 추가", true},  // 159
        {"chkPojang201107", "포장단위 의약품(201107)", true},  // 160
        {"chkBugase", "부가세 테이블추가", true},  // 161
        {"chkTmpjip", "임시 집계 테이블 추가", true},  // 162
        {"chkEndoAdd", "내시경 병동 필드추가", true},  // 163
        {"chkvital_time", "임시바이탈 테이블 추가", true},  // 164
        {"chkDrgHangwi", "DRG행위기재만 추가", true},  // 165
        {"chkPatPast", "환자 과거력 테이블추가", true},  // 166
        {"chkChungmngr", "청구관리 권한추가", true},  // 167
        {"chkHangJungsin", "향정신성 의약품", true},  // 168
        {"chkInjungMng082", "인증번호관리(082)", true},  // 169
        {"chksilgeorae_delyaka", "실거래 약가 삭제작업", true},  // 170
        {"chkDelsang20111007", "상병삭제작업(20111007)", true},  // 171
    };
    return boxes;
}

}  // namespace form
