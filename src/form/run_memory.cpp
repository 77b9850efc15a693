#include "form/run_memory.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/drive.h"

#include <QCryptographicHash>
#include <QFile>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <map>

namespace form {

namespace {

struct Memory {
    bool inRun = false;
    QString title, row;              // the outermost run: its title, its row "date/kind" or empty
    std::map<QString, int> seen;     // how often each step came in this start
    bool looked = false;             // the run's table was looked for in this start
    QString table;                   // the run's table, empty while it has none
};

std::map<const TForm1*, Memory>& memories() {
    static std::map<const TForm1*, Memory> kept;
    return kept;
}

const QString kPrefix = QStringLiteral("utilmngr_run_");

bool isMemoryName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^utilmngr_run_[0-9a-f]{12}$"));
    return re.match(name).hasMatch();
}

QString runKey(const Memory& m) { return m.row.isEmpty() ? m.title : m.row; }

// The first row of a memory names the run and the table's own digits; "ended" once the run ended.
QString headerOf(const QString& state, const QString& table, const QString& key) {
    return state + ' ' + table.mid(kPrefix.size()) + ' ' + key;
}

// The name of the step's next coming in this start.
QString nextName(Memory& m, const QString& step) {
    const int n = ++m.seen[step];
    return n == 1 ? step : QStringLiteral("%1 #%2").arg(step).arg(n);
}

struct Found {
    QString table, header;
};

// The run memories in the database: base tables of the memory's name whose columns are exactly
// the memory's and whose first row carries the table's own digits. Anything else of such a
// name is a site's and is neither read nor written nor dropped. A server that answers no
// catalogue has none.
QList<Found> memoriesThere(TForm1& f) {
    QStringList names;
    Refusal([&] {
        Statement st(f.qry_tmp, {"SELECT table_name FROM systable",
                                 " WHERE table_name LIKE 'utilmngr_run_%' AND table_type = 'BASE'"});
        for (db::Query& r = st.open(); !r.eof(); r.next())
            if (isMemoryName(r.str("table_name"))) names << r.str("table_name");
    });
    QList<Found> out;
    for (const QString& name : names) {
        QStringList columns;
        const QString refused = Refusal([&] {
            Statement st(f.qry_tmp, "SELECT cname FROM syscolumns WHERE tname = :t ORDER BY colno");
            st.bind(":t", name);
            for (db::Query& r = st.open(); !r.eof(); r.next()) columns << r.str("cname");
        });
        if (!refused.isEmpty() || columns != QStringList{"kpt_step", "kpt_key", "kpt_value"}) continue;
        QString header;
        Refusal([&] {
            Statement st(f.qry_tmp, "SELECT kpt_value FROM " + name + " WHERE kpt_step = '' AND kpt_key = ''");
            db::Query& r = st.open();
            if (!r.eof()) header = r.str("kpt_value");
        });
        const QString digits = name.mid(kPrefix.size());
        if (header.section(' ', 1, 1) != digits) continue;
        const QString state = header.section(' ', 0, 0);
        if (state != QLatin1String("run") && state != QLatin1String("ended")) continue;
        out << Found{name, header};
    }
    return out;
}

void dropMemory(TForm1& f, const QString& table) { guarded(f.qry_tmp, "drop table " + table); }

// The run's table, looked for once a start: empty where it has none yet.
QString findTable(TForm1& f) {
    Memory& m = memories()[&f];
    if (!m.looked) {
        m.looked = true;
        for (const Found& x : memoriesThere(f))
            if (x.header == headerOf(QStringLiteral("run"), x.table, runKey(m))) m.table = x.table;
    }
    return m.table;
}

const char* const kColumns =
    " (\n"
    " \"kpt_step\" varchar(200) NOT NULL,\n"
    " \"kpt_key\" varchar(400) NOT NULL,\n"
    " \"kpt_value\" varchar(400) NULL,\n"
    " PRIMARY KEY (\"kpt_step\",\"kpt_key\")\n"
    ")";

// Makes the run's table under a name no object bears, with its first row (in one transaction
// where the server keeps a schema statement in it). Empty, the cause named as work left undone
// for `step`, where the server refuses it.
QString makeTable(TForm1& f, const QString& step) {
    Memory& m = memories()[&f];
    QString lastRefusal;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString digits =
            QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 16).rightJustified(12, '0');
        const QString table = kPrefix + digits;
        std::optional<db::Transaction> tx;
        if (f.Db2002.schemaStatementsInTransactions()) tx.emplace(f.Db2002);
        lastRefusal = Refusal([&] {
            Statement st(f.qry_tmp, "CREATE TABLE \"DBA\".\"" + table + '"' + QLatin1String(kColumns));
            st.exec();
        });
        if (!lastRefusal.isEmpty()) continue;   // a name taken: another
        Statement st(f.qry_tmp, "INSERT INTO " + table + " (kpt_step, kpt_key, kpt_value) VALUES ('', '', :v)");
        st.bind(":v", headerOf(QStringLiteral("run"), table, runKey(m)));
        st.exec();
        if (tx) tx->commit();
        m.table = table;
        return table;
    }
    f.LeaveUndone(step, QStringLiteral("the run cannot keep what it read: ") + lastRefusal);
    return {};
}

QString tableFor(TForm1& f, const QString& step) {
    const QString table = findTable(f);
    return table.isEmpty() ? makeTable(f, step) : table;
}

// A note keeps the digest of what its step read: the inputs may be long (every price file).
QString digestOf(const QString& inputs) {
    return QString::fromLatin1(QCryptographicHash::hash(inputs.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> noteOf(TForm1& f, const QString& table, const QString& name) {
    Statement st(f.qry_tmp, "SELECT kpt_value FROM " + table + " WHERE kpt_step = :s AND kpt_key = ''");
    st.bind(":s", name);
    db::Query& r = st.open();
    if (r.eof()) return std::nullopt;
    return r.str("kpt_value");
}

void writeNote(TForm1& f, const QString& table, const QString& name, const QString& inputs) {
    {
        Statement st(f.qry_tmp, "DELETE FROM " + table + " WHERE kpt_step = :s AND kpt_key = ''");
        st.bind(":s", name);
        st.exec();
    }
    Statement st(f.qry_tmp, "INSERT INTO " + table + " (kpt_step, kpt_key, kpt_value) VALUES (:s, '', :v)");
    st.bind(":s", name).bind(":v", digestOf(inputs));
    st.exec();
}

// The name of the step's coming now; the memory's table where the run has one or can make it.
struct Coming {
    QString name, table;
};

Coming coming(TForm1& f, const QString& step, bool make) {
    Memory& m = memories()[&f];
    Coming c{nextName(m, step), {}};
    c.table = make ? tableFor(f, c.name) : findTable(f);
    return c;
}

}  // namespace

std::optional<KeptSet> KeepSetOnce(TForm1& f, const QString& step, const QString& select) {
    if (!InRun(f)) return std::nullopt;
    const Coming c = coming(f, step, true);
    if (c.table.isEmpty()) return std::nullopt;
    KeptSet kept{false, c.table, c.name + QStringLiteral(" set")};
    if (noteOf(f, c.table, c.name)) return kept;
    // The set and its note together: a stop between keeps neither, and the next start reads anew.
    db::Transaction tx(f.Db2002);
    {
        Statement st(f.qry_tmp, "DELETE FROM " + c.table + " WHERE kpt_step = :s");
        st.bind(":s", kept.step);
        st.exec();
    }
    {
        // The step's name is the program's own text, so it goes in as a literal: a parameter in a
        // select list has no type for the server to take.
        QString literal = kept.step;
        literal.replace('\'', QLatin1String("''"));
        Statement st(f.qry_tmp, "INSERT INTO " + c.table + " (kpt_step, kpt_key) SELECT DISTINCT '" + literal +
                                    "', k.v FROM (" + select + ") AS k (v) WHERE k.v IS NOT NULL");
        st.exec();
    }
    writeNote(f, c.table, c.name, QStringLiteral("kept"));
    tx.commit();
    kept.taken = true;
    return kept;
}

QString KeptValue(TForm1& f, const QString& step, const QString& value) {
    if (!InRun(f)) return value;
    const Coming c = coming(f, step, true);
    if (c.table.isEmpty()) return value;
    const QString name = c.name + QStringLiteral(" value");
    {
        Statement st(f.qry_tmp, "SELECT kpt_value FROM " + c.table + " WHERE kpt_step = :s AND kpt_key = ''");
        st.bind(":s", name);
        db::Query& r = st.open();
        if (!r.eof()) return r.str("kpt_value");
    }
    Statement st(f.qry_tmp, "INSERT INTO " + c.table + " (kpt_step, kpt_key, kpt_value) VALUES (:s, '', :v)");
    st.bind(":s", name).bind(":v", value);
    st.exec();
    return value;
}

bool NotedWith(TForm1& f, const QString& step, const QString& inputs) {
    if (!InRun(f)) return false;
    const Coming c = coming(f, step, false);
    return !c.table.isEmpty() && noteOf(f, c.table, c.name) == digestOf(inputs);
}

bool PrepareRunMemory(TForm1& f, const QString& step) {
    if (!InRun(f)) return false;
    return !tableFor(f, step).isEmpty();
}

bool KeepNote(TForm1& f, const QString& step, const QString& inputs) {
    Memory& m = memories()[&f];
    if (!m.inRun || m.table.isEmpty()) return false;
    // The same coming as the NotedWith before it.
    const int n = std::max(1, m.seen[step]);
    writeNote(f, m.table, n == 1 ? step : QStringLiteral("%1 #%2").arg(step).arg(n), inputs);
    return true;
}

bool WritesOnceInRun(TForm1& f, const QString& step, const QString& inputs, const std::function<void()>& writes) {
    if (!InRun(f)) {
        db::Transaction tx(f.Db2002);
        writes();
        tx.commit();
        return true;
    }
    const Coming c = coming(f, step, true);
    if (c.table.isEmpty()) return false;   // left undone, named
    if (noteOf(f, c.table, c.name) == digestOf(inputs)) return false;
    const int undone = f.UndoneMark();
    db::Transaction tx(f.Db2002);
    writes();
    if (f.UndoneSince(undone).isEmpty()) writeNote(f, c.table, c.name, inputs);
    tx.commit();
    return true;
}

QString FilesFingerprint(const QStringList& windowsPaths) {
    QStringList parts;
    for (const QString& path : windowsPaths) {
        if (path.trimmed().isEmpty()) continue;
        QFile file(platform::mapPath(path));
        QString part = path + '=';
        if (!file.open(QIODevice::ReadOnly)) {
            part += QStringLiteral("missing");
        } else {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            part += QString::number(file.size()) + ':' + QString::fromLatin1(hash.result().toHex());
        }
        parts << part;
    }
    return parts.join('\n');
}

QString RunRowDate(TForm1& f, const QString& kind) {
    QString date = f.Today;
    Refusal([&] {
        Statement st(f.qry_tmp, "select one_verdate, one_acteddate from utilmngr where one_vergubun = :k"
                                " order by one_verdate desc, one_verseq desc");
        st.bind(":k", kind);
        db::Query& r = st.open();
        if (!r.eof() && !EndStampHoldsDate(r.str("one_acteddate"))) {
            const QString day = r.str("one_verdate").trimmed();
            if (!day.isEmpty() && day < f.Today) date = day;
        }
    });
    return date;
}

void BeginRunMemory(TForm1& f, const QString& title, const QString& row) {
    Memory& m = memories()[&f];
    m = Memory{};
    m.inRun = true;
    m.title = title;
    m.row = row;
    // Memories of runs that ended: marked so with their end stamp, or of a row that ended and has
    // no open one after it; a stop before their drop left them. Only a run's start looks, so the cost is one read a run.
    try {
        static const QRegularExpression rowKey(QStringLiteral("^(\\d{8})/(\\w{2})$"));
        for (const Found& x : memoriesThere(f)) {
            const QRegularExpressionMatch k = rowKey.match(x.header.section(' ', 2));
            // A run whose row is not written yet (or never is) keeps its memory.
            const bool ended = x.header.startsWith(QLatin1String("ended ")) ||
                               (k.hasMatch() && OpenRunRow(f, k.captured(1), {k.captured(2)}).isEmpty() &&
                                RunEnded(f, k.captured(1), {k.captured(2)}));
            if (ended) dropMemory(f, x.table);
            else if (x.header == headerOf(QStringLiteral("run"), x.table, runKey(m))) m.table = x.table;
        }
        m.looked = true;   // found here, or none yet
    } catch (const std::exception&) {
        // A server that cannot answer here fails the run at its first statement, by name.
    }
}

void EndRunMemory(const TForm1& f) {
    Memory& m = memories()[&f];
    m = Memory{};
}

QString RunMemoryRow(const TForm1& f) {
    const Memory& m = memories()[&f];
    return m.inRun ? m.row : QString();
}

bool InRun(const TForm1& f) { return memories()[&f].inRun; }

QString ForgetRunMemory(TForm1& f) {
    Memory& m = memories()[&f];
    const QString table = findTable(f);
    m.table.clear();
    m.looked = true;
    if (table.isEmpty()) return {};
    if (f.Db2002.schemaStatementsInTransactions() || m.row.isEmpty()) {
        dropMemory(f, table);
        return {};
    }
    // The server ends a transaction at a schema statement: marked ended with the end stamp,
    // dropped after it (and by the next run's start where a stop came between).
    Statement st(f.qry_tmp, "UPDATE " + table + " SET kpt_value = :v WHERE kpt_step = '' AND kpt_key = ''");
    st.bind(":v", headerOf(QStringLiteral("ended"), table, runKey(m)));
    st.exec();
    return table;
}

void DropRunMemory(TForm1& f, const QString& table) {
    if (!table.isEmpty()) dropMemory(f, table);
}

void ForgetMemoryOf(const TForm1* f) { memories().erase(f); }

}  // namespace form
