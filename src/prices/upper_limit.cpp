#include "prices/upper_limit.h"

#include "fees/fee_engine.h"
#include "platform/decimal.h"
#include "form/dm_mst.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/drive.h"
#include "prices/drug_conversion.h"
#include "prices/own_code_prices.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace prices {

using form::Statement;

namespace {

const QString kGrid = QStringLiteral("asgSugaAdd");
const QString kReport = QStringLiteral("c:\\silgeorae.csv");

// What step 2 keeps for the engine's arguments.
struct Options {
    QString base18;
    bool pay04 = false;
};

Options readOptions(form::TForm1& f) {
    Statement s(f.adoQry, {QStringLiteral("SELECT TOP 1 * FROM optioninfo"),
                           QStringLiteral(" WHERE xpt_mngrno = '1'"),
                           QStringLiteral(" ORDER BY xpt_date DESC")});
    db::Query& q = s.open();
    // Without an options row of manager number 1 every option reads as empty.
    auto value = [&q](const char* column) { return q.eof() ? QString() : q.str(QLatin1String(column)); };
    Options o;
    o.base18 = value("xpt_base18");
    o.pay04 = value("xpt_pay04") == QLatin1String("1");
    f.setChecked(QStringLiteral("chkCh2_Ch3"), value("xpt_base24") == QLatin1String("1"));
    const QString pay22 = value("xpt_pay22");
    f.edit(QStringLiteral("edtsangongyulgu")).text = pay22.isEmpty() ? QStringLiteral("0") : pay22;
    return o;
}

bool anyPurchase(form::TForm1& f) {
    Statement s(f.adoQry, QStringLiteral("SELECT TOP 1 bpc_edi FROM purchase"));
    return !s.open().eof();
}

// A stored decimal text read exactly: blanks around it, a sign, digits and a point. Empty or
// anything else ends the run naming the value.
platform::Decimal decimal(const QString& text, const QString& what) {
    const std::optional<platform::Decimal> v = platform::Decimal::fromText(text.toStdString());
    if (!v) throw form::RunError(QStringLiteral("%1 '%2'은(는) 숫자가 아닙니다.").arg(what, text));
    return *v;
}

// The nearest whole number of an exact amount, halves away from zero.
int roundInt(const platform::Decimal& x, const QString& what) {
    const std::optional<std::int64_t> r = x.rounded(0).toInt64();
    if (!r || *r < std::numeric_limits<int>::min() || *r > std::numeric_limits<int>::max())
        throw form::RunError(QStringLiteral("%1: 금액이 범위를 벗어납니다.").arg(what));
    return int(*r);
}

// The list price of the claim code valid at the date, else its newest; empty without one.
QString listPriceAt(form::TForm1& f, const QString& edi, const QString& date) {
    QString price;
    ReadDrugListRowAt(f.DQYeon, QStringLiteral("byy_danga"), edi, date,
                      [&price](db::Query& q) { price = q.str(QStringLiteral("byy_danga")); });
    return price;
}

// Step 4: a price row charged above the list price gets the list price as its upper limit.
void fixUpperLimits(form::TForm1& f) {
    struct Row {
        QString code, edi, date, danga;
    };
    QList<Row> rows;
    {
        Statement s(f.adoQry, {QStringLiteral("SELECT bcd_code, bcd_edi, bcd_date, bcd_danga"),
                               QStringLiteral("  FROM selfcd, selfcd_danga"),
                               QStringLiteral(" WHERE bsc_code = bcd_code"),
                               QStringLiteral("   AND bsc_edi = bcd_edi"),
                               QStringLiteral("   AND bsc_mngrno = bcd_mngrno"),
                               QStringLiteral("   AND bsc_gubun2 = '3'"),
                               QStringLiteral("   AND NOT(bcd_edi = '' OR bcd_edi IS NULL)"),
                               QStringLiteral("   AND bsc_gubun3 = '0'"),
                               QStringLiteral("   AND bsc_edi LIKE '6%'"),
                               QStringLiteral(" ORDER BY bcd_code, bcd_edi")});
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << Row{q.str(QStringLiteral("bcd_code")), q.str(QStringLiteral("bcd_edi")),
                        q.str(QStringLiteral("bcd_date")), q.str(QStringLiteral("bcd_danga"))};
    }
    for (const Row& r : rows) {
        const QString list = listPriceAt(f, r.edi, r.date);
        // Without a list price (or with one below zero), or without a price of its own, a row
        // is above no limit.
        if (list.isEmpty() || NegativePrice(list) || r.danga.isEmpty()) continue;
        const QString at = QStringLiteral(" %1 %2 %3").arg(r.code, r.edi, r.date);
        if (SettingNumber(r.danga, QStringLiteral("단가") + at) <= SettingNumber(list, QStringLiteral("약가") + at))
            continue;
        Statement u(f.Qry_in, {QStringLiteral("UPDATE selfcd_danga SET bcd_maxdan = :maxdan"),
                               QStringLiteral(" WHERE bcd_code = :code"),
                               QStringLiteral("   AND bcd_edi = :edi"),
                               QStringLiteral("   AND bcd_date = :date")});
        u.bind(QStringLiteral("maxdan"), list).bind(QStringLiteral("code"), r.code);
        u.bind(QStringLiteral("edi"), r.edi).bind(QStringLiteral("date"), r.date);
        u.exec();
    }
}

// Step 5: the price rows still above their upper limit, one grid row each.
void listAboveLimit(form::TForm1& f, form::Grid& grid) {
    Statement s(f.adoQry, {QStringLiteral("SELECT bcd_code, bcd_edi"),
                           QStringLiteral("  FROM selfcd, selfcd_danga"),
                           QStringLiteral(" WHERE bsc_code = bcd_code"),
                           QStringLiteral("   AND bsc_edi = bcd_edi"),
                           QStringLiteral("   AND bsc_gubun2 = '3'"),
                           QStringLiteral("   AND bsc_gubun3 = '0'"),
                           QStringLiteral("   AND bsc_edi LIKE '6%'"),
                           QStringLiteral("   AND bcd_danga > bcd_maxdan"),
                           QStringLiteral("   AND bcd_date <= '20110401'")});
    db::Query& q = s.open();
    for (q.first(); !q.eof(); q.next()) {
        const int row = grid.addRow();
        grid.setCell(0, row, q.str(QStringLiteral("bcd_code")));
        grid.setCell(1, row, q.str(QStringLiteral("bcd_edi")));
    }
}

// bcd_danga of the own code's price row valid on the date; a code without one ends the run.
QString priceOn(form::TForm1& f, const QString& code, const QString& edi, const QString& date) {
    Statement s(f.adoQry2, {QStringLiteral("SELECT TOP 1 bcd_danga FROM selfcd_danga"),
                            QStringLiteral(" WHERE bcd_code = :code"),
                            QStringLiteral("   AND bcd_edi = :edi"),
                            QStringLiteral("   AND bcd_date <= :date"),
                            QStringLiteral(" ORDER BY bcd_date DESC")});
    s.bind(QStringLiteral("code"), code).bind(QStringLiteral("edi"), edi).bind(QStringLiteral("date"), date);
    db::Query& q = s.open();
    if (q.eof())
        throw form::RunError(QStringLiteral("%1 %2: %3 이전의 단가가 없습니다.").arg(code, edi, date));
    return q.str(QStringLiteral("bcd_danga"));
}

// The order lines of one period: the table's prefix ("owc" or "ici"), its key columns, the
// dates and the date of the price.
struct Period {
    QString table, p;
    QStringList key;
    QString dateTest, priceDate;
};

const QString kInsuranceTest =
    QStringLiteral("   AND (%1_jogubun LIKE '2%' OR %1_jogubun LIKE '3%' OR %1_jogubun LIKE '5%' OR %1_jogubun LIKE '6%')");

void reprice(form::TForm1& f, const Period& per, const QString& code, const QString& edi) {
    const QString p = per.p;
    QList<QStringList> lines;   // key values, dose, days
    {
        QStringList cols = per.key;
        cols << p + QStringLiteral("_dose") << p + QStringLiteral("_day");
        Statement s(f.adoQry, {QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), per.table),
                               QStringLiteral(" WHERE %1_ch_date %2").arg(p, per.dateTest),
                               QStringLiteral("   AND %1_code = :code").arg(p),
                               QStringLiteral("   AND %1_edi_code = :edi").arg(p), kInsuranceTest.arg(p)});
        s.bind(QStringLiteral("code"), code).bind(QStringLiteral("edi"), edi);
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList v;
            for (const QString& c : cols) v << q.str(c);
            lines << v;
        }
    }
    if (lines.isEmpty()) return;
    const QString price = priceOn(f, code, edi, per.priceDate);
    if (price.isEmpty()) {
        // A price row without a price re-prices nothing; the task log names it.
        form::appendErrLog(QStringLiteral("- selfcd_danga %1 %2 (%3 이전): 단가가 없어 %4의 주문을 다시 계산하지 않았습니다.")
                               .arg(code, edi, per.priceDate, per.table));
        return;
    }
    const QString at = QStringLiteral(" %1 %2").arg(code, edi);
    const platform::Decimal pv = decimal(price, QStringLiteral("단가") + at);
    for (const QStringList& v : lines) {
        const int n = int(per.key.size());
        const platform::Decimal amount = decimal(v[n], QStringLiteral("투여량") + at) *
                                   decimal(v[n + 1], QStringLiteral("일수") + at) * pv;
        QStringList sql{QStringLiteral("UPDATE %1 SET %2_dan = :dan, %2_kum = :kum").arg(per.table, p)};
        for (int i = 0; i < n; ++i)
            sql << QStringLiteral("%1 %2 = :k%3").arg(i == 0 ? QStringLiteral(" WHERE") : QStringLiteral("   AND"),
                                                      per.key[i]).arg(i);
        sql << QStringLiteral("   AND %1_code = :code").arg(p) << QStringLiteral("   AND %1_edi_code = :edi").arg(p);
        Statement u(f.adoQry2, sql.join('\n'));
        u.bind(QStringLiteral("dan"), price).bind(QStringLiteral("kum"), roundInt(amount, QStringLiteral("금액") + at));
        for (int i = 0; i < n; ++i) u.bind(QStringLiteral("k%1").arg(i), v[i]);
        u.bind(QStringLiteral("code"), code).bind(QStringLiteral("edi"), edi);
        u.exec();
    }
}

// The first H or E cause of the visit's diagnosis lines, else empty.
QString causeOf(form::TForm1& f, const QString& regno, const QString& chDate) {
    const QString year = chDate.left(4);
    bool digits = year.size() == 4;
    for (const QChar c : year) digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits) throw form::RunError(QStringLiteral("진료일자 '%1'").arg(chDate));
    Statement s(f.adoIns, {QStringLiteral("SELECT owb_cause FROM ocswb1%1").arg(year),
                           QStringLiteral(" WHERE owb_regno = :regno"),
                           QStringLiteral("   AND owb_cause IN ('H', 'E')"),
                           QStringLiteral(" ORDER BY owb_seq")});
    s.bind(QStringLiteral("regno"), regno);
    db::Query& q = s.open();
    return q.eof() ? QString() : q.str(QStringLiteral("owb_cause"));
}

QString publicBurden(form::TForm1& f, const QString& ptno, const QString& quaSeq) {
    Statement s(f.adoIns, {QStringLiteral("SELECT rqu_gongsang FROM qualify"),
                           QStringLiteral(" WHERE rqu_ptno = :ptno"),
                           QStringLiteral("   AND rqu_quaseq = :quaseq")});
    s.bind(QStringLiteral("ptno"), ptno).bind(QStringLiteral("quaseq"), quaSeq);
    db::Query& q = s.open();
    return q.eof() ? QString() : q.str(QStringLiteral("rqu_gongsang"));
}

// Step 6.4: the co-payment class of the March visits of patients from 65 with the code's lines.
void classifyVisits(form::TForm1& f, fees::CalRun& run, const Options& o, const QString& code,
                    const QString& edi) {
    QList<QMap<QString, QString>> visits;
    {
        static const char* const cols[] = {"onw_regno", "onw_kind", "onw_ptno", "onw_qua_seq", "onw_reg_date",
                                           "onw_ch_date", "onw_medroom", "onw_jogubun", "onw_bonrate",
                                           "onw_hemo", "onw_jin_time", "onw_tmp4", "onw_nanchicode",
                                           "onw_jin_gubun", "onw_mngrno"};
        QStringList names;
        for (const char* c : cols) names << QLatin1String(c);
        Statement s(f.adoQry, {QStringLiteral("SELECT %1").arg(names.join(QStringLiteral(", "))),
                               QStringLiteral("  FROM naewon, ocswch2011"),
                               QStringLiteral(" WHERE owc_regno = onw_regno"),
                               QStringLiteral("   AND owc_ch_date = onw_ch_date"),
                               QStringLiteral("   AND owc_kind = onw_kind"),
                               QStringLiteral("   AND owc_kwa = onw_kwa"),
                               QStringLiteral("   AND onw_ch_date LIKE '201103%'"),
                               QStringLiteral("   AND onw_kind = '10'"),
                               QStringLiteral("   AND onw_yage >= 65"),
                               QStringLiteral("   AND onw_jogubun = '21'"),
                               QStringLiteral("   AND owc_code = :code"),
                               QStringLiteral("   AND owc_edi_code = :edi")});
        s.bind(QStringLiteral("code"), code).bind(QStringLiteral("edi"), edi);
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next()) {
            QMap<QString, QString> v;
            for (const QString& c : names) v[c] = q.str(c);
            visits << v;
        }
    }
    for (const auto& v : visits) {
        fees::CalArgs a;
        a.PtNo = v["onw_ptno"];
        a.Kind = v["onw_kind"];
        a.FromDate = v["onw_reg_date"];
        a.ToDate = v["onw_ch_date"];
        a.MedRoom = v["onw_medroom"];
        a.JoGubun = v["onw_jogubun"];
        a.BonRate = v["onw_bonrate"];
        a.Grade = f.HosJong;
        // The visit's own manager number: with a fixed "1" a site of another number finds no
        // visit and every class would be stored as 0.
        a.VisitMngrNo = v["onw_mngrno"];
        a.Company = f.checked(QStringLiteral("chkCompany")) ? QStringLiteral("Y") : QString();
        a.InOut = QStringLiteral("2");
        a.Hemo = v["onw_hemo"];
        a.Source = QStringLiteral("C");
        a.JinTime = v["onw_jin_time"].toInt();
        a.InsType = v["onw_jogubun"];
        a.Tmp4 = v["onw_tmp4"];
        a.Base18 = o.base18;
        a.Pay04 = o.pay04;
        a.Nanchi = v["onw_nanchicode"] == QLatin1String("H");
        a.Jin12 = v["onw_jin_gubun"] == QLatin1String("12");
        a.Cause = causeOf(f, v["onw_regno"], v["onw_ch_date"]);
        a.GongSang = publicBurden(f, v["onw_ptno"], v["onw_qua_seq"]);
        a.Ch2Ch3 = f.checked(QStringLiteral("chkCh2_Ch3"));
        a.SanGongYulgu = f.edit(QStringLiteral("edtsangongyulgu")).text;
        bool classified = false;
        const int cls = fees::Cal_Amount(run, a, &classified);
        // An engine error, and a visit the engine did not classify, keep the stored class.
        if (cls < 0 || !classified) continue;
        Statement u(f.adoIns, {QStringLiteral("UPDATE naewon SET onw_akyulgu = :akyulgu"),
                               QStringLiteral(" WHERE onw_regno = :regno"),
                               QStringLiteral("   AND onw_kind = :kind")});
        u.bind(QStringLiteral("akyulgu"), QString::number(cls));
        u.bind(QStringLiteral("regno"), v["onw_regno"]).bind(QStringLiteral("kind"), v["onw_kind"]);
        u.exec();
    }
}

form::TDMmst& dataModule(form::TForm1& f) {
    if (!f.DMmst) throw form::RunError(QStringLiteral("데이터 모듈이 없습니다."));
    return *f.DMmst;
}

}  // namespace

void Update_YakaSangDanga(form::TForm1& f) {
    form::Grid& grid = f.grid(kGrid);
    grid.clearRows();
    const Options options = readOptions(f);
    if (!anyPurchase(f)) {
        Danchg_YakaMaxdan(f);
        return;
    }
    fixUpperLimits(f);
    listAboveLimit(f, grid);
    if (grid.rowCount() > 1) Danchg_YakaMaxdan(f);   // row 0 is the header

    const QList<Period> periods{
        {QStringLiteral("ocswch2011"), QStringLiteral("owc"), {QStringLiteral("owc_regno"), QStringLiteral("owc_seq")},
         QStringLiteral("LIKE '201103%'"), QStringLiteral("20110301")},
        // The inpatient key includes the date: a stay's lines of other days share the rest.
        {QStringLiteral("cich2011"), QStringLiteral("ici"),
         {QStringLiteral("ici_regno"), QStringLiteral("ici_seq"), QStringLiteral("ici_kind"), QStringLiteral("ici_ch_date")},
         QStringLiteral("BETWEEN '20110201' AND '20110228'"), QStringLiteral("20110201")},
        {QStringLiteral("cich2011"), QStringLiteral("ici"),
         {QStringLiteral("ici_regno"), QStringLiteral("ici_seq"), QStringLiteral("ici_kind"), QStringLiteral("ici_ch_date")},
         QStringLiteral("BETWEEN '20110301' AND '20110331'"), QStringLiteral("20110301")}};
    std::unique_ptr<fees::CalRun> run;
    if (f.HosJong == QLatin1String("1")) run = std::make_unique<fees::CalRun>(dataModule(f), f.ui);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const QString code = grid.cell(0, row), edi = grid.cell(1, row);
        for (const Period& per : periods) reprice(f, per, code, edi);
        if (run) classifyVisits(f, *run, options, code, edi);
    }
    grid.saveToCsv(platform::mapPath(kReport));
}

}  // namespace prices
