/*
 * Corrections to the 2011 disease codes, each an independent task. Del_Sang2011 logs its run in
 * utilmngr, points old codes to their substitute codes, adds the complete M codes to ysang once
 * and sets the V-code exceptions from sangvcode. Del_Sang20111007 marks the complete codes, closes
 * the M083 codes and reassigns the V-codes. Update_Sang20110420 widens the adrg_sang key, adds two
 * of its codes, reopens M2367 and closes sixteen codes. Most writes go through qry_tmp; the M083
 * closes and the sangvcode read use adoQry, and the adrg_sang key changes use qry_Field.
 */
#include "refcodes/sang_deletions.h"

#include "refcodes/sang2011.h"
#include "refcodes/steps.h"
#include "refcodes/vcode_assign.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include <QDateTime>

namespace refcodes {

namespace {

// One substitute-code change: rows whose code is oldCode get newCode as their daecode. Several old
// codes may share a new one; for example, M1300 through M1309 all point to M130.
struct Replacement {
    const char* oldCode;
    const char* newCode;
};

// In the order applied.
const Replacement kReplacements[] = {
    {"N180", "N185"},   {"N188", "N185"},  {"M9408", "M940"}, {"M9195", "M919"}, {"M9185", "M918"},
    {"M9135", "M913"},  {"M9125", "M912"}, {"M9115", "M911"}, {"M9105", "M910"}, {"M8808", "M880"},
    {"M8528", "M852"},  {"M7946", "M794"}, {"M7757", "M775"}, {"M7747", "M774"}, {"M7737", "M773"},
    {"M7723", "M772"},  {"M7712", "M771"}, {"M7702", "M770"}, {"M7676", "M767"}, {"M7667", "M766"},
    {"M7656", "M765"},  {"M7646", "M764"}, {"M7625", "M762"}, {"M7615", "M761"}, {"M7605", "M760"},
    {"M7227", "M722"},  {"M7214", "M721"}, {"M7204", "M720"}, {"M7126", "M712"}, {"M7075", "M707"},
    {"M7065", "M706"},  {"M7056", "M705"}, {"M7046", "M704"}, {"M7032", "M703"}, {"M7022", "M702"},
    {"M7014", "M701"},  {"M6606", "M660"}, {"M6543", "M654"}, {"M2167", "M216"}, {"M2147", "M214"},
    {"M1300", "M130"},  {"M1301", "M130"}, {"M1302", "M130"}, {"M1303", "M130"}, {"M1304", "M130"},
    {"M1305", "M130"},  {"M1306", "M130"}, {"M1307", "M130"}, {"M1308", "M130"}, {"M1309", "M130"},
    {"K359", "K358"},   {"K351", "K353"},  {"K350", "K352"},  {"H547", "H549"},  {"G802", "G8001"},
    {"G801", "G8000"},  {"G432", "G4301"}, {"D752", "D473"},  {"C941", "D45"},   {"C961", "C968"},
    {"C963", "C968"},   {"D760", "C960"},  {"C952", "C959"},  {"C945", "C944"},  {"C932", "C939"},
    {"D463", "C9208"},  {"C912", "C919"},  {"C881", "C883"},  {"L412", "C866"},  {"C832", "C859"},
    {"C850", "C859"},   {"C842", "C844"},  {"C843", "C844"},  {"C836", "C839"},  {"C834", "C8338"},
};

// Holds only the fields that differ from row to row; Del_Sang2011 supplies the others.
struct AddedCode {
    const char* code;
    const char* mkind;
    const char* name;
    const char* ename;
};

// Every row: department class 7AA, major class 13, no V-code or sex code, valid and not
// deleted up to 99991231; complete and valid from 20110101, except M763 (see below).
// The English names of M130 and M919 hold two blanks where the later name list has ", ".
const AddedCode kAddedCodes[] = {
    {"M130", "01", "상세불명의 다발관절염", "Polyarthritis  unspecified"},
    {"M214", "01", "(후천성)편평족", "Flat foot (pes planus) (acquired)"},
    {"M216", "01", "발목 및 발의 기타 후천변형", "Other acquired deformities of ankle and foot"},
    {"M654", "04", "요골경돌기힘줄윤활막염[드퀘르벵]", "Radial styloid tenosynovitis[de Quervain]"},
    {"M660", "04", "오금낭의 파열", "Rupture of popliteal cyst"},
    {"M701", "04", "손의 윤활낭염", "Bursitis of hand"},
    {"M702", "04", "주두 윤활낭염", "Olecranon bursitis"},
    {"M703", "04", "팔꿈치의 기타 윤활낭염", "Other bursitis of elbow"},
    {"M704", "04", "무릎뼈앞 윤활낭염", "Prepatellar bursitis"},
    {"M705", "04", "무릎의 기타 윤활낭염", "Other bursitis of knee"},
    {"M706", "04", "대퇴골돌기 윤활낭염", "Trochanteric bursitis"},
    {"M707", "04", "고관절부의 기타 윤활낭염", "Other bursitis of hip"},
    {"M712", "04", "오금부의 윤활막낭[베이커]", "Synovial cyst of popliteal space[Baker]"},
    {"M720", "04", "손바닥근막성 섬유종증(뒤퓌트랑)", "Palmar fascial fibromatosis(Dupuytren)"},
    {"M721", "04", "손가락관절 너클패드 결절", "Knuckle pads"},
    {"M722", "04", "발바닥 근막성 섬유종증", "Plantar fascial fibromatosis"},
    {"M761", "04", "요근 힘줄염", "Psoas tendinitis"},
    {"M762", "04", "장골 능선돌기", "Iliac crest spur"},
    {"M763", "04", "장경골 띠 증후군", "Iliotibial band syndrome"},
    {"M764", "04", "경골측부 윤활낭염 [펠레그리니-스티다]", "Tibial collateral bursitis [Pellegrini-Stieda]"},
    {"M765", "04", "무릎뼈 힘줄염", "Patellar tendinitis"},
    {"M766", "04", "아킬레스 힘줄염", "Achilles tendinitis"},
    {"M767", "04", "비골 힘줄염", "Peroneal tendinitis"},
    {"M770", "04", "내측 상과염", "Medial epicondylitis"},
    {"M771", "04", "외측 상과염", "Lateral epicondylitis"},
    {"M772", "04", "손목의 관절주위염", "Periarthritis of wrist"},
    {"M773", "04", "중골돌기", "Calcaneal spur"},
    {"M774", "04", "중족골통", "Metatarsalgia"},
    {"M775", "04", "발의 기타 골부착부병증", "Other enthesopathy of foot"},
    {"M794", "04", "(무릎뼈밑) 지방대의 비대", "Hypertrophy of (infrapatellar) fat pad"},
    {"M852", "05", "두개골의 과다골화증", "Hyperostosis of skull"},
    {"M880", "05", "두개골의 파젯병", "Pagets disease of skull"},
    {"M910", "05", "골반의 연소성 골연골증", "Juvenile osteochondrosis of pelvis"},
    {"M911", "05", "대퇴골두의 연소성 골연골증[레그-칼베-페르테스]",
     "Juvenile osteochondrosis of head of femur[Legg-Calve-Perthes]"},
    {"M912", "05", "편평고", "Coxa plana"},
    {"M913", "05", "거짓고관절통", "Pseudocoxalgia"},
    {"M918", "05", "기타 고관절 및 골반의 연소성 골연골증", "Other juvenile osteochondrosis of hip and pelvis"},
    {"M919", "05", "상세불명의 고관절 및 골반의 연소성 골연골증", "Juvenile osteochondrosis of hip and pelvis  unspecified"},
    {"M940", "05", "연골늑골이행부증후군 [티체]", "Chondrocostal junction syndrome [Tietze]"},
};

// The sixteen codes the April 2011 correction closes, in order.
const char* const kClosed20110501[] = {
    "M2361",  "M2362",  "S02520", "S02521", "S02530", "S02531", "S02540", "S02541",
    "S02550", "S02551", "S02560", "S02561", "S02570", "S02571", "S02590", "S02591",
};

// Local time as "yyyyMMdd HH:mm:ss", 17 characters, for the utilmngr start and end columns.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd HH:mm:ss")); }

// A valid row of the code from the same first day: the row an earlier run added (names may
// have been revised since). A row the January list closed does not count.
bool addedBefore(form::TForm1& f, const QString& code, const QString& perdate1) {
    Reader r(f.qry_tmp,
             {"SELECT byb_code FROM ysang",
              " WHERE byb_code = :code AND byb_perdate1 = :perdate1 AND byb_deldate = '99991231'"},
             {{"code", code}, {"perdate1", perdate1}});
    // True as soon as one matching row exists; further matches are not counted.
    return !r.eof();
}

}  // namespace

// Inserts one ysang row, with each field bound by name in the column order of the insert.
void Add_Ysang(form::TForm1& f, const QString& code, const QString& kwa, const QString& lkind,
               const QString& mkind, const QString& name, const QString& ename, const QString& vcode,
               const QString& sex, const QString& perfect, const QString& perdate1, const QString& perdate2,
               const QString& deldate) {
    // tryRun, like the utilmngr insert in Del_Sang2011 that an existing key refuses, lets the
    // caller go on when the server refuses the row.
    tryRun(f.qry_tmp,
           {"INSERT INTO ysang(byb_code,byb_kwa,byb_lkind,byb_mkind,byb_name,byb_ename,byb_vcode,byb_sex,"
            "byb_perfect,byb_perdate1,byb_perdate2,byb_deldate",
            " ) VALUES (:code, :kwa, :lkind, :mkind, :name, :ename, :vcode, :sex, :perfect, :perdate1, :perdate2,"
            " :deldate)"},
           {{"code", code},
            {"kwa", kwa},
            {"lkind", lkind},
            {"mkind", mkind},
            {"name", name},
            {"ename", ename},
            {"vcode", vcode},
            {"sex", sex},
            {"perfect", perfect},
            {"perdate1", perdate1},
            {"perdate2", perdate2},
            {"deldate", deldate}});
}

// Both updates match on the old code only, so a code with no row in either table changes nothing;
// own codes are found through bss_edi, their link to the national code.
void Update_Daecode(form::TForm1& f, const QString& oldCode, const QString& newCode) {
    run(f.qry_tmp, {"UPDATE ysang SET byb_daecode = :newcode", " WHERE byb_code = :oldcode"},
        {{"newcode", newCode}, {"oldcode", oldCode}});
    run(f.qry_tmp, {"UPDATE selfsang SET bss_daecode = :newcode", " WHERE bss_edi = :oldcode"},
        {{"newcode", newCode}, {"oldcode", oldCode}});
}

void Del_Sang2011(form::TForm1& f) {
    // The row of an earlier run stays; its key refuses the second.
    tryRun(f.qry_tmp,
           {"INSERT INTO utilmngr ", "      (one_verdate,one_vergubun,one_verseq, ",
            "       one_createdate,one_actstdate) VALUES (", "'20110210','90',1,:created,:started)"},
           {{"created", now()}, {"started", now()}});

    // Each pair touches only rows of its own old code, and no new code appears again as an old
    // code, so one pair's change never feeds into another's.
    for (const Replacement& r : kReplacements)
        Update_Daecode(f, QLatin1String(r.oldCode), QLatin1String(r.newCode));

    // A row added by an earlier run is not added again, so a second run leaves ysang as the
    // first did.
    for (const AddedCode& c : kAddedCodes) {
        const QString code = QLatin1String(c.code);
        // M763 is the one exception: it is valid from 19990101 without a complete mark, while
        // every other code gets Y and 20110101. For M130, for example, that means perfect Y and
        // perdate1 20110101.
        const bool m763 = code == QLatin1String("M763");
        const QString perdate1 = m763 ? QStringLiteral("19990101") : QStringLiteral("20110101");
        // The first day chosen here is the one addedBefore looks for, so the check and the insert
        // agree on which row counts as the earlier run's.
        if (addedBefore(f, code, perdate1)) continue;
        Add_Ysang(f, code, QStringLiteral("7AA"), QStringLiteral("13"), QLatin1String(c.mkind),
                  QString::fromUtf8(c.name), QString::fromUtf8(c.ename), QString(), QString(),
                  m763 ? QString() : QStringLiteral("Y"), perdate1, QStringLiteral("99991231"),
                  QStringLiteral("99991231"));
    }

    // The exceptions by code and name, on the national codes only.
    {
        // Each sangvcode row names a code, a name and the V-code that the row with that name alone
        // receives.
        Reader r(f.adoQry, {"SELECT * FROM sangvcode "});
        for (; !r.eof(); r.next()) {
            const QString code = r.str("bsv_code");
            // Clears the V-code of every row of the code and marks each as checked before the
            // named row gets its V-code; in the other order, the clear would wipe that V-code
            // again. A row of the code with a different name is left with no V-code.
            run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = '', byb_chkvcode = 'Y'", " WHERE byb_code = :code"},
                {{"code", code}});
            run(f.qry_tmp, {"UPDATE ysang SET byb_vcode = :vcode", " WHERE byb_code = :code AND byb_name = :name"},
                {{"vcode", r.str("bsv_vcode")}, {"code", code}, {"name", r.str("bsv_name")}});
        }
    }

    // Closes the log row by its key. On a rerun the insert above was refused, so the first run's
    // row takes this run's end time.
    run(f.qry_tmp, {"UPDATE utilmngr ", "   SET one_acteddate = :ended,", "       one_memo ='상병 삭제코드 보정' ",
                    " WHERE one_verdate ='20110210' ", "   AND one_vergubun='90' ", "   AND one_verseq  ='1' "},
        {{"ended", now()}});
}

void Del_Sang20111007(form::TForm1& f) {
    Update_PerfectSang2011(f);
    // LIKE 'M083%' closes every code that begins with M083, and the last valid day is set to the
    // day before the delete date.
    run(f.adoQry, {"UPDATE ysang SET byb_deldate='20111007',", "                 byb_perdate2='20111006'",
                   " WHERE byb_code LIKE 'M083%'"});
    run(f.adoQry, {"UPDATE selfsang SET bss_deldate='20111007',", "                    bss_perdate2='20111006'",
                   " WHERE bss_edi LIKE 'M083%'"});
    // Runs last, once the complete marks and the closes are in place.
    Update_Vcode2011(f);
}

void Update_Sang20110420(form::TForm1& f) {
    // The key comes off before bas_code is altered and goes back on afterwards, so the column
    // changes while no key covers it.
    form::guarded(f.qry_Field, QStringLiteral("alter table adrg_sang delete primary key "));
    f.Modify3(QStringLiteral("adrg_sang"), QStringLiteral("bas_code"), QStringLiteral("varchar"), QStringLiteral("7"),
              QString());
    form::guarded(f.qry_Field, QStringLiteral("alter table adrg_sang add PRIMARY KEY (\"bas_code\")"));
    const char* const rows[][2] = {{"A4180", "장구균에 의한 패혈증"}, {"A4188", "기타 명시된 패혈증"}};
    // tryRun lets a code that is already in adrg_sang, such as one from an earlier run, pass.
    for (const auto& row : rows)
        tryRun(f.qry_tmp, {"INSERT INTO adrg_sang(bas_code,bas_gu,bas_name", " ) VALUES (:code, '2', :name)"},
               {{"code", QLatin1String(row[0])}, {"name", QString::fromUtf8(row[1])}});

    // M2367 is reopened with an empty delete date, which is the value Update_SangDeldate later
    // turns into 29991231, and with an open end.
    run(f.qry_tmp, {"UPDATE ysang SET byb_deldate='', byb_perdate1='20110501',byb_perdate2='99991231'",
                    " WHERE byb_code='M2367'"});
    run(f.qry_tmp, {"UPDATE selfsang SET bss_deldate='', bss_perdate1='20110501', bss_perdate2='99991231'",
                    " WHERE bss_edi='M2367'"});
    // Only the delete date changes; unlike the M083 closes, perdate2 keeps its value.
    for (const char* code : kClosed20110501) {
        run(f.qry_tmp, {"UPDATE ysang SET byb_deldate='20110501'", " WHERE byb_code = :code"},
            {{"code", QLatin1String(code)}});
        run(f.qry_tmp, {"UPDATE selfsang SET bss_deldate='20110501'", " WHERE bss_edi = :code"},
            {{"code", QLatin1String(code)}});
    }
}

}  // namespace refcodes
