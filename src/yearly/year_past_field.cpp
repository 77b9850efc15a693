/*
 * Carries columns backward. For each table of the given year, each of its columns is added to the
 * tables of the same stem in every earlier year from 2003, with one unguarded ALTER per missing
 * column. Before each ALTER, qry_tmp checks systable for the table and syscolumns for the column.
 * The year's table list and each table's columns are read in full before any ALTER is sent.
 */
#include "yearly/year_past_field.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "yearly/year_copy.h"

#include <vector>

namespace yearly {

namespace {

constexpr int kFirstPastYear = 2003;

// Holds only what an ALTER … ADD writes. Nullability and key membership are not read, so no NULL
// clause and no key go with an added column.
struct PastColumn {
    QString name, coltype, length, scale, defaultText;
};

// True when the statement returns at least one row. Every pair is bound by name before the
// statement is opened.
bool hasRow(db::Query& q, const QString& sql, std::initializer_list<std::pair<QString, QString>> params) {
    form::Statement s(q, sql);
    for (const auto& [name, value] : params) s.bind(name, value);
    return !s.open().eof();
}

}  // namespace

void Add_PastField(form::TForm1& f, const QString& year) {
    bool ok = false;
    const int n = year.toInt(&ok);
    // Example: "20x1" fails toInt and stops here, before anything is read.
    if (!ok) throw form::RunError(QStringLiteral("'%1' is not a valid integer value").arg(year));

    QStringList yearTables;
    {
        form::Statement list(f.qry_Field,
                               QStringLiteral("select * from systable where table_name like :pattern order by table_name"));
        list.bind(QStringLiteral("pattern"), QStringLiteral("%") + year);
        for (db::Query& r = list.open(); !r.eof(); r.next()) yearTables << r.str("table_name");
    }

    for (const QString& table : yearTables) {
        f.ProcessMessages();
        f.lbl_info.caption = table;
        std::vector<PastColumn> columns;
        {
            form::Statement s(f.Qry_in, QStringLiteral("select * from syscolumns where tname = :tname"));
            s.bind(QStringLiteral("tname"), table);
            for (db::Query& r = s.open(); !r.eof(); r.next())
                columns.push_back({r.str("cname"), r.str("coltype"), r.str("length"), r.str("syslength"),
                                   r.str("default_value")});
        }

        for (const PastColumn& c : columns) {
            // Example: year "2011" and table "sh002011" try sh002003 through sh002010. A year of
            // 2003 or lower tries none.
            for (int x = kFirstPastYear; x < n; ++x) {
                const QString past = yearTableName(table, year, QString::number(x));
                if (!hasRow(f.qry_tmp, QStringLiteral("select * from systable where table_name = :tname"),
                            {{QStringLiteral("tname"), past}}))
                    continue;
                if (hasRow(f.qry_tmp, QStringLiteral("select * from syscolumns where tname = :tname and cname = :cname"),
                           {{QStringLiteral("tname"), past}, {QStringLiteral("cname"), c.name}}))
                    continue;
                QString sql = QStringLiteral("ALTER TABLE ") + past + QStringLiteral(" ADD ") + c.name + ' ' +
                              yearColumnType(c.coltype, c.length, c.scale);
                if (!c.defaultText.isEmpty()) sql += QStringLiteral(" default ") + c.defaultText;
                form::exec(f.qry_tmp, sql);
            }
        }
    }
}

void PastFieldBox(form::TForm1& f) { Add_PastField(f, f.edit(QStringLiteral("edtPastField")).text); }

}  // namespace yearly
