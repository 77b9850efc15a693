#include "db/error_class.h"

#include <QRegularExpression>

#include <initializer_list>

namespace db {

namespace {

bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

bool isAny(const QString& s, std::initializer_list<const char*> states) {
    for (const char* st : states)
        if (s == QLatin1String(st)) return true;
    return false;
}

bool mentionsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

// States that say: exists already, not found, duplicate; or that the data says no to a
// row or a value (a key, NULL, a foreign key without its row, a value that does not fit its
// column).
bool refusalState(const QString& s) {
    return s.startsWith(QLatin1String("23")) ||   // integrity constraint violation
           isAny(s, {
               // ODBC 3 and ODBC 2: table or view, index, column exists already or is not found.
               "42S01", "42S02", "42S11", "42S12", "42S21", "42S22",
               "S0001", "S0002", "S0011", "S0012", "S0021", "S0022",
               // Right truncation, numeric value out of range, a text that is no value of the type.
               "22001", "22003", "22018",
               // SQL Anywhere's own: item exists already (-110), primary key column already defined
               // (-119), table already has a primary key (-112), table not found (-141), column not
               // found (-143), index not found (-183), foreign key not found (-145).
               "52010", "52009", "55013", "42W33", "52003", "52W03", "52W07",
           });
}

// The embedded server names no state for its refusals; its own words for them tell. Any
// other text it gives without a state (a syntax error, what it does not support, an internal
// error, a statement it could not carry out) is a failure.
bool serverRefusalText(QString m) {
    static const QRegularExpression fileLine(QStringLiteral(" \\(line \\d+ of the data file\\)$"));
    static const QRegularExpression words(QStringLiteral(
        "^(?:"
        // exists already
        "(?:Item|Trigger) '.*' already exists"
        "|Table '.*' already has a primary key"
        // not found; a key join finds no foreign key
        "|(?:Table|View|Index|Trigger|Procedure|Constraint) '.*' not found"
        "|Column '.*' not found(?: in table '.*')?"
        "|Foreign key '.*' for table '.*' not found"
        "|Primary key for table '.*' not found"
        "|There is no way to join '.*' to '.*'"
        "|Table '.*' has no primary key(?: or unique constraint on \\(.*\\))?"
        // duplicate
        "|Primary key (?:or unique index )?for table '.*' is not unique"
        "|Index '.*' for table '.*' would not be unique"
        "|Trigger '.*' of table '.*' fires .* with ORDER \\d+, as trigger '.*' does"
        // the data says no: NULL, a foreign key without its row, a value or a data file's row
        // that does not fit
        "|Column '.*' in table '.*' cannot be NULL"
        "|No primary key value for foreign key '.*' in table '.*'"
        "|Primary key for row in table '.*' is referenced by foreign key '.*' in table '.*'"
        "|Foreign key violated: .*"
        "|Right truncation of string data \\(column .*\\)"
        "|Cannot convert .*"
        "|Value .* out of range for destination.*"
        "|The row has \\d+ fields but table '.*' has \\d+ columns"
        // a data file that cannot be read as rows
        "|a quoted field is not closed"
        "|text follows a closing quote"
        "|the file is neither UTF-8 nor CP949 text"
        ")$"));
    m.remove(fileLine);
    return words.match(m).hasMatch();
}

// The generic states of a driver that names no better one: its words tell.
bool genericState(const QString& s) { return isAny(s, {"HY000", "S1000"}); }

// The driver's own words of a message, without the names it quotes and the paths it gives: a
// site's folder named "locked" or "readonly" says nothing of what went wrong.
QString driverWords(QString m) {
    static const QRegularExpression names(
        QStringLiteral("'[^']*'|\"[^\"]*\"|(?<!\\S)(?:[A-Za-z]:)?[/\\\\]\\S*|\\S*[/\\\\]\\S*[/\\\\]\\S*"));
    return m.replace(names, QStringLiteral(" "));
}

FailureKind kindByWords(QString m) {
    m = driverWords(m);
    if (mentionsAny(m, {"locked", "database is busy", "lock timeout", "blocking"})) return FailureKind::LockTimeout;
    if (mentionsAny(m, {"disk is full", "disk full", "no space"})) return FailureKind::DiskFull;
    if (mentionsAny(m, {"out of memory"})) return FailureKind::NoMemory;
    if (mentionsAny(m, {"I/O error", "disk i/o"})) return FailureKind::Io;
    if (mentionsAny(m, {"malformed", "not a database", "readonly", "read-only"})) return FailureKind::Damaged;
    if (mentionsAny(m, {"timeout", "timed out"})) return FailureKind::Timeout;
    if (mentionsAny(m, {"already exists", "not found", "no such table", "no such column", "has no column named", "no such index",
                        "duplicate", "not unique", "UNIQUE constraint failed", "NOT NULL constraint failed",
                        "FOREIGN KEY constraint failed"}))
        return FailureKind::Refusal;
    return FailureKind::Other;
}

FailureKind kindOf(const QString& state, const QString& message) {
    const QString s = state.trimmed().toUpper();
    // The embedded server gives every failure of its own a state (server/engine.h): a text
    // without one is a refusal in its words, or a statement it did not carry out.
    if (s.isEmpty()) return serverRefusalText(message) ? FailureKind::Refusal : FailureKind::Other;
    if (refusalState(s)) return FailureKind::Refusal;
    if (genericState(s)) return kindByWords(message);
    if (startsWithAny(s, {"08"})) return FailureKind::ConnectionLost;
    if (isAny(s, {"40001", "42W18"})) return FailureKind::LockTimeout;
    if (startsWithAny(s, {"HYT", "S1T"})) return FailureKind::Timeout;
    // SQL Anywhere rolls a statement back with 40W03 on a full disk and 40W04 on an I/O error.
    if (isAny(s, {"53100", "40W03"})) return FailureKind::DiskFull;
    if (isAny(s, {"53200", "HY001", "S1001"})) return FailureKind::NoMemory;
    if (s.startsWith(QLatin1String("53"))) {
        // SQL Anywhere's class 53 is a value of the wrong type or an operand that does not fit
        // (53018 "Cannot convert ..."), not the lack of resources it is elsewhere: a value that
        // does not convert is the data refused, as 22018 is; the rest its words tell.
        if (mentionsAny(message, {"cannot convert"})) return FailureKind::Refusal;
        const FailureKind k = kindByWords(message);
        return k == FailureKind::Refusal ? FailureKind::Other : k;
    }
    if (isAny(s, {"58030", "40W04"})) return FailureKind::Io;
    if (startsWithAny(s, {"58"})) return FailureKind::Damaged;
    if (isAny(s, {"57014", "HY008", "S1008"})) return FailureKind::Interrupted;
    return FailureKind::Other;
}

}  // namespace

ErrorClass classifyState(const QString& sqlState, const QString& message) {
    return kindOf(sqlState, message) == FailureKind::Refusal ? ErrorClass::Refusal : ErrorClass::Failure;
}

ErrorClass classify(const Error& e) { return classifyState(e.sqlState(), e.message()); }

bool isRefusal(const std::exception& e) {
    const auto* err = dynamic_cast<const Error*>(&e);
    return err && classify(*err) == ErrorClass::Refusal;
}

FailureKind failureKind(const Error& e) { return kindOf(e.sqlState(), e.message()); }

}  // namespace db
