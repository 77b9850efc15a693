// The run log `utilmngr`: one row per run of a kind on a date, with its start, end, work
// flags, the price-list versions applied and a memo.
#include "form/form1.h"
#include "db/error_class.h"
#include "form/task_frame.h"
#include "platform/run_report.h"

#include <QDateTime>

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

// An empty text is stored as an empty text, not as NULL.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// One attempt at the write; throws when a statement fails.
void writeOnce(db::Query& q, const QString& verDate, const QString& verGubun, const QString& status,
               const QString& flags, const QString& actYaka, const QString& actJaeryo,
               const QString& actSuga, const QString& memo) {
    bool found;
    int seq = 0;
    QString storedYaka, storedJaeryo, storedSuga;
    {
        Statement s(q, "select * from utilmngr where one_verdate = :verdate and one_vergubun = :vergubun");
        s.bind(":verdate", verDate).bind(":vergubun", verGubun);
        db::Query& r = s.open();
        found = !r.eof();
        if (found) {
            seq = r.field("one_verseq").toInt();
            storedYaka = r.str("one_actyaka");
            storedJaeryo = r.str("one_actjaeryo");
            storedSuga = r.str("one_actsuga");
        }
    }

    if (status == "S" && !found) {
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

    // A start whose row exists (a run of the kind again on that date) opens the row for the
    // run under way: its end is stamped by this run's end call, not before its work. An end
    // call stamps the end. Both keep the versions already written.
    const bool start = status == "S";
    Statement s(q, {start ? QStringLiteral("update utilmngr set one_acteddate = null, one_actstdate = :actstdate,")
                          : QStringLiteral("update utilmngr set one_acteddate = :acteddate,"),
                    " one_actsuga = :actsuga, one_actyaka = :actyaka, one_memo = :memo, one_actjaeryo = :actjaeryo",
                    " where one_verdate = :verdate and one_verseq = :verseq"});
    s.bind(start ? ":actstdate" : ":acteddate", now());
    s.bind(":actsuga", text(storedSuga.isEmpty() ? actSuga : storedSuga));
    s.bind(":actyaka", text(storedYaka.isEmpty() ? actYaka : storedYaka));
    s.bind(":actjaeryo", text(storedJaeryo.isEmpty() ? actJaeryo : storedJaeryo));
    s.bind(":memo", text(memo));
    s.bind(":verdate", verDate).bind(":verseq", seq);
    s.exec();
}

}  // namespace

void TForm1::Write_UtilMngr(const QString& verDate, const QString& verGubun, const QString& status,
                            const QString& flags, const QString& actYaka, const QString& actJaeryo,
                            const QString& actSuga, const QString& memo) {
    if (verDate.isEmpty() || verGubun.isEmpty()) return;
    try {
        writeOnce(qry_tmp, verDate, verGubun, status, flags, actYaka, actJaeryo, actSuga, memo);
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        try {
            writeOnce(qry_tmp, verDate, verGubun, status, flags, actYaka, actJaeryo, actSuga, QString());
        } catch (const std::exception& e2) {
            if (!db::isRefusal(e2)) throw;
            // Refused again (a site without the memo column): the run goes on without its row.
        }
    }
}

QString UndoneText(const QString& title, const QStringList& undone) {
    return title + QStringLiteral("이 끝나지 않았습니다.\r\r준비되지 않은 자료: ") + undone.join(QStringLiteral(", ")) +
           QStringLiteral("\r\r자료를 준비한 뒤 다시 실행하시기 바랍니다.");
}

LoggedRun::LoggedRun(TForm1& f, QString title, QString date, QString kind)
    : f_(f), title_(std::move(title)), date_(std::move(date)), kind_(std::move(kind)),
      mark_(f.UndoneMark()), outermost_(f.runDepth_ == 0) {
    ++f_.runDepth_;
}

LoggedRun::~LoggedRun() {
    --f_.runDepth_;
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
    QString line = QStringLiteral("%1 left undone: missing %2").arg(title_, undone.join(QStringLiteral(", ")));
    if (row)
        line += QStringLiteral("; run-log row %1/%2 stays open, the next start repeats it").arg(date_, kind_);
    const QString where = f_.RunContext();
    if (!where.isEmpty()) line += QStringLiteral(" [") + where + ']';
    platform::reportToStderr(line);
}

bool LoggedRun::Finish(bool box) {
    const QStringList undone = Undone();
    if (undone.isEmpty()) {
        reported_ = true;
        return true;
    }
    Report();
    if (box && outermost_)
        f_.ui.messageBox(platform::MsgType::Warning, UndoneText(title_, undone), platform::Buttons::Ok);
    return false;
}

}  // namespace form
