// TForm1: the main window's model. It holds what the window holds (role flags, task boxes,
// gauges, labels, edits, panels), the two database connections with their query components,
// the site values and the run's globals. It talks to the user only through platform::Ui.
#pragma once

#include "db/database.h"
#include "platform/run_lock.h"
#include "platform/ui.h"
#include "form/components.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace form {

class TDMmst;

// An error that ends the current run; its text is shown to the user.
class RunError : public std::runtime_error {
public:
    explicit RunError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

// The program's exit codes (README "Exit codes").
enum ExitCode : int {
    kExitOk = 0,           // the job ran to its end, or the user's "No" ended it
    kExitStartFailed = 1,  // start-up failed: password provider, connection, consent window
    kExitJobFailed = 2,    // the job showed an error box: an error, a refused prerequisite, a
                           // stopped backup, a failure of the server
    kExitScript = 3,       // the UI script could not drive the run
    kExitBusy = 4,         // another run of this program is changing the same database, or the
                           // run lock cannot be taken (so it cannot tell that none is)
    kExitUndone = 5,       // the job left work undone for want of its input (a file missing or
                           // refused, a setting unset); its run-log row stays open
    kExitNoDisplay = 6,    // no display to show the window on, and no UI script
    kExitClosingBox = 7,   // the job ran to its end, but the UI script had no answer left
                           // for its closing box
    kExitRefused = 8,      // the command line was refused before anything ran: an argument that
                           // is no price preset, or a tool's name that names no tool
};

// Ends the program at once after its error box was shown (start-up failures only).
class HaltError : public std::runtime_error {
public:
    explicit HaltError(const QString& text, int exitCode = kExitStartFailed)
        : std::runtime_error(text.toStdString()), text_(text), exitCode_(exitCode) {}
    QString text() const { return text_; }
    int exitCode() const { return exitCode_; }

private:
    QString text_;
    int exitCode_;
};

// The text an error shows in the application's error box.
QString errorText(const std::exception& e);

// Writes why a connection failed to stderr (the box says only "DataBase Connection Error"):
// the server's or driver's message, with a password it carries (PWD=..., IDENTIFIED BY ...)
// masked; `password`, the provider's, only tells whether there was one.
void reportConnectionCause(const std::exception& e, const QString& password);

// What start-up takes from the platform. The defaults use the platform layer; tests replace
// single entries.
struct StartupHooks {
    // The database password; throws HaltError after showing the provider's error box.
    std::function<QString(platform::Ui&)> password;
    // Opens a connection with the password; throws on failure. Answers whether the embedded
    // server, which runs inside this program, serves it.
    std::function<bool(db::Database&, const QString&)> connect;
    // Executable file names of the running processes, in snapshot order.
    std::function<QStringList()> processes;
    // Starts a companion program hidden, without waiting.
    std::function<void(const QString& program, const QStringList& args)> startProgram;
    // Whether a Windows path exists under the drive folder.
    std::function<bool(const QString& windowsPath)> fileExists;
    // The file whose lock lets one run at a time change the database; empty: no lock.
    std::function<QString()> runLockPath;
};
StartupHooks defaultStartupHooks();

// The first step of a run: the password, read as whoever started the program; a run started
// as root then becomes the site's user, before anything of the site is opened
// (platform/site_user.h). Shows the box and throws HaltError when the run must not go on.
void TakeSiteUser(platform::Ui& ui);

// Ends the run with an error naming work that is not built yet, before it changes anything.
[[noreturn]] void NotBuilt(const QString& name);

class TForm1 {
    // Declared first: the component references below are bound while these are in use.
    std::map<QString, std::unique_ptr<Component>> components_;   // keyed by lower-cased name
    std::map<QString, std::function<void()>> changeHandlers_;     // keyed by lower-cased name
    QStringList order_;                                           // front-most last
    platform::ErrorBoxWatch uiWatch_;                             // what `ui` passes on to

public:
    explicit TForm1(platform::Ui& ui);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    platform::Ui& ui;
    // The program's exit code for what the window's jobs did so far: kExitJobFailed once an
    // error box was shown, kExitUndone when work was left undone, kExitOk otherwise.
    int ExitCode() const {
        if (uiWatch_.errorBoxes() > 0) return kExitJobFailed;
        return undone_.isEmpty() ? kExitOk : kExitUndone;
    }

    // The error box of a missing prerequisite that the job only warns of and goes on after:
    // named on stderr as a warning, it does not make the exit code a failure.
    void WarnAndGoOn(const QString& text) { uiWatch_.goOnBox(text); }
    // The error box of a missing prerequisite that stops the job: an earlier run this one needs
    // (`waitsFor`, as "the one-click of release 2011-07-01 (run-log row 20110701/20)") has not
    // ended here. A failure as any error box, but its line on stderr says that the run waits,
    // and for what, so that a scheduler tells it from a failure of the work.
    void WaitForEarlierRun(const QString& text, const QString& waitsFor);
    // "the one-click of release YYYY-MM-DD (run-log row YYYYMMDD/20)".
    static QString OneClickOf(const QString& date);

    // What a line on stderr says of the run besides its text: the role and the step under way
    // (the progress text shown last).
    QString RunContext() const;
    // The exit code of ExitCode(), after a line on stderr when it is not 0: the first error
    // box, or the work left undone, with the role and the step. Called once, as the program ends.
    int ReportExit() const;
    // The box that closes a job that did its work (information, OK): the Ui knows that the job
    // ended, so a script without an answer for it is not taken for one that could not drive it.
    void ShowClosingBox(const QString& text);
    // A notice the program gives beside the job's own boxes (a later run that is due): on
    // stderr (`line`), in the task log and in the window, where it takes no answer of a UI
    // script and does not wait. The exit code does not change.
    void ShowNotice(const QString& text, const QString& line);

    // ---- Work left undone ----------------------------------------------------------------
    // A task that declines its work for want of its input (a release file missing or refused,
    // a setting unset, a price list refused) says so here, after its own warning, naming what
    // is missing (a file name, a setting). A run that logs itself does not stamp the end of
    // its row while work of it is undone, so its next start repeats it.
    void LeaveUndone(const QString& what);
    // The same, naming why (a file that is there but was refused, a row the server refused):
    // "<what> (<why>)".
    void LeaveUndone(const QString& what, const QString& why);
    // The same with the task's box (OK) saying so, `text`; the run goes on after it. A UI
    // script without an answer for the box ends the program there, as work left undone.
    void WarnUndone(const QString& text, const QString& what, const QString& why = {},
                    platform::MsgType type = platform::MsgType::Warning);
    // The same for several things missing, each named on its own.
    void WarnUndone(const QString& text, const QStringList& what);
    const QStringList& UndoneWork() const { return undone_; }
    // What was left undone from the `mark`-th call of LeaveUndone on, each once, in order.
    QStringList UndoneSince(int mark) const;
    int UndoneMark() const { return int(undoneCalls_.size()); }

    // ---- Components, found by the names the window gives them ----------------------------
    Component* find(const QString& name) const;      // nullptr when unknown
    CheckBox& chk(const QString& name) const;         // throws RunError when unknown
    Label& lbl(const QString& name) const;
    Gauge& gauge(const QString& name) const;
    Edit& edit(const QString& name) const;
    Button& btn(const QString& name) const;
    Panel& pnl(const QString& name) const;
    Grid& grid(const QString& name) const;
    PageControl& pageControl(const QString& name) const;
    // Makes the tab sheet the one in front of its page control, as a click on its tab does.
    // Throws RunError for a name that is not a tab sheet.
    void ShowTab(const QString& tabSheetName);
    StatusBar& statusBar() const;                     // "sb"
    bool checked(const QString& name) const { return chk(name).checked; }
    // Changes a box's state; a change runs the box's click handler, as the window does.
    void setChecked(const QString& name, bool on);
    void onChange(const QString& boxName, std::function<void()> handler);
    template <class T> T& add(std::unique_ptr<T> c) {
        T& ref = *c;
        order_.push_back(c->name);
        components_[c->name.toLower()] = std::move(c);
        return ref;
    }
    const QStringList& componentOrder() const { return order_; }
    // Brings a component in front of the others that share its place (drawn last).
    void BringToFront(const QString& name);

    // Progress labels and gauges every task uses.
    Label& lbl_info;
    Label& lblOneJackup;
    Label& lblToolJackup;
    Gauge& gg;
    Gauge& gg1;
    Gauge& g_DbCheck;
    Gauge& g_TableCheck;
    Gauge& g_Danchg;
    Gauge& gg_Tool;
    Gauge& g;
    Gauge& GTot;

    // Shows a progress text on lbl_info and lblOneJackup (and lblToolJackup when asked) and
    // lets the window repaint.
    void ShowProgress(const QString& text, bool alsoTool = false);
    void ProcessMessages();   // also notes the step the progress labels show
    // Draws the window at once: for a text shown before a long step that processes no
    // messages (a list's load).
    void RepaintNow();

    // Window state.
    QString caption;
    int width = 388;
    int height = 720;
    bool closeRequested = false;   // the window closes when the outermost handler returns
    bool terminateRequested = false;  // the program ends when the message loop starts
    int timerInterval = 5000;      // Timer2
    bool timerEnabled = true;
    QString focused;               // the component with the input focus
    // Where the window is to go on screen at the next repaint: centred, or at (moveLeft,
    // moveTop) when moveLeft is not negative. The window clears the request once done.
    bool centreRequested = false;
    int moveLeft = -1, moveTop = -1;

    // ---- Database connections and query components on "AAA" ------------------------------
    db::Database Db2002{"AAA"};
    db::Database bdeCon{"bdeCon"};
    db::Query qry_Field{&Db2002}, qry_tmp{&Db2002}, Query1{&Db2002}, Dq{&Db2002},
        DqField2002{&Db2002}, DqSelf{&Db2002}, DQYeon{&Db2002}, adoQry{&Db2002},
        adoQry2{&Db2002}, adoQry3{&Db2002}, adoIns{&Db2002}, Qry_realup{&Db2002},
        Qry_vc_exam{&Db2002}, Qry_in{&Db2002};
    db::Table Tbl_chk{&Db2002};
    // The data module with its queries on "bdeCon"; made after the window, null until then.
    TDMmst* DMmst = nullptr;

    // ---- Globals of the run -------------------------------------------------------------
    QString ExeName, ExePath;
    int ExePathLen = 0;
    QString RunMode, Today, BrandPg;
    QString HosNum, HosJong, MngrNo, Hos42, HosHanbang;
    QString DbVer;
    bool IsServerPC = false;
    QString DbFilePath;       // the database file the server uses
    QString DataDir;          // "c:\tavix\db\data\"
    QString DataFile, DatFile;
    QStringList TableList;
    QString TableFound;
    bool OneClickOk = false, BackupSizeDiff = false, SangNameUpdate = false;
    QString GeneralPriceRule, SugaRate, YakaRate;
    QString LoadErrors;       // one line per price list whose bulk load failed
    // FileDate of the drug list whose rows the last load put into yyaka in this program run
    // (full list, or incremental list once merged), and of the incremental list staged.
    QString YakaListDate, YakaTmpDate;
    // The price lists a load of this program run filled, by table name, with the file box text
    // they were loaded from. A list missing here holds what an earlier run left: nothing of it
    // is merged or converted as this run's list, and no date of it is passed on.
    std::map<QString, QString> LoadedLists;
    // The row of a one-click bundle of this program run that ended well and whose release names
    // price lists (date, kind "20", the drug, material and fee dates it chose), for a one-click
    // unit-price conversion after it to record there the lists it applied; empty otherwise.
    struct ListsAwaited {
        QString date, drug, material, fee;
    };
    std::optional<ListsAwaited> BundleListsAwaited;
    QString Password;         // never logged or shown
    QStringList Args;         // command-line arguments after the program name
    bool RunActive = false;   // a run is under way; a second start is refused
    QString RoleName;         // the role chosen at start-up, for logs and tests
    QStringList Memo1;        // process names of the server-PC test
    bool EmbeddedServer = false;  // the database server runs inside this program
    bool Activated = false;   // the role's job runs at the first activation only
    StartupHooks hooks = defaultStartupHooks();
    platform::RunLock RunLock;   // held from start-up to the end of the program

    // Runs a user's click of a button: refused while a run is under way; an escaping error
    // shows the application's error box. Returns false when the click was refused.
    bool UserClick(const QString& buttonName);
    // Runs `job` as the outermost handler: RunActive while it runs, an escaping error shown.
    // Returns false when it ended with an error or was refused.
    bool RunOutermost(const std::function<void()>& job);
    void ShowError(const QString& text);

    // ---- Start-up and window life (start-up) ----------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormKeyDown(int key);
    void Timer2Timer() { ui.processMessages(); }
    void sbCloseClick() { Close(); }
    void SpeedButton1Click() { Close(); }
    void SpeedButton3Click() { Close(); }
    void Close();
    bool FormCloseQuery();   // allows the close
    void FormClose();
    void ApplyLayout();      // start-up step 10
    void ConnectDatabases(const QString& password);      // start-up step 7
    // One run at a time changes a database: takes the run lock, or shows the box and halts
    // with kExitBusy while another run of this program holds it or the lock cannot be taken
    // (kExitStartFailed for a link in its place). The launcher takes none.
    void TakeRunLock();
    void ReadSiteValues();   // start-up step 8
    void DecideServerPC();   // start-up step 9
    void ChooseRole();       // start-up steps 5 and 6
    QString ReadBrandPg();   // start-up step 4: the edition, upper-cased
    void PriceListSteps();   // start-up steps 12 to 14

    // ---- Linked price boxes: each runs when its box's state changes ------------------------
    void chkYYakClick();       // chkYYak and chkYYak_bi: ChkYak and chkYYak_bi follow chkYYak
    void ChkYSugaClick();      // ChkSuga follows
    void ChkYJaeryoClick();    // ChkJaeryo follows
    void chkTot_SugaClick();   // the full or temporary fee-list edit to the front
    void chkTot_YakaClick();   // the full or temporary drug-list edit to the front

    // ---- Schema primitives -----------------------------------------------------------------
    void FillTableList();                       // TableList from database "AAA"
    void Chk_Table(const QString& name);        // sets TableFound
    bool Chk_TableEmpty(const QString& name);
    bool Chk_Field(const QString& table, const QString& column);
    QStringList TableColumns(const QString& table);   // in order; none when it does not open
    void Add_Field3(const QString& table, const QString& field, const QString& fieldType,
                    const QString& size, const QString& deflt);
    void Modify3(const QString& table, const QString& field, const QString& fieldType,
                 const QString& size, const QString& deflt);
    void Rename_Field(const QString& table, const QString& oldName, const QString& newName);
    bool Chk_PrimaryKey(const QString& table, const QString& column);
    // action: "Add", "Modify" or "Drop"
    void Add_Index(const QString& table, const QString& index, const QString& columns,
                   const QString& action);

    // ---- Run log -------------------------------------------------------------------------
    void Add_UtilMngr();
    void Write_UtilMngr(const QString& verDate, const QString& verGubun, const QString& status,
                        const QString& flags, const QString& actYaka, const QString& actJaeryo,
                        const QString& actSuga, const QString& memo);

private:
    friend class LoggedRun;
    QStringList undone_;        // what runs of this program left undone, each once, in order
    QString firstWait_;         // what the run waits for, when its first error box said so
    QStringList undoneCalls_;   // every call of LeaveUndone, in order
    int runDepth_ = 0;          // runs under way (LoggedRun), the outermost first
    void CreateComponents();
    void CreateReviewPanel();
    template <class T> T& typed(const QString& name, Component::Kind kind) const;
};

// A run that logs itself in utilmngr (runner, field catalogue, bundle, one-click, tool, direct
// run, price conversion, DUR list), from its start to its end: what LeaveUndone names while it
// lasts is its own. Runs nest (a tool runs the runner, the one-click driver a bundle); the
// outermost one tells the user. A run left undone keeps its row open, so its next start
// (its run-once test counts only a row with its end stamp) does the work again.
class LoggedRun {
public:
    // title: the run as its boxes name it ("테이블추가 작업"); date, kind: its run-log row, empty
    // when it writes none in this role.
    LoggedRun(TForm1& f, QString title, QString date = {}, QString kind = {});
    ~LoggedRun();
    LoggedRun(const LoggedRun&) = delete;
    LoggedRun& operator=(const LoggedRun&) = delete;

    // What was left undone since the run began, each once.
    QStringList Undone() const { return f_.UndoneSince(mark_); }
    // At the run's end. Nothing left undone: true, and the caller writes its end row and shows
    // its end box. Otherwise false: the row stays open, stderr names the role, the run and what
    // is missing, and the outermost run shows one warning box naming it (unless `box` is false,
    // where the caller shows a box of its own). A run that ends early, at an error or a stop,
    // names it on stderr when it goes.
    bool Finish(bool box = true);

private:
    void Report();
    TForm1& f_;
    QString title_, date_, kind_;
    int mark_;
    bool outermost_;
    bool reported_ = false;
};

// ---- Reading the run log --------------------------------------------------------------------
// A day may hold several runs of one kind, each its own row (one_verseq): a check looks across
// all of them, and only a row whose end stamp holds a date is a run that was done.

// The one rule of every check: a row's end stamp `one_acteddate` counts as an end only when it
// holds a real date ("YYYYMMDD HH:MM:SS", "2011-01-24 10:00:00", a date alone). None, blanks,
// zeros ("0000-00-00", "0") or other text leave the run open, so its next start does it.
bool EndStampHoldsDate(const QString& stamp);
// A run of one of `kinds` on `date` ended well.
bool RunEnded(TForm1& f, const QString& date, const QStringList& kinds);
// A run of `kind` ended well and applied `version` of the list whose version column is
// `column` (one_actyaka, one_actjaeryo, one_actsuga); any kind when `kind` is empty.
bool RunEndedWith(TForm1& f, const QString& column, const QString& version, const QString& kind = {});
// The newest row of those that is open (a run that stopped or left its work undone), named by
// its table and key with its start time; empty when there is none.
QString OpenRunRow(TForm1& f, const QString& date, const QStringList& kinds);
QString OpenRunRowWith(TForm1& f, const QString& column, const QString& version, const QString& kind);
// A one-click unit-price conversion (which writes no row of its own) records in the row of the
// bundle it followed the versions it applied (empty: not applied), each where that bundle's
// release names that list and the row has none yet; then nothing is awaited any more.
void RecordAppliedLists(TForm1& f, const QString& drug, const QString& material, const QString& fee);
// For a prerequisite's box: "" or a paragraph naming the open row, so the site sees that the
// run it needs was started and did not end.
QString OpenRunNote(const QString& openRow);

// The warning box of a run left undone: "<title>이 끝나지 않았습니다. ..." naming what is missing.
QString UndoneText(const QString& title, const QStringList& undone);

}  // namespace form
