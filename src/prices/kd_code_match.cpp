#include "prices/kd_code_match.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_copy.h"

#include <QList>

namespace prices {

namespace {

using form::Statement;

const QString kNewDate = QStringLiteral("20100101");

struct Candidate {
    QString code, fdate, edi, mngrno, kd;
};

// The version of the own code that begins on 20100101: its claim code, or nothing.
bool versionOfNewDate(form::TForm1& f, const QString& code, QString* edi) {
    Statement s(f.adoIns, QStringLiteral("SELECT bsc_edi FROM selfcd WHERE bsc_code = :code AND bsc_fdate = '20100101'"));
    s.bind(QStringLiteral("code"), code);
    db::Query& q = s.open();
    if (q.eof()) return false;
    *edi = q.str(QStringLiteral("bsc_edi"));
    return true;
}

bool priceRowExists(form::TForm1& f, const QString& code, const QString& edi, const QString& date) {
    Statement s(f.adoIns, QStringLiteral("SELECT bcd_date FROM selfcd_danga WHERE bcd_code = :code AND bcd_edi = :edi "
                                         "AND bcd_date = :date"));
    s.bind(QStringLiteral("code"), code).bind(QStringLiteral("edi"), edi).bind(QStringLiteral("date"), date);
    return !s.open().eof();
}

// A copy of the price row (code, old claim code, date) under the KD code, dated `newDate`,
// carrying the moved version's manager number.
void copyPriceRow(form::TForm1& f, const Candidate& c, const QString& date, const QString& newDate) {
    f.lbl_info.caption = c.code + QLatin1Char('/') + c.kd + QLatin1Char('/') + kNewDate;
    f.ProcessMessages();
    Statement(f.adoIns,
              {QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,bcd_idanga,"
                              "bcd_outkum,bcd_jumsu,bcd_kind,bcd_maxdan)"),
               QStringLiteral(" SELECT bcd_code, :kd, :newdate, :mngrno, bcd_danga, bcd_idanga, bcd_outkum, bcd_jumsu, "
                              "bcd_kind, bcd_maxdan"),
               QStringLiteral("   FROM selfcd_danga WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = :date")})
        .bind(QStringLiteral("kd"), c.kd)
        .bind(QStringLiteral("newdate"), newDate)
        .bind(QStringLiteral("mngrno"), c.mngrno)
        .bind(QStringLiteral("code"), c.code)
        .bind(QStringLiteral("edi"), c.edi)
        .bind(QStringLiteral("date"), date)
        .exec();
}

void move(form::TForm1& f, const Candidate& c) {
    QString newEdi;
    const bool resume = versionOfNewDate(f, c.code, &newEdi);
    // Another period of the own code begins on 20100101: it is the site's, not a move's.
    if (resume && newEdi != c.kd) return;

    if (!resume)
        Statement(f.adoIns, OwnCodeCopy({{QStringLiteral("bsc_fdate"), QStringLiteral("'20100101'")},
                                         {QStringLiteral("bsc_edi"), QStringLiteral(":kd")},
                                         {QStringLiteral("bsc_tdate"), QStringLiteral("'99991231'")}}))
            .bind(QStringLiteral("kd"), c.kd)
            .bind(QStringLiteral("src_code"), c.code)
            .bind(QStringLiteral("src_fdate"), c.fdate)
            .exec();

    QStringList dates;
    {
        Statement s(f.qry_tmp, {QStringLiteral("SELECT bcd_date FROM selfcd_danga"),
                                QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date < '20100101'"),
                                QStringLiteral(" ORDER BY bcd_date")});
        s.bind(QStringLiteral("code"), c.code).bind(QStringLiteral("edi"), c.edi);
        for (db::Query& q = s.open(); !q.eof(); q.next()) dates << q.str(QStringLiteral("bcd_date"));
    }
    // A move broken off part-way left some copies behind: only the missing ones are made.
    for (const QString& date : dates)
        if (!resume || !priceRowExists(f, c.code, c.kd, date)) copyPriceRow(f, c, date, date);
    if (!dates.isEmpty() && !priceRowExists(f, c.code, c.kd, kNewDate)) copyPriceRow(f, c, dates.last(), kNewDate);

    Statement(f.adoIns, {QStringLiteral("UPDATE selfcd SET bsc_tdate = '20091231'"),
                         QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi AND bsc_tdate = '99991231'")})
        .bind(QStringLiteral("code"), c.code)
        .bind(QStringLiteral("edi"), c.edi)
        .exec();
}

}  // namespace

void Match_YakaKdcode(form::TForm1& f) {
    const QString memo = QStringLiteral("2010약가매치");
    f.Write_UtilMngr(kNewDate, QStringLiteral("39"), QStringLiteral("S"), QStringLiteral("000"), {}, {}, {}, memo);
    form::guarded(f.qry_Field, QStringLiteral("DROP TABLE yakamach"));
    form::guarded(f.qry_Field, QStringLiteral("CREATE TABLE DBA.yakamach (\n"
                                                " byy_kdcode varchar(10) NULL,\n"
                                                " byy_edicode varchar(10) NULL)"));
    form::guarded(f.qry_Field, QStringLiteral("INSERT INTO yakamach (byy_kdcode, byy_edicode)\n"
                                                " SELECT DISTINCT byy_code, byy_edicode FROM yyaka\n"
                                                "  WHERE byy_code <> byy_edicode"));
    Match_SelfcdKdcode(f);
    f.Write_UtilMngr(kNewDate, QStringLiteral("39"), QStringLiteral("E"), QStringLiteral("000"), {}, {}, {}, memo);
}

void Match_SelfcdKdcode(form::TForm1& f) {
    QList<Candidate> candidates;
    {
        Statement s(f.Qry_realup,
                    {QStringLiteral("SELECT bsc_code, bsc_fdate, bsc_edi, bsc_mngrno,"),
                     QStringLiteral("       (SELECT byy_kdcode FROM yakamach"),
                     QStringLiteral("         WHERE byy_edicode = bsc_edi AND byy_kdcode <> byy_edicode) AS kdcode"),
                     QStringLiteral("  FROM selfcd"),
                     QStringLiteral(" WHERE bsc_gubun2 = '3'"),
                     QStringLiteral("   AND bsc_edi LIKE '_________'"),
                     QStringLiteral("   AND bsc_fdate <= '20091231'"),
                     QStringLiteral("   AND bsc_tdate = '99991231'"),
                     QStringLiteral(" ORDER BY bsc_edi")});
        for (db::Query& q = s.open(); !q.eof(); q.next()) {
            Candidate c{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_fdate")),
                        q.str(QStringLiteral("bsc_edi")), q.str(QStringLiteral("bsc_mngrno")),
                        q.str(QStringLiteral("kdcode"))};
            if (!c.kd.isEmpty()) candidates << c;
        }
    }
    for (const Candidate& c : candidates) move(f, c);
}

}  // namespace prices
