// Widths and number types of the rows a statement writes. SQL Anywhere refuses a text longer
// than its column and a value its column's type cannot hold; SQLite stores anything, so the
// server checks the rows each data statement inserted or updated before it commits them.
#pragma once

#include "server/engine.h"

#include <string_view>
#include <vector>

namespace server {

// Length of a text as the server counts it: the bytes of the Korean double-byte code page,
// 1 for an ASCII character and 2 for any other.
int codePageLength(std::string_view utf8);
// A text too long for a column of `width` whose excess is blanks only: shortened to the width,
// as the server cuts it ("only blanks are cut" of string_rtruncation). False, unchanged, when
// other characters would go.
bool cutExcessBlanks(std::string_view& utf8, int width);

// Dates and times as the server converts texts to them: a date "YYYY-MM-DD", "YYYY/MM/DD" or
// "YYYYMMDD"; a time "HH:MM[:SS[.ffffff]]"; a timestamp a date, optionally followed by a blank
// or "T" and a time. Blanks around the text are allowed; the date must exist.
enum class DateKind { Date, Time, Timestamp };
// False for a type that is not a date or time type.
bool dateKindOf(const QString& type, DateKind* kind);
bool isDateText(std::string_view text, DateKind kind);
// Registers the SQL function __vix_isdate(value, kind) the row checks use.
void registerDateFunction(sqlite3* db);

// An SQL expression, true when the column's value does not fit the column (NULL when there is
// nothing to check for its type). `col` is the column as SQL text.
QString violationSql(const ColumnInfo& c, const QString& col);
// An SQL expression over a row of `t` (its columns named as in its table), true when the
// server refuses the row as it stands: a value its column cannot hold, or a CHECK that is
// false. Empty when the table has nothing to check.
QString rowRefusedSql(StatementContext& ctx, const TableInfo& t);
// The server's message for a value that does not fit; `row` names its row where it is known
// ("k = 2").
QString violationMessage(const ColumnInfo& c, const QString& tableName, const QVariant& value, const QString& row = {});

// Every value a column of type `from` holds (it passed from's check when it was written) passes
// the check of `to`. The value is copied as it is: a date type only into the same type, whose
// storage converts it alike.
bool typeFits(const ColumnInfo& from, const ColumnInfo& to);
// The value a row holds under `from`, written again under `to` as an INSERT of it writes it (SQL
// over the column `col`): a NUMERIC cut to the new scale, a date or time in the form the server
// keeps (a timestamp made a date loses its time), a NUMERIC made text with the digits of its
// scale; SQLite's affinity of the new column does the rest. Empty where writing the values
// again changes none of them.
QString storedConversionSql(const ColumnInfo& from, const ColumnInfo& to, const QString& col);
// A data statement of SQLite's text that writes one table from others' rows: an INSERT ...
// SELECT naming its columns, or an UPDATE ... FROM. Its columns that may receive a value that does
// not fit: those not filled from a column of a table whose declared type fits theirs (text as
// wide or narrower, a NUMERIC of no more whole digits and no more decimals, a narrower integer
// type; not null where theirs is not null; COALESCE of one with a constant that fits), and an INSERT's columns it leaves to a
// default. That column's values passed the same check when they were written. False when the
// statement is not of those shapes; `*columns` is then every column (empty), and a list of the
// one empty name when no column needs a check. `*table` is the table written.
bool columnsToCheck(StatementContext& ctx, const QString& sqliteText, QString* table, QStringList* columns);

// Collects the rows written while it lives (an update hook on the connection's handle) and
// checks them against the catalogue. Private tables are not watched. The rowids are kept as runs
// of consecutive ones. Up to kManyRows rows of a table they are checked in the order written;
// past it in rowid order, and past kManyRows runs (1 MB of them) the whole table is checked in
// one pass instead.
class RowCheck {
public:
    static constexpr size_t kManyRows = 65536;

    explicit RowCheck(StatementContext& ctx);
    ~RowCheck();
    // Throws Error for the first row that does not fit.
    void validate();

private:
    static void hook(void* self, int op, const char* schema, const char* table, long long rowid);
    StatementContext& ctx_;
    struct Changed {
        QByteArray schema, table;
        std::vector<std::pair<long long, long long>> runs;   // first and last rowid
        bool many = false;     // past kManyRows rows
        bool whole = false;    // past kManyRows runs: no rowid kept
        qint64 writes = 0;   // rows inserted or updated, also past kManyRows
    };
    std::vector<Changed> changed_;
};

}  // namespace server
