#include "shell/tools.h"

#include "db/error_class.h"
#include "shell/bundles.h"
#include "form/form1.h"
#include "shell/jobs.h"
#include "shell/maintenance.h"
#include "shell/roles.h"
#include "shell/task_boxes.h"
#include "platform/ini_file.h"
#include "platform/programs.h"
#include "prices/deleted_materials2011.h"
#include "prices/drug_codes2011.h"
#include "prices/drug_conversion.h"
#include "prices/upper_limit.h"
#include "prices/drug_lists.h"
#include "prices/dur_lists.h"
#include "prices/fee_conversion.h"
#include "prices/fee_tariffs2010.h"
#include "prices/july2010_correction.h"
#include "prices/unit_price_run.h"
#include "refcodes/cert_numbers.h"
#include "refcodes/data_corrections.h"
#include "refcodes/july2010_fee_changes.h"
#include "refcodes/rare_diseases.h"
#include "tables/prescription_rebuild.h"
#include "yearly/catalogue2011.h"

#include <QRegularExpression>
#include <QSet>
#include <initializer_list>

namespace shell {

namespace {

using platform::Answer;
using platform::Buttons;
using platform::MsgType;

using db::Borrowed;


QString setting(const char* name, const QString& fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromUtf8(v);
}

// A run counts as done only by a row with its end stamp (form::RunEnded), for a tool's own
// run-once test as for a prerequisite. For the box of an unmet prerequisite: the open row of
// the run it needs, when there is one.
QString openNote(form::TForm1& f, const QString& date, const QStringList& kinds) {
    return form::OpenRunNote(form::OpenRunRow(f, date, kinds));
}

// What a tool names as left undone: the run it needs, and its open row when there is one.
QString neededRun(form::TForm1& f, const QString& name, const QString& date, const QStringList& kinds) {
    const QString open = form::OpenRunRow(f, date, kinds);
    return open.isEmpty() ? name : name + QStringLiteral(" (") + open + ')';
}

const QString kMarch = QStringLiteral("20110301");

bool marchDrugRun(form::TForm1& f) { return form::RunEndedWith(f, QStringLiteral("one_actyaka"), kMarch, QStringLiteral("30")); }

void writePatchKey(const QString& key) {
    platform::IniFile(QStringLiteral("PatchList.ini")).writeString(QStringLiteral("PatchFile"), key, QString());
}

// Starts a program of the installation hidden, without waiting; false when it is not there.
bool startIfPresent(form::TForm1& f, const QString& windowsPath) {
    if (!f.hooks.fileExists(windowsPath)) return false;
    f.ui.programStarted(windowsPath, {});
    f.hooks.startProgram(windowsPath, {});
    return true;
}

QString binPath(const QString& file) { return QStringLiteral("c:\\tavix\\bin\\") + file; }

bool askYes(form::TForm1& f, MsgType type, const QString& text) {
    return f.ui.messageBox(type, text, Buttons::YesNo) == Answer::Yes;
}

// ---- Work by name -------------------------------------------------------------------------

std::function<void(form::TForm1&)> boxTask(const char* box) {
    for (const TaskBox& t : taskBoxes())
        if (QLatin1String(t.name) == QLatin1String(box)) {
            if (!t.task) return {};
            TaskFn fn = t.task;
            return [fn](form::TForm1& f) { fn(f); };
        }
    return {};
}

std::function<void(form::TForm1&)> service(const QString& name) {
    const BundleServices& b = bundleServices();
    if (name == QLatin1String("SpFieldAdd2008Click")) return b.SpFieldAdd2008Click;
    if (name == QLatin1String("SpFieldAdd2010Click")) return b.SpFieldAdd2010Click;
    if (name == QLatin1String("SpFieldAdd2011Click")) return b.SpFieldAdd2011Click;
    if (name == QLatin1String("btnAddTable2008Click")) return b.btnAddTable2008Click;
    const auto& work = toolServices().work;
    const auto it = work.find(name);
    if (it != work.end() && it->second) return it->second;
    if (name == QLatin1String("Add_Susin081Table")) return boxTask("chkSusin081");
    return {};
}

void run(form::TForm1& f, const QString& name) {
    auto fn = service(name);
    if (!fn) form::NotBuilt(name);
    fn(f);
}

// Ends the tool, before it changes anything, when a piece of its work is not built: a service,
// or the task of a box the runner would run (ticked now or ticked by the tool).
void requireBuilt(form::TForm1& f, const QStringList& names, std::initializer_list<const char*> runnerBoxes = {},
                  const std::vector<const char*>& moreBoxes = {}) {
    for (const QString& n : names)
        if (!service(n)) form::NotBuilt(n);
    if (!names.contains(QStringLiteral("btnAddTable2008Click")) || !bundleServices().checkRunnerTasks) return;
    QSet<QString> ticking;
    for (const char* box : runnerBoxes) ticking.insert(QString::fromLatin1(box).toLower());
    for (const char* box : moreBoxes) ticking.insert(QString::fromLatin1(box).toLower());
    for (const TaskBox& t : taskBoxes()) {
        if (t.task) continue;
        const QString name = QString::fromLatin1(t.name);
        const form::Component* c = f.find(name);
        const bool ticked = c && c->kind == form::Component::Kind::CheckBox && static_cast<const form::CheckBox*>(c)->checked;
        if (ticked || ticking.contains(name.toLower())) form::NotBuilt(QString::fromUtf8(t.caption) + QStringLiteral(" (") + name + ')');
    }
}

void addMemoColumn(form::TForm1& f) {
    try {
        Borrowed b(f.qry_tmp);
        b.q.add(QStringLiteral("ALTER TABLE utilmngr ADD one_memo varchar(400)"));
        b.q.execSQL();
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        // an existing column is no error
    }
}

void addHoliday20100602(form::TForm1& f) {
    try {
        Borrowed b(f.qry_tmp);
        b.q.add(QStringLiteral("INSERT INTO holiday (bhd_date, bhd_name) VALUES ('20100602', :name)"));
        b.q.setParam(QStringLiteral("name"), QStringLiteral("임시공휴일"));
        b.q.execSQL();
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        // an existing row is no error
    }
}

// The rare-disease fee classes of 2010-02; a missing fee table ends the tool.
void updateNanchiFeeClasses(form::TForm1& f) {
    auto exec = [&f](const QString& sql) {
        Borrowed b(f.qry_tmp);
        b.q.add(sql);
        b.q.execSQL();
    };
    const QString ab = QStringLiteral(
        "UPDATE %1 SET bys_mok = '01' WHERE bys_code LIKE 'AB%' AND bys_hang = '02' AND bys_mok = '06' "
        "AND SUBSTRING(bys_code, 7, 2) = '00'");
    const QString ar = QStringLiteral(
        "UPDATE %1 SET bys_hang = '21', bys_mok = '01' WHERE bys_code LIKE 'AR%' AND bys_hang = '20'");
    exec(ab.arg(QStringLiteral("ysuga")));
    exec(ab.arg(QStringLiteral("ysuga2")));
    exec(ar.arg(QStringLiteral("ysuga2")));
    exec(ar.arg(QStringLiteral("ysuga")));
}

// ---- The preparation tools ----------------------------------------------------------------

QString installerKey() { return PatchKeyName(QStringLiteral("20100101")); }

// Back to an earlier tool that has not run: its patch program is started and the window closes.
// date, kinds: the earlier tool's run-log row.
void stepBack(form::TForm1& f, int tool, const QString& key, const QString& date, const QStringList& kinds) {
    const QString needed = neededRun(f, QStringLiteral("툴작업(%1)").arg(tool), date, kinds);
    f.WarnUndone(QStringLiteral("툴작업(%1)이 안됐습니다.\r툴작업(%1)을 실행 합니다. ").arg(tool) + openNote(f, date, kinds),
                 needed, {}, MsgType::Information);
    writePatchKey(key);
    if (!startIfPresent(f, binPath(ToolPatchProgram(tool))))
        f.WarnUndone(QStringLiteral("툴작업(%1) 파일이 없습니다.\r").arg(tool) + CallCentreLine(), needed, {},
                     MsgType::Information);
    f.Close();
}

// The server part of a preparation tool. False when its checks end the tool.
bool serverPart(form::TForm1& f, bool backup, const std::function<bool()>& checks) {
    if (!f.IsServerPC) return true;
    f.lblToolJackup.caption.clear();
    f.setChecked(QStringLiteral("chk_Tool_backup"), backup);
    f.setChecked(QStringLiteral("chk_DbSizeAdd"), false);
    if (!checks()) return false;
    const bool withBackup = f.checked(QStringLiteral("chk_Tool_backup"));
    form::Component* animate = f.find(QStringLiteral("Animate1"));
    if (animate && withBackup) animate->visible = true;
    Drop_Connection(f);
    if (withBackup) {
        f.lblToolJackup.caption = QStringLiteral("DB백업중입니다.");
        f.ProcessMessages();
        Make_DbBackup(f);
    }
    if (animate) animate->visible = false;
    Connect_Db2002(f);
    return true;
}

void writeRow(form::TForm1& f, const char* date, const char* kind, const char* status, const char* flags,
              const QString& memo) {
    f.Write_UtilMngr(QLatin1String(date), QLatin1String(kind), QLatin1String(status), QLatin1String(flags),
                     QString(), QString(), QString(), memo);
}

void drugOnlyPriceBoxes(form::TForm1& f) {
    f.setChecked(QStringLiteral("chkYYak"), true);
    f.setChecked(QStringLiteral("ChkYak"), true);
    for (const char* box : {"ChkYSuga", "ChkYJaeryo", "ChkSuga", "ChkJaeryo"})
        f.setChecked(QLatin1String(box), false);
}

// ---- The dated tools as data ----------------------------------------------------------------

enum class Pcs { Any, Server, ServerWork };
enum class Prereq { None, Warns, Stops };

struct Step {
    const char* work;         // service name; nullptr: only the gauge advances
    int advance = 0;
    const char* tick = nullptr;   // box ticked before the work
    bool serverOnly = false;
    // Works on what the step before it loaded: skipped, with the rest of its chain, when that
    // step was skipped or left its work undone (the next start repeats the tool).
    bool afterLoad = false;
};

struct DatedTool {
    const char* op;
    Pcs pcs = Pcs::Any;
    const char* prereq = nullptr;    // one-click release date
    Prereq mode = Prereq::None;
    const char* date = nullptr;      // nullptr: no work at all
    const char* kind = "25";
    bool runOnce = true;
    const char* memo = "";
    int gauge = 0;                   // 0: the tasks set the gauge themselves
    bool keepLabel = false;
    bool memoColumnFirst = false;
    std::vector<Step> work;
    // Before the run-once test; false ends the tool (already closed where it closes).
    std::function<bool(form::TForm1&)> before;
    // After the run-once test; false: no work, the window closes.
    std::function<bool(form::TForm1&)> check;
    // After the work or when it was skipped, on any PC.
    std::function<void(form::TForm1&)> after;
};

// The tool as its boxes name it: started by its name, the caption the dispatcher gave its
// panel ("2011년01월 툴 작업"); from its button, its run-log date ("툴 작업(20110124)").
QString toolTitle(form::TForm1& f, const char* date) {
    if (f.RunMode == QLatin1String("Tool")) return f.lbl(QStringLiteral("lblTooCaption")).caption;
    return date ? QStringLiteral("툴 작업(%1)").arg(QLatin1String(date)) : QStringLiteral("툴 작업");
}

QString prereqText(const QString& date) {
    if (date == QLatin1String("20110401"))
        return QStringLiteral("2011년04월01일 DUR 작업이 안돼어 있습니다.\r본사에 문의 하셔서 원클릭 작업을 반드시 하시기 바랍니다.");
    return QStringLiteral("%1년%2월%3일 원클릭 작업이 안돼어 있습니다.\r본사에 문의 하셔서 원클릭 작업을 반드시 하시기 바랍니다.")
        .arg(date.left(4), date.mid(4, 2), date.mid(6, 2));
}

bool oneClickRow(form::TForm1& f, const char* date) { return form::RunEnded(f, QLatin1String(date), {QStringLiteral("20")}); }
QString oneClickNote(form::TForm1& f, const char* date) { return openNote(f, QLatin1String(date), {QStringLiteral("20")}); }

QStringList serviceNames(const DatedTool& t) {
    QStringList names;
    for (const Step& s : t.work)
        if (s.work) names << QString::fromLatin1(s.work);
    return names;
}

bool marchCheck(form::TForm1& f) {
    if (marchDrugRun(f)) return true;
    f.WaitForEarlierRun(
        QStringLiteral("2011년03월01일 약가 작업이 안돼어 있습니다.\r본사에 문의 하셔서 3월 약가 작업을 반드시 하시기 바랍니다.") +
            form::OpenRunNote(form::OpenRunRowWith(f, QStringLiteral("one_actyaka"), kMarch, QStringLiteral("30"))),
        QStringLiteral("the unit-price conversion of the drug list of 2011-03-01 (a run-log row of kind 30 with "
                       "one_actyaka %1)").arg(kMarch));
    return false;
}

void runDated(form::TForm1& f, const DatedTool& t) {
    if (t.pcs == Pcs::Server && !f.IsServerPC) {
        f.Close();
        return;
    }
    form::LoggedRun tool(f, toolTitle(f, t.date), t.date ? QLatin1String(t.date) : QString(), QLatin1String(t.kind));
    if (!t.keepLabel) f.lblToolJackup.caption.clear();
    f.setChecked(QStringLiteral("chk_Tool_backup"), false);
    f.setChecked(QStringLiteral("chk_DbSizeAdd"), false);

    if (t.prereq && t.mode != Prereq::None && !oneClickRow(f, t.prereq)) {
        const QString text = prereqText(QLatin1String(t.prereq)) + oneClickNote(f, t.prereq);
        if (t.mode == Prereq::Stops) {
            f.WaitForEarlierRun(text, form::TForm1::OneClickOf(QLatin1String(t.prereq)));
            return;
        }
        // The tool goes on and logs its run done: the box is a warning, not a failure.
        f.WarnAndGoOn(text);
    }
    if (t.before && !t.before(f)) return;

    const bool doWork = t.date && (t.pcs != Pcs::ServerWork || f.IsServerPC) &&
                        !(t.runOnce && form::RunEnded(f, QLatin1String(t.date), {QLatin1String(t.kind)})) &&
                        (!t.check || t.check(f));
    if (doWork) {
        std::vector<const char*> ticks;
        for (const Step& s : t.work)
            if (s.tick) ticks.push_back(s.tick);
        requireBuilt(f, serviceNames(t), {}, ticks);
        const QString memo = QString::fromUtf8(t.memo);
        if (t.memoColumnFirst) addMemoColumn(f);
        writeRow(f, t.date, t.kind, "S", "000", memo);
        if (t.gauge > 0) {
            f.gg_Tool.setMax(t.gauge);
            f.gg_Tool.setProgress(0);
        }
        bool loaded = true;   // the step before did its work
        for (const Step& s : t.work) {
            if (s.serverOnly && !f.IsServerPC) continue;
            if (s.afterLoad && !loaded) {
                if (s.advance) f.gg_Tool.addProgress(s.advance);
                continue;
            }
            const int mark = f.UndoneMark();
            if (s.tick) f.setChecked(QLatin1String(s.tick), true);
            if (s.work) run(f, QString::fromLatin1(s.work));
            if (s.advance) f.gg_Tool.addProgress(s.advance);
            loaded = f.UndoneMark() == mark;
        }
        if (!f.YakaListDate.isEmpty()) prices::Note_DurListAgain(f);   // a newer drug list than the DUR build's
        // Work declined for want of its input: the row stays open and the next start does it.
        if (tool.Finish()) writeRow(f, t.date, t.kind, "E", "000", memo);
    }
    if (t.after) t.after(f);
    f.Close();
}

const std::vector<DatedTool>& datedTools() {
    static const std::vector<DatedTool> list = [] {
        std::vector<DatedTool> v;
        DatedTool t;

        t = {};
        t.op = "b201002_01ToolClick"; t.date = "20100201"; t.runOnce = false; t.memo = "툴작업20100201_1";
        t.work = {{"Load_NanchiSang2010"}, {"Update_NanchiFeeClass2010"}, {"Add_SugaDanwi"}, {"Danchg_Suga"}};
        v.push_back(t);

        t = {};
        t.op = "b201002_02ToolClick"; t.pcs = Pcs::Server; t.date = "20100203"; t.memo = "툴작업20100201_2";
        t.work = {{"Update_JungsinHang"}};
        // Without the rare-disease tool's row the 2010-02 price patch runs first, silently.
        t.before = [](form::TForm1& f) {
            const QStringList kinds{QStringLiteral("25"), QStringLiteral("30")};
            if (form::RunEnded(f, QStringLiteral("20100201"), kinds)) return true;
            f.LeaveUndone(neededRun(f, QStringLiteral("툴작업20100201_1"), QStringLiteral("20100201"), kinds));
            writePatchKey(PatchKeyName(QStringLiteral("20100201")));
            if (startIfPresent(f, binPath(setting("TAVIX_PRICEPATCH_201002", QStringLiteral("VIX_PRICE_201002.EXE")))))
                platform::sleepMs(1000);
            f.Close();
            return false;
        };
        v.push_back(t);

        t = {};
        t.op = "b201003_01ToolClick"; t.pcs = Pcs::Server; t.date = "20100223"; t.memo = "툴작업20100301_1";
        v.push_back(t);

        t = {};
        t.op = "b201004_01ToolClick"; t.pcs = Pcs::Server; t.date = "20100315"; t.memo = "툴작업20100401_1";
        t.gauge = 2; t.work = {{"Load_YakDouble", 1}, {"Update_Flu20100315", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201004_02ToolClick"; t.pcs = Pcs::Server;
        v.push_back(t);

        t = {};
        t.op = "b201004_03ToolClick"; t.pcs = Pcs::Server; t.date = "20100404"; t.memo = "툴작업20100401_3";
        t.gauge = 3; t.work = {{"Del_YoyangSuga8"}};
        t.before = [](form::TForm1& f) {
            if (oneClickRow(f, "20100401")) return true;
            f.WarnUndone(QStringLiteral("4월 변경관련 원클릭이 안됐습니다.\r4월 원클릭후에 실행하십시오.") +
                             oneClickNote(f, "20100401"),
                         neededRun(f, QStringLiteral("원클릭20100401"), QStringLiteral("20100401"), {QStringLiteral("20")}),
                         {}, MsgType::Information);
            return false;
        };
        v.push_back(t);

        t = {};
        t.op = "b201004_05ToolClick"; t.date = "20100419"; t.memo = "툴작업20100401_4"; t.gauge = 2;
        t.memoColumnFirst = true; t.work = {{"Add_Holiday20100602", 2}};
        v.push_back(t);

        t = {};
        t.op = "b201006_01ToolClick"; t.date = "20100701"; t.memo = "20100701 차등지수,DRG,분만수가";
        t.gauge = 1; t.memoColumnFirst = true; t.work = {{"Add_Suga20100701", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201007_01ToolClick"; t.date = "20100706"; t.memo = "201007 차등지수,중증화상 보정작업";
        t.gauge = 1; t.memoColumnFirst = true; t.work = {{"Add_Suga20100701"}, {"Chk_QualifyDup", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201007_02ToolClick"; t.date = "20100720"; t.memo = "201007_2 개문시간, F003보정작업";
        t.gauge = 1; t.work = {{"Run_Tool201007_2", 1}};
        t.before = [](form::TForm1& f) {
            requireBuilt(f, {QStringLiteral("Add_Suga20100701"), QStringLiteral("Chk_QualifyDup")});
            if (!oneClickRow(f, "20100701")) {
                f.WarnAndGoOn(QStringLiteral("201007원클릭 작업이 안됐습니다.\r본사에 연락하셔서 원클릭 작업을 실행 하십시오.") +
                              oneClickNote(f, "20100701"));
                startIfPresent(f, QStringLiteral("C:\\Tavix\\Bin\\") +
                                      setting("TAVIX_ONECLICK_201007", QStringLiteral("VIX_ONE_201007.EXE")));
            }
            // The 2010-07-06 correction, when its tool has not run, without its rows.
            if (!form::RunEnded(f, QStringLiteral("20100706"), {QStringLiteral("25")})) {
                run(f, QStringLiteral("Add_Suga20100701"));
                run(f, QStringLiteral("Chk_QualifyDup"));
            }
            return true;
        };
        v.push_back(t);

        t = {};
        t.op = "b201009_01ToolClick"; t.date = "20100909"; t.memo = "201009_1 AA900단가 보정작업";
        t.gauge = 1; t.work = {{"Update_AA900Danga", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201010_01ToolClick"; t.prereq = "20101001"; t.mode = Prereq::Warns; t.date = "20101020";
        t.memo = "201010_1 080승인번호 작업"; t.gauge = 2;
        t.work = {{"Update_InjungMng080", 1}, {"Load_YakDouble", 1}};
        v.push_back(t);

        // Left unfinished: it runs once, like the others, under its own kind.
        t = {};
        t.op = "b201012_01ToolClick"; t.date = "20101210"; t.kind = "99"; t.memo = "201012 SKT전자처방전 셋업";
        t.gauge = 2; t.work = {{"Update_InjungMng080", 1}, {"Load_YakDouble", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201101_01ToolClick"; t.prereq = "20110101"; t.mode = Prereq::Stops; t.date = "20110124";
        t.memo = "081 인증번호 작업"; t.gauge = 3;
        t.work = {{"Update_InjungMng081", 1}, {"SpFieldAdd2011Click", 1}, {"Add_Susin081Table", 1, "chkSusin081"}};
        v.push_back(t);

        t = {};
        t.op = "b201102_01ToolClick"; t.prereq = "20110101"; t.mode = Prereq::Stops; t.date = "20110207";
        t.memo = "KCD 상병6차작업 필드수정"; t.gauge = 2;
        t.work = {{"SpFieldAdd2011Click", 1}, {"btnAddTable2008Click", 0, "chkEdiCodeUpdate"}};
        v.push_back(t);

        t = {};
        t.op = "b201102_02ToolClick"; t.prereq = "20110101"; t.mode = Prereq::Stops; t.date = "20110221";
        t.memo = "1월 재료대 삭제코드 작업"; t.gauge = 1; t.work = {{"Del_Jaeryo2011", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201103_01ToolClick"; t.prereq = "20110101"; t.mode = Prereq::Stops; t.date = "20110310";
        t.memo = "가중평균가 상한단가 작업"; t.gauge = 1; t.check = marchCheck;
        t.work = {{"Load_YyakaTmp"},
                  {"Fix_YakaGubyeoStop", 0, nullptr, false, true},
                  {"Merge_YyakaTmp", 0, nullptr, false, true},
                  {"Update_YakaSangDanga", 1, nullptr, false, true}};
        v.push_back(t);

        t = {};
        t.op = "b201103_02ToolClick"; t.prereq = "20110401"; t.mode = Prereq::Stops; t.date = "20110402";
        t.memo = "처방전 정리작업"; t.gauge = 1; t.check = marchCheck; t.work = {{"Update_MtDtDur", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201107_ToolClick"; t.prereq = "20110701"; t.mode = Prereq::Warns; t.date = "20110702";
        t.memo = "필드명 원래대로"; t.gauge = 10; t.work = {{"Restore_FieldName2011", 10}};
        v.push_back(t);

        t = {};
        t.op = "b201107_02ToolClick"; t.prereq = "20110701"; t.mode = Prereq::Warns; t.date = "20110704";
        t.memo = "당뇨병용제 데이타 다시맞춤"; t.gauge = 1; t.work = {{"Add_DangnyoYaka", 1}};
        v.push_back(t);

        t = {};
        t.op = "b201108_01ToolClick"; t.prereq = "20110701"; t.mode = Prereq::Warns; t.date = "20110805";
        t.memo = "당뇨병용제 데이타 다시맞춤"; t.gauge = 1;
        t.work = {{"Add_DangnyoYaka"}, {"Update_YakaAddDanga", 1, nullptr, false, true}};
        v.push_back(t);

        t = {};
        t.op = "b201110_01ToolClick"; t.prereq = "20111001"; t.mode = Prereq::Warns; t.date = "20111005";
        t.runOnce = false; t.keepLabel = true; t.memo = "082 인증번호 작업"; t.gauge = 1;
        t.work = {{"Update_InjungMng082"}, {"Load_Yyaka", 0, nullptr, true},
                  {"Danchg_Yaka", 0, nullptr, true, true}, {nullptr, 1}};
        v.push_back(t);

        t = {};
        t.op = "b201110_02ToolClick"; t.pcs = Pcs::ServerWork; t.prereq = "20111001"; t.mode = Prereq::Warns;
        t.date = "20111018"; t.keepLabel = true; t.memo = "20111006 9개약품 수정작업"; t.gauge = 1;
        t.work = {{"Load_YyakaTmp"}, {"Merge_YyakaTmp", 0, nullptr, false, true},
                  {"Danchg_Yaka", 1, nullptr, false, true}};
        t.after = [](form::TForm1& f) {
            const QString manual = QStringLiteral("c:\\tavix\\eManual\\20111019.mht");
            if (f.hooks.fileExists(manual)) f.ui.openDocument(manual);
        };
        v.push_back(t);
        return v;
    }();
    return list;
}

void runDated(form::TForm1& f, const char* op) {
    for (const DatedTool& t : datedTools())
        if (QLatin1String(t.op) == QLatin1String(op)) return runDated(f, t);
    throw form::RunError(QStringLiteral("알 수 없는 툴 작업: ") + QLatin1String(op));
}

}  // namespace

// ---- Settings and tables ----------------------------------------------------------------------

ToolServices& toolServices() {
    static ToolServices s = [] {
        ToolServices d;
        d.work[QStringLiteral("Add_DangnyoYaka")] = &prices::Add_DangnyoYaka;
        d.work[QStringLiteral("Update_YakaAddDanga")] = &prices::Update_YakaAddDanga;
        d.work[QStringLiteral("Run_Tool201007_2")] = &prices::Run_Tool201007_2;
        d.work[QStringLiteral("Add_SugaDanwi")] = &prices::Add_SugaDanwi;
        d.work[QStringLiteral("Update_JungsinHang")] = &prices::Update_JungsinHang;
        d.work[QStringLiteral("Update_Flu20100315")] = &prices::Update_Flu20100315;
        d.work[QStringLiteral("Del_YoyangSuga8")] = &prices::Del_YoyangSuga8;
        d.work[QStringLiteral("Update_AA900Danga")] = &prices::Update_AA900Danga;
        d.work[QStringLiteral("Del_Jaeryo2011")] = &prices::Del_Jaeryo2011;
        d.work[QStringLiteral("Restore_FieldName2011")] = &yearly::Restore_FieldName2011;
        d.work[QStringLiteral("Add_Holiday20100602")] = &addHoliday20100602;
        d.work[QStringLiteral("Update_NanchiFeeClass2010")] = &updateNanchiFeeClasses;
        d.work[QStringLiteral("Update_MtDtDur")] = &tables::Update_MtDtDur;
        d.work[QStringLiteral("Load_NanchiSang2010")] = &refcodes::Load_NanchiSang2010;
        d.work[QStringLiteral("Load_Yyaka")] = &prices::Load_Yyaka;
        d.work[QStringLiteral("Load_YyakaTmp")] = &prices::Load_YyakaTmp;
        d.work[QStringLiteral("Merge_YyakaTmp")] = &prices::Merge_YyakaTmp;
        d.work[QStringLiteral("Fix_YakaGubyeoStop")] = &prices::Fix_YakaGubyeoStop;
        d.work[QStringLiteral("Danchg_Yaka")] = &prices::Danchg_Yaka;
        d.work[QStringLiteral("Update_YakaSangDanga")] = &prices::Update_YakaSangDanga;
        d.work[QStringLiteral("Danchg_Suga")] = &prices::Danchg_Suga;
        d.work[QStringLiteral("Add_Suga20100701")] = &refcodes::Add_Suga20100701;
        d.work[QStringLiteral("Load_YakDouble")] = &prices::Load_YakDouble;
        d.work[QStringLiteral("btnDanchgClick")] = &prices::btnDanchgClick;
        d.work[QStringLiteral("Update_InjungMng080")] = &refcodes::Update_InjungMng080;
        d.work[QStringLiteral("Update_InjungMng081")] = &refcodes::Update_InjungMng081;
        d.work[QStringLiteral("Update_InjungMng082")] = &refcodes::Update_InjungMng082;
        d.work[QStringLiteral("Chk_QualifyDup")] = &refcodes::Chk_QualifyDup;
        // The other fee, drug and certificate tasks of the dated tools are not built yet: absent
        // here, so their tools stop before they change anything.
        return d;
    }();
    return s;
}

QString ToolPatchProgram(int n) {
    return setting(QStringLiteral("TAVIX_TOOLPATCH_%1").arg(n).toLatin1().constData(),
                   QStringLiteral("VIX_TOOL_201001_0%1.EXE").arg(n));
}

QString CallCentreLine() {
    return QStringLiteral("Vorim 콜센타(") + setting("TAVIX_CALLCENTRE_TEL", QString()) +
           QStringLiteral(")로 전화주세요.");
}

const std::vector<ToolName>& toolNames() {
    static const std::vector<ToolName> names = {
        {"TOOL_201001_01.EXE", "2010년 Tool 작업(1)", &b201001_01ToolClick},
        {"TOOL_201001_02.EXE", "2010년 Tool 작업(2)", &b201001_02ToolClick},
        {"TOOL_201001_03.EXE", "2010년 Tool 작업(3)", &b201001_03ToolClick},
        {"TOOL_201001_04.EXE", "2010년 Tool 작업(4)", &b201001_04ToolClick},
        {"TOOL_201002_01.EXE", "2010년 희귀난치 추가작업", &b201002_01ToolClick},
        {"TOOL_201002_02.EXE", "2010년 수가 정정작업", &b201002_02ToolClick},
        {"TOOL_201004_01.EXE", "2010년3월 신종플루 수가작업", &b201004_01ToolClick},
        {"TOOL_201004_02.EXE", "2010년4월 수약재작업", &b201004_02ToolClick},
        {"TOOL_201004_04.EXE", "2010년4월 수가추가작업", &b201004_03ToolClick},
        {"TOOL_201004_05.EXE", "2010년4월 공휴일추가작업", &b201004_05ToolClick},
        {"TOOL_201006_01.EXE", "2010년7월 의원 차등수가 작업", &b201006_01ToolClick},
        {"TOOL_201007_01.EXE", "2010년7월 차등지수,중증화상 작업", &b201007_01ToolClick},
        {"TOOL_201007_02.EXE", "2010년7월 차등지수 작업", &b201007_02ToolClick},
        {"TOOL_201009_01.EXE", "2010년9월 툴 작업", &b201009_01ToolClick},
        {"TOOL_201010_01.EXE", "2010년10월 툴 작업", &b201010_01ToolClick},
        {"VIX_TOOL_201101_01.EXE", "2011년01월 툴 작업", &b201101_01ToolClick},
        {"VIX_TOOL_201102_01.EXE", "2011년02월 툴 작업", &b201102_01ToolClick},
        {"VIX_TOOL_201102_02.EXE", "2011년02월 툴 작업", &b201102_02ToolClick},
        {"VIX_TOOL_201103_01.EXE", "2011년03월 툴 작업", &b201103_01ToolClick},
        {"VIX_TOOL_201103_02.EXE", "2011년03월 툴 작업", &b201103_02ToolClick},
        {"VIX_TOOL_201107.EXE", "2011년07월 툴 작업", &b201107_ToolClick},
        {"VIX_TOOL_201107_02.EXE", "2011년07월 툴 작업", &b201107_02ToolClick},
        {"VIX_TOOL_201108_01.EXE", "2011년08월 툴 작업", &b201108_01ToolClick},
        {"VIX_TOOL_201110_01.EXE", "2011년10월 툴 작업", &b201110_01ToolClick},
        {"VIX_TOOL_201110_02.EXE", "2011년10월 툴 작업", &b201110_02ToolClick},
    };
    return names;
}

const ToolName* ToolFor(const QString& upperExePath) {
    for (const ToolName& n : toolNames())
        if (upperExePath.endsWith(QLatin1String(n.tail))) return &n;
    return nullptr;
}

QStringList ToolProgramNames() {
    QStringList names;
    for (const ToolName& n : toolNames()) {
        QString name = QLatin1String(n.tail);
        if (!name.startsWith(QLatin1String("VIX_"))) name.prepend(QLatin1String("VIX_"));
        // Tested as a program in a folder, as every start is: a name too short for the tool
        // role ("VIX_TOOL_201107") runs the one-click there, whatever its bare name would do.
        const QString path = QStringLiteral("C:\\TAVIX\\BIN\\") + name;
        if (chooseRole(path).role == Role::Tool && ToolFor(path) == &n) names << name.chopped(4);
    }
    return names;
}

void btn_ToolClick(form::TForm1& f) {
    f.RunMode = QStringLiteral("Tool");
    const ToolName* tool = ToolFor(f.ExePath.toUpper());
    if (!tool) {
        f.Close();
        return;
    }
    f.lbl(QStringLiteral("lblTooCaption")).caption = QString::fromUtf8(tool->caption);
    std::optional<form::OlderReleaseAgain> again;
    static const QRegularExpression month(QStringLiteral("\\d{6}"));
    ToolOfAnOlderRelease(f, month.match(QLatin1String(tool->tail)).captured(), again);
    tool->handler(f);
}

// ---- The preparation tools ----------------------------------------------------------------------

void b201001_01ToolClick(form::TForm1& f) {
    const Bundle& set = bundle(QStringLiteral("One20100101Click"));
    requireBuilt(f, {QStringLiteral("btnAddTable2008Click")}, {"chkYearAdd"}, set.boxes);
    form::LoggedRun tool(f, toolTitle(f, "20091219"), QStringLiteral("20091219"), QStringLiteral("25"));
    const bool go = serverPart(f, true, [&f] {
        // A run left open did not do its work: it is asked as a first run.
        if (!form::RunEnded(f, QStringLiteral("20091219"), {QStringLiteral("25")})) {
            if (askYes(f, MsgType::Warning,
                       QStringLiteral("2010년 준비작업1 입니다.\r소요시간이 약20분정도 입니다.\r작업을 진행하시겠습니까?")))
                return true;
            writePatchKey(ToolPatchProgram(1));
            f.Close();
            return false;
        }
        if (askYes(f, MsgType::Information,
                   QStringLiteral("TOOL_201001_01 버전 자료정리를 이미 실행하였습니다.\r\r다시 한번 실행하시겠습니까? ")))
            return true;
        f.Close();
        return false;
    });
    if (!go) return;

    const QString memo = QStringLiteral("툴작업20100101_1");
    f.Add_UtilMngr();
    writeRow(f, "20091219", "25", "S", "000", memo);
    f.edit(QStringLiteral("edtGijunYear")).text = QLatin1String(set.baseYear);
    f.edit(QStringLiteral("edtDaeYear")).text = QLatin1String(set.newYear);
    f.setChecked(QStringLiteral("chkYearAdd"), true);
    for (const char* box : set.boxes) f.setChecked(QLatin1String(box), true);
    f.gg_Tool.setMax(38);
    run(f, QStringLiteral("btnAddTable2008Click"));
    f.gg_Tool.setProgress(38);
    if (f.Hos42 == QLatin1String("Y")) {
        try {
            Borrowed b(f.qry_tmp);
            b.q.add(QStringLiteral("UPDATE optioninfo SET xpt_pay21 = '1'"));
            b.q.execSQL();
        } catch (const db::Error& e) {
            if (!db::isRefusal(e)) throw;
        }
    }
    if (tool.Finish()) {
        writeRow(f, "20091219", "25", "E", "000", memo);
        f.ShowClosingBox(QStringLiteral("작업이 끝났습니다."));
    }
    f.Close();
}

// Tools 3 and 4 need tools 2 and 1 done; a missing one sends the user back to it.
bool earlierToolsDone(form::TForm1& f) {
    const QStringList tool2{QStringLiteral("25"), QStringLiteral("39")};
    if (!form::RunEnded(f, QStringLiteral("20100101"), tool2)) {
        stepBack(f, 2, installerKey(), QStringLiteral("20100101"), tool2);
        return false;
    }
    if (!form::RunEnded(f, QStringLiteral("20091219"), {QStringLiteral("25")})) {
        stepBack(f, 1, installerKey(), QStringLiteral("20091219"), {QStringLiteral("25")});
        return false;
    }
    return true;
}

// The preparation tool's question; "No" leaves its patch key empty and closes the window.
bool askToRun(form::TForm1& f, int tool, const QString& minutes) {
    if (askYes(f, MsgType::Information,
               QStringLiteral("2010년 준비작업%1 입니다.\r소요시간이 약%2분정도 입니다.\r작업을 진행하시겠습니까?")
                   .arg(tool).arg(minutes)))
        return true;
    writePatchKey(ToolPatchProgram(tool));
    f.Close();
    return false;
}

void b201001_02ToolClick(form::TForm1& f) {
    requireBuilt(f, {QStringLiteral("SpFieldAdd2008Click"), QStringLiteral("btnDanchgClick")});
    form::LoggedRun tool(f, toolTitle(f, "20100101"), QStringLiteral("20100101"), QStringLiteral("25"));
    const bool go = serverPart(f, true, [&f] {
        if (!form::RunEnded(f, QStringLiteral("20091219"), {QStringLiteral("25")})) {
            stepBack(f, 1, ToolPatchProgram(2), QStringLiteral("20091219"), {QStringLiteral("25")});
            return false;
        }
        if (form::RunEnded(f, QStringLiteral("20100101"), {QStringLiteral("25")}) &&
            !askYes(f, MsgType::Information,
                    QStringLiteral("TOOL_201001_02 버전 자료정리를 이미 실행하였습니다.\r\r다시 한번 실행하시겠습니까? "))) {
            f.Close();
            return false;
        }
        return askToRun(f, 2, QStringLiteral("20"));
    });
    if (!go) return;

    const QString memo = QStringLiteral("툴작업20100101_2");
    writeRow(f, "20100101", "25", "S", "000", memo);
    f.gg_Tool.setMax(487);
    f.setChecked(QStringLiteral("chkYakaMach"), true);
    run(f, QStringLiteral("SpFieldAdd2008Click"));
    f.lblToolJackup.caption = QStringLiteral("단가변환중 입니다...");
    run(f, QStringLiteral("btnDanchgClick"));
    f.gg_Tool.setProgress(487);
    if (!tool.Finish()) {
        f.Close();
        return;
    }
    writeRow(f, "20100101", "25", "E", "000", memo);
    if (f.HosJong == QLatin1String("1")) {
        f.ShowClosingBox(QStringLiteral("툴작업(2)이 끝났습니다."));
        f.Close();
    }
}

void b201001_03ToolClick(form::TForm1& f) {
    requireBuilt(f, {QStringLiteral("btnAddTable2008Click"), QStringLiteral("btnDanchgClick")}, {"chkYaka2010"});
    form::LoggedRun tool(f, toolTitle(f, "20100102"), QStringLiteral("20100102"), QStringLiteral("25"));
    const bool go = serverPart(f, false, [&f] {
        if (!earlierToolsDone(f)) return false;
        return askToRun(f, 3, QStringLiteral("20"));
    });
    if (!go) return;

    const QString memo = QStringLiteral("툴작업20100101_3");
    writeRow(f, "20100102", "25", "S", "111", memo);
    f.setChecked(QStringLiteral("chkYaka2010"), true);
    run(f, QStringLiteral("btnAddTable2008Click"));
    drugOnlyPriceBoxes(f);
    run(f, QStringLiteral("btnDanchgClick"));
    if (!tool.Finish()) return;
    writeRow(f, "20100102", "25", "E", "111", memo);
    f.ShowClosingBox(QStringLiteral("툴작업(3)이 끝났습니다."));
}

void b201001_04ToolClick(form::TForm1& f) {
    requireBuilt(f, {QStringLiteral("btnAddTable2008Click")}, {"chkYDrgcal", "chkTool20104"});
    form::LoggedRun tool(f, toolTitle(f, "20100104"), QStringLiteral("20100104"), QStringLiteral("25"));
    const bool go = serverPart(f, false, [&f] {
        const QStringList tool3{QStringLiteral("25"), QStringLiteral("30")};
        if (!form::RunEnded(f, QStringLiteral("20100102"), tool3)) {
            const QString needed = neededRun(f, QStringLiteral("툴작업(3)"), QStringLiteral("20100102"), tool3);
            f.LeaveUndone(needed);
            writePatchKey(ToolPatchProgram(4));
            if (!startIfPresent(f, binPath(ToolPatchProgram(3))))
                f.WarnUndone(QStringLiteral("툴작업(3) 파일이 없습니다.\r") + CallCentreLine() +
                                 openNote(f, QStringLiteral("20100102"), tool3),
                             needed, {}, MsgType::Information);
            f.Close();
            return false;
        }
        if (!earlierToolsDone(f)) return false;
        return askToRun(f, 4, QStringLiteral("10"));
    });
    if (!go) return;

    const QString memo = QStringLiteral("툴작업20100101_4");
    writeRow(f, "20100104", "25", "S", "111", memo);
    f.setChecked(QStringLiteral("chkYDrgcal"), true);
    f.setChecked(QStringLiteral("chkTool20104"), true);
    run(f, QStringLiteral("btnAddTable2008Click"));
    f.gg_Tool.setProgress(f.gg_Tool.maxValue);
    if (tool.Finish()) {
        writeRow(f, "20100104", "25", "E", "111", memo);
        f.ShowClosingBox(QStringLiteral("툴작업(4)이 끝났습니다."));
    }
    f.Close();
}

// ---- The dated tools ----------------------------------------------------------------------------

void b201002_01ToolClick(form::TForm1& f) { runDated(f, "b201002_01ToolClick"); }
void b201002_02ToolClick(form::TForm1& f) { runDated(f, "b201002_02ToolClick"); }
void b201003_01ToolClick(form::TForm1& f) { runDated(f, "b201003_01ToolClick"); }
void b201004_01ToolClick(form::TForm1& f) { runDated(f, "b201004_01ToolClick"); }
void b201004_02ToolClick(form::TForm1& f) { runDated(f, "b201004_02ToolClick"); }
void b201004_03ToolClick(form::TForm1& f) { runDated(f, "b201004_03ToolClick"); }
void b201004_05ToolClick(form::TForm1& f) { runDated(f, "b201004_05ToolClick"); }
void b201006_01ToolClick(form::TForm1& f) { runDated(f, "b201006_01ToolClick"); }
void b201007_01ToolClick(form::TForm1& f) { runDated(f, "b201007_01ToolClick"); }
void b201007_02ToolClick(form::TForm1& f) { runDated(f, "b201007_02ToolClick"); }
void b201009_01ToolClick(form::TForm1& f) { runDated(f, "b201009_01ToolClick"); }
void b201010_01ToolClick(form::TForm1& f) { runDated(f, "b201010_01ToolClick"); }
void b201012_01ToolClick(form::TForm1& f) { runDated(f, "b201012_01ToolClick"); }
void b201101_01ToolClick(form::TForm1& f) { runDated(f, "b201101_01ToolClick"); }
void b201102_01ToolClick(form::TForm1& f) { runDated(f, "b201102_01ToolClick"); }
void b201102_02ToolClick(form::TForm1& f) { runDated(f, "b201102_02ToolClick"); }
void b201103_01ToolClick(form::TForm1& f) { runDated(f, "b201103_01ToolClick"); }
void b201103_02ToolClick(form::TForm1& f) { runDated(f, "b201103_02ToolClick"); }
void b201107_ToolClick(form::TForm1& f) { runDated(f, "b201107_ToolClick"); }
void b201107_02ToolClick(form::TForm1& f) { runDated(f, "b201107_02ToolClick"); }
void b201108_01ToolClick(form::TForm1& f) { runDated(f, "b201108_01ToolClick"); }
void b201110_01ToolClick(form::TForm1& f) { runDated(f, "b201110_01ToolClick"); }
void b201110_02ToolClick(form::TForm1& f) { runDated(f, "b201110_02ToolClick"); }

}  // namespace shell
