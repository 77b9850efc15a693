// TForm1: the main window's model. It holds what the window holds (role flags, task boxes,
// gauges, labels, edits, panels), the two database connections with their query components,
// the site values and the run's globals. It talks to the user only through platform::Ui.
#pragma once

#include "db/database.h"
#include "platform/ui.h"
#include "shell/components.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <stdexcept>

namespace shell {

// An error that ends the current run; its text is shown to the user.
class RunError : public std::runtime_error {
public:
    explicit RunError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

class TForm1 {
public:
    explicit TForm1(platform::Ui& ui);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    platform::Ui& ui;

    // ---- Components, found by the names the window gives them ----------------------------
    Component* find(const QString& name) const;      // nullptr when unknown
    CheckBox& chk(const QString& name) const;         // throws RunError when unknown
    Label& lbl(const QString& name) const;
    Gauge& gauge(const QString& name) const;
    Edit& edit(const QString& name) const;
    Button& btn(const QString& name) const;
    Panel& pnl(const QString& name) const;
    bool checked(const QString& name) const { return chk(name).checked; }
    void setChecked(const QString& name, bool on) { chk(name).checked = on; }
    template <class T> T& add(std::unique_ptr<T> c) {
        T& ref = *c;
        order_.push_back(c->name);
        components_[c->name.toLower()] = std::move(c);
        return ref;
    }
    const QStringList& componentOrder() const { return order_; }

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
    void ProcessMessages() { ui.processMessages(); }

    // Window state.
    QString caption;
    int width = 388;
    int height = 720;
    bool closeRequested = false;   // the window closes when the outermost handler returns
    bool terminateRequested = false;  // the program ends when the message loop starts
    int timerInterval = 5000;      // Timer2

    // ---- Database connections and query components on "AAA" ------------------------------
    db::Database Db2002{"AAA"};
    db::Database bdeCon{"bdeCon"};
    db::Query qry_Field{&Db2002}, qry_tmp{&Db2002}, Query1{&Db2002}, Dq{&Db2002},
        DqField2002{&Db2002}, DqSelf{&Db2002}, DQYeon{&Db2002}, adoQry{&Db2002},
        adoQry2{&Db2002}, adoQry3{&Db2002}, adoIns{&Db2002}, Qry_realup{&Db2002},
        Qry_vc_exam{&Db2002}, Qry_in{&Db2002};
    db::Table Tbl_chk{&Db2002};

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
    QString Password;         // never logged or shown
    QStringList Args;         // command-line arguments after the program name
    bool RunActive = false;   // a run is under way; a second start is refused

    // ---- Start-up and window life (start-up) ----------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormKeyDown(int key);
    void Timer2Timer() { ui.processMessages(); }
    void sbCloseClick() { Close(); }
    void SpeedButton1Click() { Close(); }
    void SpeedButton3Click() { Close(); }
    void Close();

    // ---- Schema primitives -----------------------------------------------------------------
    void FillTableList();                       // TableList from database "AAA"
    void Chk_Table(const QString& name);        // sets TableFound
    bool Chk_TableEmpty(const QString& name);
    bool Chk_Field(const QString& table, const QString& column);
    void Add_Field3(const QString& table, const QString& field, const QString& fieldType,
                    const QString& size, const QString& deflt);
    void Modify3(const QString& table, const QString& field, const QString& fieldType,
                 const QString& size, const QString& deflt);
    void Rename_Field(const QString& table, const QString& oldName, const QString& newName);
    bool Chk_PrimaryKey(const QString& table, const QString& column);
    void Add_Index(const QString& table, const QString& index, const QString& columns);

    // ---- Run log -------------------------------------------------------------------------
    void Add_UtilMngr();
    void Write_UtilMngr(const QString& verDate, const QString& verGubun, const QString& status,
                        const QString& flags, const QString& actYaka, const QString& actJaeryo,
                        const QString& actSuga, const QString& memo);

private:
    std::map<QString, std::unique_ptr<Component>> components_;   // keyed by lower-cased name
    QStringList order_;
    template <class T> T& typed(const QString& name, Component::Kind kind) const;
};

}  // namespace shell
