#include "fees/rate_lookup.h"

#include "db/error_class.h"
#include "form/dm_mst.h"
#include "form/task_frame.h"

#include <vector>

namespace fees {

namespace {

enum class Conv { Decimal, Whole, Text };

struct Col {
    const char* name;
    Conv conv;
};

// The row's value of a column as text; a column the table lacks is a value that does not
// convert.
QString cell(db::Query& row, const QString& column) {
    try {
        return row.str(column);
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        throw CalFailure(e.message());
    }
}

double decimalOf(db::Query& row, const QString& column) { return needDecimal(cell(row, column), column); }
int wholeOf(db::Query& row, const QString& column) { return needWhole(cell(row, column), column); }

void convert(db::Query& row, const std::vector<Col>& cols) {
    for (const Col& c : cols) {
        const QString name = QLatin1String(c.name);
        if (c.conv == Conv::Decimal) decimalOf(row, name);
        else if (c.conv == Conv::Whole) wholeOf(row, name);
        else cell(row, name);
    }
}

// The surcharge column of an insurance type; empty for a type that has none.
QString surchargeColumn(int type) {
    switch (type) {
    case 21: case 23: case 24: case 25: case 29: case 41: case 91: case 92: return QStringLiteral("xst_bb01");
    case 22: return QStringLiteral("xst_bb27");
    case 51: case 53: return QStringLiteral("xst_sj01");
    case 52: case 54: return QStringLiteral("xst_sj04");
    case 61: return QStringLiteral("xst_sj11");
    case 62: return QStringLiteral("xst_sj12");
    default: break;
    }
    return QString::number(type).startsWith('3') ? QStringLiteral("xst_bh01") : QString();
}

bool medicalAid(int type) { return QString::number(type).startsWith('3'); }
bool type24or25(int type) { return type == 24 || type == 25; }

QString outpatientShareColumn(int type, const QString& grade) {
    if (type24or25(type)) return QStringLiteral("xst_bb16");
    if (medicalAid(type)) return grade == "2" || grade == "3" ? QStringLiteral("xst_bh02") : QStringLiteral("xst_bb02");
    return surchargeColumn(type).isEmpty() ? QString() : QStringLiteral("xst_bb02");
}

QString inpatientShareColumn(int type, const QString& date) {
    if (date < QLatin1String("20040101")) return QStringLiteral("xst_bb03");
    switch (type) {
    case 21: case 22: case 23: case 29: case 41: case 91: case 92: return QStringLiteral("xst_bb03");
    case 24: case 25: return QStringLiteral("xst_bb17");
    default: break;
    }
    return medicalAid(type) ? QStringLiteral("xst_bh03") : QString();
}

// The in-house dispensing columns of a clinic's rows from 2011: a blank one is reported and
// leaves its rate alone.
void loadInHouse(CalRun& run, db::Query& row, StndRateSet* set) {
    const QString limit = cell(row, QStringLiteral("xst_bb14")).trimmed();
    if (limit.isEmpty()) run.errorOnce(kInHouseLimitError);
    else set->InHouseLimit = needWhole(limit, QStringLiteral("xst_bb14"));
    const QString amount = cell(row, QStringLiteral("xst_bb15")).trimmed();
    if (amount.isEmpty()) run.errorOnce(kInHouseAmountError);
    else needWhole(amount, QStringLiteral("xst_bb15"));
}

void loadOutpatient(CalRun& run, db::Query& row, int type, const QString& date, const QString& grade,
                    bool jin12, StndRateSet* set) {
    const QString share = outpatientShareColumn(type, grade);
    if (!share.isEmpty()) decimalOf(row, share);
    convert(row, {{"xst_bb28", Conv::Decimal}, {"xst_bb26", Conv::Whole}, {"xst_bh04", Conv::Whole},
                  {type24or25(type) ? "xst_bb18" : "xst_bh06", Conv::Whole},
                  {"xst_bh09", Conv::Whole}, {"xst_bh10", Conv::Whole}, {"xst_bh11", Conv::Whole},
                  {"xst_bh12", Conv::Whole}, {"xst_bh13", Conv::Whole}, {"xst_bh14", Conv::Whole},
                  {"xst_bb07", Conv::Whole}, {"xst_bb08", Conv::Whole}});
    set->FlatLimit = wholeOf(row, QStringLiteral("xst_bb06"));
    set->ElderFlatLimit = wholeOf(row, QStringLiteral("xst_bb09"));
    convert(row, {{"xst_bb30", Conv::Whole}, {"xst_bb31", Conv::Whole}});
    set->AgeLimit = wholeOf(row, QStringLiteral("xst_bb29"));
    convert(row, {{"xst_etc14", Conv::Whole}, {"xst_etc15", Conv::Whole}, {"xst_bb10", Conv::Decimal},
                  {"xst_bb11", Conv::Text}, {"xst_db11", Conv::Whole}, {"xst_db12", Conv::Whole},
                  {"xst_db16", Conv::Whole}, {"xst_db10", Conv::Text}});
    if (jin12) convert(row, {{"xst_bb13", Conv::Decimal}, {"xst_bh15", Conv::Whole}, {"xst_bh16", Conv::Whole}});
    if (date >= QLatin1String("20110101") && grade == "1") loadInHouse(run, row, set);
}

void loadInpatient(db::Query& row, int type, const QString& date) {
    const QString share = inpatientShareColumn(type, date);
    if (!share.isEmpty()) decimalOf(row, share);
    convert(row, {{"xst_bb26", Conv::Whole}, {"xst_bb05", Conv::Decimal}, {"xst_bh05", Conv::Decimal},
                  {type24or25(type) ? "xst_bb19" : "xst_bh07", Conv::Decimal},
                  {"xst_db11", Conv::Whole}, {"xst_db12", Conv::Whole}, {"xst_db13", Conv::Whole},
                  {"xst_db14", Conv::Whole}, {"xst_db15", Conv::Whole}, {"xst_db17", Conv::Whole},
                  {"xst_db10", Conv::Text}, {"xst_db16", Conv::Whole}});
}

}  // namespace

bool Get_StndRate(CalRun& run, const QString& date, const QString& insType, const QString& inOut,
                  const QString& grade, const QString& company, bool jin12, StndRateSet* set) {
    *set = StndRateSet{};
    form::Statement s(run.dm.adoTmp_cal, {QStringLiteral("SELECT * FROM stndrate"),
                                            QStringLiteral(" WHERE xst_grade = :grade"),
                                            QStringLiteral(" ORDER BY xst_date ASC")});
    s.bind(QStringLiteral("grade"), grade);
    db::Query& row = s.open();

    // The valid row: the last one whose date is not after the visit's.
    int valid = -1, i = 0;
    for (row.first(); !row.eof(); row.next(), ++i)
        if (!(date < row.str(QStringLiteral("xst_date")))) valid = i;
    const bool none = row.recordCount() == 0;
    if (!none && valid < 0) return true;   // the visit lies before the grade's first row

    bool failed = false;
    try {
        if (none) throw CalFailure(QStringLiteral("stndrate: no row of grade ") + grade);
        row.first();
        for (int n = 0; n < valid; ++n) row.next();
        const int type = needWhole(insType, QStringLiteral("InsType"));
        const QString surcharge = surchargeColumn(type);
        if (!surcharge.isEmpty()) set->GasanRate = decimalOf(row, surcharge) / 100.0;
        if (inOut == "2") loadOutpatient(run, row, type, date, grade, jin12, set);
        else loadInpatient(row, type, date);
    } catch (const CalFailure&) {
        failed = true;
    }
    if (company == "Y") set->GasanRate = 0;
    return failed;
}

}  // namespace fees
