// Random sequences of schema and data statements over connections of one database: two of one
// process (their engine shared) and one as another process holds it (the file reached by another
// path: an engine, a catalogue and compiled statements of its own), each statement on a
// connection drawn at random. Each outcome is compared with a model that binds views, trigger
// bodies and functions to tables and columns by name at each use: a statement the model accepts
// must succeed with the model's rows, one it refuses must fail; at the end the file is sound.
// TAVIX_SCHEMA_FUZZ_SEQUENCES sets how many sequences run (500 unless set).
#include "server_fixture.h"

#include <QMap>
#include <random>

namespace {

using testing_support::ServerTest;

constexpr const char* kNull = "<null>";

struct Column {
    QString name;
    int width = 0;
    bool defaulted = false;   // DEFAULT 'dd' (every column ADD makes)
};

struct Table {
    QList<Column> columns;                // after k, the key
    QMap<int, QStringList> rows;          // k -> the other columns' values, kNull for NULL
    int column(const QString& name) const {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].name == name) return i;
        return -1;
    }
};

struct View {
    QString table;
    QString column;   // SELECT k, column FROM table
};

struct Trigger {
    int table = 0;    // the table it belongs to (its identity: it follows renames)
    QString column;   // AFTER INSERT: INSERT INTO lg VALUES (n.column)
};

// The database as the model sees it. Tables are known by an identity, which keeps its rows and
// triggers through renames; names are what views, trigger bodies and functions look up.
struct Model {
    QMap<int, Table> tables;
    QMap<QString, int> tableNamed;        // name -> identity
    QMap<QString, View> views;
    QMap<QString, Trigger> triggers;
    QMap<QString, QString> functions;     // name -> the table whose rows it counts
    QStringList logged;                   // what the triggers wrote into lg
    int nextIdentity = 1;

    bool nameTaken(const QString& name) const { return tableNamed.contains(name) || views.contains(name); }
    Table* table(const QString& name) { return tableNamed.contains(name) ? &tables[tableNamed[name]] : nullptr; }
};

class SchemaFuzz : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (HasFatalFailure()) return;
        other = connect(QStringLiteral("B1"));
        const QString link = drive.root() + QStringLiteral("/other-process.db");
        ASSERT_TRUE(QFile::link(file, link));
        otherProcess = server::Connection::connect(link, QStringLiteral("dba"),
                                                   QString::fromLatin1(testing_support::kTestPassword), QStringLiteral("B2"));
    }

    std::unique_ptr<server::Connection> other, otherProcess;
};

class Sequence {
public:
    Sequence(int number, std::array<server::Connection*, 3> connections)
        : p_(QStringLiteral("q%1_").arg(number)), random_(quint32(number) * 7919u + 17u), on_(connections) {}

    // Runs the sequence; false after the first difference from the model (`why` tells it).
    bool run(int steps, QString* why) {
        if (!expect(0, QStringLiteral("CREATE TABLE %1lg (v varchar(20) NULL)").arg(p_), QString())) return fail(why);
        for (int s = 0; s < steps; ++s)
            if (!step()) return fail(why);
        // Clean up: what the sequence left, through the server, as any statement.
        for (auto it = m_.views.cbegin(); it != m_.views.cend(); ++it)
            if (!expect(0, QStringLiteral("DROP VIEW %1").arg(it.key()), QString())) return fail(why);
        for (auto it = m_.functions.cbegin(); it != m_.functions.cend(); ++it)
            if (!expect(0, QStringLiteral("DROP FUNCTION %1").arg(it.key()), QString())) return fail(why);
        for (auto it = m_.tableNamed.cbegin(); it != m_.tableNamed.cend(); ++it)
            if (!expect(0, QStringLiteral("DROP TABLE %1").arg(it.key()), QString())) return fail(why);
        if (!expect(0, QStringLiteral("DROP TABLE %1lg").arg(p_), QString())) return fail(why);
        return true;
    }

private:
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    bool chance(int percent) { return pick(100) < percent; }
    QString value(int most) {
        QString v;
        const int n = 1 + pick(most);
        for (int i = 0; i < n; ++i) v += QChar('a' + pick(26));
        return v;
    }
    QString tableName() { return p_ + QStringLiteral("t%1").arg(pick(3)); }
    QString columnName() { return QStringLiteral("c%1").arg(pick(6)); }
    // A column of the table most of the time, any name else.
    QString columnOf(const Table* t) {
        if (t && !t->columns.isEmpty() && !chance(15)) return t->columns[pick(int(t->columns.size()))].name;
        return columnName();
    }

    bool fail(QString* why) {
        *why = QStringLiteral("%1\nstatements so far:\n%2").arg(difference_, log_.join('\n'));
        return false;
    }

    // Runs `sql` on connection `on`; `want` is the rows the model gives, or none when the model
    // refuses the statement.
    bool expect(int on, const QString& sql, const std::optional<QString>& want) {
        const QString got = outcome(*on_[size_t(on)], sql);
        static const char* const names[] = {"A", "B1", "B2"};
        log_ << QStringLiteral("%1: %2  ->  %3").arg(QLatin1String(names[on]), sql, got.left(200));
        const bool refused = got.startsWith(QLatin1String("error: "));
        if (!want) {
            if (refused) return true;
            difference_ = QStringLiteral("accepted, the model refuses: %1").arg(sql);
            return false;
        }
        if (got == *want) return true;
        difference_ = QStringLiteral("%1\n  got:  %2\n  want: %3").arg(sql, got, *want);
        return false;
    }
    // The column names and the rows of a query, "" for another statement, "error: ..." when
    // refused.
    static QString outcome(server::Connection& c, const QString& sql);

    // Drops the view, trigger or function `name` when the model holds it: the outcome then.
    template <typename Made>
    std::optional<bool> dropIfMade(int on, Made& made, const QString& name, const char* kind) {
        if (!made.contains(name)) return std::nullopt;
        made.remove(name);
        return expect(on, QStringLiteral("DROP %1 %2").arg(QLatin1String(kind), name), QString());
    }

    bool step() {
        const int on = pick(3);
        const QString t = tableName();
        Table* table = m_.table(t);
        switch (pick(16)) {
        case 0:   // CREATE TABLE
        case 1: {
            if (m_.nameTaken(t)) return expect(on, QStringLiteral("CREATE TABLE %1 (k integer NOT NULL, c0 varchar(8) NULL, "
                                                                   "PRIMARY KEY (k))").arg(t), std::nullopt);
            const int id = m_.nextIdentity++;
            m_.tables[id].columns = {{QStringLiteral("c0"), 8}};
            m_.tableNamed[t] = id;
            return expect(on, QStringLiteral("CREATE TABLE %1 (k integer NOT NULL, c0 varchar(8) NULL, PRIMARY KEY (k))").arg(t), QString());
        }
        case 2: {   // ADD
            const QString c = columnName();
            const int width = 4 + pick(8);
            const QString sql = QStringLiteral("ALTER TABLE %1 ADD %2 varchar(%3) NULL DEFAULT 'dd'").arg(t, c).arg(width);
            if (!table || table->column(c) >= 0 || c == QLatin1String("k")) return expect(on, sql, std::nullopt);
            table->columns << Column{c, width, true};
            for (QStringList& r : table->rows) r << QStringLiteral("dd");
            return expect(on, sql, QString());
        }
        case 3: {   // MODIFY the width
            const QString c = columnOf(table);
            const int width = 2 + pick(12);
            const QString sql = QStringLiteral("ALTER TABLE %1 MODIFY %2 varchar(%3)").arg(t, c).arg(width);
            const int i = table ? table->column(c) : -1;
            if (i < 0) return expect(on, sql, std::nullopt);
            for (const QStringList& r : table->rows)
                if (r[i] != QLatin1String(kNull) && r[i].size() > width) return expect(on, sql, std::nullopt);
            table->columns[i].width = width;
            return expect(on, sql, QString());
        }
        case 4: {   // RENAME a column
            const QString from = columnOf(table), to = columnName();
            const QString sql = QStringLiteral("ALTER TABLE %1 RENAME %2 TO %3").arg(t, from, to);
            const int i = table ? table->column(from) : -1;
            if (i < 0 || (table->column(to) >= 0 && to != from)) return expect(on, sql, std::nullopt);
            table->columns[i].name = to;
            return expect(on, sql, QString());
        }
        case 5: {   // DELETE a column
            const QString c = columnOf(table);
            const QString sql = QStringLiteral("ALTER TABLE %1 DELETE %2").arg(t, c);
            const int i = table ? table->column(c) : -1;
            if (i < 0) return expect(on, sql, std::nullopt);
            table->columns.removeAt(i);
            for (QStringList& r : table->rows) r.removeAt(i);
            return expect(on, sql, QString());
        }
        case 6: {   // RENAME the table
            const QString to = tableName();
            const QString sql = QStringLiteral("ALTER TABLE %1 RENAME %2").arg(t, to);
            if (!table || (m_.nameTaken(to) && to != t)) return expect(on, sql, std::nullopt);
            m_.tableNamed[to] = m_.tableNamed.take(t);
            return expect(on, sql, QString());
        }
        case 7: {   // DROP TABLE (its triggers go with it)
            const QString sql = QStringLiteral("DROP TABLE %1").arg(t);
            if (!table) return expect(on, sql, std::nullopt);
            const int id = m_.tableNamed.take(t);
            m_.tables.remove(id);
            for (auto it = m_.triggers.begin(); it != m_.triggers.end();)
                it = it->table == id ? m_.triggers.erase(it) : std::next(it);
            return expect(on, sql, QString());
        }
        case 8: {   // CREATE or DROP VIEW
            const QString v = p_ + QStringLiteral("v%1").arg(pick(2));
            if (const std::optional<bool> dropped = dropIfMade(on, m_.views, v, "VIEW")) return *dropped;
            const QString c = columnOf(table);
            const QString sql = QStringLiteral("CREATE VIEW %1 AS SELECT k, %2 FROM %3").arg(v, c, t);
            if (!table || table->column(c) < 0 || m_.nameTaken(v)) return expect(on, sql, std::nullopt);
            m_.views[v] = View{t, c};
            return expect(on, sql, QString());
        }
        case 9: {   // CREATE or DROP TRIGGER
            // Each its own ORDER: the server keeps one trigger a table, time, event and ORDER.
            const int n = pick(2);
            const QString g = p_ + QStringLiteral("g%1").arg(n);
            if (const std::optional<bool> dropped = dropIfMade(on, m_.triggers, g, "TRIGGER")) return *dropped;
            const QString c = columnOf(table);
            const QString sql = QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ORDER %5 ON %2 REFERENCING NEW AS n FOR "
                                               "EACH ROW BEGIN INSERT INTO %3lg (v) VALUES (n.%4) END")
                                    .arg(g, t, p_, c)
                                    .arg(n + 1);
            if (!table || table->column(c) < 0) return expect(on, sql, std::nullopt);
            m_.triggers[g] = Trigger{m_.tableNamed[t], c};
            return expect(on, sql, QString());
        }
        case 10: {   // CREATE or DROP FUNCTION, which counts the rows of the table of its name
            const QString f = p_ + QStringLiteral("f%1").arg(pick(2));
            if (const std::optional<bool> dropped = dropIfMade(on, m_.functions, f, "FUNCTION")) return *dropped;
            m_.functions[f] = t;
            return expect(on, QStringLiteral("CREATE FUNCTION %1() RETURNS integer BEGIN DECLARE r integer; "
                                             "SELECT count(*) INTO r FROM %2; RETURN r END").arg(f, t), QString());
        }
        case 11:
        case 12:
            return insert(on, t, table);
        case 13: {   // UPDATE a row that is there
            if (!table || table->rows.isEmpty()) return true;
            const int k = table->rows.keys()[pick(int(table->rows.size()))];
            const QString c = columnOf(table);
            const QString v = value(12);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE k = %4").arg(t, c, v).arg(k);
            const int i = table->column(c);
            if (i < 0 || v.size() > table->columns[i].width) return expect(on, sql, std::nullopt);
            table->rows[k][i] = v;
            return expect(on, sql, QString());
        }
        case 14:
            return query(on, t, table);
        default: {   // the catalogue's columns of the table
            const QString sql = QStringLiteral("SELECT cname, length FROM SYS.SYSCOLUMNS WHERE tname = '%1' ORDER BY colno").arg(t);
            QStringList want{QStringLiteral("cname|length")};
            if (table) {
                want << QStringLiteral("k|4");
                for (const Column& c : table->columns) want << QStringLiteral("%1|%2").arg(c.name).arg(c.width);
            }
            return expect(on, sql, want.join('\n'));
        }
        }
    }

    bool insert(int on, const QString& t, Table* table) {
        const int k = pick(40);
        QStringList names{QStringLiteral("k")}, values{QString::number(k)};
        QStringList row;
        bool refused = !table || table->rows.contains(k);
        if (table) {
            for (const Column& c : table->columns) {
                if (chance(30)) {
                    row << (c.defaulted ? QStringLiteral("dd") : QString::fromLatin1(kNull));
                    continue;
                }
                const QString v = value(10);
                names << c.name;
                values << QStringLiteral("'%1'").arg(v);
                row << v;
                refused = refused || v.size() > c.width;
            }
        }
        if (const QString extra = columnName(); chance(10) && !names.contains(extra)) {   // one the table may lack
            names << extra;
            values << QStringLiteral("'x'");
            refused = refused || !table || table->column(extra) < 0;
            if (!refused) row[table->column(extra)] = QStringLiteral("x");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, names.join(", "), values.join(", "));
        // Each trigger of the table writes the value of the column of its name, if there is one.
        QStringList logged;
        if (!refused) {
            for (const Trigger& g : m_.triggers) {
                if (g.table != m_.tableNamed[t]) continue;
                const int i = table->column(g.column);
                if (i < 0) refused = true;
                else logged << row[i];
            }
        }
        if (refused) return expect(on, sql, std::nullopt);
        table->rows[k] = row;
        m_.logged += logged;
        return expect(on, sql, QString());
    }

    bool query(int on, const QString& t, Table* table) {
        switch (pick(4)) {
        case 0: {
            const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(t);
            if (!table) return expect(on, sql, std::nullopt);
            QStringList header{QStringLiteral("k")};
            for (const Column& c : table->columns) header << c.name;
            QStringList lines{header.join('|')};
            for (auto it = table->rows.cbegin(); it != table->rows.cend(); ++it)
                lines << (QStringList{QString::number(it.key())} + it.value()).join('|');
            return expect(on, sql, lines.join('\n'));
        }
        case 1: {   // a view: the table and column that bear its names now
            const QString v = p_ + QStringLiteral("v%1").arg(pick(2));
            const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(v);
            if (!m_.views.contains(v)) return expect(on, sql, std::nullopt);
            const View& view = m_.views[v];
            Table* of = m_.table(view.table);
            const int i = of ? of->column(view.column) : -1;
            if (i < 0) return expect(on, sql, std::nullopt);
            QStringList lines{QStringLiteral("k|") + view.column};
            for (auto it = of->rows.cbegin(); it != of->rows.cend(); ++it)
                lines << QStringLiteral("%1|%2").arg(it.key()).arg(it.value()[i]);
            return expect(on, sql, lines.join('\n'));
        }
        case 2: {   // a function: the rows of the table that bears its table's name now
            const QString f = p_ + QStringLiteral("f%1").arg(pick(2));
            const QString sql = QStringLiteral("SELECT %1() AS n").arg(f);
            if (!m_.functions.contains(f) || !m_.table(m_.functions[f])) return expect(on, sql, std::nullopt);
            return expect(on, sql, QStringLiteral("n\n%1").arg(m_.table(m_.functions[f])->rows.size()));
        }
        default: {
            QStringList logged = m_.logged;
            std::sort(logged.begin(), logged.end());
            return expect(on, QStringLiteral("SELECT v FROM %1lg ORDER BY v").arg(p_),
                          (QStringList{QStringLiteral("v")} + logged).join('\n'));
        }
        }
    }

    QString p_;
    std::mt19937 random_;
    std::array<server::Connection*, 3> on_;
    Model m_;
    QStringList log_;
    QString difference_;
};

QString Sequence::outcome(server::Connection& c, const QString& sql) {
    try {
        const server::Result r = c.execute(sql);
        if (!r.isQuery) return {};
        QStringList lines{r.columns.join('|')};
        for (const QVariantList& row : r.rows) {
            QStringList f;
            for (const QVariant& v : row) f << (v.isNull() ? QString::fromLatin1(kNull) : v.toString());
            lines << f.join('|');
        }
        return lines.join('\n');
    } catch (const server::Error& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

TEST_F(SchemaFuzz, TwoConnectionsBindByNameAsTheModelDoes) {
    const int sequences = qEnvironmentVariableIsSet("TAVIX_SCHEMA_FUZZ_SEQUENCES")
                              ? qEnvironmentVariableIntValue("TAVIX_SCHEMA_FUZZ_SEQUENCES") : 500;
    for (int n = 0; n < sequences; ++n) {
        Sequence s(n, {conn.get(), other.get(), otherProcess.get()});
        QString why;
        ASSERT_TRUE(s.run(30, &why)) << "sequence " << n << ": " << qPrintable(why);
    }
    EXPECT_EQ(fileAnswer("PRAGMA integrity_check"), "ok");
}

}  // namespace
