#include "prices/own_code_prices.h"

#include "form/common_routines.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/decimal.h"

#include <limits>

namespace prices {

using form::Statement;

void Read_PriceSettings(form::TForm1& f) {
    Statement s(f.Query1, {QStringLiteral("SELECT xpt_base20, xpt_base21, xpt_base22 FROM optioninfo"),
                           QStringLiteral(" WHERE xpt_date <= :today"),
                           QStringLiteral(" ORDER BY xpt_date DESC")});
    s.bind(QStringLiteral(":today"), f.Today);
    db::Query& q = s.open();
    if (q.eof()) {
        f.GeneralPriceRule = f.SugaRate = f.YakaRate = QString();
        return;
    }
    f.SugaRate = q.str(QStringLiteral("xpt_base20"));
    f.YakaRate = q.str(QStringLiteral("xpt_base21"));
    f.GeneralPriceRule = q.str(QStringLiteral("xpt_base22"));
}

namespace {

// Leading blanks, an optional sign, digits; false for anything else or outside 64 bits.
bool parseWhole(const QString& text, int64_t* out) {
    int i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + uint64_t(text[i].unicode() - '0');
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    }
    *out = negative ? -int64_t(v) : int64_t(v);
    return true;
}

[[noreturn]] void notWhole(const QString& text, const QString& what) {
    throw form::RunError(QStringLiteral("%1 '%2'은(는) 정수가 아닙니다.").arg(what, text));
}

PriceRow readRow(db::Query& q) {
    PriceRow r;
    if (q.eof()) return r;
    r.found = true;
    r.date = q.str(QStringLiteral("bcd_date"));
    r.danga = q.str(QStringLiteral("bcd_danga"));
    r.idanga = q.str(QStringLiteral("bcd_idanga"));
    r.maxdan = q.str(QStringLiteral("bcd_maxdan"));
    r.outkum = q.str(QStringLiteral("bcd_outkum"));
    r.kind = q.str(QStringLiteral("bcd_kind"));
    return r;
}

}  // namespace

QVariant TextValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

QVariant NumberValue(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

bool NegativePrice(const QString& price) { return price.trimmed().startsWith('-'); }

bool NoListPrice(const QString& price, const QString& table, const QString& edi, const QString& date,
                 const QString& code) {
    if (!price.isEmpty() && !NegativePrice(price)) return false;
    if (price.isEmpty())
        form::appendErrLog(QStringLiteral("- %1 %2 %3: 단가가 없어 자체코드 %4의 단가를 바꾸지 않았습니다.")
                               .arg(table, edi, date, code));
    else
        form::appendErrLog(QStringLiteral("- %1 %2 %3: 단가(%4)가 음수여서 자체코드 %5의 단가를 바꾸지 않았습니다.")
                               .arg(table, edi, date, price, code));
    return true;
}

bool MoveHeldBack(const QString& price, const QString& table, const QString& edi, const QString& date,
                  const QString& code) {
    if (!price.isEmpty() && !NegativePrice(price)) return false;
    const QString why = price.isEmpty() ? QStringLiteral("단가가 없어") : QStringLiteral("단가(%1)가 음수여서").arg(price);
    form::appendErrLog(QStringLiteral("- %1 %2 %3: %4 자체코드 %5의 새 청구코드로의 이동을 보류했습니다.")
                           .arg(table, edi, date, why, code));
    return true;
}

bool PassedBy::operator()(const QString& price, const QString& table, const QString& edi, const QString& date,
                          const QString& code) {
    if (!price.isEmpty() && !NegativePrice(price)) return false;
    const QString key = QStringList{table, edi, date, code}.join(QChar(0));
    if (named_.contains(key)) return true;
    named_.insert(key);
    return NoListPrice(price, table, edi, date, code);
}

int64_t RowNumber(const QString& text, const QString& what) {
    if (text.isEmpty()) return 0;
    int64_t v = 0;
    if (!parseWhole(text, &v)) notWhole(text, what);
    return v;
}

int64_t SettingNumber(const QString& text, const QString& what) {
    int64_t v = 0;
    if (!parseWhole(text, &v)) notWhole(text, what);
    return v;
}

PriceRow PriceRowAt(db::Query& q, const QString& code, const QString& edi, const QString& date) {
    Statement s(q, {QStringLiteral("SELECT * FROM selfcd_danga"),
                    QStringLiteral(" WHERE bcd_code = :code"),
                    QStringLiteral("   AND bcd_edi = :edi"),
                    QStringLiteral("   AND bcd_date = :date")});
    s.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":edi"), edi).bind(QStringLiteral(":date"), date);
    return readRow(s.open());
}

PriceRow EarlierPriceRow(db::Query& q, const QString& code, const QString& edi, const QString& date) {
    Statement s(q, {QStringLiteral("SELECT TOP 1 * FROM selfcd_danga"),
                    QStringLiteral(" WHERE bcd_code = :code"),
                    QStringLiteral("   AND bcd_edi = :edi"),
                    QStringLiteral("   AND bcd_date < :date"),
                    QStringLiteral(" ORDER BY bcd_date DESC")});
    s.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":edi"), edi).bind(QStringLiteral(":date"), date);
    return readRow(s.open());
}

QString PercentagePrice(const QString& listPrice, const QString& rate) {
    const int64_t p = RowNumber(listPrice, QStringLiteral("단가"));
    const int64_t r = SettingNumber(rate, QStringLiteral("일반단가 비율"));
    const platform::Decimal v = platform::Decimal::fromInteger(p) * platform::Decimal::fromInteger(r);
    return QString::number(form::Round_Int(divide(v, platform::Decimal::fromInteger(100), 2)));
}

QString GeneralPrice(const QString& listPrice, bool earlier, int64_t earlierGeneral, const QString& rule,
                     const QString& rate, NoEarlierRow noEarlier) {
    if (!earlier && noEarlier == NoEarlierRow::ListPrice)
        return rule == QLatin1String("2") ? PercentagePrice(listPrice, rate) : listPrice;
    const int64_t g = earlier ? earlierGeneral : 0;
    if (g == 0) return QStringLiteral("0");
    if (rule == QLatin1String("1")) return listPrice;
    if (rule == QLatin1String("2")) return PercentagePrice(listPrice, rate);
    return QString::number(g);
}

QString RuleInForce(const form::TForm1& f) {
    const form::Component* box = f.find(QStringLiteral("chk_ilban"));
    const bool keep = box && box->kind == form::Component::Kind::CheckBox &&
                      static_cast<const form::CheckBox*>(box)->checked;
    return keep ? QStringLiteral("0") : f.GeneralPriceRule;
}

bool NotDemand(const form::TForm1& f) { return f.checked(QStringLiteral("chk_Notdemand")); }

QStringList UpdateFilter(const form::TForm1& f, Mark mark) {
    QStringList lines;
    if (mark == Mark::NotEmpty) lines << QStringLiteral("   AND NOT(bsc_jaedivchk ='' OR bsc_jaedivchk IS NULL)");
    if (mark == Mark::Follows) lines << QStringLiteral("   AND bsc_jaedivchk = 'Y'");
    if (NotDemand(f)) lines << QStringLiteral("   AND bsc_gubun3 = '0'");
    return lines;
}

QStringList OwnCodeFilter(const form::TForm1& f, const char* kind, Mark mark, bool first) {
    QStringList lines;
    lines << QStringLiteral("%1 bsc_gubun2 = '%2' ")
                 .arg(first ? QStringLiteral(" WHERE") : QStringLiteral("   AND"), QLatin1String(kind));
    lines << QStringLiteral("   AND NOT(bsc_edi = '' OR bsc_edi IS NULL)");
    lines << UpdateFilter(f, mark);
    return lines;
}

bool ReadDrugListRowAt(db::Query& q, const QString& columns, const QString& edi, const QString& date,
                       const std::function<void(db::Query&)>& read) {
    for (const bool atDate : {true, false}) {
        Statement s(q, QStringLiteral("SELECT TOP 1 %1 FROM yyaka").arg(columns));
        s.query().add(QStringLiteral(" WHERE byy_code = :edi"));
        if (atDate) s.query().add(QStringLiteral("   AND byy_date <= :date"));
        s.query().add(QStringLiteral(" ORDER BY byy_date DESC"));
        s.bind(QStringLiteral(":edi"), edi);
        if (atDate) s.bind(QStringLiteral(":date"), date);
        db::Query& rows = s.open();
        if (!rows.eof()) {
            read(rows);
            return true;
        }
    }
    return false;
}

PurchaseTest::PurchaseTest(form::TForm1& f) : f_(f) {
    const QStringList names = f.Db2002.tableNames();
    table_ = names.contains(QStringLiteral("DBA.purchase"), Qt::CaseInsensitive) ||
             names.contains(QStringLiteral("purchase"), Qt::CaseInsensitive);
}

bool PurchaseTest::operator()(const QString& edi) {
    if (!table_) return false;
    Statement s(f_.Qry_in, {QStringLiteral("SELECT * FROM purchase"), QStringLiteral(" WHERE bpc_edi = :edi")});
    s.bind(QStringLiteral(":edi"), edi);
    return !s.open().eof();
}

void StepConversionGauges(form::TForm1& f) {
    f.g.addProgress(1);
    f.g_Danchg.addProgress(1);
    f.gg_Tool.addProgress(1);
    f.ProcessMessages();
}

}  // namespace prices
