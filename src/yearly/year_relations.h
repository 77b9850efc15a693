// The foreign keys and the claim-status triggers of a year's tables, added after a year copy.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace form {
class TForm1;
}

namespace yearly {

// A foreign key of a year; "YYYY" in any name stands for the year.
struct YearForeignKey {
    const char* child;
    const char* name;
    const char* childColumns;   // comma-separated
    const char* parent;
    const char* parentColumns;
};

// The ALTER TABLE text of one key for `year`: quoted names, updates and deletes cascade.
QString yearForeignKeyText(const YearForeignKey& key, const QString& year);

// A detail table updated by a claim-status trigger: base name (year appended unless single)
// and column prefix without the underscore.
struct ShenumTarget {
    const char* table;
    const char* prefix;
    bool yearly = true;
};

// The create texts of the two triggers of `year` that carry a changed claim status to the
// given detail tables.
QString sb31TriggerText(const QString& year, const std::vector<ShenumTarget>& targets);
QString sh00TriggerText(const QString& year, const std::vector<ShenumTarget>& targets);

// The detail tables of the second claim set's trigger; the same in every year's trigger.
const std::vector<ShenumTarget>& sb31ShenumTargets();

// The same create texts naming only those of `targets` that exist with their status and key
// columns (the server refuses a trigger that names a missing table); empty when the head table
// lacks its own columns or no target exists.
QString sb31TriggerTextForExisting(form::TForm1& f, const QString& year, const std::vector<ShenumTarget>& targets);
QString sh00TriggerTextForExisting(form::TForm1& f, const QString& year, const std::vector<ShenumTarget>& targets);

// Those of `targets` that exist in `year` with their status and key columns, in their order;
// none when the year's claim head sh00 lacks its own.
std::vector<ShenumTarget> existingSh00Targets(form::TForm1& f, const QString& year,
                                              const std::vector<ShenumTarget>& targets);

// A year set's claim-status trigger (sb31 or sh00 of `year`): made naming the set's detail tables
// that exist when there is none; an existing one is kept as it is unless a detail table made
// since is missing from it, and is then made again naming the set's tables that exist and those
// it named besides them (the year's error and shmm tables).
void keepOrWidenSetTrigger(form::TForm1& f, const QString& year, bool sb31, const std::vector<ShenumTarget>& setTargets);

// The 26 keys of a copied year; each guarded, nothing tested beforehand.
void Add_YearForeignKey(form::TForm1& f, const QString& year);
// Drops and recreates the year's two claim-status triggers; each step guarded. A trigger names
// only the detail tables that exist with their status and key columns; with none, or with a
// head table lacking its own, the old trigger is left as it is.
void Add_YearTrigger(form::TForm1& f, const QString& year);

// The runner's box chkYearAdd: the copy from edtGijunYear to edtDaeYear, then the keys and
// triggers of edtDaeYear.
void YearAddBox(form::TForm1& f);
// The runner's box chkAddTrigger2008: the triggers of 2008.
void AddTrigger2008Box(form::TForm1& f);

}  // namespace yearly
