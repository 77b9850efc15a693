/*
 * Builds the create, index and foreign-key texts as plain strings, with owner DBA and every table,
 * column, index and role name wrapped in double quotes as given. Key, foreign-key and parent
 * column lists all pass through one quoting helper, so their names match the quoted column names.
 */
#include "tables/table_text.h"

namespace tables {

namespace {

// Quotes each name and joins them with bare commas: {a, b} gives "a","b".
QString quotedList(const QStringList& names) {
    QStringList q;
    for (const QString& n : names) q << '"' + n + '"';
    return q.join(',');
}

}  // namespace

QString createTableText(const QString& table, const std::vector<ColumnText>& columns,
                        const QStringList& key, bool globalTemporary) {
    QStringList items;
    for (const ColumnText& c : columns) {
        // Each item starts with a space, and NULL is written out when notNull is false, so every
        // column states whether it takes NULL.
        QString item = QStringLiteral(" \"%1\" %2 %3").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.type),
                                                             c.notNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
        if (c.deflt) item += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.deflt);
        items << item;
    }
    if (!key.isEmpty()) items << QStringLiteral(" PRIMARY KEY (") + quotedList(key) + ')';
    QString text = (globalTemporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ")) +
                   QStringLiteral("\"DBA\".\"") + table + QStringLiteral("\" (\n") + items.join(QStringLiteral(",\n")) +
                   QStringLiteral("\n)");
    if (globalTemporary) text += QStringLiteral(" ON COMMIT PRESERVE ROWS");
    return text;
}

QString createIndexText(const QString& index, const QString& table, const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns) {
        // "b DESC" loses its five-character suffix and becomes "b" DESC; any other entry,
        // including one ending in lower-case " desc", is quoted whole and marked ASC.
        const bool desc = c.endsWith(QLatin1String(" DESC"));
        parts << '"' + (desc ? c.chopped(5) : c) + (desc ? QStringLiteral("\" DESC") : QStringLiteral("\" ASC"));
    }
    return QStringLiteral("CREATE INDEX \"%1\" ON \"DBA\".\"%2\" ( %3 )").arg(index, table, parts.join(QStringLiteral(", ")));
}

QString foreignKeyText(const QString& table, const QString& role, const QStringList& columns,
                       const QString& parent, const QStringList& parentColumns, const QString& actions) {
    return QStringLiteral("ALTER TABLE \"DBA\".\"%1\" ADD FOREIGN KEY \"%2\" (%3) REFERENCES \"DBA\".\"%4\" (%5) %6")
        .arg(table, role, quotedList(columns), parent, quotedList(parentColumns), actions);
}

}  // namespace tables
