#include "fees/fee_engine.h"

#include "db/error_class.h"
#include "fees/copay_class.h"
#include "fees/rate_lookup.h"
#include "fees/visit_total.h"
#include "form/dm_mst.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace fees {

namespace {

struct Visit {
    QString date, age, regno;
};

// bhi_hos37 of the newest hosinfo row that starts on or before the date; empty without one.
QString dispensesInHouse(CalRun& run, const QString& from) {
    form::Statement s(run.dm.adoSubQry_cal, {QStringLiteral("SELECT bhi_hos37 FROM hosinfo"),
                                               QStringLiteral(" WHERE bhi_stdate <= :fromdate"),
                                               QStringLiteral(" ORDER BY bhi_stdate DESC")});
    s.bind(QStringLiteral("fromdate"), from);
    db::Query& q = s.open();
    return q.eof() ? QString() : q.str(QStringLiteral("bhi_hos37"));
}

QList<Visit> selectVisits(CalRun& run, const CalArgs& a) {
    const bool room = !a.MedRoom.isEmpty();
    const bool oneDay = a.FromDate == a.ToDate;
    const bool byBonRate = !a.BonRate.isEmpty() && a.BonRate != "F3" && a.BonRate != "F003";
    QStringList sql{room ? QStringLiteral("SELECT onw_ch_date, onw_yage, onw_regno FROM naewon")
                         : QStringLiteral("SELECT DISTINCT onw_ch_date, onw_yage FROM naewon"),
                    QStringLiteral(" WHERE onw_kind = :kind")};
    sql << (oneDay ? QStringLiteral("   AND onw_ch_date = :fromdate")
                   : QStringLiteral("   AND onw_ch_date BETWEEN :fromdate AND :todate"));
    sql << QStringLiteral("   AND onw_ptno = :ptno");
    if (room) sql << QStringLiteral("   AND onw_medroom = :medroom");
    sql << QStringLiteral("   AND onw_jogubun = :jogubun") << QStringLiteral("   AND onw_mngrno = :mngrno");
    if (byBonRate) sql << QStringLiteral("   AND onw_bonrate = :bonrate");
    sql << QStringLiteral(" ORDER BY onw_ch_date ASC");

    form::Statement s(run.dm.adoQry_cal, sql.join('\n'));
    s.bind(QStringLiteral("kind"), a.Kind).bind(QStringLiteral("fromdate"), a.FromDate);
    if (!oneDay) s.bind(QStringLiteral("todate"), a.ToDate);
    s.bind(QStringLiteral("ptno"), a.PtNo).bind(QStringLiteral("jogubun"), a.JoGubun);
    s.bind(QStringLiteral("mngrno"), a.VisitMngrNo);
    if (room) s.bind(QStringLiteral("medroom"), a.MedRoom);
    if (byBonRate) s.bind(QStringLiteral("bonrate"), a.BonRate);
    db::Query& q = s.open();
    QList<Visit> out;
    for (q.first(); !q.eof(); q.next())
        out << Visit{q.str(QStringLiteral("onw_ch_date")), q.str(QStringLiteral("onw_yage")),
                     room ? q.str(QStringLiteral("onw_regno")) : QString()};
    return out;
}

// One visit's class; false when the visit has no order lines and is not classified.
bool classify(CalRun& run, const CalArgs& a, const Visit& v, const QString& hos37, int* cls) {
    const bool inpatient = a.Kind.mid(1, 1) == "3" || a.Cause == "E";
    StndRateSet rates;
    if (Get_StndRate(run, v.date, a.InsType, inpatient ? QStringLiteral("1") : a.InOut, a.Grade, a.Company,
                     a.Jin12, &rates))
        throw CalFailure(QStringLiteral("stndrate ") + v.date);

    const QList<OrderLine> lines = SelectVisitLines(
        run, {v.regno, a.Kind, v.date, a.PtNo, a.MedRoom, a.JoGubun, a.VisitMngrNo, a.BonRate, a.Hemo});
    if (lines.isEmpty()) return false;
    const VisitSum sum = SumVisitLines(
        lines, {a.Kind, v.date, a.FromDate, a.JoGubun, a.InsType, a.Hemo, a.GongSang, hos37}, rates.GasanRate);

    BoninInput in;
    in.insType = a.InsType;
    in.kind = a.Kind;
    in.grade = a.Grade;
    in.visitDate = v.date;
    in.age = needWhole(v.age, QStringLiteral("onw_yage"));
    in.total = sum.total;
    in.cause = a.Cause;
    in.jin12 = a.Jin12;
    in.bon0 = a.BonRate == "0";
    in.bon5 = a.BonRate == "5";
    in.bon10 = a.BonRate == "10";
    in.bon20 = a.BonRate == "20";
    in.inRxFlag = sum.inRxFlag;
    in.inHouseFlag = sum.inHouseFlag;
    *cls = Cal_Bonin(in, rates);
    if (a.BonRate == "F3") *cls = *cls == 6 ? 6 : 5;
    return true;
}

}  // namespace

int Cal_Amount(CalRun& run, const CalArgs& a, bool* classified) {
    if (classified) *classified = false;
    const QString hos37 = dispensesInHouse(run, a.FromDate);
    int result = 0;
    try {
        for (const Visit& v : selectVisits(run, a)) {
            int cls = 0;
            if (!classify(run, a, v, hos37, &cls)) continue;
            result = cls;
            if (classified) *classified = true;
        }
    } catch (const CalFailure&) {
        return -1;
    } catch (const form::RunError&) {
        return -1;
    } catch (const db::Error& e) {
        // A refused statement (a missing year table, a column the site lacks) is an engine
        // error like a value that does not convert; a failure of the server ends the run.
        if (!db::isRefusal(e)) throw;
        return -1;
    }
    return result;
}

}  // namespace fees
