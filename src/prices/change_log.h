// The price-change log selfcd_change: one row per own code, claim code, list date and manager
// number for each price change a drug or material conversion makes ("Y") or proposes (empty).
#pragma once

#include <QString>

namespace form { class TForm1; }

namespace prices {

// Makes sure the log exists: a missing or empty log is (re)created with the current columns;
// a log with rows is left alone.
void Add_SelfcdChange(form::TForm1& f);

// What a conversion needs before it logs: the log made sure of, the column bch_jaeryosanghan
// added to an older log, and MngrNo fitting bch_mngrno. A MngrNo wider than its column ends
// the run with an error before anything changes.
void Prepare_SelfcdChange(form::TForm1& f);

// One log row; the fields in the table's column order. Money fields hold whole numbers as
// texts; an empty one is stored as NULL, an empty text field as the empty text.
struct ChangeRow {
    QString code, edi, name, date, danDate, mngrNo, gubun;
    QString danga, afDanga, outkum, afOutkum;
    QString kind, afKind, office, afOffice;
    QString chk, jaeryoSangHan;
};

// The log row of a material price change (kind "5") at a list row's date, under the run's
// manager number: the price before, the list price, both outkum fields 0.
ChangeRow MaterialChange(const form::TForm1& f, const QString& code, const QString& edi, const QString& name,
                         const QString& date, const QString& danDate, const QString& before, const QString& price);

// Inserts the row. A row whose key (code, claim code, list date, manager number) is already
// logged is skipped, and the logged row keeps its values, except a proposal (bch_chk not "Y")
// of the same list date key and kind, which an applied row replaces. Any other failure ends
// the run with an error naming the log.
void Write_SelfcdChange(form::TForm1& f, const ChangeRow& row);

// Deletes the proposals (bch_chk not "Y") of one list and kind: what a preview of that list
// replaces, and what a direct conversion of it leaves of a preview once it has written its own
// rows. Applied rows stay: the log never loses the record of a change made. Not guarded.
void Delete_ProposedChanges(form::TForm1& f, const QString& danDate, const QString& gubun);

// The date key a list gives the log's bch_dandate (char(8)): the key itself when it fits,
// its first eight characters when they are digits ("20110701_A"), else the empty text.
QString LogDateKey(const QString& fileDate);

}  // namespace prices
