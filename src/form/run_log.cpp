// The run log `utilmngr`: one row per run of a kind on a date, with its start, end, work
// flags, the price-list versions applied and a memo.
#include "form/form1.h"
#include "db/error_class.h"
#include "form/task_frame.h"
#include "form/run_steps.h"
#include "form/run_memory.h"
#include "platform/run_report.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace form {

using form::exec;
using form::guarded;
using form::Statement;

void TForm1::Add_UtilMngr() {
    form::TableListScope list(*this);
    form::progress(*this, "관리테이블 작업을 진행중 입니다. ", form::Labels::MainOneTool);

    static const form::TableDef utilmngr{
        "utilmngr",
        "CREATE TABLE \"DBA\".\"utilmngr\" (\n"
        " \"one_verdate\" char(8) NOT NULL,\n"
        " \"one_vergubun\" varchar(2) NOT NULL,\n"
        " \"one_verseq\" smallint NOT NULL,\n"
        " \"one_createdate\" varchar(20) NULL,\n"
        " \"one_actstdate\" varchar(20) NULL,\n"
        " \"one_acteddate\" varchar(20) NULL,\n"
        " \"one_actfield\" varchar(1) NULL,\n"
        " \"one_acttalbe\" varchar(1) NULL,\n"
        " \"one_actbackup\" varchar(1) NULL,\n"
        " \"one_actsuga\" varchar(20) NULL,\n"
        " \"one_actyaka\" varchar(20) NULL,\n"
        " \"one_actjaeryo\" varchar(20) NULL,\n"
        " \"one_memo\" varchar(400) NULL,\n"
        " PRIMARY KEY (\"one_verdate\",\"one_verseq\",\"one_vergubun\")\n"
        ")",
        {},
        "drop table utilmngr "};
    if (form::missingOrEmpty(*this, qry_Field, utilmngr)) return;

    // An older table: bring its key and columns to the current form.
    guarded(Query1, "alter table utilmngr delete primary key ");
    exec(Query1, "update utilmngr set one_vergubun = '00' where one_vergubun is null or one_vergubun = ''");
    guarded(Query1, "alter table utilmngr modify one_vergubun not null");
    guarded(Query1, "alter table utilmngr modify one_actsuga varchar(20)");
    guarded(Query1, "alter table utilmngr modify one_actyaka varchar(20)");
    guarded(Query1, "alter table utilmngr modify one_actjaeryo varchar(20)");
    guarded(Query1, "alter table utilmngr add primary key (one_verdate,one_vergubun,one_verseq)");
}

namespace {

QString now() { return QDateTime::currentDateTime().toString("yyyyMMdd HH:mm:ss"); }

// A stamp that is there but holds no date: named on stderr where the run reads it as open.
QString noDateStamp(const QString& stamp) {
    return stamp.isEmpty() || EndStampHoldsDate(stamp) ? QString() : stamp;
}

// An empty text is stored as an empty text, not as NULL.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// One attempt at the write; throws when a statement fails. Each run has its own row: a start
// takes over the newest row of its date and kind only while that row is open (a run that
// stopped or left its work undone); after a run that ended, it inserts the next sequence, so
// the row of the run that ended well keeps its end stamp and the list versions it applied.
void writeOnce(db::Query& q, const QString& verDate, const QString& verGubun, const QString& status,
               const QString& flags, const QString& actYaka, const QString& actJaeryo,
               const QString& actSuga, const QString& memo) {
    bool open = false;
    QString junkStamp;   // the open row's end stamp that holds no date
    int seq = 0;
    QString storedYaka, storedJaeryo, storedSuga;
    {
        Statement s(q, "select * from utilmngr where one_verdate = :verdate and one_vergubun = :vergubun"
                       " order by one_verseq desc");
        s.bind(":verdate", verDate).bind(":vergubun", verGubun);
        db::Query& r = s.open();
        if (!r.eof()) {
            open = !EndStampHoldsDate(r.str("one_acteddate"));
            junkStamp = open ? noDateStamp(r.str("one_acteddate")) : QString();
            seq = r.field("one_verseq").toInt();
            storedYaka = r.str("one_actyaka");
            storedJaeryo = r.str("one_actjaeryo");
            storedSuga = r.str("one_actsuga");
        }
    }

    const bool start = status == "S";
    if (start && !open) {
        int last = 0;
        {
            Statement s(q, "select max(one_verseq) as maxseq from utilmngr where one_verdate = :verdate");
            s.bind(":verdate", verDate);
            db::Query& r = s.open();
            if (!r.eof()) last = r.field("maxseq").toInt();   // no row of the date reads as 0
        }
        const QString t = now();
        Statement s(q, {"insert into utilmngr (one_verdate, one_vergubun, one_verseq, one_createdate,",
                        " one_actstdate, one_actfield, one_acttalbe, one_actbackup,",
                        " one_actsuga, one_actyaka, one_actjaeryo, one_memo)",
                        " values (:verdate, :vergubun, :verseq, :createdate, :actstdate,",
                        " :actfield, :acttalbe, :actbackup, :actsuga, :actyaka, :actjaeryo, :memo)"});
        s.bind(":verdate", verDate).bind(":vergubun", verGubun).bind(":verseq", last + 1);
        s.bind(":createdate", t).bind(":actstdate", t);
        s.bind(":actfield", text(flags.mid(0, 1))).bind(":acttalbe", text(flags.mid(1, 1)));
        s.bind(":actbackup", text(flags.mid(2, 1)));
        s.bind(":actsuga", text(actSuga)).bind(":actyaka", text(actYaka)).bind(":actjaeryo", text(actJaeryo));
        s.bind(":memo", text(memo));
        s.exec();
        return;
    }
    // An end without an open row of its own (no start, or its row ended) touches no row.
    if (!open) return;
    if (start && !junkStamp.isEmpty())
        platform::reportToStderr(QStringLiteral("run-log row utilmngr (one_verdate %1, one_vergubun %2, one_verseq %3) "
                                                "has the end stamp '%4', which holds no date: the run did not end, "
                                                "this start takes the row over")
                                     .arg(verDate, verGubun)
                                     .arg(seq)
                                     .arg(junkStamp));

    // A start on the open row of a run that did not end: the row is this run's now, with its
    // start time and its list versions (the stopped run applied none for good). An end stamps
    // the end and fills in only the versions its start left empty.
    Statement s(q, {start ? QStringLiteral("update utilmngr set one_acteddate = null, one_actstdate = :actstdate,")
                          : QStringLiteral("update utilmngr set one_acteddate = :acteddate,"),
                    " one_actsuga = :actsuga, one_actyaka = :actyaka, one_memo = :memo, one_actjaeryo = :actjaeryo",
                    " where one_verdate = :verdate and one_vergubun = :vergubun and one_verseq = :verseq"});
    s.bind(start ? ":actstdate" : ":acteddate", now());
    s.bind(":actsuga", text(start || storedSuga.isEmpty() ? actSuga : storedSuga));
    s.bind(":actyaka", text(start || storedYaka.isEmpty() ? actYaka : storedYaka));
    s.bind(":actjaeryo", text(start || storedJaeryo.isEmpty() ? actJaeryo : storedJaeryo));
    s.bind(":memo", text(memo));
    s.bind(":verdate", verDate).bind(":vergubun", verGubun).bind(":verseq", seq);
    s.exec();
}

}  // namespace

void TForm1::Write_UtilMngr(const QString& verDate, const QString& verGubun, const QString& status,
                            const QString& flags, const QString& actYaka, const QString& actJaeryo,
                            const QString& actSuga, const QString& memo) {
    if (verDate.isEmpty() || verGubun.isEmpty()) return;
    // The end of the outermost run: what it kept goes with its end stamp, in one transaction.
    const bool runEnds = status == QLatin1String("E") && RunMemoryRow(*this) == verDate + '/' + verGubun;
    QString dropAfter;
    {
        std::optional<db::Transaction> tx;
        if (runEnds) {
            tx.emplace(Db2002);
            dropAfter = ForgetRunMemory(*this);
        }
        try {
            writeOnce(qry_tmp, verDate, verGubun, status, flags, actYaka, actJaeryo, actSuga, memo);
        } catch (const std::exception& e) {
            if (!db::isRefusal(e)) throw;
            try {
                writeOnce(qry_tmp, verDate, verGubun, status, flags, actYaka, actJaeryo, actSuga, QString());
            } catch (const std::exception& e2) {
                if (!db::isRefusal(e2)) throw;
                // Refused again (a site without the memo column): the run goes on without its row,
                // and keeps what it kept.
                return;
            }
        }
        if (runEnds) tx->commit();
    }
    DropRunMemory(*this, dropAfter);
    // What a stop says of the row from here on.
    NoteRunRow(*this, verDate, verGubun, status != QLatin1String("S"));
}

bool EndStampHoldsDate(const QString& stamp) {
    // "YYYYMMDD HH:MM:SS" as this program and the older ones write it, or a date written with
    // separators ("2011-01-24 10:00:00", "2011/1/24"), with or without a time after it.
    static const QRegularExpression date(
        QStringLiteral("^\\s*(\\d{4})(?:(\\d{2})(\\d{2})|[-/.](\\d{1,2})[-/.](\\d{1,2}))(?!\\d)"));
    const QRegularExpressionMatch m = date.match(stamp);
    if (!m.hasMatch()) return false;
    const int year = m.captured(1).toInt();
    const int month = (m.capturedLength(2) ? m.captured(2) : m.captured(4)).toInt();
    const int day = (m.capturedLength(3) ? m.captured(3) : m.captured(5)).toInt();
    return year >= 1900 && QDate(year, month, day).isValid();
}

namespace {

// "one_vergubun in (:k0, :k1, ...)" with its values bound.
QString kindsIn(const QStringList& kinds) {
    QStringList marks;
    for (int i = 0; i < kinds.size(); ++i) marks << QStringLiteral(":k%1").arg(i);
    return QStringLiteral(" and one_vergubun in (") + marks.join(QStringLiteral(", ")) + ')';
}

void bindKinds(Statement& s, const QStringList& kinds) {
    for (int i = 0; i < kinds.size(); ++i) s.bind(QStringLiteral(":k%1").arg(i), kinds[i]);
}

QString rowName(db::Query& r) {
    QString key = QStringLiteral("one_verdate %1, one_vergubun %2, one_verseq %3")
                      .arg(r.str("one_verdate").trimmed(), r.str("one_vergubun"), r.str("one_verseq"));
    const QString started = r.str("one_actstdate");
    if (!started.isEmpty()) key += QStringLiteral(", one_actstdate ") + started;
    const QString ended = r.str("one_acteddate");
    if (!ended.isEmpty()) key += QStringLiteral(", one_acteddate '%1' (no date)").arg(ended);
    return QStringLiteral("utilmngr (") + key + ')';
}

// The rows are read whole and their end stamps judged here, so every check counts a run as
// ended by the one rule of EndStampHoldsDate.
bool anyEnded(Statement& s) {
    for (db::Query& r = s.open(); !r.eof(); r.next())
        if (EndStampHoldsDate(r.str("one_acteddate"))) return true;
    return false;
}

QString firstOpen(Statement& s) {
    for (db::Query& r = s.open(); !r.eof(); r.next())
        if (!EndStampHoldsDate(r.str("one_acteddate"))) return rowName(r);
    return {};
}

}  // namespace

bool RunEnded(TForm1& f, const QString& date, const QStringList& kinds) {
    Statement s(f.Query1, QStringLiteral("select one_acteddate from utilmngr where one_verdate = :verdate") +
                              kindsIn(kinds));
    s.bind(QStringLiteral(":verdate"), date);
    bindKinds(s, kinds);
    return anyEnded(s);
}

bool RunEndedWith(TForm1& f, const QString& column, const QString& version, const QString& kind) {
    const QStringList kinds = kind.isEmpty() ? QStringList{} : QStringList{kind};
    Statement s(f.Query1, QStringLiteral("select one_acteddate from utilmngr where %1 = :version").arg(column) +
                              (kinds.isEmpty() ? QString() : kindsIn(kinds)));
    s.bind(QStringLiteral(":version"), version);
    bindKinds(s, kinds);
    return anyEnded(s);
}

QString OpenRunRow(TForm1& f, const QString& date, const QStringList& kinds) {
    Statement s(f.Query1, QStringLiteral("select * from utilmngr where one_verdate = :verdate") + kindsIn(kinds) +
                              QStringLiteral(" order by one_verseq desc"));
    s.bind(QStringLiteral(":verdate"), date);
    bindKinds(s, kinds);
    return firstOpen(s);
}

QString OpenRunRowWith(TForm1& f, const QString& column, const QString& version, const QString& kind) {
    Statement s(f.Query1, QStringLiteral("select * from utilmngr where %1 = :version").arg(column) +
                              kindsIn({kind}) + QStringLiteral(" order by one_verdate desc, one_verseq desc"));
    s.bind(QStringLiteral(":version"), version);
    bindKinds(s, {kind});
    return firstOpen(s);
}

void RecordAppliedLists(TForm1& f, const QString& drug, const QString& material, const QString& fee) {
    if (!f.BundleListsAwaited) return;
    const TForm1::ListsAwaited awaited = *f.BundleListsAwaited;
    f.BundleListsAwaited.reset();
    const struct {
        const char* column;
        const QString& named;     // the bundle's release names this list
        const QString& applied;
    } lists[] = {{"one_actyaka", awaited.drug, drug},
                 {"one_actjaeryo", awaited.material, material},
                 {"one_actsuga", awaited.fee, fee}};
    try {
        int seq = 0;
        {
            Statement s(f.qry_tmp, "select one_verseq, one_acteddate from utilmngr"
                                   " where one_verdate = :verdate and one_vergubun = '20' order by one_verseq desc");
            s.bind(":verdate", awaited.date);
            for (db::Query& r = s.open(); !r.eof(); r.next())
                if (EndStampHoldsDate(r.str("one_acteddate"))) {
                    seq = r.field("one_verseq").toInt();
                    break;
                }
        }
        if (seq == 0) return;
        for (const auto& l : lists) {
            if (l.named.isEmpty() || l.applied.isEmpty()) continue;
            Statement s(f.qry_tmp, QStringLiteral("update utilmngr set %1 = :version where one_verdate = :verdate"
                                                  " and one_vergubun = '20' and one_verseq = :verseq"
                                                  " and (%1 is null or %1 = '')")
                                       .arg(QLatin1String(l.column)));
            s.bind(":version", l.applied).bind(":verdate", awaited.date).bind(":verseq", seq);
            s.exec();
        }
    } catch (const std::exception& e) {
        // As a run-log write: a refused one is given up, a failure of the server ends the run.
        if (!db::isRefusal(e)) throw;
    }
}

QString OpenRunNote(const QString& openRow) {
    if (openRow.isEmpty()) return {};
    return QStringLiteral("\r\r시작한 작업이 끝나지 않았습니다: ") + openRow;
}

QString UndoneText(const QString& title, const QStringList& undone) {
    return title + QStringLiteral("이 끝나지 않았습니다.\r\r준비되지 않은 자료: ") + undone.join(QStringLiteral(", ")) +
           QStringLiteral("\r\r자료를 준비한 뒤 다시 실행하시기 바랍니다.");
}

LoggedRun::LoggedRun(TForm1& f, QString title, QString date, QString kind)
    : f_(f), title_(std::move(title)), date_(std::move(date)), kind_(std::move(kind)),
      mark_(f.UndoneMark()), outermost_(f.runDepth_ == 0) {
    ++f_.runDepth_;
    const QString row = date_.isEmpty() || kind_.isEmpty() ? QString() : date_ + '/' + kind_;
    EnterTask(f_, title_, row);
    if (outermost_) BeginRunMemory(f_, title_, row);
}

LoggedRun::~LoggedRun() {
    --f_.runDepth_;
    LeaveTask(f_);
    if (outermost_) EndRunMemory(f_);
    if (reported_) return;
    try {
        Report();
    } catch (...) {
    }
}

void LoggedRun::Report() {
    reported_ = true;
    const QStringList undone = Undone();
    const bool row = !date_.isEmpty() && !kind_.isEmpty();
    if (undone.isEmpty() || (!row && !outermost_)) return;
    QString line = QStringLiteral("%1 left undone, not ready: %2").arg(title_, undone.join(QStringLiteral(", ")));
    if (row) {
        // A run that stopped before its start row (a prerequisite it lacks) has no row to keep open.
        bool open = true;
        try {
            open = !OpenRunRow(f_, date_, {kind_}).isEmpty();
        } catch (const std::exception&) {
        }
        line += open ? QStringLiteral("; run-log row %1/%2 stays open, the next start repeats it").arg(date_, kind_)
                     : QStringLiteral("; it wrote no run-log row %1/%2, nothing of it is logged as done").arg(date_, kind_);
    }
    const QString where = ContextWithStep(f_, UndoneTasks(f_, undone));
    if (!where.isEmpty()) line += QStringLiteral(" [") + where + ']';
    platform::reportToStderr(line);
}

bool LoggedRun::Finish(bool box) {
    const QStringList undone = Undone();
    if (undone.isEmpty()) {
        reported_ = true;
        // A run with a row lets what it kept go with its end stamp; one without, here.
        if (outermost_ && (date_.isEmpty() || kind_.isEmpty())) ForgetRunMemory(f_);
        return true;
    }
    Report();
    if (box && outermost_) {
        f_.ui.jobLeftUndone();
        f_.ui.messageBox(platform::MsgType::Warning, UndoneText(title_, undone), platform::Buttons::Ok);
    }
    return false;
}

}  // namespace form
