#include "prices/fee_conversion.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"

namespace prices {

using form::Statement;

namespace {

struct Pair {
    QString code, edi;
};


QString feeList(const form::TForm1& f) {
    return f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
}

QList<Pair> readPairs(db::Query& q) {
    QList<Pair> out;
    for (q.first(); !q.eof(); q.next()) out << Pair{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
    return out;
}

// The own fee codes of one claim code, or of every claim code when `edi` is null.
QList<Pair> feePairs(form::TForm1& f, const QString* edi) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")};
    if (!edi) {
        lines << OwnCodeFilter(f, "1", Mark::Any);
    } else {
        lines << QStringLiteral(" WHERE bsc_gubun2 = '1' ") << QStringLiteral("   AND bsc_edi = :edi");
        lines << UpdateFilter(f, Mark::Any);
    }
    lines << QStringLiteral(" GROUP BY bsc_code, bsc_edi") << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
    Statement s(f.DqSelf, lines.join('\n'));
    if (edi) s.bind(QStringLiteral(":edi"), *edi);
    return readPairs(s.open());
}

struct FeeRow {
    QString date, price, name, score;
};

void convertPair(form::TForm1& f, const Pair& p) {
    f.caption = p.code;
    QList<FeeRow> rows;
    {
        Statement s(f.Query1, {QStringLiteral("SELECT * FROM ") + feeList(f), QStringLiteral(" WHERE bys_code = :edi"),
                               QStringLiteral(" ORDER BY bys_date ASC")});
        s.bind(QStringLiteral(":edi"), p.edi);
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << FeeRow{q.str(QStringLiteral("bys_date")), q.str(QStringLiteral("bys_danga")),
                           q.str(QStringLiteral("bys_name")), q.str(QStringLiteral("bys_gajum"))};
    }
    const QString rule = RuleInForce(f);
    for (const FeeRow& r : rows) {
        if (NoListPrice(r.price, feeList(f), p.edi, r.date, p.code)) continue;
        if (PriceRowAt(f.qry_tmp, p.code, p.edi, r.date).found) {
            {
                QStringList lines{QStringLiteral("UPDATE selfcd SET bsc_name = :name"),
                                  QStringLiteral(" WHERE bsc_code = :code"), QStringLiteral("   AND bsc_edi = :edi")};
                lines << UpdateFilter(f, Mark::Any);
                Statement s(f.adoQry, lines.join('\n'));
                s.bind(QStringLiteral(":name"), TextValue(r.name));
                s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
                s.exec();
            }
            Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_danga = :danga"),
                                   QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")});
            s.bind(QStringLiteral(":danga"), r.price);
            s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
            s.bind(QStringLiteral(":date"), r.date);
            s.exec();
            continue;
        }
        const PriceRow e = EarlierPriceRow(f.qry_tmp, p.code, p.edi, r.date);
        if (r.price == e.danga) continue;   // the price does not change at this date
        const QString general =
            GeneralPrice(r.price, e.found, RowNumber(e.idanga, QStringLiteral("일반단가 ") + p.code + ' ' + e.date),
                         rule, f.SugaRate, NoEarlierRow::GeneralZero);
        Statement s(f.adoQry,
                    {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                     QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind)"),
                     QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, '0', :jumsu, '')")});
        s.bind(QStringLiteral(":code"), p.code).bind(QStringLiteral(":edi"), p.edi);
        s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
        s.bind(QStringLiteral(":danga"), r.price).bind(QStringLiteral(":idanga"), general);
        s.bind(QStringLiteral(":jumsu"), r.score.isEmpty() ? QVariant() : QVariant(r.score));
        s.exec();
    }
}

// The fee conversions update the gauges as they go without processing window messages.
void stepGauges(form::TForm1& f) {
    f.g.addProgress(1);
    f.g_Danchg.addProgress(1);
    f.gg_Tool.addProgress(1);
}

}  // namespace

void Danchg_Suga(form::TForm1& f) {
    db::Transaction tx(f.Db2002);   // all of the conversion or none of it
    try {
        const QList<Pair> pairs = feePairs(f, nullptr);
        f.g.setProgress(0);
        f.g.setMax(int(pairs.size()));
        for (const Pair& p : pairs) {
            convertPair(f, p);
            stepGauges(f);
        }
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    tx.commit();
    ClearStatus(f);
}

void Danchg_SugaTmp(form::TForm1& f) {
    db::Transaction tx(f.Db2002);   // all of the conversion or none of it
    try {
        QList<Pair> rows;   // code and date of each incremental row
        {
            Statement s(f.DqField2002, {QStringLiteral("SELECT bys_code, bys_date FROM ") + feeList(f) +
                                            QStringLiteral("_tmp"),
                                        QStringLiteral(" ORDER BY bys_code, bys_date")});
            db::Query& q = s.open();
            for (q.first(); !q.eof(); q.next())
                rows << Pair{q.str(QStringLiteral("bys_code")), q.str(QStringLiteral("bys_date"))};
        }
        f.g.setProgress(0);
        f.g.setMax(int(rows.size()));
        for (const Pair& row : rows) {
            for (const Pair& p : feePairs(f, &row.code)) convertPair(f, p);
            stepGauges(f);
        }
        Statement s(f.adoQry, {QStringLiteral("UPDATE ysuga2 SET bys_hang='21'"),
                               QStringLiteral(" WHERE bys_code LIKE 'AR%'")});
        s.exec();
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    tx.commit();
    ClearStatus(f);
}

}  // namespace prices
