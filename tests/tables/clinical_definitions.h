// The definitions of the clinical-support family of tables as the management system gives
// them (tests/fixtures/clinical_tables.txt), compared with what the server's catalogue holds.
#pragma once

#include "support/site_form.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace testing_support {

struct ClinicalDefinitions {
    QMap<QString, QStringList> columns;   // table -> "name|coltype|length|nulls|default" in order
    QMap<QString, QStringList> keys;      // table -> key columns in order

    static const ClinicalDefinitions& get() {
        static const ClinicalDefinitions d = load();
        return d;
    }

private:
    // "varchar(10)" -> {"varchar", "10"}; fixed types take the lengths the catalogue gives.
    static QStringList typeAndLength(const QString& type) {
        static const QMap<QString, QStringList> fixed = {
            {"integer", {"integer", "4"}}, {"smallint", {"smallint", "2"}}, {"tinyint", {"tinyint", "1"}},
            {"time", {"time", "8"}}, {"timestamp", {"timestamp", "8"}}, {"datetime", {"timestamp", "8"}},
            {"long varchar", {"long varchar", "32767"}}};
        if (fixed.contains(type)) return fixed[type];
        const int open = type.indexOf('(');
        return {type.left(open), type.mid(open + 1, type.size() - open - 2)};
    }
    static QString defaultText(const QString& d) {
        if (d.isEmpty()) return QStringLiteral("<null>");
        if (d == QLatin1String("empty text")) return QStringLiteral("''");
        if (d.startsWith('"')) return '\'' + d.mid(1, d.size() - 2) + '\'';
        return d;
    }
    static ClinicalDefinitions load() {
        ClinicalDefinitions out;
        QFile file(sourceDir() + "/tests/fixtures/clinical_tables.txt");
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no clinical_tables.txt");
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line.isEmpty() || line.startsWith('#')) continue;
            const QStringList f = line.split('|');
            if (f[0] == QLatin1String("key")) {
                out.keys[f[1]] = f[2].isEmpty() ? QStringList{} : f[2].split(',');
                continue;
            }
            const QStringList tl = typeAndLength(f[2]);
            out.columns[f[0]] << QStringList{f[1], tl[0], tl[1], f[3] == QLatin1String("not null") ? "N" : "Y",
                                             defaultText(f[4])}.join('|');
        }
        return out;
    }
};

// Columns (name, type, length, nulls, default) in table order, as the catalogue holds them.
inline QStringList catalogueColumns(SiteForm& site, const QString& table) {
    return site.rows("select cname, coltype, length, nulls, default_value from syscolumns where tname = ? order by colno",
                     {table});
}

// Every column and the key of each table are as defined.
inline void expectDefined(SiteForm& site, const QStringList& tables) {
    const ClinicalDefinitions& d = ClinicalDefinitions::get();
    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        ASSERT_TRUE(d.columns.contains(t));
        EXPECT_EQ(catalogueColumns(site, t), d.columns[t]);
        QStringList key = d.keys[t];
        key.sort();
        EXPECT_EQ(site.primaryKey(t), key);
    }
}

// The table's foreign keys as "role>parent:a IS x,..." lines, sorted.
inline QStringList foreignKeysOf(SiteForm& site, const QString& table) {
    QStringList out = site.rows(
        "select role || '>' || primary_tname || ':' || columns from sysforeignkeys where foreign_tname = ?", {table});
    out.sort();
    return out;
}

}  // namespace testing_support
