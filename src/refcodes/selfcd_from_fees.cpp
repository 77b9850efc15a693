#include "refcodes/selfcd_from_fees.h"

#include "db/error_class.h"
#include "form/common_routines.h"
#include "form/err_log.h"
#include "form/release_data.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/decimal.h"
#include "refcodes/steps.h"

#include <QVariant>
#include <utility>
#include <vector>

namespace refcodes {

namespace {

enum class Member { FromList, FiveDan, Suga5, Gumsa };

using Values = std::vector<std::pair<QString, QVariant>>;

QString feeTable(const form::TForm1& f) {
    return f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
}

// The first contracted institution: code and grade, empty without a row.
struct Institution {
    QString code, grade;
};

// The price globals from the newest option row not after Today; all empty without one.
void readOptions(form::TForm1& f) {
    form::Statement s(f.qry_tmp, {QStringLiteral("SELECT TOP 1 * "), QStringLiteral("  FROM optioninfo "),
                                    QStringLiteral(" WHERE xpt_date <= :today"),
                                    QStringLiteral(" ORDER BY xpt_date DESC")});
    s.bind(QStringLiteral("today"), f.Today);
    db::Query& q = s.open();
    const bool row = !q.eof();
    f.GeneralPriceRule = row ? q.str(QStringLiteral("xpt_base22")) : QString();
    f.SugaRate = row ? q.str(QStringLiteral("xpt_base20")) : QString();
    f.YakaRate = row ? q.str(QStringLiteral("xpt_base21")) : QString();
}

Institution readInstitution(form::TForm1& f) {
    form::Statement s(f.qry_tmp, {QStringLiteral("SELECT TOP 1 * "), QStringLiteral("  FROM sujijung ")});
    db::Query& q = s.open();
    if (q.eof()) return {};
    return {q.str(QStringLiteral("bsj_code")), q.str(QStringLiteral("bsj_grade"))};
}

// The parts of a fee row the own code and its price row are made from.
struct FeeRow {
    QString code, date;
    QVariant name, hang, mok, gubun1, gubun2, danga, gajum, adrggu;
    QString state;   // the fee code's class, when the fee table has its class column
};

FeeRow readFeeRow(const db::Query& q) {
    FeeRow r;
    r.code = q.str(QStringLiteral("bys_code"));
    r.date = q.str(QStringLiteral("bys_date"));
    r.name = q.field(QStringLiteral("bys_name"));
    r.hang = q.field(QStringLiteral("bys_hang"));
    r.mok = q.field(QStringLiteral("bys_mok"));
    r.gubun1 = q.field(QStringLiteral("bys_gubun1"));
    r.gubun2 = q.field(QStringLiteral("bys_gubun2"));
    r.danga = q.field(QStringLiteral("bys_danga"));
    r.gajum = q.field(QStringLiteral("bys_gajum"));
    r.adrggu = q.field(QStringLiteral("bys_adrggu"));
    if (q.fieldNames().contains(QStringLiteral("bys_state"), Qt::CaseInsensitive))
        r.state = q.str(QStringLiteral("bys_state"));
    return r;
}

// One insert of named columns, every value bound; a failure of the server ends the run.
// Answers the server's words when it refused the row (a duplicate among others), else empty.
QString insertGuarded(db::Query& q, const QString& table, const Values& values) {
    QStringList cols, marks;
    for (std::size_t i = 0; i < values.size(); ++i) {
        cols << values[i].first;
        marks << QStringLiteral(":v%1").arg(i);
    }
    // A code or price row already there is refused too.
    return form::Refusal([&] {
        form::Statement s(q, {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(',') + ')',
                              QStringLiteral(" VALUES (") + marks.join(',') + ')'});
        for (std::size_t i = 0; i < values.size(); ++i) s.bind(QStringLiteral("v%1").arg(i), values[i].second);
        s.exec();
    });
}

bool ownCodeExists(form::TForm1& f, const QString& code) {
    form::Statement s(f.DqSelf, QStringLiteral("SELECT * FROM selfcd WHERE bsc_code = :code"));
    s.bind(QStringLiteral("code"), code);
    return !s.open().eof();
}

bool ownCodeRowExists(form::TForm1& f, const QString& code, const QString& date) {
    form::Statement s(f.DqSelf, QStringLiteral("SELECT * FROM selfcd WHERE bsc_code = :code AND bsc_fdate = :date"));
    s.bind(QStringLiteral("code"), code).bind(QStringLiteral("date"), date);
    return !s.open().eof();
}

bool priceRowExists(form::TForm1& f, const QString& code, const QString& date) {
    form::Statement s(f.DqSelf, QStringLiteral("SELECT * FROM selfcd_danga WHERE bcd_code = :code AND bcd_date = :date"));
    s.bind(QStringLiteral("code"), code).bind(QStringLiteral("date"), date);
    return !s.open().eof();
}

// A row the table refused and does not hold (a row already there is no refusal) is named, and
// the run is left undone so that its next start puts it.
void refusedRow(form::TForm1& f, const QString& table, const FeeRow& r, const QString& words) {
    f.LeaveUndone(QStringLiteral("%1 %2 %3").arg(table, r.code, r.date), words);
}

void insertOwnCode(form::TForm1& f, Member m, const FeeRow& r, const Institution& inst) {
    const bool gumsa = m == Member::Gumsa;
    const bool priced = m == Member::Suga5 || gumsa;
    const QString zero = QStringLiteral("0");
    Values v = {{"bsc_code", r.code},
                {"bsc_fdate", r.date},
                {"bsc_mngrno", f.MngrNo},
                {"bsc_edi", r.code},
                {"bsc_name", r.name},
                {"bsc_hang", r.hang},
                {"bsc_mok", gumsa ? QVariant(QStringLiteral("02")) : r.mok},
                {"bsc_mokdt", QStringLiteral("00")},
                {"bsc_hangsan", r.hang},
                {"bsc_moksan", gumsa ? QVariant(QStringLiteral("02")) : r.mok},
                {"bsc_gubun1", gumsa ? QVariant(QStringLiteral("1")) : r.gubun1},
                {"bsc_gubun2", r.gubun2},
                {"bsc_gubun3", zero},
                {"bsc_gubun33", zero},
                {"bsc_gubun35", zero},
                {"bsc_gubun36", zero},
                {"bsc_gubun39", priced ? QStringLiteral("1") : zero},
                // Until a fee-class task sets it, a new own code takes its fee code's class.
                {"bsc_state", r.state},
                {"bsc_tdate", QStringLiteral("99991231")}};
    if (priced) v.push_back({"bsc_chkadrg", r.adrggu});
    if (gumsa) {
        v.push_back({"bsc_sujijung", inst.code});
        v.push_back({"bsc_sugrade", inst.grade});
        v.push_back({"bsc_special", QStringLiteral("OutExam")});
    }
    const QString refused = insertGuarded(f.DqSelf, QStringLiteral("selfcd"), v);
    if (!refused.isEmpty() && !ownCodeRowExists(f, r.code, r.date)) refusedRow(f, QStringLiteral("selfcd"), r, refused);
}

void insertPriceRow(form::TForm1& f, Member m, const FeeRow& r) {
    // A fee row priced below zero is a junk row of the site's list: it gives no price, and the
    // task log names it.
    if (!r.danga.isNull() && r.danga.toLongLong() < 0) {
        form::appendErrLog(QStringLiteral("- %1 %2 %3: 단가(%4)가 음수여서 자체코드 단가를 만들지 않았습니다.")
                               .arg(feeTable(f), r.code, r.date, r.danga.toString()));
        return;
    }
    const bool priced = m == Member::Suga5 || m == Member::Gumsa;
    const QVariant general =
        priced ? QVariant(qlonglong(SelfcdGeneralPrice(f.GeneralPriceRule, f.YakaRate, r.danga.toLongLong())))
               : r.danga;
    Values v = {{"bcd_code", r.code},    {"bcd_edi", r.code},       {"bcd_date", r.date},
                {"bcd_mngrno", f.MngrNo}, {"bcd_danga", r.danga},   {"bcd_idanga", general},
                {"bcd_jumsu", r.gajum}};
    if (priced) v.push_back({"bcd_maxdan", r.danga});
    const QString refused = insertGuarded(f.DqSelf, QStringLiteral("selfcd_danga"), v);
    if (!refused.isEmpty() && !priceRowExists(f, r.code, r.date))
        refusedRow(f, QStringLiteral("selfcd_danga"), r, refused);
}

// The own code and its price row in one transaction, so that a stop between the two leaves
// neither: a code without its price row would bill at no price, and its next start would find
// the code there and pass it by.
// With `lookFirst` a price row already there is kept.
void putCodeAndPrice(form::TForm1& f, Member m, const FeeRow& r, const Institution& inst, bool lookFirst) {
    db::Transaction tx(f.Db2002);
    insertOwnCode(f, m, r, inst);
    if (!lookFirst || !priceRowExists(f, r.code, r.date)) insertPriceRow(f, m, r);
    tx.commit();
}

// Whether the fee row's own code is one this step made (the fee code as its code and claim
// code, from the fee row's date) that has no price row at all, as a stop between the two rows
// left it; a site's own code priced otherwise, or of a price below zero, stays as it is.
bool madeWithoutPrice(form::TForm1& f, const FeeRow& r) {
    if (!r.danga.isNull() && r.danga.toLongLong() < 0) return false;
    form::Statement s(f.DqSelf, {QStringLiteral("SELECT 1 FROM selfcd"),
                                 QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :code AND bsc_fdate = :date"),
                                 QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM selfcd_danga WHERE bcd_code = :code)")});
    s.bind(QStringLiteral("code"), r.code).bind(QStringLiteral("date"), r.date);
    return !s.open().eof();
}

// For a fee code with a lower-case letter or a trailing blank: another spelling of it in the
// fee table, the same but for the case of letters and trailing blanks; else empty. A code in
// capitals without a trailing blank is the list's own spelling and has none.
QString twinSpelling(form::TForm1& f, const QString& code) {
    if (code == code.toUpper() && !code.endsWith(QLatin1Char(' '))) return {};
    form::Statement s(f.DqSelf, QStringLiteral("SELECT bys_code FROM ") + feeTable(f) +
                                    QStringLiteral(" WHERE UPPER(RTRIM(bys_code)) = UPPER(RTRIM(:code))"));
    s.bind(QStringLiteral("code"), code);
    for (db::Query& q = s.open(); !q.eof(); q.next())
        if (const QString other = q.str(QStringLiteral("bys_code")); other != code) return other;
    return {};
}

// The pattern members: every fee row the condition selects, in the server's order.
void fromFeeRows(form::TForm1& f, Member m, const QString& where) {
    Institution inst;
    if (m == Member::Suga5 || m == Member::Gumsa) readOptions(f);
    if (m == Member::Gumsa) inst = readInstitution(f);

    form::Statement rows(f.qry_tmp, {QStringLiteral("SELECT * FROM ") + feeTable(f), where});
    for (db::Query& q = rows.open(); !q.eof(); q.next()) {
        const FeeRow r = readFeeRow(q);
        // A hand-typed twin of a list code ('ab100' or 'AB100 ' beside 'AB100'), which the
        // server takes for the same code in some comparisons and not in others, makes no own code:
        // it would mix with the list code's own code, and the item-class task of an older release
        // started again would class it otherwise. A site's own code that has no twin is made.
        if (const QString twin = twinSpelling(f, r.code); !twin.isEmpty()) {
            form::appendErrLog(
                QStringLiteral("- %1 '%2' %3: 대소문자나 끝 공백만 다른 수가코드 '%4'이(가) 있어 자체코드를 만들지 않았습니다.")
                    .arg(feeTable(f), r.code, r.date, twin));
            continue;
        }
        const bool hasOwn = ownCodeExists(f, r.code);
        if (m == Member::FiveDan) {
            if (!hasOwn) {
                putCodeAndPrice(f, m, r, inst, false);
            } else if (madeWithoutPrice(f, r)) {
                // A run of an earlier build stopped between the two rows: the code gets its price.
                insertPriceRow(f, m, r);
            }
            continue;
        }
        if (!hasOwn) putCodeAndPrice(f, m, r, inst, true);
        else if (!priceRowExists(f, r.code, r.date)) insertPriceRow(f, m, r);
    }
}

}  // namespace

int64_t SelfcdGeneralPrice(const QString& rule, const QString& yakaRate, int64_t listPrice) {
    if (rule != QLatin1String("2")) return listPrice;
    const platform::Decimal product =
        platform::Decimal::fromInteger(listPrice) * platform::Decimal::fromInteger(form::StrToInt(yakaRate));
    return form::Round_Int(divide(product, platform::Decimal::fromInteger(100), 2));
}

void Add_SelfcdFromList(form::TForm1& f, const QString& fileName, int lineCount) {
    // Read and checked as every release list is: a file missing, refused (bytes neither UTF-8
    // nor CP949, a link out of the data folder, ...) or without codes warns, and the run's work
    // stays undone.
    form::ReleaseList list;
    list.fileName = fileName;
    list.what = QStringLiteral("2008년7월 자체코드");
    list.codePattern = QStringLiteral("[^\\s,\"]+");
    list.hasText = false;
    list.linesRead = lineCount + 1;
    list.uniqueCodes = false;   // a code listed twice is put once
    const QList<form::ReleaseRow> codes = form::ReadReleaseData(f, list);
    // A row the table refuses, or a look-up refused (the fee table missing), is named and
    // leaves the run undone, so that its next start makes the rows; a row already there is
    // no refusal. A refused look-up ends the list. A failure of the server ends the run.
    QString code;
    try {
        for (const form::ReleaseRow& row : codes) {
            f.ProcessMessages();
            code = row.code;
            form::Statement s(f.qry_tmp, QStringLiteral("SELECT * FROM ") + feeTable(f) +
                                               QStringLiteral(" WHERE bys_code = :code"));
            s.bind(QStringLiteral("code"), code);
            db::Query& q = s.open();
            if (q.eof()) continue;
            putCodeAndPrice(f, Member::FromList, readFeeRow(q), {}, false);
        }
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        f.LeaveUndone(QStringLiteral("%1 %2").arg(feeTable(f), code), form::ServerWords(e));
    }
}

void Add_Selfcd200807(form::TForm1& f) {
    Add_SelfcdFromList(f, QStringLiteral("selfcd20080701.dat"), 396);
    Add_SelfcdFromList(f, QStringLiteral("selfcd20080707.dat"), 7);
}

void Add_Selfcd5Dan(form::TForm1& f) {
    fromFeeRows(f, Member::FiveDan,
                QStringLiteral(" WHERE bys_code LIKE 'AB%' OR bys_code LIKE 'AR%' OR bys_hang='20'"));
}

void Add_SelfcdSuga5(form::TForm1& f) {
    fromFeeRows(f, Member::Suga5, QStringLiteral(" WHERE (bys_code LIKE '_____' OR bys_code LIKE 'AB______')"));
}

void Add_SelfcdGumsa(form::TForm1& f) { fromFeeRows(f, Member::Gumsa, QStringLiteral(" WHERE bys_hang='09'")); }

}  // namespace refcodes
