#include "prices/drug_conversion.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/change_log.h"
#include "prices/key_pages.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"

#include <functional>

namespace prices {

using form::Statement;

namespace {

struct OwnCode {
    QString code, edi, office, mark;
};

// How a run differs from the drug price conversion: the reconversion of the upper-limit
// correction keeps no change log, refreshes the description without the list's standard and
// unit, and sets the upper limits of every drug price row without moving caption or gauges.
struct Variant {
    bool log = true;
    bool standardUnit = true;
    bool everyDrugInPhase2 = false;
};

// How phase 2 joins an own code to its price rows. The reconversion reaches every price row of
// the code, as the correction lists them (by own code and claim code): a row this program
// inserted under the site's manager number, where the own code carries another spelling of it
// ("001" and "1"), would otherwise keep an own price above its upper limit.
QString priceRowJoin(const Variant& v) {
    return v.everyDrugInPhase2 ? QStringLiteral("   AND bsc_code = bcd_code AND bsc_edi = bcd_edi")
                               : QStringLiteral("   AND bsc_code = bcd_code AND bsc_edi = bcd_edi AND bsc_mngrno = bcd_mngrno");
}

// A row of yyaka as the conversion reads it, every value as text.
struct ListRow {
    QString date, danga, outkum, kind, name, office, state, sungbun, standard, unit, chkdur, age, agegubun;
};


ListRow readListRow(db::Query& q) {
    auto v = [&q](const char* c) { return q.str(QLatin1String(c)); };
    return {v("byy_date"),     v("byy_danga"),   v("byy_outkum"),  v("byy_kind"), v("byy_name"),
            v("byy_office"),   v("byy_state"),   v("byy_sungbun"), v("byy_standard"),
            v("byy_unit"),     v("byy_chkdur"),  v("byy_age"),     v("byy_agegubun")};
}

QList<ListRow> listRowsOf(form::TForm1& f, const QString& edi) {
    QList<ListRow> out;
    Statement s(f.Query1, {QStringLiteral("SELECT * FROM yyaka"), QStringLiteral(" WHERE byy_code = :edi"),
                           QStringLiteral(" ORDER BY byy_date ASC")});
    s.bind(QStringLiteral(":edi"), edi);
    db::Query& q = s.open();
    for (q.first(); !q.eof(); q.next()) out << readListRow(q);
    return out;
}

// The list row of the claim code valid at `date`, else its newest; none when it has no row.
bool listRowAt(form::TForm1& f, const QString& edi, const QString& date, ListRow* row) {
    return ReadDrugListRowAt(f.Query1, QStringLiteral("*"), edi, date, [row](db::Query& q) { *row = readListRow(q); });
}

// The price row of `date` takes the list row's kind, and the list price as own price when
// `lower`; only for an own code with a mark (and covered, under chk_Notdemand).
void describePriceRow(form::TForm1& f, const OwnCode& c, const ListRow& r, const QString& date, bool lower) {
    QStringList lines;
    lines << QStringLiteral("UPDATE selfcd_danga, selfcd");
    lines << QStringLiteral("   SET %1bcd_kind = :kind").arg(lower ? QStringLiteral("bcd_danga = :danga, ") : QString());
    lines << QStringLiteral(" WHERE bsc_code = :code");
    lines << QStringLiteral("   AND bsc_edi = :edi");
    lines << QStringLiteral("   AND bcd_date = :date");
    lines << QStringLiteral("   AND bsc_code = bcd_code");
    lines << QStringLiteral("   AND bsc_edi = bcd_edi");
    lines << UpdateFilter(f, Mark::NotEmpty);
    Statement s(f.adoQry, lines.join('\n'));
    if (lower) s.bind(QStringLiteral(":danga"), r.danga);
    s.bind(QStringLiteral(":kind"), TextValue(r.kind));
    s.bind(QStringLiteral(":code"), c.code).bind(QStringLiteral(":edi"), c.edi).bind(QStringLiteral(":date"), date);
    s.exec();
}

// The drug description that the last list row of an own code leaves on it: written once, after
// the code's last list row, so that no log row of the code sees a maker this run wrote (a rerun
// after a stop reads the maker the code had, as the first run did).
struct Description {
    bool any = false;
    ListRow row;
    QString date;   // a price row of that date ties the own code's rows to the update
};

void describeOwnCode(form::TForm1& f, const Variant& v, const OwnCode& c, const Description& d) {
    if (!d.any) return;
    const ListRow& r = d.row;
    QStringList lines;
    lines << QStringLiteral("UPDATE selfcd, selfcd_danga");
    lines << QStringLiteral("   SET bsc_state = :state, bsc_office = :office, bsc_sungbun = :sungbun,");
    lines << QStringLiteral("       bsc_chkdur = :chkdur, bsc_age = :age,");
    if (v.standardUnit)
        lines << QStringLiteral("       bsc_standard = :standard, bsc_unit = :unit, bsc_agegubun = :agegubun");
    else
        lines << QStringLiteral("       bsc_agegubun = :agegubun");
    lines << QStringLiteral(" WHERE bsc_code = :code");
    lines << QStringLiteral("   AND bsc_edi = :edi");
    lines << QStringLiteral("   AND bcd_date = :date");
    lines << QStringLiteral("   AND bsc_code = bcd_code");
    lines << QStringLiteral("   AND bsc_edi = bcd_edi");
    lines << UpdateFilter(f, Mark::NotEmpty);
    Statement s(f.adoQry, lines.join('\n'));
    s.bind(QStringLiteral(":state"), TextValue(r.state)).bind(QStringLiteral(":office"), TextValue(r.office));
    s.bind(QStringLiteral(":sungbun"), TextValue(r.sungbun));
    s.bind(QStringLiteral(":chkdur"), TextValue(r.chkdur)).bind(QStringLiteral(":age"), TextValue(r.age));
    if (v.standardUnit) s.bind(QStringLiteral(":standard"), TextValue(r.standard)).bind(QStringLiteral(":unit"), TextValue(r.unit));
    s.bind(QStringLiteral(":agegubun"), TextValue(r.agegubun));
    s.bind(QStringLiteral(":code"), c.code).bind(QStringLiteral(":edi"), c.edi).bind(QStringLiteral(":date"), d.date);
    s.exec();
}

void insertPriceRow(form::TForm1& f, const OwnCode& c, const ListRow& r, const QString& own,
                    const QString& general) {
    Statement s(f.adoQry,
                {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                 QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind, bcd_maxdan)"),
                 QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, :outkum, '0.00', :kind, :maxdan)")});
    s.bind(QStringLiteral(":code"), c.code).bind(QStringLiteral(":edi"), c.edi);
    s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
    s.bind(QStringLiteral(":danga"), own).bind(QStringLiteral(":idanga"), general);
    s.bind(QStringLiteral(":outkum"), NumberValue(r.outkum)).bind(QStringLiteral(":kind"), TextValue(r.kind));
    s.bind(QStringLiteral(":maxdan"), r.danga);
    s.exec();
}

ChangeRow logRow(form::TForm1& f, const OwnCode& c, const ListRow& r, const QString& danDate) {
    ChangeRow row;
    row.code = c.code;
    row.edi = c.edi;
    row.name = r.name;
    row.date = r.date;
    row.danDate = danDate;
    row.mngrNo = f.MngrNo;
    row.gubun = QStringLiteral("3");
    row.afDanga = r.danga;
    row.afOutkum = r.outkum;
    row.afKind = r.kind;
    row.office = c.office;
    row.afOffice = r.office;
    row.chk = QStringLiteral("Y");
    return row;
}

// The own and general price of the row a list row adds at its date (the code has no price row
// there yet), from the earlier price row `e`; none when the list row brings no new price (only
// the earlier row's description is refreshed).
struct NewPrice {
    bool insert = false;
    QString own, general;
};

NewPrice newPrice(form::TForm1& f, const OwnCode& c, const ListRow& r, const PriceRow& e, const QString& rule,
                  PurchaseTest& bought) {
    const QString code = c.code + QStringLiteral(" ");
    const int64_t p = RowNumber(r.danga, QStringLiteral("약가 ") + r.date);
    NewPrice out;
    out.insert = true;
    if (!e.found) {
        out.own = r.danga;
        out.general = GeneralPrice(r.danga, false, 0, rule, f.YakaRate, NoEarlierRow::ListPrice);
        return out;
    }
    const int64_t le = RowNumber(e.danga, QStringLiteral("단가 ") + code + e.date);
    const int64_t g = RowNumber(e.idanga, QStringLiteral("일반단가 ") + code + e.date);
    auto ruled = [&] { return GeneralPrice(r.danga, true, g, rule, f.YakaRate, NoEarlierRow::ListPrice); };
    if (r.danga == e.maxdan && r.outkum == e.outkum && r.kind == e.kind && p >= le) return NewPrice{};
    const bool follows = c.mark == QLatin1String("Y");
    const QString keptOwn = QString::number(le), keptGeneral = QString::number(g);
    int64_t n = le;
    if (e.danga != e.maxdan) {
        // The site set its own price: only the mark "Y" follows the list.
        if (follows) {
            n = p;
            out.own = r.danga;
            out.general = ruled();
        } else {
            out.own = keptOwn;
            out.general = keptGeneral;
        }
    } else {
        // The site charged the upper limit: kept for bought drugs and unmarked codes, capped.
        if (!bought(c.edi) && follows) {
            n = p;
            out.own = r.danga;
            out.general = ruled();
        } else {
            out.own = keptOwn;
            out.general = keptGeneral;
        }
        if (p < n) {
            out.own = r.danga;
            out.general = ruled();
        }
    }
    return out;
}

// Whether an earlier run of this list inserted the price row at the list date: the log holds
// its applied row of this list for that date with the list price as after-price, and the row
// holds what the insert gives (the own price from the earlier row, the list price as upper
// limit). Such a row keeps what that run gave it, so that a rerun of the list (or a second
// period of the same own code) changes nothing it did not change the first time.
bool insertedByThisList(form::TForm1& f, const OwnCode& c, const ListRow& r, const PriceRow& at,
                        const QString& danDate, const QString& rule, PurchaseTest& bought) {
    {
        Statement s(f.qry_tmp, {QStringLiteral("SELECT bch_afdanga FROM selfcd_change"),
                                QStringLiteral(" WHERE bch_code = :code AND bch_edi = :edi AND bch_date = :date"),
                                QStringLiteral("   AND bch_mngrno = :mngrno AND bch_dandate = :dandate"),
                                QStringLiteral("   AND bch_gubun = '3' AND bch_chk = 'Y'")});
        s.bind(QStringLiteral(":code"), c.code).bind(QStringLiteral(":edi"), c.edi);
        s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
        s.bind(QStringLiteral(":dandate"), TextValue(danDate));
        db::Query& q = s.open();
        if (q.eof() || q.str(QStringLiteral("bch_afdanga")) != r.danga) return false;
    }
    const NewPrice n = newPrice(f, c, r, EarlierPriceRow(f.qry_tmp, c.code, c.edi, r.date), rule, bought);
    return n.insert && n.own.toLongLong() == at.danga.toLongLong() && at.maxdan.toLongLong() == r.danga.toLongLong();
}

// One list row of an own code (phase 1).
void convertListRow(form::TForm1& f, const Variant& v, const OwnCode& c, const ListRow& r,
                    const QString& danDate, PurchaseTest& bought, Description* description) {
    const QString code = c.code + QStringLiteral(" ");
    const QString rule = RuleInForce(f);
    const int64_t p = RowNumber(r.danga, QStringLiteral("약가 ") + r.date);

    const PriceRow at = PriceRowAt(f.qry_tmp, c.code, c.edi, r.date);
    if (at.found) {
        // The update changes only codes with a mark: an empty mark lowers nothing and logs nothing.
        bool lower = p < RowNumber(at.danga, QStringLiteral("단가 ") + code + at.date) && !c.mark.isEmpty();
        if (lower && v.log && insertedByThisList(f, c, r, at, danDate, rule, bought)) lower = false;
        if (lower && v.log) {
            ChangeRow row = logRow(f, c, r, danDate);
            row.danga = at.danga;
            row.outkum = at.outkum;
            row.kind = at.kind;
            Write_SelfcdChange(f, row);
        }
        describePriceRow(f, c, r, r.date, lower);
        *description = {true, r, r.date};
        return;
    }

    const PriceRow e = EarlierPriceRow(f.qry_tmp, c.code, c.edi, r.date);
    const NewPrice n = newPrice(f, c, r, e, rule, bought);
    if (!n.insert) {
        // No new price: only the description of the earlier row is refreshed.
        if (!e.danga.isEmpty()) {
            describePriceRow(f, c, r, e.date, false);
            *description = {true, r, e.date};
        }
        return;
    }
    // Logged before the row is inserted: a run stopped between the two leaves a log row whose
    // price row the next run inserts, never a price row whose change goes unrecorded.
    if (v.log) {
        ChangeRow row = logRow(f, c, r, danDate);
        if (e.found) {
            row.danga = e.danga;
            row.outkum = e.outkum;
            row.kind = e.kind;
        } else {
            row.danga = r.danga;
        }
        Write_SelfcdChange(f, row);
    }
    insertPriceRow(f, c, r, n.own, n.general);
    // The new row's list row describes the code too, as it does where the row was there
    // already: a rerun, which finds the row there, then changes no description.
    *description = {true, r, r.date};
}

// The site's own drug codes, a page at a time.
KeyPages<OwnCode> drugOwnCodes(form::TForm1& f) {
    QStringList select{QStringLiteral("  FROM selfcd")};
    select << OwnCodeFilter(f, "3", Mark::Any);
    return KeyPages<OwnCode>(f.DqSelf, QStringLiteral("bsc_code, bsc_edi, bsc_office, bsc_jaedivchk"), select,
                             {QStringLiteral("bsc_code"), QStringLiteral("bsc_edi")}, [](db::Query& q) {
                                 return OwnCode{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                                                q.str(QStringLiteral("bsc_office")),
                                                q.str(QStringLiteral("bsc_jaedivchk"))};
                             });
}

int drugOwnCodeCount(form::TForm1& f) {
    QStringList lines{QStringLiteral("SELECT COUNT(*) AS cnt FROM selfcd")};
    lines << OwnCodeFilter(f, "3", Mark::Any);
    Statement s(f.DqSelf, lines.join('\n'));
    db::Query& q = s.open();
    return q.eof() ? 0 : q.str(QStringLiteral("cnt")).toInt();
}

void phase1(form::TForm1& f, const Variant& v, const QString& caption, const QString& danDate) {
    f.g.setMax(drugOwnCodeCount(f));
    PurchaseTest bought(f);
    KeyPages<OwnCode> pages = drugOwnCodes(f);
    for (QList<OwnCode> codes = pages.next(); !codes.isEmpty(); codes = pages.next()) {
        for (const OwnCode& c : codes) {
            Description description;
            for (const ListRow& r : listRowsOf(f, c.edi)) {
                f.caption = caption + QStringLiteral(" ") + c.code;
                if (NoListPrice(r.danga, QStringLiteral("yyaka"), c.edi, r.date, c.code)) continue;
                convertListRow(f, v, c, r, danDate, bought, &description);
            }
            describeOwnCode(f, v, c, description);
            StepConversionGauges(f);
        }
    }
}

void phase2RowByRow(form::TForm1& f, const Variant& v, const QString& caption) {
    // The drug price rows of the own codes, in the key order of selfcd_danga.
    struct Row {
        OwnCode code;
        QString date, danga;
    };
    QStringList select{QStringLiteral("  FROM selfcd, selfcd_danga")};
    select << OwnCodeFilter(f, "3", v.everyDrugInPhase2 ? Mark::Any : Mark::Follows);
    select << priceRowJoin(v);
    KeyPages<Row> pages(f.DqSelf, QStringLiteral("bsc_code, bsc_edi, bcd_code, bcd_edi, bcd_date, bcd_danga"), select,
                        {QStringLiteral("bcd_code"), QStringLiteral("bcd_edi"), QStringLiteral("bcd_date")},
                        [](db::Query& q) {
                            return Row{{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")), {},
                                        QStringLiteral("Y")},
                                       q.str(QStringLiteral("bcd_date")),
                                       q.str(QStringLiteral("bcd_danga"))};
                        });
    for (QList<Row> rows = pages.next(); !rows.isEmpty(); rows = pages.next()) {
        for (const Row& p : rows) {
            if (!v.everyDrugInPhase2) f.caption = caption + QStringLiteral(" ") + p.code.code;
            ListRow r;
            if (listRowAt(f, p.code.edi, p.date, &r) &&
                !NoListPrice(r.danga, QStringLiteral("yyaka"), p.code.edi, r.date, p.code.code)) {
                const int64_t price = RowNumber(r.danga, QStringLiteral("약가 ") + r.date);
                const bool lower =
                    RowNumber(p.danga, QStringLiteral("단가 ") + p.code.code + QStringLiteral(" ") + p.date) > price;
                if (lower && v.log) {
                    ChangeRow row;
                    row.code = p.code.code;
                    row.edi = p.code.edi;
                    row.name = r.name;
                    row.date = p.date;
                    row.danDate = LogDateKey(r.date);
                    row.mngrNo = f.MngrNo;
                    row.gubun = QStringLiteral("3");
                    row.danga = p.danga;
                    row.afDanga = r.danga;
                    row.outkum = row.afOutkum = r.outkum;
                    row.kind = row.afKind = r.kind;
                    row.office = row.afOffice = r.office;
                    row.chk = QStringLiteral("Y");
                    Write_SelfcdChange(f, row);
                }
                Statement s(f.adoQry, QStringLiteral("UPDATE selfcd_danga SET bcd_maxdan = :maxdan%1")
                                          .arg(lower ? QStringLiteral(", bcd_danga = :danga") : QString()));
                s.query().add(QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date"));
                s.bind(QStringLiteral(":maxdan"), r.danga);
                if (lower) s.bind(QStringLiteral(":danga"), r.danga);
                s.bind(QStringLiteral(":code"), p.code.code).bind(QStringLiteral(":edi"), p.code.edi);
                s.bind(QStringLiteral(":date"), p.date);
                s.exec();
            }
            if (!v.everyDrugInPhase2) StepConversionGauges(f);
        }
    }
}

// ---- Phase 2 in a few statements ------------------------------------------------------------
// The per-row rule of phase 2 (the list row valid at the row's date, else the newest; the
// upper limit set to its price; the own price lowered to it and logged when above) as one
// update of every row's upper limit, a query of the lowered prices, logged one by one, and
// one update of those prices. They give the
// rule's result where the rule meets nothing odd: whole numbers in the prices it compares
// (integer columns), a price in every list row, one list row to each code and date, no trigger
// that would see the rows written at once. Where any of that is not certain, or the server
// refuses the update, the rows go one by one as before.

// Whether the prices the rule reads as whole numbers, and the upper limit it writes, are
// integer columns: their values are then whole numbers as the rule reads them.
bool pricesAreWholeNumbers(form::TForm1& f) {
    Statement s(f.qry_tmp, {QStringLiteral("SELECT tname, cname, coltype FROM syscolumns"),
                            QStringLiteral(" WHERE (tname = 'yyaka' AND cname = 'byy_danga')"),
                            QStringLiteral("    OR (tname = 'selfcd_danga' AND cname IN ('bcd_danga', 'bcd_maxdan'))")});
    db::Query& q = s.open();
    int whole = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString type = q.str(QStringLiteral("coltype"));
        for (const char* t : {"integer", "int", "smallint", "tinyint", "bigint"})
            if (type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) ++whole;
    }
    return whole == 3;
}

bool anyRow(form::TForm1& f, const QStringList& lines) {
    Statement s(f.qry_tmp, lines.join('\n'));
    return !s.open().eof();
}

// Whether the drug list's primary key is its claim code and date, no more.
bool keyedOnCodeAndDate(form::TForm1& f) {
    Statement s(f.qry_tmp, QStringLiteral("SELECT cname FROM syscolumns WHERE tname = 'yyaka' AND in_primary_key = 'Y'"));
    db::Query& q = s.open();
    QStringList key;
    for (q.first(); !q.eof(); q.next()) key << q.str(QStringLiteral("cname")).toLower();
    key.sort();
    return key == QStringList({QStringLiteral("byy_code"), QStringLiteral("byy_date")});
}

// Nothing on the site that the rule would meet row by row otherwise.
bool plainRows(form::TForm1& f) {
    if (!pricesAreWholeNumbers(f)) return false;
    // A list row without a price, or below zero, is reported and passed by, row by row.
    if (anyRow(f, {QStringLiteral("SELECT TOP 1 byy_code FROM yyaka WHERE byy_danga IS NULL OR byy_danga < 0")})) return false;
    // Two list rows of one code and date: the rule takes whichever comes first. A list keyed on
    // its code and date (as every load makes it) holds none, and is not read through for them.
    if (!keyedOnCodeAndDate(f) &&
        anyRow(f, {QStringLiteral("SELECT TOP 1 byy_code FROM yyaka"), QStringLiteral(" GROUP BY byy_code, byy_date"),
                   QStringLiteral(" HAVING COUNT(*) > 1")}))
        return false;
    return !anyRow(f, {QStringLiteral("SELECT TOP 1 trigger_name FROM systrigger, systable"),
                       QStringLiteral(" WHERE systrigger.table_id = systable.table_id"),
                       QStringLiteral("   AND systable.table_name = 'selfcd_danga'")});
}

// The conditions that choose the price rows of phase 2 from selfcd and selfcd_danga, as the
// rows one by one are chosen (a price row of a code that selfcd holds twice comes twice).
QStringList phase2Rows(form::TForm1& f, const Variant& v) {
    QStringList lines = OwnCodeFilter(f, "3", v.everyDrugInPhase2 ? Mark::Any : Mark::Follows);
    lines << priceRowJoin(v);
    return lines;
}

// Joins a price row of phase 2 to its list row y: the one valid at the row's date, else the
// code's newest.
const QStringList kListRow{
    QStringLiteral("   AND y.byy_code = bsc_edi"),
    QStringLiteral("   AND y.byy_date = COALESCE((SELECT MAX(l.byy_date) FROM yyaka l"
                   " WHERE l.byy_code = bsc_edi AND l.byy_date <= bcd_date),"),
    QStringLiteral("       (SELECT MAX(l.byy_date) FROM yyaka l WHERE l.byy_code = bsc_edi))")};

// The upper limits first; then the own prices above them are the lowered ones (a code with a
// list row has its upper limits set in every price row): they are logged one by one, by the
// log's own writer, which decides whether a row logged before stays, a page of them at a time
// (they are few: the rows of a list date were lowered in phase 1), and then lowered.
void writePhase2(form::TForm1& f, const Variant& v, const QString& caption) {
    {
        QStringList lines{QStringLiteral("UPDATE selfcd_danga, selfcd, yyaka y SET bcd_maxdan = y.byy_danga")};
        lines << phase2Rows(f, v) << kListRow;
        Statement s(f.adoQry, lines.join('\n'));
        s.exec();
    }
    const QString above = QStringLiteral("   AND ISNULL(bcd_danga, 0) > bcd_maxdan");
    if (v.log) {
        QStringList select{QStringLiteral("  FROM selfcd, selfcd_danga, yyaka y")};
        select << phase2Rows(f, v) << above << kListRow;
        KeyPages<ChangeRow> pages(
            f.DqSelf,
            QStringLiteral("bcd_date, bcd_danga, y.byy_date, y.byy_danga, y.byy_outkum, y.byy_kind, y.byy_name,"
                           " y.byy_office, bsc_code, bsc_edi"),
            select, {QStringLiteral("bsc_code"), QStringLiteral("bsc_edi"), QStringLiteral("bcd_date")},
            [&f](db::Query& q) {
                auto c = [&q](const char* name) { return q.str(QLatin1String(name)); };
                ChangeRow row;
                row.code = c("bsc_code");
                row.edi = c("bsc_edi");
                row.name = c("byy_name");
                row.date = c("bcd_date");
                row.danDate = LogDateKey(c("byy_date"));
                row.mngrNo = f.MngrNo;
                row.gubun = QStringLiteral("3");
                row.danga = c("bcd_danga");
                row.afDanga = c("byy_danga");
                row.outkum = row.afOutkum = c("byy_outkum");
                row.kind = row.afKind = c("byy_kind");
                row.office = row.afOffice = c("byy_office");
                row.chk = QStringLiteral("Y");
                return row;
            });
        for (QList<ChangeRow> rows = pages.next(); !rows.isEmpty(); rows = pages.next()) {
            for (const ChangeRow& row : rows) {
                // A row the log refuses ends the run with the caption on its code, as row by row.
                f.caption = caption + QStringLiteral(" ") + row.code;
                Write_SelfcdChange(f, row);
            }
        }
    }
    QStringList lines{QStringLiteral("UPDATE selfcd_danga, selfcd SET bcd_danga = bcd_maxdan")};
    lines << phase2Rows(f, v) << above;
    lines << QStringLiteral("   AND EXISTS (SELECT 1 FROM yyaka l WHERE l.byy_code = bsc_edi)");
    Statement s(f.adoQry, lines.join('\n'));
    s.exec();
}

// Phase 2 at once; false when its rows go one by one instead (nothing of it is then written).
bool phase2AtOnce(form::TForm1& f, const Variant& v, const QString& caption) {
    if (!plainRows(f)) return false;
    {
        db::Transaction part(f.Db2002);
        try {
            writePhase2(f, v, caption);
        } catch (const db::Error& e) {
            // A refused value: the rows one by one name it as the rule does.
            if (!db::isRefusal(e)) throw;
            return false;
        }
        part.commit();
    }
    if (v.everyDrugInPhase2) return true;
    // The caption and gauges as the rows one by one leave them.
    QStringList lines{QStringLiteral("SELECT COUNT(*) AS cnt, MAX(bsc_code) AS last_code FROM selfcd, selfcd_danga")};
    lines << OwnCodeFilter(f, "3", Mark::Follows);
    lines << QStringLiteral("   AND bsc_code = bcd_code AND bsc_edi = bcd_edi AND bsc_mngrno = bcd_mngrno");
    Statement s(f.DqSelf, lines.join('\n'));
    db::Query& q = s.open();
    const int rows = q.eof() ? 0 : q.str(QStringLiteral("cnt")).toInt();
    if (rows == 0) return true;
    f.caption = caption + QStringLiteral(" ") + q.str(QStringLiteral("last_code"));
    f.g.addProgress(rows);
    f.g_Danchg.addProgress(rows);
    f.gg_Tool.addProgress(rows);
    f.ProcessMessages();
    return true;
}

void phase2(form::TForm1& f, const Variant& v, const QString& caption) {
    if (!v.everyDrugInPhase2) f.g.setProgress(0);
    if (phase2AtOnce(f, v, caption)) return;
    phase2RowByRow(f, v, caption);
}

void convert(form::TForm1& f, const Variant& v) {
    const QString caption = f.caption;
    // The log takes the date key of the list this program run put into yyaka.
    const QString danDate = DrugLogDate(f);
    f.g.setProgress(0);
    // All of the conversion or none of it: a failure or a killed run leaves the prices as they were.
    db::Transaction tx(f.Db2002);
    try {
        // The log rows of an earlier run of this list stay: a rerun keeps what that run did and
        // recorded. Proposals of a preview of this list go once the conversion has written its
        // own rows.
        if (v.log) Prepare_SelfcdChange(f);
        phase1(f, v, caption, danDate);
        phase2(f, v, caption);
        if (v.log) Delete_ProposedChanges(f, danDate, QStringLiteral("3"));
    } catch (...) {
        ClearStatus(f);
        throw;
    }
    tx.commit();
    ClearStatus(f);
}

}  // namespace

void Danchg_Yaka(form::TForm1& f) { convert(f, Variant{}); }

void Danchg_YakaMaxdan(form::TForm1& f) {
    Variant v;
    v.log = false;
    v.standardUnit = false;
    v.everyDrugInPhase2 = true;
    convert(f, v);
}

}  // namespace prices
