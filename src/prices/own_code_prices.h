// What every price conversion and price task shares about the prices of own codes: the price
// settings, the price row at a date and the earlier price row, the general-price rule, the
// filter that chooses the own codes of a kind, the purchase test and the conversions' gauges.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>

namespace form { class TForm1; }
namespace db { class Query; }

namespace prices {

// ---- Settings ------------------------------------------------------------------------------

// GeneralPriceRule, SugaRate and YakaRate from xpt_base22, xpt_base20 and xpt_base21 of the
// newest optioninfo row not after Today; empty texts when there is none. Not guarded.
void Read_PriceSettings(form::TForm1& f);

// ---- Whole numbers -------------------------------------------------------------------------

// A value read from a row as a whole number: an empty text (a null) reads as 0. Anything
// else that is not a whole number ends the run with an error naming `what`.
// A text read from a row, as a value of a statement: a missing text goes in as the empty text.
QVariant TextValue(const QString& s);
// A number read from a row as text, as a value of a statement: a missing number stays missing
// (NULL); it never goes into a number column as the empty text, which the server refuses.
QVariant NumberValue(const QString& s);

// A list row without a price, or with a price below zero (a junk row of a site's list), changes
// no price of the site's: true, after a line of the task log names the list row (table, claim
// code, date) and the own code passed by.
bool NegativePrice(const QString& price);
bool NoListPrice(const QString& price, const QString& table, const QString& edi, const QString& date,
                 const QString& code);
// The same for a move of an own code to a new claim code (`edi`) at that code's list price: the
// line says that the move was held back.
bool MoveHeldBack(const QString& price, const QString& table, const QString& edi, const QString& date,
                  const QString& code);

// NoListPrice that names each list row and own code once, however often a step meets them
// (a review grid may list a code more than once, a preview walks the list twice).
class PassedBy {
public:
    bool operator()(const QString& price, const QString& table, const QString& edi, const QString& date,
                    const QString& code);

private:
    QSet<QString> named_;
};

int64_t RowNumber(const QString& text, const QString& what);
// A setting read as a whole number: empty or not a whole number ends the run with an error
// naming `what`.
int64_t SettingNumber(const QString& text, const QString& what);

// ---- Price rows ------------------------------------------------------------------------------

// A row of selfcd_danga with its values as texts, as read (a null reads as the empty text).
struct PriceRow {
    bool found = false;
    QString date, danga, idanga, maxdan, outkum, kind;
};
// The price row of the own code and claim code dated exactly `date`.
PriceRow PriceRowAt(db::Query& q, const QString& code, const QString& edi, const QString& date);
// The price row with the greatest date before `date`.
PriceRow EarlierPriceRow(db::Query& q, const QString& code, const QString& edi, const QString& date);

// ---- General-price rule -----------------------------------------------------------------------

// How a conversion treats a list row without an earlier price row: the direct drug conversion
// takes the list price (or the percentage price under rule "2"); the others read the missing
// row's general price as 0.
enum class NoEarlierRow { ListPrice, GeneralZero };

// The general price of a new price row as text. `listPrice` is the list row's price, `earlier`
// whether an earlier price row exists and `earlierGeneral` its general price; `rule` is compared
// exactly ("2" applies the percentage `rate`, "1" takes the list price, "0" and anything else
// keep the earlier general price; an earlier general price of 0 gives "0").
QString GeneralPrice(const QString& listPrice, bool earlier, int64_t earlierGeneral, const QString& rule,
                     const QString& rate, NoEarlierRow noEarlier);
// listPrice * rate / 100, rounded half away from zero, in 64-bit arithmetic.
QString PercentagePrice(const QString& listPrice, const QString& rate);
// The rule in force: GeneralPriceRule, or "0" (keep the earlier general price) while the box
// chk_ilban ("일반단가 변경 안함") is ticked.
QString RuleInForce(const form::TForm1& f);

// ---- Conversion filter --------------------------------------------------------------------------

// Whether the conversions leave own codes that are not covered alone (chk_Notdemand).
bool NotDemand(const form::TForm1& f);
enum class Mark { Any, NotEmpty, Follows };
// The conditions that choose own codes of `kind` ("1" fee, "3" drug, "5" material) with a
// claim code, as lines that start with " WHERE" (or "   AND" when `first` is false): the
// conversion mark (not empty, or "Y") as asked, and "bsc_gubun3 = '0'" under chk_Notdemand.
QStringList OwnCodeFilter(const form::TForm1& f, const char* kind, Mark mark, bool first = true);
// The conditions an update of own codes adds: a non-empty mark as asked and the coverage
// condition under chk_Notdemand, each a line starting with "   AND".
QStringList UpdateFilter(const form::TForm1& f, Mark mark);

// ---- Drug list rows ----------------------------------------------------------------------------

// The yyaka row of the claim code valid at `date` (the greatest byy_date on or before it), else
// its newest row, opened on `q` with `columns` selected; `read` is called on it. Answers whether
// the code has a row at all. Not guarded.
bool ReadDrugListRowAt(db::Query& q, const QString& columns, const QString& edi, const QString& date,
                       const std::function<void(db::Query&)>& read);

// ---- Purchase test ----------------------------------------------------------------------------

// Whether the site buys a drug itself: a row of `purchase` with that claim code. A site
// without the purchase table buys nothing itself.
class PurchaseTest {
public:
    explicit PurchaseTest(form::TForm1& f);
    bool operator()(const QString& edi);

private:
    form::TForm1& f_;
    bool table_;
};

// ---- Progress ------------------------------------------------------------------------------------

// g, g_Danchg and gg_Tool each advance by one; the window repaints.
void StepConversionGauges(form::TForm1& f);

}  // namespace prices
