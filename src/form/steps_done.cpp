#include "form/steps_done.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include <map>

namespace form {

namespace {

struct State {
    QString run;                     // the outermost run under way; empty between runs
    bool daily = false;              // its run-log row is dated by the day it runs
    std::map<QString, int> seen;     // how often each step came in this start
    int table = -1;                  // whether utilmngr_done is there: -1 not asked yet
};

std::map<const TForm1*, State>& states() {
    static std::map<const TForm1*, State> kept;
    return kept;
}

const char* const kCreate =
    "CREATE TABLE \"DBA\".\"utilmngr_done\" (\n"
    " \"ond_run\" varchar(120) NOT NULL,\n"
    " \"ond_step\" varchar(120) NOT NULL,\n"
    " PRIMARY KEY (\"ond_run\",\"ond_step\")\n"
    ")";

// The table of marks is ours only as a base table with both columns: a site's view or table of
// that name is neither read nor written nor dropped (its CREATE is refused, and the steps go
// unmarked). A server that answers no catalogue has no table of marks either.
bool tableThere(TForm1& f) {
    State& s = states()[&f];
    if (s.table < 0) {
        db::Query q(&f.Db2002);
        s.table = 0;
        Refusal([&] {
            Statement st(q, {"SELECT count(*) AS n FROM systable t, syscolumns c",
                             " WHERE t.table_name = 'utilmngr_done' AND t.table_type = 'BASE'",
                             "   AND c.tname = t.table_name AND c.cname IN ('ond_run', 'ond_step')"});
            db::Query& r = st.open();
            s.table = !r.eof() && r.field("n").toInt() == 2 ? 1 : 0;
        });
    }
    return s.table == 1;
}

}  // namespace

bool PrepareStepMarks(TForm1& f) {
    if (tableThere(f)) return true;
    db::Query q(&f.Db2002);
    if (!guarded(q, QLatin1String(kCreate))) return false;
    states()[&f].table = 1;
    return true;
}

namespace {

// The name of the step's next coming in this start.
QString nextName(State& s, const QString& step) {
    const int n = ++s.seen[step];
    return n == 1 ? step : QStringLiteral("%1 #%2").arg(step).arg(n);
}

QString currentName(State& s, const QString& step) {
    const int n = std::max(1, s.seen[step]);
    return n == 1 ? step : QStringLiteral("%1 #%2").arg(step).arg(n);
}

bool marked(TForm1& f, const QString& name) {
    if (!tableThere(f)) return false;
    db::Query q(&f.Db2002);
    Statement st(q, {"SELECT count(*) AS n FROM utilmngr_done", " WHERE ond_run = :run AND ond_step = :step"});
    st.bind(":run", states()[&f].run).bind(":step", name);
    db::Query& r = st.open();
    return !r.eof() && r.field("n").toInt() > 0;
}

void mark(TForm1& f, const QString& name) {
    db::Query q(&f.Db2002);
    guarded(q, "INSERT INTO utilmngr_done (ond_run, ond_step) VALUES (:run, :step)",
            {{":run", states()[&f].run}, {":step", name}});
}

}  // namespace

bool OnceInRun(TForm1& f, const QString& step, const std::function<void()>& writes) {
    State& s = states()[&f];
    QString name;
    bool canMark = false;
    if (!s.run.isEmpty()) {
        name = nextName(s, step);
        if (marked(f, name)) return false;
        canMark = PrepareStepMarks(f);   // before the transaction: a schema statement would end it
    }
    const int undone = f.UndoneMark();
    db::Transaction tx(f.Db2002);
    writes();
    if (canMark && f.UndoneSince(undone).isEmpty()) mark(f, name);
    tx.commit();
    return true;
}

bool StepDone(TForm1& f, const QString& step) {
    State& s = states()[&f];
    if (s.run.isEmpty()) return false;
    return marked(f, nextName(s, step));
}

void MarkStepDone(TForm1& f, const QString& step) {
    State& s = states()[&f];
    if (s.run.isEmpty() || !PrepareStepMarks(f)) return;
    mark(f, currentName(s, step));
}

void StepOnceInRun(TForm1& f, const QString& step, const std::function<void()>& work) {
    if (StepDone(f, step)) return;
    const int undone = f.UndoneMark();
    work();
    if (f.UndoneSince(undone).isEmpty()) MarkStepDone(f, step);
}

void BeginRunSteps(const TForm1& f, const QString& title, const QString& row) {
    State& s = states()[&f];
    s.run = row.isEmpty() ? title : row;
    s.daily = !row.isEmpty() && row.startsWith(f.Today + '/');
    s.seen.clear();
}

void EndRunSteps(const TForm1& f) {
    State& s = states()[&f];
    s.run.clear();
    s.seen.clear();
}

QString RunStepsName(const TForm1& f) { return states()[&f].run; }

void ForgetRunSteps(TForm1& f, bool dropTable) {
    const State& s = states()[&f];
    const QString run = s.run;
    if (run.isEmpty() || !tableThere(f)) return;
    {
        // A run dated by its day (the runner, a catalogue, a price run started alone) started on
        // another day is a run of that day, under a row of its own: what the stopped runs of its
        // kind left on earlier days can serve no start, and goes with its own marks.
        db::Query q(&f.Db2002);
        QString sql = QStringLiteral("DELETE FROM utilmngr_done WHERE ond_run = :run");
        if (s.daily) sql += QStringLiteral(" OR (ond_run LIKE :kind AND ond_run < :before)");
        Statement st(q, sql);
        st.bind(":run", run);
        if (s.daily) st.bind(":kind", QStringLiteral("%/") + run.section('/', 1)).bind(":before", run);
        st.exec();
    }
    if (dropTable) DropStepsTableIfEmpty(f);
}

void DropStepsTableIfEmpty(TForm1& f) {
    if (!tableThere(f)) return;
    db::Query q(&f.Db2002);
    {
        Statement st(q, "SELECT count(*) AS n FROM utilmngr_done");
        db::Query& r = st.open();
        if (r.eof() || r.field("n").toInt() > 0) return;
    }
    if (guarded(q, "drop table utilmngr_done")) states()[&f].table = 0;
}

void ForgetStepsOf(const TForm1* f) { states().erase(f); }

}  // namespace form
