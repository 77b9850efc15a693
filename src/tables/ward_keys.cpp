#include "tables/ward_keys.h"

#include "form/column_list.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// The statements of one table, all on Query1.
class Keys {
public:
    Keys(form::TForm1& f, QString table) : f_(f), t_(std::move(table)) {}

    void add(const char* column, const char* type, const char* size = "", const char* deflt = "") {
        f_.Add_Field3(t_, QString::fromUtf8(column), QString::fromUtf8(type), QString::fromUtf8(size),
                      QString::fromUtf8(deflt));
    }
    // Deleting a work list's key also deletes the order lines' foreign keys to it.
    void dropKey() { form::guarded(f_.Query1, "alter table " + t_ + " delete primary key"); }
    void notNull(const char* column) {
        form::guarded(f_.Query1, "alter table " + t_ + " modify " + QString::fromUtf8(column) + " not null");
    }
    // Unguarded: a table that is not there ends the run here.
    void fill(const char* column, const char* value, const QString& where) {
        form::exec(f_.Query1, QStringLiteral("update %1 set %2 = '%3' where %4")
                            .arg(t_, QString::fromUtf8(column), QString::fromUtf8(value), where));
    }
    void fillNull(const char* column, const char* value) {
        fill(column, value, QString::fromUtf8(column) + " is null");
    }
    void addKey(const QStringList& columns) {
        if (!form::guarded(f_.Query1, "alter table " + t_ + " add primary key (" + columns.join(',') + ")"))
            box(t_ + QStringLiteral(" 테이블 키생성 실패"));
    }
    void addForeignKey(const QString& role, const QStringList& columns, const QString& parent,
                       const QStringList& parentColumns, const QString& failText = {}) {
        if (!form::guarded(f_.Query1, form::foreignKeyText(t_, role, columns, parent, parentColumns)))
            box(failText.isEmpty() ? t_ + QStringLiteral(" 테이블 키생성 실패") : failText);
    }
    // Whether the column still takes NULL. The change makes each time column NOT NULL only once
    // its rows are filled, so until then a row holding the column's default holds no time of
    // its own: whether this run added the column, or an earlier run added it and was stopped
    // before it filled the rows, the database tells alike.
    bool takesNull(const char* column) {
        form::Statement s(f_.Query1, "select nulls from syscolumns where tname = :tname and cname = :cname");
        s.bind(":tname", t_).bind(":cname", QString::fromUtf8(column));
        db::Query& q = s.open();
        return !q.eof() && q.str("nulls") == QLatin1String("Y");
    }
    // Copies a work-list column into the order lines joined to it through their foreign key
    // (still the one of the old key); guarded. `into` chooses the rows: those whose value
    // differs, or those without a value (NULL, empty, or `noValue` when given: a value the site
    // holds is kept).
    enum class Into { Differing, Empty };
    void copyFrom(const QString& workList, const char* to, const char* from, Into into, const char* noValue = nullptr) {
        const QString t = QString::fromUtf8(to), fr = QString::fromUtf8(from);
        QString where = t + QStringLiteral(" <> ") + fr;
        // An order line never takes NULL from its work list.
        if (into == Into::Empty) where = withoutValue(t, noValue) + QStringLiteral(" and %1 is not null").arg(fr);
        form::guarded(f_.Query1,
                QStringLiteral("update %1 key join %2 set %3 = %4 where %5").arg(t_, workList, t, fr, where));
    }
    static QString withoutValue(const QString& column, const char* noValue) {
        QString w = QStringLiteral("%1 is null or %1 = ''").arg(column);
        if (noValue) w += QStringLiteral(" or %1 = '%2'").arg(column, QString::fromUtf8(noValue));
        return '(' + w + ')';
    }

private:
    void box(const QString& text) { f_.ui.messageBox(platform::MsgType::Error, text, platform::Buttons::Ok); }
    form::TForm1& f_;
    QString t_;
};

void step(form::TForm1& f) {
    f.gg.addProgress(1);
    f.g_TableCheck.addProgress(1);
    f.gg_Tool.addProgress(1);
}

QStringList cols(const char* prefix, std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(prefix) + '_' + QString::fromUtf8(n);
    return out;
}

// The wide key of a work list or of its order lines: with the time column or without it.
const auto kWide = {"regno", "ch_date", "ord_date", "kwa", "medroom", "time", "ord_seq"};
const auto kWideLine = {"regno", "ch_date", "ord_date", "kwa", "medroom", "time", "ord_seq", "seq"};

void wardNumbers(form::TForm1& f) {
    const char* const lists[][2] = {{"jiwonstate", "jst_wregno"}, {"waitexam", "jew_wregno"}, {"waitxray", "jxw_wregno"},
                                    {"waitpt", "jpw_wregno"},     {"waitpharm", "jhw_wregno"}, {"waitinject", "jiw_wregno"},
                                    {"waitop", "jow_wregno"},     {"waitendo", "jnw_wregno"},  {"waitsight", "jsw_wregno"}};
    for (const auto& l : lists) Keys(f, QString::fromUtf8(l[0])).add(l[1], "integer");
}

void laboratory(form::TForm1& f) {
    Keys waitexam(f, "waitexam"), examch(f, "examch");
    waitexam.add("jew_time", "varchar", "4", "9900");
    examch.copyFrom("waitexam", "jec_ord_date", "jew_ord_date", Keys::Into::Differing);
    waitexam.dropKey();
    waitexam.fillNull("jew_time", "9900");
    waitexam.notNull("jew_time");
    waitexam.addKey(cols("jew", kWide));
    step(f);

    examch.add("jec_time", "varchar", "4", "9900");
    examch.add("jec_ch_seq", "smallint");
    examch.add("jec_divcnt", "varchar", "2");
    examch.dropKey();
    examch.fillNull("jec_time", "");
    examch.notNull("jec_time");
    examch.addKey(cols("jec", kWideLine));
    examch.addForeignKey("waitexam_fk1", cols("jec", kWide), "waitexam", cols("jew", kWide));
    step(f);

    Keys examco(f, "examco"), sutak(f, "exam_sutakresult"), tmp(f, "tmpexamch");
    examco.dropKey();
    examco.addKey(cols("jeo", {"regno", "ch_date", "kwa", "medroom", "ord_seq", "seq"}));
    sutak.add("jer_medroom", "varchar", "3");
    sutak.notNull("jer_medroom");
    sutak.add("jer_time", "varchar", "4", "9900");
    sutak.notNull("jer_time");
    tmp.add("jec_time", "varchar", "4", "9900");
    tmp.add("jec_ch_seq", "smallint");
    tmp.dropKey();
    tmp.fillNull("jec_time", "9900");
    tmp.notNull("jec_time");
    tmp.addKey(cols("jec", kWideLine));
    step(f);
}

void radiology(form::TForm1& f) {
    Keys waitxray(f, "waitxray"), xraych(f, "xraych");
    waitxray.add("jxw_time", "varchar", "4", "9900");
    xraych.copyFrom("waitxray", "jxc_ord_date", "jxw_ord_date", Keys::Into::Differing);
    waitxray.dropKey();
    waitxray.fill("jxw_time", "9900", "jxw_time is null or jxw_time = ''");
    waitxray.notNull("jxw_time");
    waitxray.addKey(cols("jxw", kWide));
    step(f);

    xraych.add("jxc_time", "varchar", "4", "9900");
    xraych.add("jxc_ch_seq", "smallint");
    xraych.add("jxc_divcnt", "varchar", "2");
    xraych.dropKey();
    xraych.fill("jxc_time", "9900", "jxc_time is null or jxc_time = ''");
    xraych.notNull("jxc_time");
    xraych.addKey(cols("jxc", kWideLine));
    xraych.addForeignKey("waitxray_fk1", cols("jxc", kWide), "waitxray", cols("jxw", kWide),
                         QStringLiteral("xraych FOREIGN KEY 테이블 키생성 실패"));
    step(f);
}

// ptco has no foreign key to the work list to join through: its rows are matched on the old
// key's three columns. Only values still missing are filled (a value the site holds is kept),
// so that a later run never moves a row to another work-list row of the same three columns.
void copyToPtco(form::TForm1& f, const char* to, const char* from, const char* noValue = nullptr) {
    const QString t = QString::fromUtf8(to), fr = QString::fromUtf8(from);
    form::guarded(f.Query1, QStringLiteral("update ptco, waitpt set %1 = %2 where jpo_regno = jpw_regno "
                                     "and jpo_ch_date = jpw_ch_date and jpo_ord_seq = jpw_ord_seq and %3 "
                                     "and %2 is not null")
                          .arg(t, fr, Keys::withoutValue(t, noValue)));
}

// The order lines' new key values come from their work-list row while the old foreign key
// still joins them: without the order date, department, room and time of their work list no
// order line would meet the wider key. Only values the site does not hold are filled in.
void physiotherapy(form::TForm1& f) {
    Keys waitpt(f, "waitpt"), ptch(f, "ptch"), ptco(f, "ptco");
    waitpt.add("jpw_time", "varchar", "4", "9900");
    ptch.add("jpc_kwa", "varchar", "3");
    ptch.add("jpc_medroom", "varchar", "3");
    ptco.add("jpo_kwa", "varchar", "3");
    ptco.add("jpo_medroom", "varchar", "3");
    ptch.add("jpc_time", "varchar", "4", "9901");
    ptch.add("jpc_ord_date", "varchar", "8");
    ptco.add("jpo_time", "varchar", "4", "9900");
    ptco.add("jpo_ord_date", "varchar", "8");
    // A time column not yet NOT NULL holds the column's default where a row has no time.
    const bool listOpen = waitpt.takesNull("jpw_time");
    const char* lineNoTime = ptch.takesNull("jpc_time") ? "9901" : nullptr;
    const char* chargeNoTime = ptco.takesNull("jpo_time") ? "9900" : nullptr;
    // A work-list row without a time takes 9901, as its order lines do.
    waitpt.fill("jpw_time", "9901",
                listOpen ? QStringLiteral("jpw_time is null or jpw_time = '9900'")
                         : QStringLiteral("jpw_time is null or jpw_time = '9901'"));
    ptch.copyFrom("waitpt", "jpc_kwa", "jpw_kwa", Keys::Into::Empty);
    ptch.copyFrom("waitpt", "jpc_medroom", "jpw_medroom", Keys::Into::Empty);
    ptch.copyFrom("waitpt", "jpc_ord_date", "jpw_ord_date", Keys::Into::Empty);
    ptch.copyFrom("waitpt", "jpc_time", "jpw_time", Keys::Into::Empty, lineNoTime);
    copyToPtco(f, "jpo_kwa", "jpw_kwa");
    copyToPtco(f, "jpo_medroom", "jpw_medroom");
    copyToPtco(f, "jpo_ord_date", "jpw_ord_date");
    copyToPtco(f, "jpo_time", "jpw_time", chargeNoTime);
    waitpt.dropKey();
    waitpt.notNull("jpw_time");
    waitpt.addKey(cols("jpw", kWide));
    step(f);

    ptch.add("jpc_time", "varchar", "4", "9901");
    ptch.add("jpc_ch_seq", "smallint");
    ptch.add("jpc_ord_date", "varchar", "8");
    ptch.add("jpc_divcnt", "varchar", "2");
    ptch.fill("jpc_time", "9901", "jpc_time is null or jpc_time = '9901'");
    for (const char* c : {"jpc_time", "jpc_ord_date", "jpc_kwa", "jpc_medroom"}) ptch.notNull(c);
    ptch.dropKey();
    ptch.addKey(cols("jpc", kWideLine));
    ptch.addForeignKey("waitpt_fk1", cols("jpc", kWide), "waitpt", cols("jpw", kWide));
    step(f);

    ptco.add("jpo_time", "varchar", "4", "9900");
    ptco.add("jpo_ord_date", "varchar", "8");
    ptco.dropKey();
    ptco.fill("jpo_time", "9900", "jpo_time is null or jpo_time = '9900'");
    for (const char* c : {"jpo_time", "jpo_ord_date", "jpo_medroom", "jpo_kwa"}) ptco.notNull(c);
    ptco.addKey(cols("jpo", kWideLine));
    ptco.addForeignKey("waitpt_fk1", cols("jpo", kWide), "waitpt", cols("jpw", kWide));
}

void dispensary(form::TForm1& f) {
    Keys waitpharm(f, "waitpharm"), pharmch(f, "pharmch"), pharmco(f, "pharmco");
    waitpharm.add("jhw_time", "varchar", "4", "9900");
    waitpharm.add("jhw_iwgu", "varchar", "1");
    waitpharm.add("jhw_mngrno", "varchar", "1");
    pharmch.add("jhc_kwa", "varchar", "3");
    pharmch.add("jhc_medroom", "varchar", "3");
    pharmch.copyFrom("waitpharm", "jhc_kwa", "jhw_kwa", Keys::Into::Empty);
    pharmch.copyFrom("waitpharm", "jhc_medroom", "jhw_medroom", Keys::Into::Empty);
    waitpharm.dropKey();
    waitpharm.fill("jhw_time", "9900", "jhw_time is null or jhw_time = '9900'");
    waitpharm.notNull("jhw_time");
    waitpharm.addKey(cols("jhw", kWide));
    step(f);

    pharmch.dropKey();
    pharmch.notNull("jhc_kwa");
    pharmch.notNull("jhc_medroom");
    pharmch.addKey(cols("jhc", kWideLine));
    pharmch.addForeignKey("waitpharm_fk1", cols("jhc", kWide), "waitpharm", cols("jhw", kWide),
                          QStringLiteral("pharmch FOREIGN KEY생성 실패"));

    progress(f, QStringLiteral("원내처방전정보1 테이블 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    pharmco.dropKey();
    pharmco.notNull("jho_time");
    pharmco.addKey(cols("jho", kWideLine));
    pharmco.addForeignKey("pharmco_fk1", cols("jho", kWide), "waitpharm", cols("jhw", kWide),
                          QStringLiteral("pharmco FOREIGN KEY생성 실패"));
}

void injectionAndEyeTest(form::TForm1& f) {
    Keys waitinject(f, "waitinject");
    waitinject.add("jiw_time", "varchar", "4", "9900");
    waitinject.dropKey();
    waitinject.fillNull("jiw_time", "9900");
    waitinject.notNull("jiw_time");
    waitinject.addKey(cols("jiw", kWide));
    step(f);

    // The eye test keeps the time out of its keys.
    const auto narrow = {"regno", "ch_date", "ord_date", "kwa", "medroom", "ord_seq"};
    Keys waitsight(f, "waitsight"), sightch(f, "sightch");
    waitsight.add("jsw_time", "varchar", "4", "9900");
    waitsight.dropKey();
    waitsight.fillNull("jsw_time", "9900");
    waitsight.notNull("jsw_time");
    waitsight.addKey(cols("jsw", narrow));
    step(f);

    sightch.add("jsc_time", "varchar", "4", "9900");
    sightch.add("jsc_ch_seq", "smallint");
    sightch.add("jsc_divcnt", "varchar", "2");
    sightch.dropKey();
    sightch.fillNull("jsc_time", "9900");
    sightch.notNull("jsc_time");
    sightch.addKey(cols("jsc", narrow));
    sightch.addForeignKey("waitsight_fk1", cols("jsc", narrow), "waitsight", cols("jsw", narrow));
    step(f);
    Keys(f, "opch").add("joc_ch_seq", "smallint");
}

void endoscopy(form::TForm1& f) {
    Keys waitendo(f, "waitendo"), endoch(f, "endoch");
    waitendo.add("jnw_time", "varchar", "4", "9900");
    // As for physiotherapy: the order lines take the new key values they lack from their
    // work-list row while the old foreign key still joins them. The room is among them: the
    // foreign key carries it, and an order line whose room stayed empty would meet no work list.
    endoch.add("jnc_ord_date", "varchar", "8");
    endoch.add("jnc_time", "varchar", "4", "9900");
    endoch.add("jnc_kwa", "varchar", "3");
    endoch.add("jnc_medroom", "varchar", "3");
    const char* lineNoTime = endoch.takesNull("jnc_time") ? "9900" : nullptr;
    // The work list's missing times first, so that its order lines copy the value it keeps.
    waitendo.fillNull("jnw_time", "9900");
    endoch.copyFrom("waitendo", "jnc_ord_date", "jnw_ord_date", Keys::Into::Empty);
    endoch.copyFrom("waitendo", "jnc_time", "jnw_time", Keys::Into::Empty, lineNoTime);
    endoch.copyFrom("waitendo", "jnc_kwa", "jnw_kwa", Keys::Into::Empty);
    endoch.copyFrom("waitendo", "jnc_medroom", "jnw_medroom", Keys::Into::Empty);
    waitendo.dropKey();
    waitendo.notNull("jnw_time");
    waitendo.addKey(cols("jnw", kWide));
    step(f);

    endoch.add("jnc_ord_date", "varchar", "8");
    endoch.add("jnc_time", "varchar", "4", "9900");
    endoch.add("jnc_ch_seq", "smallint");
    endoch.add("jnc_divcnt", "varchar", "2");
    endoch.add("jnc_cancel_date", "datetime");
    endoch.add("jnc_dose", "varchar", "10");
    endoch.add("jnc_div", "varchar", "3");
    endoch.add("jnc_day", "varchar", "3");
    endoch.dropKey();
    endoch.fillNull("jnc_time", "9900");
    endoch.notNull("jnc_time");
    form::guarded(f.Query1, QStringLiteral("update endoch set jnc_ord_date = '' where jnc_ord_date is null"));
    endoch.notNull("jnc_ord_date");
    endoch.add("jnc_kwa", "varchar", "3");
    endoch.add("jnc_medroom", "varchar", "3");
    endoch.copyFrom("waitendo", "jnc_kwa", "jnw_kwa", Keys::Into::Empty);
    endoch.notNull("jnc_medroom");
    endoch.notNull("jnc_kwa");
    endoch.addKey(cols("jnc", kWideLine));
    // This key lists its columns in its own order, sequence first.
    const auto order = {"ord_seq", "ch_date", "regno", "medroom", "kwa", "ord_date", "time"};
    endoch.addForeignKey("waitendo_fk1", cols("jnc", order), "waitendo", cols("jnw", order));
    step(f);
}

void status(form::TForm1& f) {
    Keys s(f, "jiwonstate");
    s.add("jst_ord_date", "varchar", "8");
    s.add("jst_time", "varchar", "4", "9900");
    s.dropKey();
    s.fillNull("jst_time", "9900");
    s.notNull("jst_time");
    s.fillNull("jst_ord_date", "");
    s.notNull("jst_ord_date");
    s.addKey(cols("jst", {"regno", "ch_date", "ord_date", "kwa", "medroom", "code", "time", "ord_seq"}));
    step(f);
}

}  // namespace

void Update_JiwonKey(form::TForm1& f) {
    wardNumbers(f);
    laboratory(f);
    radiology(f);
    physiotherapy(f);
    dispensary(f);
    injectionAndEyeTest(f);
    endoscopy(f);
    status(f);
    Keys(f, "via").add("bvi_nurse", "varchar", "20");
    Keys(f, "waitpharm").add("jhw_gubun3", "varchar", "1");
}

}  // namespace tables
