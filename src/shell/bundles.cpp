#include "shell/bundles.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/run_memory.h"
#include "form/task_frame.h"
#include "shell/price_discovery.h"
#include "shell/runner.h"
#include "shell/task_boxes.h"
#include "platform/ini_file.h"
#include "platform/replace_file.h"
#include "platform/run_report.h"
#include "prices/drug_lists.h"
#include "refcodes/cert_numbers.h"
#include "refcodes/reference_loads.h"
#include "yearly/catalogue2010.h"
#include "yearly/catalogue2008.h"
#include "yearly/catalogue2011.h"

#include <QSet>
#include <optional>

namespace shell {

namespace {

using db::Borrowed;


const QString kPatchList = QStringLiteral("PatchList.ini");
const QString kPatchSection = QStringLiteral("PatchFile");

QString prereqText(const QString& date) {
    return QStringLiteral("%1년%2월%3일 원클릭 작업이 안됐습니다.\r\r본사에 반드시 문의하셔서 작업을 진행하시기 바랍니다.")
        .arg(date.left(4), date.mid(4, 2), date.mid(6, 2));
}

void writePatchKey(const QString& release, const QString& value) {
    platform::IniFile(kPatchList).writeString(kPatchSection, PatchKeyName(release), value);
}

// A bundle that empties its patch key keeps the key's value in a file of its own first, so
// that a run ended before it could put the value back (killed, or ended by an error) leaves
// it where the next run finds it. The value is only carried, never read as text: it goes there
// and comes back as the bytes it had in PatchList.ini, quotes and all, whatever the encoding of
// either file, so bytes of no encoding and a value beside lines in another one come back too.
const QString kSavedPatchKeys = QStringLiteral("PatchList.saved.ini");

QByteArray holdPatchKey(const QString& release) {
    const QString key = PatchKeyName(release);
    platform::IniFile saved(kSavedPatchKeys), patchList(kPatchList);
    // Neither file is written while the other could not be (a link, another user's file): told
    // first, with what to do, for a file an earlier run as root left to root alone, which this
    // user may not even read.
    for (const QString& path : {saved.path(), patchList.path()}) {
        try {
            platform::checkReplaceable(path);
        } catch (const platform::FileWriteError& e) {
            throw platform::IniError(QStringLiteral("Unable to write to %1: %2").arg(path, e.cause).toStdString());
        }
    }
    // Both are read before either is written, so that a file that cannot be read is named as such.
    std::optional<QByteArray> value = saved.readBytes(kPatchSection, key);
    const std::optional<QByteArray> current = patchList.readBytes(kPatchSection, key);
    // A value kept by an earlier run that did not finish is the original one.
    if (value) {
        // It goes back first: a file that can no longer take its bytes (made UTF-16 since) is
        // refused before the run changes anything, not after its work.
        patchList.writeBytes(kPatchSection, key, *value);
    } else {
        value = current.value_or(QByteArray());
        saved.writeBytes(kPatchSection, key, *value);
    }
    writePatchKey(release, QString());
    return *value;
}

void releasePatchKey(const QString& release, const QByteArray& value) {
    platform::IniFile(kPatchList).writeBytes(kPatchSection, PatchKeyName(release), value);
    platform::IniFile(kSavedPatchKeys).removeKey(kPatchSection, PatchKeyName(release));
}

// Ends the bundle, before it changes anything, when a piece of its work is not built yet: a
// service it calls, or the task of a box the runner would run.
void requireBuilt(form::TForm1& f, const Bundle& b) {
    const BundleServices& s = bundleServices();
    if (b.loadYPharmFirst && !s.Load_YPharm) form::NotBuilt(QStringLiteral("Load_YPharm"));
    for (Work w : b.work) {
        switch (w) {
        case Work::Cat2008: if (!s.SpFieldAdd2008Click) form::NotBuilt(QStringLiteral("SpFieldAdd2008Click")); break;
        case Work::Cat2010: if (!s.SpFieldAdd2010Click) form::NotBuilt(QStringLiteral("SpFieldAdd2010Click")); break;
        case Work::Cat2011: if (!s.SpFieldAdd2011Click) form::NotBuilt(QStringLiteral("SpFieldAdd2011Click")); break;
        case Work::Dur081No: if (!s.Update_Dur081No) form::NotBuilt(QStringLiteral("Update_Dur081No")); break;
        case Work::LoadYyakaBi: if (!s.Load_YyakaBi) form::NotBuilt(QStringLiteral("Load_YyakaBi")); break;
        case Work::Runner: {
            if (!s.btnAddTable2008Click) form::NotBuilt(QStringLiteral("btnAddTable2008Click"));
            if (!s.checkRunnerTasks) break;
            QSet<QString> ticking;
            for (const char* box : b.boxes) ticking.insert(QString::fromLatin1(box).toLower());
            if (b.newYear) ticking.insert(QStringLiteral("chkyearadd"));
            for (const TaskBox& t : taskBoxes()) {
                if (t.task) continue;
                const QString name = QString::fromLatin1(t.name);
                const form::Component* c = f.find(name);
                const bool ticked = c && c->kind == form::Component::Kind::CheckBox &&
                                    static_cast<const form::CheckBox*>(c)->checked;
                if (ticked || ticking.contains(name.toLower()))
                    form::NotBuilt(QString::fromUtf8(t.caption) + QStringLiteral(" (") + name + ')');
            }
            break;
        }
        case Work::OptionMed09:
        case Work::Hos42Option:
        case Work::DurOption:
            break;
        }
    }
}

void runWork(form::TForm1& f, Work w) {
    const BundleServices& s = bundleServices();
    switch (w) {
    case Work::Cat2008: s.SpFieldAdd2008Click(f); break;
    case Work::Cat2010: s.SpFieldAdd2010Click(f); break;
    case Work::Cat2011: s.SpFieldAdd2011Click(f); break;
    case Work::Runner: s.btnAddTable2008Click(f); break;
    case Work::OptionMed09: Update_OptionMed09(f, QStringLiteral("7")); break;
    case Work::Hos42Option:
        if (f.Hos42 == QLatin1String("Y")) {
            try {
                Borrowed b(f.qry_tmp);
                b.q.add(QStringLiteral("UPDATE optioninfo SET xpt_pay21 = '1'"));
                b.q.execSQL();
            } catch (const db::Error& e) {
                if (!db::isRefusal(e)) throw;
            }
        }
        break;
    case Work::Dur081No: s.Update_Dur081No(f); break;
    case Work::DurOption:
        platform::IniFile(QStringLiteral("Vorim2006.ini"))
            .writeString(QStringLiteral("Config"), QStringLiteral("DUR"), QStringLiteral("3"));
        break;
    case Work::LoadYyakaBi: s.Load_YyakaBi(f); break;
    }
}

QString releaseMonth(const Bundle& b) { return QString::fromUtf8(b.caption).left(6); }

QString releaseName(const Bundle& b) {
    const QString month = releaseMonth(b);
    return QStringLiteral("%1년 %2월").arg(month.left(4), month.mid(4, 2));
}

// Whether a release's one-click ran here: only a row of its own date, kind "20", that ended.
bool releaseDone(form::TForm1& f, const Bundle& b) {
    return b.rowDate && form::RunEnded(f, QLatin1String(b.rowDate), {QStringLiteral("20")});
}

// The bundles after `b`, in release order, up to the newest whose one-click is done here;
// empty when none is, or there is no run log yet. Only the releases this program knows count:
// a row of any other date (one dated in the future, say) is no release.
std::vector<const Bundle*> laterBundlesDone(form::TForm1& f, const Bundle& b) {
    std::vector<const Bundle*> after;
    bool past = false;
    for (const Bundle& x : bundles()) {
        if (past) after.push_back(&x);
        else past = qstrcmp(x.op, b.op) == 0;
    }
    try {
        while (!after.empty() && !releaseDone(f, *after.back())) after.pop_back();
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        after.clear();
    }
    return after;
}

// The columns ("table.column", lower case) the field catalogues of the bundles of `month` and
// before it add, rename to or modify.
QSet<QString> catalogueColumnsUpTo(const QString& month) {
    QSet<QString> out;
    for (const Bundle& x : bundles()) {
        const QString own = releaseMonth(x);
        if (own > month) break;
        for (Work w : x.work) {
            const yearly::Catalogue* c = w == Work::Cat2008   ? &yearly::Catalogue2008()
                                         : w == Work::Cat2010 ? &yearly::Catalogue2010()
                                         : w == Work::Cat2011 ? &yearly::Catalogue2011()
                                                              : nullptr;
            if (!c) continue;
            for (const yearly::CatalogueStep& st : c->steps) {
                const char* column = st.op == yearly::Op::Add || st.op == yearly::Op::Modify ? st.column
                                     : st.op == yearly::Op::Rename ? st.newName : nullptr;
                if (column) out.insert(QString::fromUtf8(st.table).toLower() + '.' + QString::fromUtf8(column).toLower());
            }
        }
    }
    return out;
}

// An older release's bundle on a site where a later release's one-click is done would load
// its older lists over the newer ones: it asks first, saying whether it ran here before, what
// "no" leaves missing and which runs bring the later data back. "No" ends it before it
// changes anything; for a release that never ran here it leaves the release's work undone.
bool olderReleaseConfirmed(form::TForm1& f, const Bundle& b, std::optional<form::OlderReleaseAgain>& again) {
    const std::vector<const Bundle*> later = laterBundlesDone(f, b);
    if (later.empty()) return true;
    const Bundle& newest = *later.back();
    QStringList steps;
    for (const Bundle* x : later) steps << releaseName(*x);
    const QString own = releaseName(b);
    // A bundle of 2009 or before writes no run-log row: whether it ran cannot be told.
    const bool known = b.rowDate != nullptr;
    const bool ran = releaseDone(f, b);
    QString text = releaseName(newest) + QStringLiteral(" 원클릭 작업이 이미 되어 있습니다.\r");
    if (ran)
        text += own + QStringLiteral(" 원클릭 작업은 이 병원에서 이미 한 적이 있습니다.\r");
    else if (known)
        text += own + QStringLiteral(" 원클릭 작업은 이 병원에서 끝까지 한 적이 없습니다. 하지 않으면 그 작업의 "
                                     "테이블과 자료가 없는 채로 남습니다.\r");
    else
        text += own + QStringLiteral(" 원클릭 작업을 이 병원에서 한 적이 있는지는 작업 기록으로 알 수 없습니다. "
                                     "한 적이 없다면, 하지 않을 때 그 작업의 테이블과 자료가 없는 채로 남습니다.\r");
    text += QStringLiteral("%1 원클릭 작업을 %2 그 뒤에 바뀐 자료가 예전 자료로 돌아갈 수 있습니다. 그 뒤의 원클릭 "
                           "작업(%3)과 단가변환을 차례로 다시 하면 돌아옵니다.\r작업을 진행하시겠습니까?")
                .arg(own, ran ? QStringLiteral("다시 하면") : QStringLiteral("하면"), steps.join(QStringLiteral(", ")));
    if (f.ui.messageBox(platform::MsgType::Warning, text, platform::Buttons::YesNo) == platform::Answer::Yes) {
        again.emplace(catalogueColumnsUpTo(releaseMonth(b)));
        return true;
    }
    const QString line = QStringLiteral("%1 not run: the one-click of %2 is done and the question was answered No")
                             .arg(QString::fromUtf8(b.caption), QLatin1String(newest.rowDate));
    if (!ran) {
        // Nothing later makes up for it: the run ends undone, the next start asks again. A
        // bundle without a row of its own may never have run here either, as its question
        // warns: the same answer ends the same way.
        platform::reportToStderr(line + (known ? QStringLiteral("; it never ran to its end here, so its tables and "
                                                                "data are missing until it is started again and "
                                                                "answered Yes")
                                               : QStringLiteral("; whether it ran here cannot be told, so its tables "
                                                                "and data may be missing until it is started again "
                                                                "and answered Yes")));
        f.LeaveUndone(QString::fromUtf8(b.caption) + QStringLiteral(" 작업"),
                      known ? QStringLiteral("이 병원에서 끝까지 한 적이 없는데 '아니오'로 답함")
                            : QStringLiteral("이 병원에서 한 적이 있는지 알 수 없는데 '아니오'로 답함"));
    } else {
        platform::reportToStderr(line + QStringLiteral("; nothing changed"));
    }
    return false;
}

// The 2011 disease names replace the site's own ones unless the newest option row says "3".
void askSangNameUpdate(form::TForm1& f) {
    QString med01;
    {
        Borrowed b(f.Query1);
        b.q.add(QStringLiteral("SELECT xpt_med01 FROM optioninfo"));
        b.q.add(QStringLiteral("WHERE xpt_date <= :today"));
        b.q.add(QStringLiteral("ORDER BY xpt_date DESC"));
        b.q.setParam(QStringLiteral("today"), f.Today);
        b.q.open();
        if (!b.q.eof()) med01 = b.q.str(QStringLiteral("xpt_med01"));
    }
    if (med01 == QLatin1String("3")) {
        f.SangNameUpdate = false;
        return;
    }
    f.SangNameUpdate =
        f.ui.messageBox(platform::MsgType::Information,
                        QStringLiteral("사용중인 질병코드 명칭을 2011년 개정된 명칭으로 모두 변경하시겠습니까?"),
                        platform::Buttons::YesNo) == platform::Answer::Yes;
}

}  // namespace

void ToolOfAnOlderRelease(form::TForm1& f, const QString& month, std::optional<form::OlderReleaseAgain>& again) {
    bool later = false;
    try {
        for (const Bundle& x : bundles())
            later = later || (releaseMonth(x) > month && releaseDone(f, x));
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
    }
    if (later) again.emplace(catalogueColumnsUpTo(month));
}

BundleServices& bundleServices() {
    static BundleServices s = [] {
        BundleServices d;
        d.SpFieldAdd2010Click = &yearly::SpFieldAdd2010Click;
        d.SpFieldAdd2011Click = &yearly::SpFieldAdd2011Click;
        d.SpFieldAdd2008Click = &yearly::SpFieldAdd2008Click;
        d.btnAddTable2008Click = &btnAddTable2008Click;
        d.Load_YyakaBi = &prices::Load_YyakaBi;
        d.Update_Dur081No = &refcodes::Update_Dur081No;
        d.Load_YPharm = &refcodes::Load_YPharm;
        return d;
    }();
    return s;
}

QString PatchKeyName(const QString& release) {
    const QByteArray setting = qgetenv(("TAVIX_PATCHKEY_" + release).toLatin1().constData());
    return setting.isEmpty() ? release + QStringLiteral("_patch.exe") : QString::fromUtf8(setting);
}

void Update_OptionMed09(form::TForm1& f, const QString& value) {
    Borrowed b(f.qry_tmp);
    b.q.add(QStringLiteral("UPDATE optioninfo SET xpt_med09 = :med09"));
    b.q.setParam(QStringLiteral("med09"), value.isEmpty() ? QStringLiteral("0") : value);
    b.q.execSQL();
}

QString BundlePriceDate(form::TForm1& f, const char* loadBox, const char* edit, const QStringList& words) {
    if (!f.checked(QLatin1String(loadBox))) return {};
    return PriceFileDate(f.edit(QLatin1String(edit)).text, words);
}

void RunBundle(form::TForm1& f, const Bundle& b) {
    f.BundleListsAwaited.reset();   // a conversion from here on follows this bundle
    QByteArray savedKey;
    if (b.holdsPatchKey) savedKey = holdPatchKey(QLatin1String(b.patchRelease));

    // 1. Prerequisites.
    if (b.reportsOk) f.OneClickOk = true;
    bool missing = false;
    for (const char* date : b.prereqs) {
        // Only a bundle run that ended counts; a row left open names the run that stopped.
        const QStringList kinds{QStringLiteral("20")};
        if (form::RunEnded(f, QLatin1String(date), kinds)) continue;
        const QString text =
            prereqText(QLatin1String(date)) + form::OpenRunNote(form::OpenRunRow(f, QLatin1String(date), kinds));
        // A bundle that goes on after the box and logs its run done did not fail there.
        if (b.prereqWarnsOnly) f.WarnAndGoOn(text);
        else f.WaitForEarlierRun(text, form::TForm1::OneClickOf(QLatin1String(date)));
        f.OneClickOk = false;
        missing = true;
    }
    if (missing && !b.prereqWarnsOnly) {
        if (b.patchRelease && !b.holdsPatchKey) writePatchKey(QLatin1String(b.patchRelease), QString());
        return;
    }
    // 1a. A later release done: the question, before anything changes.
    std::optional<form::OlderReleaseAgain> again;
    if (!olderReleaseConfirmed(f, b, again)) {
        if (b.reportsOk) f.OneClickOk = false;
        if (b.patchRelease && !b.holdsPatchKey) writePatchKey(QLatin1String(b.patchRelease), QString());
        return;
    }
    requireBuilt(f, b);
    form::LoggedRun run(f, QString::fromUtf8(b.caption) + QStringLiteral(" 작업"),
                  b.rowDate ? QLatin1String(b.rowDate) : QString(), b.rowDate ? QStringLiteral("20") : QString());

    // 2. Price-file dates, from the lists chosen before this bundle changes the boxes. The
    // bundle converts no price itself, so its row names none of them: a one-click unit-price
    // conversion after it records there those it applied. A row naming a list not applied
    // would keep start-up from ticking that list for the conversion that has yet to apply it.
    QString drug, material, fee;
    if (b.priceDates) {
        drug = BundlePriceDate(f, "chkYYak", "edt_yyaka", {"YYAKA"});
        material = BundlePriceDate(f, "ChkYJaeryo", "edt_Jaeryo", {"YIJAERYE"});
        fee = BundlePriceDate(f, "ChkYSuga", "edt_ybsuga", {"YNSUGA", "YBSUGA"});
    }

    // 3. Questions and option boxes; 4. task boxes.
    if (b.sangNameQuestion) askSangNameUpdate(f);
    for (const BoxState& o : b.options) f.setChecked(QLatin1String(o.box), o.on);
    if (b.newYear) {
        f.edit(QStringLiteral("edtGijunYear")).text = QLatin1String(b.baseYear);
        f.edit(QStringLiteral("edtDaeYear")).text = QLatin1String(b.newYear);
        f.setChecked(QStringLiteral("chkYearAdd"), true);
    }
    for (const char* box : b.boxes) f.setChecked(QLatin1String(box), true);
    if (b.loadYPharmFirst) bundleServices().Load_YPharm(f, QStringLiteral("ypharm201107.dat"));

    // 5. Start row.
    const QString memo = QString::fromUtf8(b.memo);
    const QString endMemo = b.endMemo ? QString::fromUtf8(b.endMemo) : memo;
    const QString flags = QLatin1String(b.flags);
    if (b.rowDate) {
        if (b.addUtilMngr) f.Add_UtilMngr();
        f.Write_UtilMngr(QLatin1String(b.rowDate), QStringLiteral("20"), QStringLiteral("S"), flags,
                         QString(), QString(), QString(), memo);
    }

    // 6. to 8. The work, with its gauge.
    // A field catalogue that comes first alters the tables the site had before the run; the work
    // after it makes tables, which a start again would find and give the catalogue's columns. So
    // such a catalogue, ended with nothing left undone, is noted, and a start again passes it by.
    // A catalogue after other work is done again, over what that work made again.
    f.g_TableCheck.setMax(b.gauge);
    bool first = true;
    for (Work w : b.work) {
        const bool catalogue = w == Work::Cat2008 || w == Work::Cat2010 || w == Work::Cat2011;
        const QString step = QStringLiteral("catalogue %1 first").arg(int(w));
        const bool noted = first && catalogue && form::NotedWith(f, step, {});
        if (!noted) {
            const int undone = f.UndoneMark();
            runWork(f, w);
            if (first && catalogue && f.UndoneSince(undone).isEmpty() && form::PrepareRunMemory(f, step)) {
                db::Transaction tx(f.Db2002);
                form::KeepNote(f, step, {});
                tx.commit();
            }
        }
        first = false;
    }
    f.g_TableCheck.setProgress(b.gauge);

    // 9. End row, unless work of the release was left undone for want of its input: then the
    // row stays open and the next run of the bundle does it; 10. the price gauge full.
    if (run.Finish() && b.rowDate) {
        f.Write_UtilMngr(QLatin1String(b.rowDate), QStringLiteral("20"), QStringLiteral("E"), flags,
                         QString(), QString(), QString(), endMemo);
        if (!drug.isEmpty() || !material.isEmpty() || !fee.isEmpty())
            f.BundleListsAwaited = form::TForm1::ListsAwaited{QLatin1String(b.rowDate), drug, material, fee};
    }
    if (b.reportsOk) f.g_Danchg.setProgress(f.g_Danchg.maxValue);
    if (b.holdsPatchKey) releasePatchKey(QLatin1String(b.patchRelease), savedKey);
}

const std::vector<Bundle>& bundles() {
    using W = Work;
    static const std::vector<Bundle> list = [] {
        std::vector<Bundle> v;
        Bundle b;

        b = {};
        b.op = "Btn_200802Click"; b.caption = "200801원클릭"; b.gauge = 22;
        b.work = {W::Cat2008, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20081001Click"; b.caption = "200810원클릭"; b.gauge = 163;
        b.boxes = {"chkPayDG", "chkPacs_Infinity", "chkDupli"};
        b.work = {W::Cat2008, W::Runner, W::OptionMed09};
        v.push_back(b);

        b = {};
        b.op = "One20090101Click"; b.caption = "200901원클릭"; b.gauge = 262;
        b.boxes = {"chkSerious", "chkSusin2", "chkSinche2008", "chkSang2009", "chkEcheinfo", "chk20032004"};
        b.work = {W::Cat2008, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20090401Click"; b.caption = "200904원클릭"; b.gauge = 315;
        b.boxes = {"chkOffice", "chkYsG", "chkSight", "chkHangchg", "chkJonginfo", "chkFamily",
                   "chk_200904Stnd", "chkSusin2", "chkYDrgcal"};
        b.work = {W::Cat2008, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20090601Click"; b.caption = "200906원클릭"; b.gauge = 344;
        b.boxes = {"chkObgy", "chkSpeccode", "chkJinkwa", "chk200904Injung", "chkCrmAdd", "chkSusin2",
                   "chk_200906Stnd", "chk_VCode200905", "chk_csungbun"};
        b.work = {W::Cat2008, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20090701Click"; b.caption = "200907원클릭"; b.gauge = 389;
        b.rowDate = "20090701"; b.memo = "원클릭20090701"; b.addUtilMngr = true;
        b.boxes = {"chkObgy", "chkSpeccode", "chkJinkwa", "chk200904Injung", "chkCrmAdd", "chkSusin2",
                   "chk_200906Stnd", "chk_VCode200907", "chk_csungbun", "chk_200907Stnd", "chkVcodeJindan"};
        b.work = {W::Cat2008, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20100101Click"; b.caption = "201001원클릭"; b.gauge = 517;
        b.rowDate = "20100101"; b.memo = "원클릭20100101"; b.addUtilMngr = true;
        b.baseYear = "2009"; b.newYear = "2010";
        b.boxes = {"chkSangDeldate", "chk_JangaeJin", "chkBaseLast", "chkDiskTbl", "chkDrg", "chk5Selfcd",
                   "chkInjungMng", "chkDocu5", "chkSusin", "chkGumsaCo", "chkJonggum", "chkVitalTrigger",
                   "chkAdrg", "chkSunapMe", "chkHangmokDt", "chkImage", "chkCardtot", "chkPayment00",
                   "chkPost", "chkErrorYYYY", "chkPacs", "chkSpeccode", "chkEndo", "chkSusin2",
                   "chkPaymentAdd", "chkPat_nae", "chkPatMemo", "chkYDrgcal", "chkMuliInfo",
                   "chkSelfBidan", "chk_VCode2010", "chkSelfcdDel", "chkgunro_jindan", "chkGonghyu2010",
                   "chk_jiperrchkgu"};
        b.work = {W::Cat2008, W::Runner, W::Hos42Option};
        v.push_back(b);

        b = {};
        b.op = "One20100401Click"; b.caption = "201004원클릭"; b.gauge = 49;
        b.rowDate = "20100401"; b.memo = "원클릭20100401"; b.addUtilMngr = true;
        b.work = {W::Cat2010};
        v.push_back(b);

        b = {};
        b.op = "One20100701Click"; b.caption = "201007원클릭"; b.gauge = 83;
        b.rowDate = "20100701"; b.memo = "원클릭20100701"; b.addUtilMngr = true; b.priceDates = true;
        b.boxes = {"chkYDrgcal", "chkOpentime", "chk20100701suga"};
        b.work = {W::Cat2010, W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One20101001Click"; b.caption = "201010원클릭"; b.gauge = 173;
        b.prereqs = {"20100701"}; b.reportsOk = true; b.patchRelease = "20101001";
        b.rowDate = "20101001"; b.memo = "원클릭20101001"; b.addUtilMngr = true; b.priceDates = true;
        b.options = {{"chkTot_Yaka", true}, {"chkOneDanga", false}, {"chk_Nbackup", false}};
        b.baseYear = "2010"; b.newYear = "2011";
        b.boxes = {"chkSpeccode", "chkNeuro_Jindan", "chkKocesCard", "chkOcsico", "chkBfsimsa",
                   "chkChungOff", "chkAA900", "chkGonghyu2011", "chkPurchase", "chkSusin2", "chkVacAddDat"};
        b.work = {W::Runner, W::Cat2010};
        v.push_back(b);

        b = {};
        b.op = "One20110101Click"; b.caption = "201101원클릭"; b.gauge = 237;
        b.prereqs = {"20100701", "20101001"}; b.reportsOk = true; b.patchRelease = "20110101";
        b.rowDate = "20110101"; b.memo = "원클릭20110101"; b.addUtilMngr = true; b.priceDates = true;
        b.sangNameQuestion = true;
        b.options = {{"chkOneDanga", true}, {"ChkYSuga", true},  {"chkTot_Suga", true},
                     {"chkYYak", false},    {"chkTot_Yaka", false}, {"ChkYJaeryo", false},
                     {"chkDouble", false},  {"ChkYak", false},   {"ChkJaeryo", false}};
        b.baseYear = "2010"; b.newYear = "2011";
        b.boxes = {"chkSusin2", "chkSh00Del", "chkDataBackup", "chkWoonDong", "chkSang2011",
                   "chkVCode2011", "chkYPharm", "chkCastGroupcd", "chkStnd2011"};
        b.work = {W::Runner, W::Cat2010};
        v.push_back(b);

        b = {};
        b.op = "One20110401Click"; b.caption = "201104원클릭"; b.gauge = 47;
        b.prereqs = {"20110101"}; b.reportsOk = true; b.patchRelease = "20110401";
        b.rowDate = "20110401"; b.memo = "원클릭20110401 DUR작업";
        b.boxes = {"chkXrayco", "chkSmssnd", "chkDaegiMedroom", "chkDur_Prescno", "chkSangName2011"};
        b.work = {W::Runner, W::Cat2011, W::Dur081No, W::DurOption, W::LoadYyakaBi};
        v.push_back(b);

        b = {};
        b.op = "One20110701Click"; b.caption = "201107원클릭"; b.gauge = 162;
        b.prereqs = {"20110101"}; b.reportsOk = true; b.patchRelease = "20110701";
        b.rowDate = "20110701"; b.memo = "원클릭20110701 의약품관리료,당뇨병용제"; b.priceDates = true;
        b.options = {{"chkOneDanga", true}, {"chkYYak", true}, {"chkYYak_bi", true},
                     {"chkTot_Yaka", true}, {"ChkYSuga", true}};
        b.boxes = {"chkHnipDoc", "chkXrayDoc2", "chkSang20110420", "chkSinche_child", "chkPandocMngr",
                   "chkguyeojehan", "chkYoungyang", "chkAddTrigger2008", "chkdoctor_opinion",
                   "chkDangnyo201107"};
        b.loadYPharmFirst = true;
        b.work = {W::Runner, W::Cat2011};
        v.push_back(b);

        b = {};
        b.op = "One20110901Click"; b.caption = "201109원클릭"; b.gauge = 5;
        b.prereqs = {"20110701"}; b.prereqWarnsOnly = true; b.reportsOk = true;
        b.rowDate = "20110901"; b.memo = "원클릭20110901 향정신성약품";
        b.endMemo = "원클릭20110901 향정신성약품-끝";
        b.options = {{"chk_Nbackup", false}, {"chkOneDanga", false}};
        b.boxes = {"chkBugase", "chkTmpjip", "chkvital_time", "chkPatPast", "chkHangJungsin"};
        b.work = {W::Runner};
        v.push_back(b);

        b = {};
        b.op = "One201110Click"; b.caption = "201110원클릭"; b.gauge = 232;
        b.prereqs = {"20110701"}; b.reportsOk = true; b.patchRelease = "20111001"; b.holdsPatchKey = true;
        b.rowDate = "20111001"; b.flags = "000"; b.memo = "원클릭20111001 082작업";
        b.options = {{"chk_Nbackup", false}, {"chkOneDanga", false}};
        b.boxes = {"chkBugase", "chkTmpjip", "chkvital_time", "chkPatPast", "chkHangJungsin"};
        b.work = {W::Cat2011, W::Runner};
        v.push_back(b);
        return v;
    }();
    return list;
}

const Bundle& bundle(const QString& op) {
    for (const Bundle& b : bundles())
        if (op == QLatin1String(b.op)) return b;
    throw form::RunError(QStringLiteral("알 수 없는 원클릭 작업: ") + op);
}

void Btn_200802Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("Btn_200802Click"))); }
void One20081001Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20081001Click"))); }
void One20090101Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20090101Click"))); }
void One20090401Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20090401Click"))); }
void One20090601Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20090601Click"))); }
void One20090701Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20090701Click"))); }
void One20100101Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20100101Click"))); }
void One20100401Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20100401Click"))); }
void One20100701Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20100701Click"))); }
void One20101001Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20101001Click"))); }
void One20110101Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20110101Click"))); }
void One20110401Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20110401Click"))); }
void One20110701Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20110701Click"))); }
void One20110901Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One20110901Click"))); }
void One201110Click(form::TForm1& f) { RunBundle(f, bundle(QStringLiteral("One201110Click"))); }

}  // namespace shell
