/*
 * Reads a visit's order lines and turns them into the total the co-payment rules compare.
 * SelectVisitLines queries the year's order-line table joined to naewon, adding a filter only for
 * each key the visit has. It reads every row as text, taking the coverage value from the column
 * coverageColumn picks for the insurance type. SumVisitLines then skips the lines the rules
 * exclude and sets the two dispensing flags. It splits the remaining lines into A and B, where B
 * holds the gubun1 "2" lines that carry the surcharge, and cuts the surcharged sum to whole tens.
 */
#include "fees/visit_total.h"

#include "form/common_routines.h"
#include "form/dm_mst.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/decimal.h"

namespace fees {

namespace {

bool drugLine(const OrderLine& l) { return l.gubun2 == "3"; }
// An in-house drug: the exception code is set (empty is an outside prescription) and not 99.
bool inHouseDrug(const OrderLine& l) { return drugLine(l) && !l.excp.isEmpty() && l.excp != "99"; }
bool beginsWith(const QString& s, const char* firsts) {
    return !s.isEmpty() && QByteArray(firsts).contains(char(s[0].toLatin1()));
}
// Visit kinds whose total holds only the item-21 amounts.
bool item21Kind(const QString& kind) { return kind.startsWith('3') || kind == "43"; }

// The line amount after the price adjustment of drug lines from July 2011.
qint64 lineAmount(const OrderLine& l, const LineRules& r) {
    // An empty amount counts as zero; any other text must read as a whole number.
    qint64 kum = l.kum.isEmpty() ? 0 : needWhole(l.kum, QStringLiteral("owc_kum"));
    // Six-digit 'YYYYMM' texts compare like dates ('201106' < '201107'). The adjustment touches
    // only in-house drug lines with tmp8 set, under insurance types starting with 2, 3 or 4.
    if (r.visitDate.left(6) >= QLatin1String("201107") && inHouseDrug(l) && !l.tmp8.isEmpty() &&
        beginsWith(r.jogubun, "234")) {
        // A tmp8 that reads as zero leaves the amount alone. Otherwise tmp9 (zero when empty) is
        // taken off: kum 5000 and tmp9 300 give 4700.
        if (needWhole(l.tmp8, QStringLiteral("owc_tmp8")) != 0)
            kum -= l.tmp9.isEmpty() ? 0 : needWhole(l.tmp9, QStringLiteral("owc_tmp9"));
    }
    return kum;
}

// A line is dropped when the visit is a hemodialysis visit and its claim code, in any case, is not
// O9991, or when chkind is "1". For item-21 kinds it is also dropped when FromDate is before 2009,
// or when it is outside item 21 and is neither coverage "1" nor a drug.
bool counts(const OrderLine& l, int item, const LineRules& r) {
    if (r.hemo == "Y" && l.ediCode.toUpper() != QLatin1String("O9991")) return false;
    if (l.chkind == "1") return false;
    if (item21Kind(r.kind) &&
        (r.fromDate < QLatin1String("20090101") || (item != 21 && l.coverage != "1" && !drugLine(l))))
        return false;
    return true;
}

}  // namespace

// Only the first character decides, except that "92" reads owc_gubun3 while other 9x types read
// owc_gubun39. An empty or unknown type gives no column, so every line's coverage reads empty.
QString coverageColumn(const QString& jogubun) {
    if (jogubun.isEmpty()) return {};
    switch (jogubun[0].toLatin1()) {
    case '2': case '4': return QStringLiteral("owc_gubun3");
    case '3': return QStringLiteral("owc_gubun33");
    case '5': return QStringLiteral("owc_gubun35");
    case '6': return QStringLiteral("owc_gubun36");
    case '9': return jogubun == "92" ? QStringLiteral("owc_gubun3") : QStringLiteral("owc_gubun39");
    default: return {};
    }
}

VisitSum SumVisitLines(const QList<OrderLine>& lines, const LineRules& r, double gasanRate) {
    VisitSum out;
    qint64 a = 0, b = 0, item21 = 0;   // A, B, and the part of A from item 21
    for (const OrderLine& l : lines) {
        // Item, sub-item and amount are read before counts() filters the line, so a bad number on
        // an excluded line still fails the whole sum.
        const int item = needWhole(l.hang, QStringLiteral("owc_hang"));
        const int sub = needWhole(l.mok, QStringLiteral("owc_mok"));
        const qint64 kum = lineAmount(l, r);
        if (!counts(l, item, r)) continue;

        // Under insurance types starting with 2 or 3, an in-house drug line below item 10 can
        // raise inRxFlag. For kinds starting with 5, or with 4 as second character, any such line
        // raises it when there is no public-burden code; otherwise only coverage "0" or "3" does.
        if (item < 10 && beginsWith(r.insType, "23") && inHouseDrug(l)) {
            if ((r.kind.startsWith('5') || r.kind.mid(1, 1) == "4") && r.gongSang.isEmpty()) out.inRxFlag = true;
            else if (l.coverage == "0" || l.coverage == "3") out.inRxFlag = true;
        }
        if (r.insType.startsWith('2') && item == 3 && r.hos37 == "Y" && inHouseDrug(l) &&
            (l.coverage == "0" || l.coverage == "3"))
            out.inHouseFlag = true;

        // Coverage 1 and 2 lines never enter the sums, though they can still raise the flags
        // above. A coverage 3 line stays only if it is a drug line without an exception code.
        if (l.coverage == "1" || l.coverage == "2") continue;
        if (l.coverage == "3" && (!l.excp.isEmpty() || !drugLine(l))) continue;
        if ((item == 3 || item == 4) && drugLine(l) && l.excp.isEmpty()) continue;   // outside prescription
        // Item 21 adds only its sub-items 1 and 2, and never to B. item21 keeps that part apart so
        // that item-21 kinds can use it alone below.
        if (item == 21) {
            if ((sub == 1 || sub == 2) && l.gubun1 != "2") {
                a += kum;
                item21 += kum;
            }
            continue;
        }
        if (l.gubun1 == "2") b += kum;
        else a += kum;
    }
    // For item-21 kinds the total is just the item-21 part, with no surcharge: A 9000 with item 21
    // at 4000 and B 2000 become A 4000 and B 0.
    if (item21Kind(r.kind)) {
        b = 0;
        a = item21;
    }
    try {
        // The rate is a percentage over 100 (0.15): read back as that decimal, the surcharge is exact.
        const std::optional<platform::Decimal> rate = platform::Decimal::fromDouble(gasanRate);
        if (!rate) throw CalFailure(QStringLiteral("gasan rate %1").arg(gasanRate));
        // A 10000, B 2000 and rate 0.15 give a surcharge of 300 and a sum of 12300.
        // Trunc_To10Signed then drops the last digit, so 12345 would give 12340.
        const qint64 sum = a + b + form::Round_Int(platform::Decimal::fromInteger(b) * *rate);
        out.total = form::Trunc_To10Signed(QString::number(sum)).toLongLong();
    } catch (const form::RunError& e) {
        throw CalFailure(e.text());
    }
    return out;
}

QList<OrderLine> SelectVisitLines(CalRun& run, const VisitKey& v) {
    const QString year = v.date.left(4);
    // The year becomes part of the table name, so only four plain digits pass; a leading sign is
    // refused here.
    if (year.size() != 4 || !wholeNumber(year) || year.startsWith('-') || year.startsWith('+'))
        throw CalFailure(QStringLiteral("visit date '%1'").arg(v.date));
    const bool room = !v.medroom.isEmpty();

    QStringList sql{
        QStringLiteral("SELECT owc_hang, owc_mok, owc_gubun1, owc_gubun2, owc_gubun3, owc_gubun33,"),
        QStringLiteral("       owc_gubun35, owc_gubun36, owc_gubun39, owc_excp, owc_kum, owc_edi_code,"),
        QStringLiteral("       owc_chkind, owc_tmp8, owc_tmp9"),
        QStringLiteral("  FROM ocswch%1, naewon").arg(year),
        QStringLiteral(" WHERE owc_regno = onw_regno"),
        QStringLiteral("   AND owc_kind = onw_kind"),
        QStringLiteral("   AND owc_reg_date = onw_reg_date"),
        QStringLiteral("   AND owc_ch_date = onw_ch_date"),
        QStringLiteral("   AND owc_ptno = onw_ptno"),
        QStringLiteral("   AND owc_medroom = onw_medroom"),
        QStringLiteral("   AND owc_kwa = onw_kwa")};
    // The regno and medroom filters exist only with a consulting room, so a visit without one
    // gathers every visit of that kind, date and patient. The binds below follow the same
    // conditions, so every placeholder in the text gets bound.
    if (room) sql << QStringLiteral("   AND onw_regno = :regno");
    sql << QStringLiteral("   AND onw_kind = :kind") << QStringLiteral("   AND onw_ch_date = :chdate")
        << QStringLiteral("   AND onw_ptno = :ptno");
    if (room) sql << QStringLiteral("   AND onw_medroom = :medroom");
    sql << QStringLiteral("   AND onw_jogubun = :jogubun") << QStringLiteral("   AND onw_mngrno = :mngrno");
    if (!v.bonrate.isEmpty()) sql << QStringLiteral("   AND onw_bonrate = :bonrate");
    if (v.hemo == "Y") sql << QStringLiteral("   AND onw_hemo = 'Y'");
    // Cancelled lines are left out. The order by item and sequence is the order in which
    // SumVisitLines adds.
    sql << QStringLiteral("   AND owc_cancel_date IS NULL") << QStringLiteral(" ORDER BY owc_hang, owc_seq");

    form::Statement s(run.dm.adoSubQry_cal, sql.join('\n'));
    if (room) s.bind(QStringLiteral("regno"), v.regno).bind(QStringLiteral("medroom"), v.medroom);
    s.bind(QStringLiteral("kind"), v.kind).bind(QStringLiteral("chdate"), v.date);
    s.bind(QStringLiteral("ptno"), v.ptno).bind(QStringLiteral("jogubun"), v.jogubun);
    s.bind(QStringLiteral("mngrno"), v.mngrno);
    if (!v.bonrate.isEmpty()) s.bind(QStringLiteral("bonrate"), v.bonrate);
    db::Query& q = s.open();

    const QString cov = coverageColumn(v.jogubun);
    QList<OrderLine> out;
    for (q.first(); !q.eof(); q.next()) {
        // Every column is read as text; the coverage stays empty when the insurance type picks no
        // column.
        auto t = [&q](const char* c) { return q.str(QLatin1String(c)); };
        out << OrderLine{t("owc_hang"), t("owc_mok"), t("owc_gubun1"), t("owc_gubun2"),
                         cov.isEmpty() ? QString() : q.str(cov), t("owc_excp"), t("owc_kum"),
                         t("owc_edi_code"), t("owc_chkind"), t("owc_tmp8"), t("owc_tmp9")};
    }
    return out;
}

}  // namespace fees
