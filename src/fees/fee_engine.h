// The visit fee engine: the co-payment class code of a patient's visits, from their order
// lines and the standard rates of each visit's date. It only reads the database, through the
// data module's queries on the connection "bdeCon".
#pragma once

#include "fees/engine_run.h"

#include <QString>

namespace fees {

// The engine's arguments by name. Those marked "accepted" do not change the result: the
// engine reads the live tables (naewon and the year's ocswch) whatever Source says.
struct CalArgs {
    QString PtNo;          // patient of the visits
    QString Kind;          // visit kind
    QString FromDate;      // visit dates FromDate to ToDate ('YYYYMMDD'); FromDate also dates hosinfo
    QString ToDate;
    QString MedRoom;       // given: one classification per visit of that room; empty: per date and age
    QString JoGubun;       // insurance type of the visits: chooses the lines' coverage column
    QString BonRate;       // special co-payment mark: a visit filter and the BonRate flags
    QString Grade;         // institution grade (HosJong)
    QString VisitMngrNo;   // manager number of the visits
    QString Company;       // "Y": workplace clinic, no surcharge
    QString InOut;         // rate set for visits that are not inpatient ("2" outpatient)
    QString Hemo;          // "Y": visits and lines of haemodialysis only
    QString Source;        // accepted
    int JinTime = 0, Days = 0, Age = 0, LineCount = 0;   // accepted
    QString InsType;       // insurance type of the rate lookup, the line flags and the rules
    QString Tmp4, Base18;  // accepted
    bool Pay04 = false, Nanchi = false;   // accepted
    bool Jin12 = false;    // visit of category 12
    QString Cause;         // "H" or "E" from the diagnosis lines, else empty
    QString GongSang;      // public-burden code of the qualification
    QString AkyulguFilter, ClaimMode;     // accepted
    bool Ch2Ch3 = false;   // accepted
    QString SanGongYulgu;  // accepted
    int SaGasan = 0;       // accepted
    bool SecondFlag = false;   // accepted
};

// The class code of the last classified visit; 0 when no visit was classified; -1 when a
// visit's rate lookup fails or a value does not convert. `classified` (when given) tells
// whether any visit was classified, so that a caller can tell "class 0" from "nothing".
// Statements the server refuses make the result -1 as well; a failure of the server itself
// (lock timeout, I/O, lost connection) is raised, as is an error while reading hosinfo.
int Cal_Amount(CalRun& run, const CalArgs& args, bool* classified = nullptr);

}  // namespace fees
