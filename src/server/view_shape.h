// The shape of a view whose columns the catalogue alone gives: a select list of *, x.* and
// column references (each with or without an alias) over tables and views joined in its FROM
// clause. Its WHERE, GROUP BY, HAVING, ORDER BY and its joins' ON conditions name no column of
// the view, so a schema statement that leaves the columns it reads as they were leaves the
// view's columns so too, and those it changes are read from the catalogue, not compiled.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace server {

struct ViewShape {
    struct Source {
        QString table;
        QString alias;   // empty when none: the table's name qualifies its columns then
    };
    struct Item {
        enum Kind { Star, SourceStar, Column } kind = Column;
        QString qualifier;   // x of x.* and x.c
        QString column;
        QString alias;
    };
    QList<Source> sources;
    QList<Item> items;
    QStringList columnNames;   // CREATE VIEW v ( a, b ): empty when the view names none
};

// The shape of a view from its SQLite text (CREATE VIEW "v" [(...)] AS select ...); none for a
// view of any other form (an expression or subquery in its select list, a derived table, a
// NATURAL or USING join, a UNION, a WITH, DISTINCT ...).
std::optional<ViewShape> viewShapeOf(const QString& sqliteSql);

}  // namespace server
