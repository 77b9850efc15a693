#include "prices/drug_review.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/change_log.h"
#include "prices/own_code_prices.h"
#include "prices/price_lists.h"
#include "prices/review_grids.h"

namespace prices {

using form::Statement;

namespace {


struct ListRow {
    QString date, danga, outkum, kind, name, office, state, sungbun, chkdur, age, agegubun;
};

QList<ListRow> listRowsOf(form::TForm1& f, const QString& edi) {
    QList<ListRow> out;
    Statement s(f.Query1, {QStringLiteral("SELECT * FROM yyaka"), QStringLiteral(" WHERE byy_code = :edi"),
                           QStringLiteral(" ORDER BY byy_date ASC")});
    s.bind(QStringLiteral(":edi"), edi);
    db::Query& q = s.open();
    for (q.first(); !q.eof(); q.next()) {
        auto v = [&q](const char* c) { return q.str(QLatin1String(c)); };
        out << ListRow{v("byy_date"),   v("byy_danga"),   v("byy_outkum"), v("byy_kind"),
                       v("byy_name"),   v("byy_office"),  v("byy_state"),  v("byy_sungbun"),
                       v("byy_chkdur"), v("byy_age"),     v("byy_agegubun")};
    }
    return out;
}

// The list row's description onto the own code and its price row of `date` (standard and
// unit stay as they are).
void describe(form::TForm1& f, const QString& code, const QString& edi, const ListRow& r, const QString& date) {
    QStringList lines;
    lines << QStringLiteral("UPDATE selfcd, selfcd_danga");
    lines << QStringLiteral("   SET bsc_state = :state, bsc_office = :office, bsc_sungbun = :sungbun,");
    lines << QStringLiteral("       bcd_kind = :kind, bsc_chkdur = :chkdur, bsc_age = :age, bsc_agegubun = :agegubun");
    lines << QStringLiteral(" WHERE bsc_code = :code");
    lines << QStringLiteral("   AND bsc_edi = :edi");
    lines << QStringLiteral("   AND bcd_date = :date");
    lines << QStringLiteral("   AND bsc_code = bcd_code");
    lines << QStringLiteral("   AND bsc_edi = bcd_edi");
    lines << UpdateFilter(f, Mark::NotEmpty);
    Statement s(f.adoQry, lines.join('\n'));
    s.bind(QStringLiteral(":state"), TextValue(r.state)).bind(QStringLiteral(":office"), TextValue(r.office));
    s.bind(QStringLiteral(":sungbun"), TextValue(r.sungbun)).bind(QStringLiteral(":kind"), TextValue(r.kind));
    s.bind(QStringLiteral(":chkdur"), TextValue(r.chkdur)).bind(QStringLiteral(":age"), TextValue(r.age));
    s.bind(QStringLiteral(":agegubun"), TextValue(r.agegubun));
    s.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":edi"), edi).bind(QStringLiteral(":date"), date);
    s.exec();
}

struct OwnCode {
    QString code, edi, office;
};

QList<OwnCode> drugOwnCodes(form::TForm1& f) {
    QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi, bsc_office FROM selfcd")};
    lines << OwnCodeFilter(f, "3", Mark::NotEmpty);
    lines << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
    Statement s(f.DqSelf, lines.join('\n'));
    db::Query& q = s.open();
    QList<OwnCode> out;
    for (q.first(); !q.eof(); q.next())
        out << OwnCode{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                       q.str(QStringLiteral("bsc_office"))};
    return out;
}

void previewListRow(form::TForm1& f, const OwnCode& c, const ListRow& r, const QString& danDate) {
    // A list row without a price, or below zero, is proposed for no price row (the task log
    // names it), as the conversion passes it by.
    if (NoListPrice(r.danga, QStringLiteral("yyaka"), c.edi, r.date, c.code)) return;
    if (PriceRowAt(f.qry_tmp, c.code, c.edi, r.date).found) {
        describe(f, c.code, c.edi, r, r.date);
        return;
    }
    const PriceRow e = EarlierPriceRow(f.qry_tmp, c.code, c.edi, r.date);
    if (r.danga != e.danga || r.outkum != e.outkum || r.kind != e.kind) {
        ChangeRow row;
        row.code = c.code;
        row.edi = c.edi;
        row.name = r.name;
        row.date = r.date;
        row.danDate = danDate;
        row.mngrNo = f.MngrNo;
        row.gubun = QStringLiteral("3");
        row.danga = e.danga;
        row.afDanga = r.danga;
        row.outkum = e.outkum;
        row.afOutkum = r.outkum;
        row.kind = e.kind;
        row.afKind = r.kind;
        row.office = c.office;
        row.afOffice = r.office;
        Write_SelfcdChange(f, row);
    }
    if (e.found) describe(f, c.code, c.edi, r, e.date);
}

void applyListRow(form::TForm1& f, const QString& code, const QString& edi, const ListRow& r, PassedBy& passedBy) {
    if (passedBy(r.danga, QStringLiteral("yyaka"), edi, r.date, code)) return;
    if (PriceRowAt(f.qry_tmp, code, edi, r.date).found) {
        describe(f, code, edi, r, r.date);
    } else {
        const PriceRow e = EarlierPriceRow(f.qry_tmp, code, edi, r.date);
        if (r.danga != e.danga || r.outkum != e.outkum) {
            const int64_t g = RowNumber(e.idanga, QStringLiteral("일반단가 ") + code + ' ' + e.date);
            const QString general =
                GeneralPrice(r.danga, e.found, g, RuleInForce(f), f.YakaRate, NoEarlierRow::GeneralZero);
            Statement s(f.adoQry,
                        {QStringLiteral("INSERT INTO selfcd_danga (bcd_code, bcd_edi, bcd_date, bcd_mngrno, bcd_danga,"),
                         QStringLiteral(" bcd_idanga, bcd_outkum, bcd_jumsu, bcd_kind, bcd_maxdan)"),
                         QStringLiteral(" VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, :outkum, '0.00', :kind, :maxdan)")});
            s.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":edi"), edi);
            s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
            s.bind(QStringLiteral(":danga"), NumberValue(r.danga)).bind(QStringLiteral(":idanga"), general);
            s.bind(QStringLiteral(":outkum"), NumberValue(r.outkum)).bind(QStringLiteral(":kind"), TextValue(r.kind));
            s.bind(QStringLiteral(":maxdan"), NumberValue(r.danga));
            s.exec();
        } else if (e.found) {
            describe(f, code, edi, r, e.date);
        }
    }
    Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_change SET bch_chk = 'Y'"),
                           QStringLiteral(" WHERE bch_code = :code AND bch_edi = :edi"),
                           QStringLiteral("   AND bch_date = :date AND bch_mngrno = :mngrno")});
    s.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":edi"), edi);
    s.bind(QStringLiteral(":date"), r.date).bind(QStringLiteral(":mngrno"), TextValue(f.MngrNo));
    s.exec();
}

// The price of the list row of `edi` valid at `date`; for a date before the whole list, its
// first price. False when the claim code has no list row.
bool priceValidAt(form::TForm1& f, const QString& edi, const QString& date, QString* price) {
    for (const bool valid : {true, false}) {
        Statement s(f.Query1, QStringLiteral("SELECT TOP 1 * FROM yyaka "));
        s.query().add(valid ? QStringLiteral(" WHERE byy_code = :edi AND byy_date <= :date")
                            : QStringLiteral(" WHERE byy_code = :edi AND byy_date >= :date"));
        s.query().add(valid ? QStringLiteral(" ORDER BY byy_date DESC") : QStringLiteral(" ORDER BY byy_date ASC"));
        s.bind(QStringLiteral(":edi"), edi).bind(QStringLiteral(":date"), date);
        db::Query& q = s.open();
        if (!q.eof()) {
            *price = q.str(QStringLiteral("byy_danga"));
            return true;
        }
    }
    return false;
}

void resetUpperLimits(form::TForm1& f) {
    struct Row {
        QString code, edi, date;
    };
    QList<Row> rows;
    {
        QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi, bcd_date FROM selfcd, selfcd_danga")};
        lines << OwnCodeFilter(f, "3", Mark::Any);
        lines << QStringLiteral("   AND bsc_code = bcd_code") << QStringLiteral("   AND bsc_edi = bcd_edi")
              << QStringLiteral("   AND bsc_mngrno = bcd_mngrno") << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
        Statement s(f.DqSelf, lines.join('\n'));
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            rows << Row{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                        q.str(QStringLiteral("bcd_date"))};
    }
    for (const Row& r : rows) {
        QString price;
        // Listed without a price, or below zero: the upper limit stays.
        if (!priceValidAt(f, r.edi, r.date, &price) || price.isEmpty() || NegativePrice(price)) continue;
        Statement s(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_maxdan = :maxdan"),
                               QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")});
        s.bind(QStringLiteral(":maxdan"), NumberValue(price));
        s.bind(QStringLiteral(":code"), r.code).bind(QStringLiteral(":edi"), r.edi).bind(QStringLiteral(":date"), r.date);
        s.exec();
    }
}

// Restores the window's caption and empties the status bar, however the work ends.
struct WorkScope {
    form::TForm1& f;
    QString caption = f.caption;
    ~WorkScope() {
        f.caption = caption;
        ClearStatus(f);
    }
};

}  // namespace

void ViewChg_Yaka(form::TForm1& f) {
    WorkScope scope{f};
    const QString danDate = DrugLogDate(f);
    f.g.setProgress(0);
    Prepare_SelfcdChange(f);
    // Only the proposals of an earlier preview of this list give way: the applied rows of a
    // conversion or an apply of the list are the record of what was done, and stay.
    Delete_ProposedChanges(f, danDate, QStringLiteral("3"));
    const QList<OwnCode> codes = drugOwnCodes(f);
    f.g.setMax(int(codes.size()));
    for (const OwnCode& c : codes) {
        for (const ListRow& r : listRowsOf(f, c.edi)) {
            f.caption = scope.caption + QStringLiteral(" ") + c.code;
            previewListRow(f, c, r, danDate);
        }
        StepConversionGauges(f);
    }
}

void Apply_YakaChg(form::TForm1& f) {
    WorkScope scope{f};
    const form::Grid& grid = f.grid(QStringLiteral("asgYaka"));
    // The list dates the user unticked stay as they are, whatever other row of the code is ticked.
    const DeclinedRows declined = DeclinedReviewRows(grid, 8);
    PassedBy passedBy;
    f.g.setProgress(0);
    f.g.setMax(grid.rowCount() - 1);
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.ticked(row)) {
            const QString code = grid.cell(1, row), edi = grid.cell(2, row);
            for (const ListRow& r : listRowsOf(f, edi))
                if (!declined.contains({code, edi, r.date})) applyListRow(f, code, edi, r, passedBy);
        }
        StepConversionGauges(f);
    }
    resetUpperLimits(f);
}

}  // namespace prices
