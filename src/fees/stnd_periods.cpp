#include "fees/stnd_periods.h"

#include "fees/stndrate.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include <QStringList>
#include <vector>

namespace fees {

namespace {

// A value set in the copy: the column, the text, and the grades it applies to (empty: all).
struct SetValue {
    QString column;
    QString value;
    QStringList grades;
};

struct Period {
    QString date;
    QStringList grades;
    std::vector<SetValue> values;
    std::vector<QStringList> trailing;  // each statement as its lines
};

QString valueFor(const Period& p, const QString& column, const QString& grade, bool* found) {
    for (const SetValue& v : p.values) {
        if (v.column == column && (v.grades.isEmpty() || v.grades.contains(grade))) {
            *found = true;
            return v.value;
        }
    }
    *found = false;
    return {};
}

void openPeriod(form::TForm1& f, const Period& p) {
    const QStringList& cols = stndrateColumns();

    // The period goes first, so a task never copies its own earlier rows.
    form::Statement(f.qry_Field, {QStringLiteral("DELETE FROM stndrate "),
                                    QStringLiteral(" WHERE xst_date = '%1' ").arg(p.date)})
        .exec();

    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral(":v%1").arg(i);
    const QString insertSql =
        QStringLiteral("INSERT INTO stndrate VALUES (%1)").arg(marks.join(QStringLiteral(", ")));

    for (const QString& grade : p.grades) {
        // The newest row on or before the period: a later period's rows are never copied
        // back into an earlier one.
        form::Statement fetch(f.qry_Field, {QStringLiteral("SELECT TOP 1 * FROM stndrate"),
                                              QStringLiteral(" WHERE xst_grade = :grade"),
                                              QStringLiteral("   AND xst_date <= :pdate"),
                                              QStringLiteral(" ORDER BY xst_date DESC")});
        fetch.bind(QStringLiteral("grade"), grade).bind(QStringLiteral("pdate"), p.date);
        db::Query& row = fetch.open();
        if (row.eof()) continue;  // a grade without rows gets none in the period

        form::Statement insert(f.qry_tmp, insertSql);
        insert.bind(QStringLiteral("v0"), p.date);
        for (int i = 1; i < cols.size(); ++i) {
            bool set = false;
            QString v = valueFor(p, cols[i], grade, &set);
            if (!set) v = row.str(cols[i]);      // a missing column ends the task here
            if (v.isNull()) v = QLatin1String("");  // a null is written back as an empty text
            insert.bind(QStringLiteral("v%1").arg(i), v);
        }
        insert.exec();
    }

    for (const QStringList& lines : p.trailing) {
        form::Statement s(f.qry_Field, lines.first());
        for (int i = 1; i < lines.size(); ++i) s.query().add(lines[i]);
        s.exec();
    }
}

const QStringList kGrades{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

}  // namespace

void Add_Stnd20090401(form::TForm1& f) {
    openPeriod(f, {QStringLiteral("20090401"),
                   kGrades,
                   {{QStringLiteral("xst_bb12"), QStringLiteral("4000000"), {}},
                    {QStringLiteral("xst_bb16"), QStringLiteral("14"), {}},
                    {QStringLiteral("xst_bb17"), QStringLiteral("14"), {}},
                    {QStringLiteral("xst_bb18"), QStringLiteral("14"), {}},
                    {QStringLiteral("xst_bb19"), QStringLiteral("14"), {}},
                    {QStringLiteral("xst_bh15"), QStringLiteral("1000"), {}}},
                   {}});
}

void Add_Stnd20090601(form::TForm1& f) {
    openPeriod(f, {QStringLiteral("20090601"),
                   kGrades,
                   {{QStringLiteral("xst_bh03"), QStringLiteral("10"), {}},
                    {QStringLiteral("xst_bh07"), QStringLiteral("10"), {}}},
                   {}});
}

void Add_Stnd20090701(form::TForm1& f) {
    openPeriod(f, {QStringLiteral("20090701"),
                   kGrades,
                   {{QStringLiteral("xst_bh03"), QStringLiteral("10"), {}},
                    {QStringLiteral("xst_bh07"), QStringLiteral("10"), {}},
                    {QStringLiteral("xst_bb11"), QStringLiteral("1"),
                     {QStringLiteral("2"), QStringLiteral("3")}}},
                   {{QStringLiteral("UPDATE stndrate SET xst_bh15 = '1500',"),
                     QStringLiteral(" xst_bh16 = '1000'"),
                     QStringLiteral(" WHERE xst_date = '20090701' ")}}});
}

void Add_Stnd2011(form::TForm1& f) {
    openPeriod(f, {QStringLiteral("20110101"),
                   kGrades + QStringList{QStringLiteral("4")},
                   {},
                   // Only the rows before 2011 lose the in-house amounts: a later period keeps its own.
                   {{QStringLiteral("UPDATE stndrate SET xst_bb14 = '',"),
                     QStringLiteral(" xst_bb15 = ''"), QStringLiteral(" WHERE xst_grade = '1'"),
                     QStringLiteral("   AND xst_date < '20110101'")},
                    {QStringLiteral("UPDATE stndrate SET xst_bb14 = '20000',"),
                     QStringLiteral(" xst_bb15 = '2100'"),
                     QStringLiteral(" WHERE xst_date = '20110101' "),
                     QStringLiteral("   AND xst_grade = '1'")}}});
}

}  // namespace fees
