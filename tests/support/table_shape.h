// Tables as the server's catalogue describes them, in one comparable form: a line a column
// ("name type NULL|NOT NULL[ default]") and a last line "key a,b" with the primary key. The
// expected shapes come from a fixture file of sections "[name]" in that same form.
#pragma once

#include "support/site_form.h"
#include "shell/runner.h"

#include <QFile>
#include <QMap>
#include <algorithm>

namespace testing_support {

inline QStringList tableShape(Site& site, const QString& table) {
    QStringList out, key;
    const auto r = site.run(QStringLiteral("select c.column_name, c.base_type_str, c.nulls, c.\"default\", k.pkey "
                                           "from systabcol c, syscolumn k, systable t where c.table_id = t.table_id "
                                           "and k.table_id = c.table_id and k.column_id = c.column_id "
                                           "and t.table_name = ? order by c.column_id"),
                            {table});
    for (const QVariantList& row : r.rows) {
        QString line = row[0].toString() + ' ' + row[1].toString() + ' ' +
                       (row[2].toString() == QLatin1String("Y") ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
        if (!row[3].isNull()) line += ' ' + row[3].toString();
        out << line;
        if (row[4].toString() == QLatin1String("Y")) key << row[0].toString();
    }
    if (!out.isEmpty()) out << ("key " + key.join(',')).trimmed();
    return out;
}

// The sections of a shapes fixture; the server shows datetime as timestamp.
inline QMap<QString, QStringList> expectedShapes(const QString& fixture) {
    QFile file(sourceDir() + "/tests/fixtures/" + fixture);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("no fixture " + fixture).toStdString());
    QMap<QString, QStringList> out;
    QString section;
    for (QString line : QString::fromUtf8(file.readAll()).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        out[section] << line.replace(QStringLiteral(" datetime "), QStringLiteral(" timestamp "));
    }
    return out;
}

// Indexes made by CREATE INDEX: "name columns kind".
inline QStringList indexesOf(Site& site, const QString& table) {
    return site.rows(QStringLiteral("select iname, colnames, indextype from sysindexes where tname = ? order by iname"),
                     {table});
}

// Everything a run could change but the run log: every table's shape, indexes and rows.
inline QStringList snapshot(Site& site) {
    QStringList out;
    QStringList names = site.f().Db2002.tableNames();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String("utilmngr"), Qt::CaseInsensitive)) continue;
        out << "[" + name + "]" << tableShape(site, name) << indexesOf(site, name);
        QStringList rows = site.rows("select * from " + name);
        std::sort(rows.begin(), rows.end());
        out << rows;
    }
    return out;
}

// Ticks the boxes, runs the runner, unticks them again.
inline void runBoxes(form::TForm1& f, std::initializer_list<const char*> boxes) {
    for (const char* b : boxes) f.setChecked(b, true);
    shell::btnAddTable2008Click(f);
    for (const char* b : boxes) f.setChecked(b, false);
}

}  // namespace testing_support
