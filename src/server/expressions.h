// SQL Anywhere's expression rules on SQLite. SQLite evaluates most expressions as SQL Anywhere
// does, but not all: || treats NULL as the empty string, + of two strings concatenates, a
// string used as a number must be one, dates have their own arithmetic, IFNULL has three
// arguments, text comparisons ignore case, a zero divisor is an error, and the precedence of
// || and the bitwise operators differs. This pass parses the expressions of a data statement,
// types them from the catalogue, and rewrites those whose SQLite result would differ into calls
// of the functions of sa_functions.cpp. What the server cannot evaluate as SQL Anywhere does
// (a function it does not have, a date part whose rule is not certain) is refused, naming it.
//
// Only the expressions change: the rest of the statement (TOP, owners, KEY JOIN, ...) stays
// as written for the later rewrites of dml_rewrite.cpp. An expression of the select list that
// changes keeps its name as a column: it gets the text as written as its alias.
#pragma once

#include "server/engine.h"

#include <QList>
#include <QString>

namespace server {

// A row name a statement may use without naming it in a FROM clause: OLD and NEW of a
// trigger's row.
struct RowName {
    QString name;
    QString table;
    const TableInfo* info = nullptr;   // the table itself, when the catalogue does not hold it yet
};

// The statement (SELECT, INSERT, UPDATE or DELETE in SQL Anywhere's dialect) with its
// expressions made to evaluate on SQLite as on SQL Anywhere; the text itself when nothing
// differs. Throws Error for what the server refuses.
QString translateExpressions(StatementContext& ctx, const QString& sql, const QList<RowName>& rows = {});

// The type SQL Anywhere gives each item of a query's select list (its first SELECT), as a
// catalogue type word with width and scale; `star` for a * item, whose columns it does not
// count. A string computed by an expression is a long varchar here: its width is not worked out.
struct SelectItemType {
    bool star = false;
    QString type;
    int width = 0;
    int scale = 0;
};
QList<SelectItemType> selectListTypes(StatementContext& ctx, const QString& query);

// A search condition alone (a trigger's WHEN or IF), translated the same way.
QString translateCondition(StatementContext& ctx, const QString& condition, const QList<RowName>& rows = {});

}  // namespace server
