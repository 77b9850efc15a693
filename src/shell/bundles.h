// The dated one-click bundles: one per release, each a row of data (prerequisites, run-log row,
// boxes it ticks, gauge figure, work in order) run by one common routine.
#pragma once

#include "form/task_frame.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace form {
class TForm1;
}

namespace shell {


// The work a bundle reaches beyond the shell, by the name of the operation. An empty entry is
// work not built yet: a bundle that needs it ends with an error naming it before it changes
// anything.
struct BundleServices {
    std::function<void(form::TForm1&)> SpFieldAdd2008Click, SpFieldAdd2010Click, SpFieldAdd2011Click,
        btnAddTable2008Click, Update_Dur081No, Load_YyakaBi;
    std::function<void(form::TForm1&, const QString& file)> Load_YPharm;
    // Whether a bundle that runs the runner first makes sure every box it would run has its
    // task (tests that stand in for the runner turn it off).
    bool checkRunnerTasks = true;
};
BundleServices& bundleServices();   // the services in use; tests replace entries

enum class Work {
    Cat2008,      // SpFieldAdd2008Click
    Cat2010,      // SpFieldAdd2010Click
    Cat2011,      // SpFieldAdd2011Click
    Runner,       // btnAddTable2008Click
    OptionMed09,  // Update_OptionMed09("7")
    Hos42Option,  // xpt_pay21 '1' when Hos42 is "Y" (failure ignored)
    Dur081No,     // Update_Dur081No
    DurOption,    // Vorim2006.ini [Config] DUR=3
    LoadYyakaBi,  // Load_YyakaBi
};

struct BoxState {
    const char* box;
    bool on;
};

struct Bundle {
    const char* op;                       // "One201110Click"
    const char* caption;                  // its button's caption
    std::vector<const char*> prereqs;     // release dates whose kind-"20" row must exist
    bool prereqWarnsOnly = false;         // a missing row is shown, the bundle goes on
    const char* rowDate = nullptr;        // run-log date; nullptr: writes no row
    const char* flags = "111";
    const char* memo = "";
    const char* endMemo = nullptr;        // nullptr: the start memo
    bool priceDates = false;              // the row carries the price-file dates
    bool addUtilMngr = false;             // makes sure utilmngr exists before its start row
    int gauge = 0;                        // maximum of g_TableCheck
    bool reportsOk = false;               // sets OneClickOk and fills g_Danchg at its end
    const char* patchRelease = nullptr;   // release whose patch key a stop empties
    bool holdsPatchKey = false;           // empties its key while it runs, restores it at the end
    bool sangNameQuestion = false;        // asks whether the 2011 disease names replace the site's
    std::vector<BoxState> options;        // option boxes, in order
    const char* baseYear = nullptr;       // opens the year newYear from baseYear
    const char* newYear = nullptr;
    std::vector<const char*> boxes;       // task boxes ticked, in order
    bool loadYPharmFirst = false;         // Load_YPharm("ypharm201107.dat") before the start row
    std::vector<Work> work;               // after the start row, in order
};

// The fifteen bundles, oldest first; the last is the current one.
const std::vector<Bundle>& bundles();
const Bundle& bundle(const QString& op);   // throws RunError for an unknown name

// Runs one bundle the way every dated bundle runs.
void RunBundle(form::TForm1& f, const Bundle& b);

// A tool of release `month` ("201001") on a site where the one-click of a later release is done
// runs as an older release started again: `again` is set for it, so that its table
// tasks keep the later shapes of empty tables (form::OlderReleaseAgain).
void ToolOfAnOlderRelease(form::TForm1& f, const QString& month, std::optional<form::OlderReleaseAgain>& again);

// The key of a release's patch program in PatchList.ini [PatchFile]: the setting
// TAVIX_PATCHKEY_<release> when present, else "<release>_patch.exe".
QString PatchKeyName(const QString& release);

// Sets xpt_med09 of every optioninfo row; an empty value writes "0". Not guarded.
void Update_OptionMed09(form::TForm1& f, const QString& value);

// The price-file date of a list for a bundle's run-log row (PriceFileDate of its edit, so
// "해당파일 없음" when the list has no file): empty unless its load box is ticked.
QString BundlePriceDate(form::TForm1& f, const char* loadBox, const char* edit, const QStringList& words);

void Btn_200802Click(form::TForm1& f);
void One20081001Click(form::TForm1& f);
void One20090101Click(form::TForm1& f);
void One20090401Click(form::TForm1& f);
void One20090601Click(form::TForm1& f);
void One20090701Click(form::TForm1& f);
void One20100101Click(form::TForm1& f);
void One20100401Click(form::TForm1& f);
void One20100701Click(form::TForm1& f);
void One20101001Click(form::TForm1& f);
void One20110101Click(form::TForm1& f);
void One20110401Click(form::TForm1& f);
void One20110701Click(form::TForm1& f);
void One20110901Click(form::TForm1& f);
void One201110Click(form::TForm1& f);

}  // namespace shell
