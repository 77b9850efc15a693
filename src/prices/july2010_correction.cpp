#include "prices/july2010_correction.h"

#include "platform/decimal.h"
#include "form/common_routines.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/fee_lists.h"
#include "prices/own_code_prices.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace prices {

namespace {

using form::Statement;

void exec(form::TForm1& f, std::initializer_list<QString> lines) { Statement(f.qry_Field, lines).exec(); }

int hourNumber(const QString& text, const QString& time) {
    bool ok = false;
    const int h = text.toInt(&ok);
    if (!ok || text.isEmpty() || !text.at(0).isDigit())
        throw form::RunError(QStringLiteral("개문시간 '%1'의 시간이 숫자가 아닙니다.").arg(time));
    return h;
}

void coPaymentF3(form::TForm1& f) {
    if (f.HosJong < QLatin1String("2")) return;   // clinics keep their classes
    exec(f, {QStringLiteral("UPDATE naewon SET onw_akyulgu = '5'"),
             QStringLiteral(" WHERE onw_ch_date LIKE '201007%'"),
             QStringLiteral("   AND onw_jogubun = '21'"),
             QStringLiteral("   AND onw_bonrate = 'F3'")});
}

void itemClassAH200(form::TForm1& f) {
    for (const char* t : {"ysuga", "ysuga2"})
        exec(f, {QStringLiteral("UPDATE %1 SET bys_hang = '01', bys_mok = '06'").arg(QLatin1String(t)),
                 QStringLiteral(" WHERE bys_code = 'AH200'")});
    exec(f, {QStringLiteral("UPDATE ocswch2010 SET owc_hang = '01', owc_mok = '06'"),
             QStringLiteral(" WHERE owc_ch_date LIKE '201007%'"),
             QStringLiteral("   AND owc_code = 'AH200'")});
}

struct OpenRow {
    QString date, start, end;
};

QString withoutColons(QString s) { return s.remove(QLatin1Char(':')); }

QList<OpenRow> openRows(form::TForm1& f) {
    QList<OpenRow> rows;
    Statement s(f.qry_Field, QStringLiteral("SELECT xot_date, xot_stime, xot_etime FROM opentime ORDER BY xot_date"));
    for (db::Query& q = s.open(); !q.eof(); q.next())
        rows << OpenRow{q.str(QStringLiteral("xot_date")), q.str(QStringLiteral("xot_stime")),
                        q.str(QStringLiteral("xot_etime"))};
    return rows;
}

void openingHours(form::TForm1& f) {
    for (const char* column : {"xot_stime", "xot_etime"})
        exec(f, {QStringLiteral("UPDATE opentime SET %1 = SUBSTRING(%1, 1, 2) || ':' || SUBSTRING(%1, 3, 2)")
                     .arg(QLatin1String(column)),
                 QStringLiteral(" WHERE %1 NOT LIKE '%:%'").arg(QLatin1String(column))});
    for (const OpenRow& row : openRows(f)) {
        const QString start = OpeningTime(withoutColons(row.start));
        const QString end = ClosingTime(withoutColons(row.end), start);
        Statement(f.qry_tmp, QStringLiteral("UPDATE opentime SET xot_stime = :s, xot_etime = :e WHERE xot_date = :d"))
            .bind(QStringLiteral("s"), start)
            .bind(QStringLiteral("e"), end)
            .bind(QStringLiteral("d"), row.date)
            .exec();
    }
}

void monthlyHours(form::TForm1& f) {
    Statement(f.qry_Field, QStringLiteral("DELETE FROM hosopentime WHERE cho_hosnum = :hosnum AND cho_dtcseq = 0"))
        .bind(QStringLiteral("hosnum"), f.HosNum)
        .exec();
    for (const OpenRow& row : openRows(f)) {
        const QString month = row.date.left(6);
        bool ok = false;
        const int day = row.date.mid(6, 2).toInt(&ok);
        // The day names the columns: only 1 to 31 do.
        if (!ok || day < 1 || day > 31)
            throw form::RunError(QStringLiteral("개문일자 '%1'의 날짜가 올바르지 않습니다.").arg(row.date));
        bool exists = false;
        {
            Statement s(f.qry_tmp, QStringLiteral("SELECT cho_wkyyyymm FROM hosopentime WHERE cho_wkyyyymm = :m "
                                                  "AND cho_hosnum = :hosnum AND cho_dtcseq = 0"));
            s.bind(QStringLiteral("m"), month).bind(QStringLiteral("hosnum"), f.HosNum);
            exists = !s.open().eof();
        }
        if (!exists)
            Statement(f.qry_tmp, QStringLiteral("INSERT INTO hosopentime (cho_wkyyyymm, cho_hosnum, cho_dtcseq) "
                                                "VALUES (:m, :hosnum, 0)"))
                .bind(QStringLiteral("m"), month)
                .bind(QStringLiteral("hosnum"), f.HosNum)
                .exec();
        Statement(f.qry_tmp, {QStringLiteral("UPDATE hosopentime SET cho_dayopen%1 = :s, cho_dayclose%1 = :e").arg(day),
                              QStringLiteral(" WHERE cho_wkyyyymm = :m AND cho_hosnum = :hosnum AND cho_dtcseq = 0")})
            .bind(QStringLiteral("s"), withoutColons(row.start))
            .bind(QStringLiteral("e"), withoutColons(row.end))
            .bind(QStringLiteral("m"), month)
            .bind(QStringLiteral("hosnum"), f.HosNum)
            .exec();
    }
}

void confirmationColumns(form::TForm1& f) {
    const char* const columns[][2] = {
        {"ocswch2011", "owc_confirm"}, {"chdt2011", "odt_confirm"},     {"cich2011", "ici_confirm"},
        {"tmpcich", "ici_confirm"},    {"tmpocswch", "owc_confirm"},    {"tmchdt", "odt_confirm"},
        {"bakocswch2011", "owc_confirm"}, {"sh232011", "cs3_confirm"},
    };
    for (const auto& c : columns)
        form::guarded(f.qry_Field, QStringLiteral("ALTER TABLE %1 MODIFY %2 VARCHAR(100) NULL")
                                         .arg(QLatin1String(c[0]), QLatin1String(c[1])));
}

void drugPrices20100101(form::TForm1& f) {
    struct Pair {
        QString code, edi;
        QVariant danga;
    };
    QList<Pair> pairs;
    {
        // Only the own codes that hold a price row of the date: the others change nothing.
        Statement s(f.qry_Field, {QStringLiteral("SELECT DISTINCT bsc_code, bsc_edi, byy_danga FROM selfcd, yyaka"),
                                  QStringLiteral(" WHERE byy_code = bsc_edi AND byy_date = '20100101'"),
                                  QStringLiteral("   AND EXISTS (SELECT 1 FROM selfcd_danga WHERE bcd_code = bsc_code"),
                                  QStringLiteral("               AND bcd_edi = bsc_edi AND bcd_date = '20100101')")});
        for (db::Query& q = s.open(); !q.eof(); q.next()) {
            const Pair p{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                         q.field(QStringLiteral("byy_danga"))};
            // A list row without a price, or below zero (a junk row of the site's list), gives
            // no own price; the task log names it and the task goes on.
            if (NoListPrice(q.str(QStringLiteral("byy_danga")), QStringLiteral("yyaka"), p.edi,
                            QStringLiteral("20100101"), p.code))
                continue;
            pairs << p;
        }
    }
    for (const Pair& p : pairs)
        Statement(f.qry_tmp, {QStringLiteral("UPDATE selfcd_danga SET bcd_danga = :danga"),
                              QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = '20100101'")})
            .bind(QStringLiteral("danga"), p.danga)
            .bind(QStringLiteral("code"), p.code)
            .bind(QStringLiteral("edi"), p.edi)
            .exec();
}

QList<QStringList> listRows(form::TForm1& f, const QString& table) {
    static const char* const columns[] = {"bys_code",  "bys_date",   "bys_hang",  "bys_mok",    "bys_gubun1",
                                          "bys_gubun2", "bys_name",  "bys_danga", "bys_gajum",  "bys_susul",
                                          "bys_useend", "bys_bo100", "bys_adrggu", "bys_state"};
    QList<QStringList> rows;
    Statement s(f.DQYeon, QStringLiteral("SELECT * FROM ") + table);
    for (db::Query& q = s.open(); !q.eof(); q.next()) {
        QStringList values;
        for (const char* c : columns) values << q.str(QLatin1String(c));
        rows << values;
    }
    return rows;
}

// The amount of a line: price x dose x days, when the dose is a decimal number and the days a
// whole number and the amount fits; false otherwise.
bool lineAmount(int price, const QString& doseText, const QString& dayText, int* amount) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$|^-?\\.[0-9]+$"));
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,9}$"));
    const QString dose = doseText.trimmed(), day = dayText.trimmed();
    if (!decimal.match(dose).hasMatch() || !whole.match(day).hasMatch()) return false;
    const platform::Decimal kum = platform::Decimal::fromInteger(price) * *platform::Decimal::fromText(dose.toStdString()) *
                                  platform::Decimal::fromInteger(day.toInt());
    const std::optional<std::int64_t> r = kum.rounded(0).toInt64();
    if (!r || *r > std::numeric_limits<int32_t>::max() || *r < -std::numeric_limits<int32_t>::max()) return false;
    *amount = int(*r);
    return true;
}

// The fee lines of July 2010 of one own code re-priced. Every line takes the price; the amount
// is recomputed where dose and days are numbers, and a line whose amount cannot be is named
// in the task log with what it holds, so that the run goes on and no line stays at 0 won.
void repriceJulyLines(form::TForm1& f, const QString& code, int price) {
    struct Line {
        QVariant regno, seq;
        QString regnoText, seqText, dose, day;
    };
    QList<Line> lines;
    {
        Statement s(f.qry_tmp, {QStringLiteral("SELECT owc_regno, owc_seq, owc_dose, owc_day FROM ocswch2010"),
                                QStringLiteral(" WHERE owc_ch_date LIKE '201007%' AND owc_code = :code")});
        s.bind(QStringLiteral("code"), code);
        for (db::Query& q = s.open(); !q.eof(); q.next())
            lines << Line{q.field(QStringLiteral("owc_regno")), q.field(QStringLiteral("owc_seq")),
                          q.str(QStringLiteral("owc_regno")),   q.str(QStringLiteral("owc_seq")),
                          q.str(QStringLiteral("owc_dose")),    q.str(QStringLiteral("owc_day"))};
    }
    for (const Line& l : lines) {
        int amount = 0;
        const bool recomputed = lineAmount(price, l.dose, l.day, &amount);
        Statement s(f.qry_tmp, {recomputed ? QStringLiteral("UPDATE ocswch2010 SET owc_dan = :dan, owc_kum = :kum")
                                           : QStringLiteral("UPDATE ocswch2010 SET owc_dan = :dan"),
                                QStringLiteral(" WHERE owc_regno = :regno AND owc_seq = :seq")});
        s.bind(QStringLiteral("dan"), price);
        if (recomputed) s.bind(QStringLiteral("kum"), amount);
        s.bind(QStringLiteral("regno"), l.regno).bind(QStringLiteral("seq"), l.seq);
        s.exec();
        if (!recomputed)
            form::appendErrLog(QStringLiteral("- ocswch2010 %1/%2 %3: 용량 '%4', 일수 '%5'로 금액을 다시 계산할 수 "
                                                "없어 단가(%6)만 고쳤습니다.")
                                     .arg(l.regnoText, l.seqText, code, l.dose, l.day)
                                     .arg(price));
    }
}

void zeroPricedJulyRows(form::TForm1& f) {
    {
        Statement s(f.qry_Field, QStringLiteral("SELECT bys_code FROM ysuga WHERE bys_code = 'AA154011' AND bys_danga = 0"));
        if (s.open().eof()) return;
    }
    // Both incremental lists are read before anything is deleted: a list that cannot be read
    // ends the run with the zero-priced rows still there for the next run to find.
    const QList<QStringList> hospital = listRows(f, QStringLiteral("ysuga2_tmp"));
    const QList<QStringList> clinic = listRows(f, QStringLiteral("ysuga_tmp"));
    // Lists without a row (a price run whose incremental lists were refused empties them) would
    // take the July rows away with nothing in their place: they stay for a run with the lists.
    if (hospital.isEmpty() && clinic.isEmpty()) {
        f.WarnUndone(QStringLiteral("증분 청구수가(ysuga_tmp, ysuga2_tmp)가 비어 있어 2010년 7월 0원 수가를 고치지 "
                                    "않았습니다.\r청구수가를 올린 뒤 다시 실행하십시오."),
                     QStringLiteral("ysuga_tmp, ysuga2_tmp"));
        return;
    }
    for (const char* t : {"ysuga", "ysuga2"})
        exec(f, {QStringLiteral("DELETE FROM %1 WHERE bys_date = '20100701' AND bys_danga = 0").arg(QLatin1String(t))});
    for (const QStringList& row : hospital) Put_Ysuga2Row(f, row);
    for (const QStringList& row : clinic) Put_YsugaRow(f, row);
    if (f.HosJong < QLatin1String("1")) return;
    const struct {
        const char* code;
        int price;
    } prices[] = {{"AA154011", 15330}, {"AA154111", 17100}, {"AA154611", 15920}, {"AA154711", 16510}};
    for (const auto& p : prices) repriceJulyLines(f, QLatin1String(p.code), p.price);
}

}  // namespace

QString OpeningTime(const QString& s) {
    if (s.isEmpty()) return s;
    if (s.size() == 3) return QStringLiteral("0") + s.at(0) + QLatin1Char(':') + s.mid(1, 2);
    return s.left(2) + QLatin1Char(':') + s.mid(2, 2);
}

QString ClosingTime(const QString& e, const QString& open) {
    if (e.isEmpty()) return e;
    QString hour, minutes;
    if (e.size() == 3) {
        hour = e.left(1);
        minutes = e.mid(1, 2);
    } else {
        hour = e.left(2);
        minutes = e.mid(2, 2);
        if (hour >= QLatin1String("12")) return hour + QLatin1Char(':') + minutes;
    }
    const int h = hourNumber(hour, e);
    const QString asWritten = QStringLiteral("%1:").arg(h, 2, 10, QLatin1Char('0')) + minutes;
    // A closing time after the opening is a morning time and stays as written; without an
    // opening time it is read as an afternoon time.
    if (!open.isEmpty() && asWritten > open) return asWritten;
    return QString::number(h + 12) + QLatin1Char(':') + minutes;
}

void Run_Tool201007_2(form::TForm1& f) {
    coPaymentF3(f);
    itemClassAH200(f);
    openingHours(f);
    monthlyHours(f);
    confirmationColumns(f);
    drugPrices20100101(f);
    zeroPricedJulyRows(f);
}

}  // namespace prices
