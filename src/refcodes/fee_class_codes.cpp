#include "refcodes/fee_class_codes.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QStringList>
#include <span>

namespace refcodes {

namespace {

// How a block writes its conditions.
enum class Form {
    Compare,   // "Where bys_code >= 'lo' AND bys_code <= 'hi'"
    Mixed,     // "Where bys_code >= 'lo' and bys_code <= 'hi'", or "Where bys_code = 'code'"
    Prefix,    // "Where bys_code like 'G%'"
    Between,   // "Where bys_code Between 'lo' AND 'hi'"
};

// One class of a block: its code and its entries, separated by blanks. "lo-hi" is a range with
// both bounds included, a bare code stands for itself, "G%" is a prefix; "lo-hi/ownHi" is a range
// whose upper bound is ownHi in the own-code pass.
struct Class {
    const char* code;
    const char* entries;
};

struct Block {
    Form form;
    std::span<const Class> classes;
};

// Families B, C, E and F.
const Class kBlock1Classes[] = {
    {"001", "B0000000-B0270999"},
    {"002", "B0499999-B0591999"},
    {"003", "B0599999-B0740999"},
    {"004", "B0999999-B1260999"},
    {"005", "B1499999-B1882999"},
    {"006", "B1999999-B2120999"},
    {"007", "C2199999-C2360999"},
    {"008", "C2410999-C2550999"},
    {"009", "B2569999-B2741999"},
    {"010", "B2999999-B3084999/B3083999"},
    {"011", "C3210999-C3670999 CA240999-CA246999"},
    {"012", "C3699999-C3970999"},
    {"013", "B4009999-B4160999"},
    {"014", "C4200999-C4330999"},
    {"015", "C4399999-C4442999"},
    {"016", "C4500999-C4527999"},
    {"017", "C4599999-C4760999"},
    {"018", "C4800999-C4873999"},
    {"019", "C4900999-C5050999"},
    {"020", "C5110999-C5210999"},
    {"021", "C5500999-C5590999"},
    {"022", "C5919999-C5942999"},
    {"023", "C5950999-C6089999"},
    {"024", "F6000999-F6040999"},
    {"025", "F6100999-F6230999 FA110999-FA148999 FA180999-FA184999"},
    {"026", "F6299999-F6400999"},
    {"027", "E6559999-E6582999"},
    {"028", "E6609999-E6610999"},
    {"029", "E6659999-E6899999"},
    {"030", "F6899999-F6955999 F0910999-F0957999 F0950999-F0957999"},
    {"031", "E7010999-E7050999"},
    {"032", "E7099999-E7190999"},
    {"033", "E7199999-E7282999 E6540999-E6550999"},
    {"034", "E7299999-E7343999"},
    {"035", "E7400999-E7450999"},
    {"036", "E8999999-E9020999"},
    {"037", "E7499999-E7760999"},
    {"038", "C7999999-C8140999"},
    {"039", "C8500999-C8610999"}};

// Codes that begin with MM.
const Class kBlock2Classes[] = {
    {"001", "MM010-MM030 MM070 MM090 MM101"},
    {"002", "MM041-MM046 MM049-MM060 MM080-MM085 MM102-MM103 MM161 MM190"},
    {"003", "MM047-MM048 MM105 MM111-MM143 MM151 MM301-MM302 MM290"},
    {"004", "MM310-MM400 MM300"}};

const Class kBlock3Classes[] = {{"001", "G%"}, {"002", "HA%"}, {"003", "HC%"}, {"004", "HD%"}};

// Families M, N, O, P, Q, R and S.
const Class kBlock4Classes[] = {
    {"001", "M0030999-M0155999 S0010999-S0026999 SA010999-SA026999 SB020999-SB026999 "
            "SC020999-SC027999"},
    {"002", "N0040999-N0249999 S0160999-S0176999 SA160999-SA165999 SB160999-SB168999 "
            "SC160999-SC165999"},
    {"003", "N7120999-N7135999"},
    {"004", "N0020999-N0023999 N0250999-N1727999 NA280999-NA284999"},
    {"005", "O0950999-O1180999"},
    {"006", "O1209999-O1292999"},
    {"007", "O1299999-O1460999"},
    {"008", "O1479999-O1621999"},
    {"009", "OA270999-OA276999 O1634999-O2083999 OA630999-OA656999 OB630999-OB643999"},
    {"010", "P2080999-P2142999"},
    {"011", "Q2149999-Q2242999"},
    {"012", "Q2250999-Q2320999"},
    {"013", "Q2330999-Q2438999 QA420999-QA426999"},
    {"014", "Q2439999-Q2502999"},
    {"015", "Q2509999-Q2622999 QA532999-QA535999 QA593999-QA598999"},
    {"016", "Q2639999-Q2872999 QA670999-QA756999"},
    {"017", "Q2880999-Q3042999 QA920999-QA926999"},
    {"018", "R3150999-R3770999 RA160999-RA169999 RB160999-RB163999"},
    {"019", "R3779999-R4004999"},
    {"020", "R4020999-R4534999 R3130999-R3148999"},
    {"021", "P4540999-P4585999"},
    {"022", "S4592999-S4836999"},
    {"023", "S4879999-S5541999"},
    {"024", "S5549999-S5800999"},
    {"025", "M5829999-M5963999"},
    {"026", "M6509999-M6850999"},
    {"027", "O7010999-O7081999"},
    {"028", "Q7210999-Q7270999"},
    {"029", "Q7309999-Q7420999"},
    {"030", "Q7509999-Q7592999"},
    {"031", "Q7610999-Q7776999"}};

const Block kBlocks[] = {{Form::Compare, kBlock1Classes},
                         {Form::Mixed, kBlock2Classes},
                         {Form::Prefix, kBlock3Classes},
                         {Form::Between, kBlock4Classes}};

// The condition line of one entry for the column `col`; `own` picks the own-code bound.
QString condition(Form form, const QString& entry, const QString& col, bool own) {
    if (form == Form::Prefix) return QStringLiteral("Where ") + col + QStringLiteral(" like '") + entry + '\'';
    const qsizetype dash = entry.indexOf('-');
    if (dash < 0) return QStringLiteral("Where ") + col + QStringLiteral(" = '") + entry + '\'';
    const QString lo = entry.left(dash);
    QString hi = entry.mid(dash + 1);
    const qsizetype slash = hi.indexOf('/');
    if (slash >= 0) hi = own ? hi.mid(slash + 1) : hi.left(slash);
    switch (form) {
    case Form::Compare:
        return QStringLiteral("Where %1 >= '%2' AND %1 <= '%3'").arg(col, lo, hi);
    case Form::Mixed:
        return QStringLiteral("Where %1 >= '%2' and %1 <= '%3'").arg(col, lo, hi);
    default:
        return QStringLiteral("Where %1 Between '%2' AND '%3'").arg(col, lo, hi);
    }
}

// One pass of a block over one table.
void pass(form::TForm1& f, const Block& block, const QString& table, bool own) {
    const QString head = own ? QStringLiteral("Update SELFCD Set ") : QStringLiteral("Update ") + table + QStringLiteral(" Set ");
    const QString set = own ? QStringLiteral("bsc_state='") : QStringLiteral("bys_state='");
    const QString col = own ? QStringLiteral("bsc_edi") : QStringLiteral("bys_code");
    for (const Class& c : block.classes)
        for (const QString& entry : QString::fromLatin1(c.entries).split(' ', Qt::SkipEmptyParts))
            form::Statement(f.DQYeon, {head, set + QLatin1String(c.code) + '\'', condition(block.form, entry, col, own)})
                .exec();
}

}  // namespace

void Update_SugaState(form::TForm1& f) {
    const QString table = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    f.statusBar().panels[1] = QStringLiteral("수가분류명칭추가");
    for (const Block& block : kBlocks) {
        pass(f, block, table, false);
        pass(f, block, table, true);
    }
}

}  // namespace refcodes
