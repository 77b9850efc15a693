/*
 * Turns the compact column lists into SQL texts. parse splits a list at ';' and matches each entry
 * against one pattern for names, type, null rule and default. It expands comma-joined names and
 * numbered ranges into one Column each. The column definitions and names are read from that parse,
 * and the create-table text is built on the definitions. The temporary-table, index and
 * foreign-key texts reuse the same "DBA" owner and name quoting. An entry or range that does not
 * read throws std::logic_error.
 */
#include "form/column_list.h"

#include <QRegularExpression>
#include <stdexcept>

namespace form {

namespace {

struct Column {
    QString name, type, nulls, deflt;
};

[[noreturn]] void slip(const QString& what) {
    throw std::logic_error(("column list: " + what).toStdString());
}

// "owb_tmp1-owb_tmp3" -> owb_tmp1, owb_tmp2, owb_tmp3; a plain name stands for itself.
QStringList expand(const QString& names) {
    // The lazy prefix leaves every trailing digit to the number, so owb_tmp12 splits into owb_tmp
    // and 12.
    static const QRegularExpression numbered(QStringLiteral("^(\\w*?)(\\d+)$"));
    QStringList out;
    for (const QString& part : names.split(',')) {
        const QString n = part.trimmed();
        const int dash = n.indexOf('-');
        if (dash < 0) {
            out << n;
            continue;
        }
        const auto from = numbered.match(n.left(dash)), to = numbered.match(n.mid(dash + 1));
        // Both ends must share the prefix, so "a1-b3" is refused. Numbers are rebuilt without
        // padding: x08-x10 gives x8, x9, x10. A range whose end is below its start yields no
        // names.
        if (!from.hasMatch() || !to.hasMatch() || from.captured(1) != to.captured(1))
            slip("bad range " + n);
        for (int i = from.captured(2).toInt(); i <= to.captured(2).toInt(); ++i)
            out << from.captured(1) + QString::number(i);
    }
    return out;
}

QList<Column> parse(const QString& list) {
    // Names may contain '-', so a range passes as one name here and is split later by expand.
    // Everything after '=' is kept verbatim as the default text.
    static const QRegularExpression entry(QStringLiteral(
        "^([A-Za-z_][\\w-]*(?:\\s*,\\s*[A-Za-z_][\\w-]*)*)\\s+"
        "(long varchar|varchar\\(\\d+\\)|char\\(\\d+\\)|integer|smallint|tinyint|float|timestamp|time|datetime)"
        "(?:\\s+(not null|null))?(?:\\s*=\\s*(.+))?$"));
    QList<Column> out;
    for (const QString& raw : list.split(';')) {
        // simplified() folds line breaks and runs of blanks, so an entry may span lines. An empty
        // piece, such as the one after a final ';', is skipped.
        const QString e = raw.simplified();
        if (e.isEmpty()) continue;
        const auto m = entry.match(e);
        if (!m.hasMatch()) slip("cannot read \"" + e + '"');
        for (const QString& name : expand(m.captured(1)))
            out.push_back({name, m.captured(2), m.captured(3) == QLatin1String("not null") ? "NOT NULL" : "NULL",
                           m.captured(4).trimmed()});
    }
    return out;
}

QString quotedList(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(',')) out << '"' + n.trimmed() + '"';
    return out.join(',');
}

}  // namespace

QStringList columnDefinitions(const QString& list) {
    QStringList out;
    for (const Column& c : parse(list)) {
        QString d = '"' + c.name + "\" " + c.type + ' ' + c.nulls;
        if (!c.deflt.isEmpty()) d += " DEFAULT " + c.deflt;
        out << d;
    }
    return out;
}

QStringList columnNames(const QString& list) {
    QStringList out;
    for (const Column& c : parse(list)) out << c.name;
    return out;
}

QString createTableText(const QString& table, const QString& list, const QString& key) {
    QStringList items;
    for (const QString& d : columnDefinitions(list)) items << ' ' + d;
    // A blank or all-space key adds no primary key item.
    if (!key.trimmed().isEmpty()) items << " PRIMARY KEY (" + quotedList(key) + ')';
    return "CREATE TABLE \"DBA\".\"" + table + "\" (\n" + items.join(QStringLiteral(",\n")) + "\n)";
}

QString createGlobalTemporaryText(const QString& table, const QString& list, const QString& key) {
    // mid(12) drops the 12 characters of "CREATE TABLE" and keeps the rest from the space before
    // the table name.
    return "CREATE GLOBAL TEMPORARY TABLE" + createTableText(table, list, key).mid(12) + " ON COMMIT PRESERVE ROWS";
}

QString createIndexText(const QString& index, const QString& table, const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns) {
        // Only a trailing " DESC" is cut off and moved outside the quotes; every other entry is
        // quoted whole and marked ASC.
        const bool desc = c.endsWith(QLatin1String(" DESC"));
        parts << '"' + (desc ? c.chopped(5) : c) + (desc ? QStringLiteral("\" DESC") : QStringLiteral("\" ASC"));
    }
    return QStringLiteral("CREATE INDEX \"%1\" ON \"DBA\".\"%2\" ( %3 )").arg(index, table, parts.join(QStringLiteral(", ")));
}

QString foreignKeyText(const QString& table, const QString& role, const QStringList& columns,
                       const QString& parent, const QStringList& parentColumns, const QString& actions) {
    return QStringLiteral("ALTER TABLE \"DBA\".\"%1\" ADD FOREIGN KEY \"%2\" (%3) REFERENCES \"DBA\".\"%4\" (%5) %6")
        .arg(table, role, quotedList(columns.join(',')), parent, quotedList(parentColumns.join(',')), actions);
}

}  // namespace form
