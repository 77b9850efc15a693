// The test site of tests/fixtures/site_fixture.h with a few more questions to the catalogue
// and inline fixture scripts.
#pragma once

#include "fixtures/site_fixture.h"
#include "form/err_log.h"

#include <QFile>

namespace testing_support {

class SiteForm : public Site {
public:
    explicit SiteForm(const QStringList& fixtures = {}) : Site(fixtures) {}

    // Runs an inline script: entries end with a semicolon at the end of a line.
    void script(const QString& text) {
        QString current;
        for (const QString& line : text.split('\n')) {
            if (line.trimmed().startsWith(QLatin1String("--"))) continue;
            if (line.trimmed().endsWith(';')) {
                QString last = line;
                last.truncate(last.lastIndexOf(';'));
                run(current + last);
                current.clear();
            } else if (!line.trimmed().isEmpty()) {
                current += line + '\n';
            }
        }
        if (!current.trimmed().isEmpty()) run(current);
    }
    server::Result exec(const QString& sql, const QVariantList& params = {}) { return run(sql, params); }

    // The first column of every row of a query, as texts.
    QStringList column(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const QVariantList& row : run(sql, params).rows)
            out << (row.isEmpty() || row[0].isNull() ? QString() : row[0].toString());
        return out;
    }
    QString value(const QString& sql, const QVariantList& params = {}) {
        const QStringList c = column(sql, params);
        return c.isEmpty() ? QStringLiteral("<no row>") : c.first();
    }

    // Column names in table order; none for a table that does not open.
    QStringList columns(const QString& table) {
        db::Table t(&form->Db2002);
        t.tableName = table;
        try {
            t.open();
        } catch (const std::exception&) {
            return {};
        }
        return t.fieldNames();
    }
    // "varchar(9)" from the v6 catalogue view; "<missing>" for no such column.
    QString columnType(const QString& table, const QString& column) {
        const auto r = run(QStringLiteral("select coltype, length from syscolumns where tname = ? and cname = ?"),
                           {table, column});
        if (r.rows.isEmpty()) return QStringLiteral("<missing>");
        return QStringLiteral("%1(%2)").arg(r.rows.first()[0].toString(), r.rows.first()[1].toString());
    }
    // The column's default text as the catalogue holds it; "<null>" for none.
    QString columnDefault(const QString& table, const QString& column) {
        const auto r = run(QStringLiteral("select default_value from syscolumns where tname = ? and cname = ?"),
                           {table, column});
        if (r.rows.isEmpty()) return QStringLiteral("<missing>");
        return r.rows.first()[0].isNull() ? QStringLiteral("<null>") : r.rows.first()[0].toString();
    }
    // The heads (the text before ':') of the task log's lines that start with `prefix`, in order.
    static QList<QByteArray> errLogHeads(const QByteArray& prefix) {
        QFile file(form::errLogPath());
        QList<QByteArray> heads;
        if (!file.open(QIODevice::ReadOnly)) return heads;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(prefix)) heads << line.left(line.indexOf(':'));
        return heads;
    }
    // The table's primary-key columns, sorted.
    QStringList primaryKey(const QString& table) {
        QStringList k = column(QStringLiteral("select c.column_name from syscolumn c, systable t "
                                              "where c.table_id = t.table_id and t.table_name = ? "
                                              "and c.pkey = 'Y'"),
                               {table});
        k.sort();
        return k;
    }
};

}  // namespace testing_support
