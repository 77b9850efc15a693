// The order lines of one visit and the visit total the co-payment rules compare: which lines
// count, which carry the surcharge, and the two dispensing flags.
#pragma once

#include "fees/engine_run.h"

#include <QList>
#include <QString>

namespace fees {

// One order line as read, every value as text (a null reads as the empty text). `coverage`
// is the coverage column of the visit's insurance type (coverageColumn).
struct OrderLine {
    QString hang, mok, gubun1, gubun2, coverage, excp, kum, ediCode, chkind, tmp8, tmp9;
};

// What of the visit and of the engine's arguments the line rules read.
struct LineRules {
    QString kind;        // visit kind, two characters
    QString visitDate;   // 'YYYYMMDD'
    QString fromDate;    // the engine's FromDate
    QString jogubun;     // the visits' insurance type: chooses the coverage column
    QString insType;     // the engine's InsType: the dispensing flags
    QString hemo;        // "Y": only lines with claim code O9991 count
    QString gongSang;    // public-burden code of the qualification
    QString hos37;       // "Y": the institution dispenses in house
};

struct VisitSum {
    qint64 total = 0;    // whole tens
    bool inRxFlag = false;
    bool inHouseFlag = false;
};

// The coverage column of the lines under an insurance type; empty when none is read.
QString coverageColumn(const QString& jogubun);

// Sums the lines in their order into the visit total, cut to whole tens after the surcharge
// (gasanRate, a fraction) on the amounts that carry it. Raises CalFailure for an item or
// sub-item that is not a whole number, a price-adjustment amount that is not one, or a sum
// out of range.
VisitSum SumVisitLines(const QList<OrderLine>& lines, const LineRules& rules, double gasanRate);

// The visit whose lines are selected: with a consulting room, the visit's registration
// number; without one, every visit of the kind, date and patient.
struct VisitKey {
    QString regno, kind, date, ptno, medroom, jogubun, mngrno, bonrate, hemo;
};

// The standing lines of the visit from the order-line table of its year, by item and
// sequence, through the data module's adoSubQry_cal. Raises CalFailure for a visit date
// without a four-digit year; a failing statement raises db::Error.
QList<OrderLine> SelectVisitLines(CalRun& run, const VisitKey& visit);

}  // namespace fees
