#include "refcodes/sang_names.h"

#include "refcodes/steps.h"
#include "form/form1.h"

#include <iterator>

namespace refcodes {

namespace {

// In the order applied; of two entries of one code the later decides.
const SangName kRevisedNames[] = {
    {"M880", "두개골의 파젯병", "Pagets disease of skull"},
    {"M130", "상세불명의 다발관절염", "Polyarthritis, unspecified"},
    {"M214", "(후천성)편평족", "Flat foot (pes planus) (acquired)"},
    {"M216", "발목 및 발의 기타 후천변형", "Other acquired deformities of ankle and foot"},
    {"M654", "요골경돌기힘줄윤활막염[드퀘르벵]", "Radial styloid tenosynovitis[de Quervain]"},
    {"M660", "오금낭의 파열", "Rupture of popliteal cyst"},
    {"M701", "손의 윤활낭염", "Bursitis of hand"},
    {"M702", "주두 윤활낭염", "Olecranon bursitis"},
    {"M703", "팔꿈치의 기타 윤활낭염", "Other bursitis of elbow"},
    {"M704", "무릎뼈앞 윤활낭염", "Prepatellar bursitis"},
    {"M705", "무릎의 기타 윤활낭염", "Other bursitis of knee"},
    {"M706", "대퇴골돌기 윤활낭염", "Trochanteric bursitis"},
    {"M707", "고관절부의 기타 윤활낭염", "Other bursitis of hip"},
    {"M712", "오금부의 윤활막낭[베이커]", "Synovial cyst of popliteal space[Baker]"},
    {"M720", "손바닥근막성 섬유종증(뒤퓌트랑)", "Palmar fascial fibromatosis(Dupuytren)"},
    {"M721", "손가락관절 너클패드 결절", "Knuckle pads"},
    {"M722", "발바닥 근막성 섬유종증", "Plantar fascial fibromatosis"},
    {"M761", "요근 힘줄염", "Psoas tendinitis"},
    {"M762", "장골 능선돌기", "Iliac crest spur"},
    {"M763", "장경골 띠 증후군", "Iliotibial band syndrome"},
    {"M764", "경골측부 윤활낭염 [펠레그리니-스티다]", "Tibial collateral bursitis [Pellegrini-Stieda]"},
    {"M765", "무릎뼈 힘줄염", "Patellar tendinitis"},
    {"M766", "아킬레스 힘줄염", "Achilles tendinitis"},
    {"M766", "아킬레스 윤활낭염", "Achilles bursitis"},
    {"M767", "비골 힘줄염", "Peroneal tendinitis"},
    {"M770", "내측 상과염", "Medial epicondylitis"},
    {"M771", "외측 상과염", "Lateral epicondylitis"},
    {"M772", "손목의 관절주위염", "Periarthritis of wrist"},
    {"M773", "중골돌기", "Calcaneal spur"},
    {"M774", "중족골통", "Metatarsalgia"},
    {"M775", "발의 기타 골부착부병증", "Other enthesopathy of foot"},
    {"M794", "(무릎뼈밑) 지방대의 비대", "Hypertrophy of (infrapatellar) fat pad"},
    {"M852", "두개골의 과다골화증", "Hyperostosis of skull"},
    {"M910", "골반의 연소성 골연골증", "Juvenile osteochondrosis of pelvis"},
    {"M911", "대퇴골두의 연소성 골연골증[레그-칼베-페르테스]",
     "Juvenile osteochondrosis of head of femur[Legg-Calve-Perthes]"},
    {"M912", "편평고", "Coxa plana"},
    {"M912", "이전의 연소성 골연골증으로 인한 고관절 변형", "Hip deformity due to previous juvenile osteochondrosis"},
    {"M913", "거짓고관절통", "Pseudocoxalgia"},
    {"M918", "선천성 고관절탈구의 환원정복술후 연소성 골연골증",
     "Juvenile osteochondrosis after reduction of congenital dislocation of hip"},
    {"M919", "상세불명의 고관절 및 골반의 연소성 골연골증", "Juvenile osteochondrosis of hip and pelvis, unspecified"},
    {"M940", "연골늑골이행부증후군 [티체]", "Chondrocostal junction syndrome [Tietze]"},
};

}  // namespace

void Update_SangName(form::TForm1& f, const QString& code, const QString& name, const QString& ename) {
    run(f.adoQry, {"UPDATE ysang SET byb_name = :name, byb_ename = :ename", " WHERE byb_code = :code"},
        {{"name", name}, {"ename", ename}, {"code", code}});
}

QList<SangName> RevisedSangNames2011() { return QList<SangName>(std::begin(kRevisedNames), std::end(kRevisedNames)); }

void Update_SangName2011(form::TForm1& f) {
    for (const SangName& e : kRevisedNames)
        Update_SangName(f, QLatin1String(e.code), QString::fromUtf8(e.name), QString::fromUtf8(e.ename));
}

}  // namespace refcodes
