#include "server/ddl_parse.h"

#include "server/decimal_functions.h"
#include "server/sa_functions.h"

#include <QRegularExpression>

namespace server {

const Token& Parser::peek(int k) const {
    static const Token none;
    return i_ + k < t_.size() ? t_[i_ + k] : none;
}

const Token& Parser::next() {
    if (i_ >= t_.size()) syntaxError();
    return t_[i_++];
}

bool Parser::accept(const char* kw) {
    if (peekIs(kw)) {
        ++i_;
        return true;
    }
    return false;
}

void Parser::expect(const char* kw) {
    if (!accept(kw)) syntaxError();
}

bool Parser::acceptPunct(const char* p) {
    if (peekPunct(p)) {
        ++i_;
        return true;
    }
    return false;
}

void Parser::expectPunct(const char* p) {
    if (!acceptPunct(p)) syntaxError();
}

QString Parser::name(const char*) {
    if (i_ >= t_.size() || !t_[i_].isName()) syntaxError();
    return t_[i_++].value();
}

QualifiedName Parser::qualifiedName(const char* what) {
    QualifiedName q;
    q.name = name(what);
    if (acceptPunct(".")) {
        q.owner = q.name;
        q.name = name(what);
        if (q.owner.compare(QLatin1String("DBA"), Qt::CaseInsensitive) != 0 &&
            q.owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("User '%1' not found").arg(q.owner));
    }
    return q;
}

QString Parser::parenthesized() {
    expectPunct("(");
    QStringList words;
    for (int depth = 1;;) {
        const Token& t = next();
        if (t.isPunct("(")) ++depth;
        else if (t.isPunct(")") && --depth == 0) break;
        words << t.text;
    }
    if (words.isEmpty()) syntaxError();
    return words.join(' ');
}

std::optional<CheckInfo> parseCheck(Parser& p) {
    CheckInfo c;
    const int start = p.position();
    if (p.accept("constraint")) {
        c.name = p.name("constraint name");
        if (!p.peekIs("check")) {
            p.seek(start);
            return std::nullopt;
        }
    }
    if (!p.accept("check")) return std::nullopt;
    c.condition = p.parenthesized();
    return c;
}

QStringList Parser::nameList() {
    QStringList out;
    expectPunct("(");
    do {
        out << name("column name");
    } while (acceptPunct(","));
    expectPunct(")");
    return out;
}

void Parser::expectEnd() {
    acceptPunct(";");
    if (i_ < t_.size()) syntaxError();
}

void Parser::syntaxError() const {
    if (i_ < t_.size())
        ctx_.fail(QStringLiteral("Syntax error near '%1'").arg(t_[i_].text));
    ctx_.fail(QStringLiteral("Syntax error near end of statement"));
}

namespace {

int readInt(Parser& p) {
    const Token& t = p.next();
    bool ok = false;
    const int v = t.text.toInt(&ok);
    if (t.kind != TokenKind::Number || !ok || v < 0) p.syntaxError();
    return v;
}

}  // namespace

bool parseType(Parser& p, ColumnInfo& c) {
    auto width = [&](int defaultWidth) {
        c.width = defaultWidth;
        if (p.acceptPunct("(")) {
            c.width = readInt(p);
            // A width in characters (n CHAR) is not the width the server keeps (bytes).
            if (p.peekIs("char") || p.peekIs("character"))
                p.fail(QStringLiteral("%1(n CHAR) is not supported by the embedded server").arg(c.type.toUpper()));
            p.expectPunct(")");
            if (c.width < 1 || c.width > 32767) p.fail(QStringLiteral("Invalid column width %1").arg(c.width));
        }
    };
    auto fixed = [&](const char* type, int bytes) {
        c.type = QString::fromLatin1(type);
        c.width = bytes;
        c.scale = 0;
        // The server takes no width after these types.
        if (p.peekPunct("(")) p.syntaxError();
    };
    if (p.accept("char") || p.accept("character")) {
        if (p.accept("varying")) c.type = QStringLiteral("varchar");
        else c.type = QStringLiteral("char");
        width(1);
    } else if (p.accept("varchar")) {
        c.type = QStringLiteral("varchar");
        width(1);
    } else if (p.peekIs("long") && (p.peekIs("varchar", 1))) {
        p.next();
        p.next();
        fixed("long varchar", 32767);
    } else if (p.accept("integer") || p.accept("int")) {
        fixed("integer", 4);
    } else if (p.accept("smallint")) {
        fixed("smallint", 2);
    } else if (p.accept("tinyint")) {
        fixed("tinyint", 1);
    } else if (p.accept("bigint")) {
        fixed("bigint", 8);
    } else if (p.accept("numeric") || p.accept("decimal") || p.accept("dec")) {
        c.type = QStringLiteral("numeric");
        c.width = 30;
        c.scale = 6;
        if (p.acceptPunct("(")) {
            c.width = readInt(p);
            c.scale = 0;
            if (p.acceptPunct(",")) c.scale = readInt(p);
            p.expectPunct(")");
            if (c.width < 1 || c.width > 127 || c.scale > c.width)
                p.fail(QStringLiteral("Invalid precision or scale"));
        }
    } else if (p.accept("time")) {
        fixed("time", 8);
    } else if (p.accept("datetime")) {
        fixed("datetime", 8);
    } else if (p.accept("timestamp")) {
        fixed("timestamp", 8);
    } else if (p.accept("date")) {
        fixed("date", 4);
    } else if (p.accept("double")) {
        fixed("double", 8);
    } else if (p.accept("float") || p.accept("real")) {
        fixed("float", 4);
    } else {
        // SQL Anywhere's other types, named in the refusal rather than as a syntax error.
        static const char* const others[] = {"bit", "binary", "varbinary", "image", "text", "ntext", "nchar",
                                             "nvarchar", "uniqueidentifier", "uniqueidentifierstr", "money",
                                             "smallmoney", "smalldatetime", "datetimeoffset", "xml", "unsigned",
                                             "varbit", "st_geometry"};
        const bool longType = p.peekIs("long") && (p.peekIs("binary", 1) || p.peekIs("nvarchar", 1) || p.peekIs("varbit", 1));
        for (const char* o : others)
            if (p.peekIs(o) || longType)
                p.fail(QStringLiteral("The type %1 is not supported by the embedded server")
                           .arg(longType ? QStringLiteral("LONG ") + p.peek(1).text.toUpper() : p.peek().text.toUpper()));
        return false;
    }
    return true;
}

namespace {

// DEFAULT's value, as the catalogue keeps it.
QString parseDefault(Parser& p) {
    const Token& t = p.peek();
    if (t.kind == TokenKind::String) {
        p.next();
        return t.text;
    }
    if (t.isPunct("-") || t.isPunct("+")) {
        p.next();
        const Token& n = p.next();
        if (n.kind != TokenKind::Number) p.syntaxError();
        return t.text + n.text;
    }
    if (t.kind == TokenKind::Number) {
        p.next();
        return t.text;
    }
    if (p.accept("autoincrement")) return QStringLiteral("autoincrement");
    if (p.accept("null")) return QStringLiteral("NULL");
    if (p.accept("timestamp")) return QStringLiteral("timestamp");
    if (p.accept("current")) {
        if (p.accept("time")) return QStringLiteral("current time");
        if (p.accept("timestamp")) return QStringLiteral("current timestamp");
        if (p.accept("date")) return QStringLiteral("current date");
        p.fail(QStringLiteral("The default CURRENT %1 is not supported by the embedded server").arg(p.peek().text.toUpper()));
    }
    if (p.peekIs("global")) p.fail(QStringLiteral("The default GLOBAL AUTOINCREMENT is not supported by the embedded server"));
    if (p.peekIs("identity")) p.fail(QStringLiteral("IDENTITY is not supported by the embedded server"));
    if (p.peekIs("user") || p.peekIs("last") || p.peekIs("utc"))
        p.fail(QStringLiteral("The default %1 is not supported by the embedded server").arg(p.peek().text.toUpper()));
    p.syntaxError();
}

}  // namespace

void parseColumnAttributes(Parser& p, ColumnDef& def) {
    for (;;) {
        if (p.accept("null")) {
            def.column.nullable = true;
            def.nullWritten = true;
        } else if (p.peekIs("not") && p.peekIs("null", 1)) {
            p.next();
            p.next();
            def.column.nullable = false;
            def.nullWritten = true;
        } else if (p.accept("default")) {
            def.column.defaultText = parseDefault(p);
            if (*def.column.defaultText == QLatin1String("NULL")) def.column.defaultText.reset();  // no default
            def.defaultWritten = true;
        } else if (p.peekIs("primary") && p.peekIs("key", 1)) {
            p.next();
            p.next();
            def.primaryKey = true;
        } else if (p.accept("unique")) {
            def.unique = true;
        } else if (p.peekIs("compute")) {
            p.fail(QStringLiteral("A computed column (COMPUTE) is not supported by the embedded server"));
        } else if (p.peekIs("identity")) {
            p.fail(QStringLiteral("IDENTITY is not supported by the embedded server"));
        } else if (std::optional<CheckInfo> c = parseCheck(p)) {
            c->column = def.column.name;
            def.checks << *c;
        } else if (p.peekIs("constraint")) {
            p.fail(QStringLiteral("This constraint on a column is not supported by the embedded server"));
        } else if (p.peekIs("references")) {
            p.fail(QStringLiteral("A foreign key on a column (REFERENCES) is not supported by the embedded server (add it "
                                  "with ALTER TABLE)"));
        } else {
            break;
        }
    }
    // An autoincrement column never holds NULL.
    if (def.column.autoincrement() && !def.nullWritten) def.column.nullable = false;
}

bool parseDefaultChange(Parser& p, ColumnDef& def) {
    if (p.peekIs("set") && p.peekIs("default", 1)) {
        p.next();
        p.next();
        def.column.defaultText = parseDefault(p);
        if (*def.column.defaultText == QLatin1String("NULL")) def.column.defaultText.reset();
    } else if (p.peekIs("drop") && p.peekIs("default", 1)) {
        p.next();
        p.next();
        def.column.defaultText.reset();
    } else {
        return false;
    }
    def.defaultWritten = true;
    return true;
}

ColumnDef parseColumnDef(Parser& p) {
    ColumnDef def;
    def.column.name = p.name("column name");
    if (!parseType(p, def.column)) p.syntaxError();
    def.typeWritten = true;
    parseColumnAttributes(p, def);
    return def;
}

bool defaultConverts(const ColumnInfo& c) {
    if (!c.defaultText) return true;
    const QString d = *c.defaultText;
    if (!d.startsWith('\'')) return true;  // keywords and numbers are checked by the parser
    const QString raw = decodeStringLiteral(d.mid(1, d.size() - 2));
    const QString value = raw.trimmed();
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (c.type == QLatin1String("integer") || c.type == QLatin1String("smallint") ||
        c.type == QLatin1String("tinyint") || c.type == QLatin1String("bigint"))
        return raw.isEmpty() || integer.match(value).hasMatch();  // '' is 0
    if (c.type == QLatin1String("numeric") || c.type == QLatin1String("double") || c.type == QLatin1String("float"))
        return number.match(value).hasMatch();
    return true;
}

void checkDefaultFits(const StatementContext& ctx, const ColumnInfo& c) {
    if (!c.defaultText) return;
    const QString d = *c.defaultText;
    const bool numeric = c.type == QLatin1String("integer") || c.type == QLatin1String("smallint") ||
                         c.type == QLatin1String("tinyint") || c.type == QLatin1String("bigint") ||
                         c.type == QLatin1String("numeric");
    const bool timeLike = c.type == QLatin1String("time") || c.type == QLatin1String("timestamp") ||
                          c.type == QLatin1String("datetime") || c.type == QLatin1String("date");
    if (c.autoincrement() && !numeric)
        ctx.fail(QStringLiteral("AUTOINCREMENT is allowed only on a number column ('%1')").arg(c.name));
    if (d.startsWith(QLatin1String("current")) || d == QLatin1String("timestamp")) {
        if (!timeLike && !c.isText())
            ctx.fail(QStringLiteral("Cannot convert '%1' to a %2 (column '%3')").arg(d, c.type, c.name));
    }
    if (!d.startsWith('\'') && !c.autoincrement() && d != QLatin1String("NULL") &&
        !d.startsWith(QLatin1String("current")) && d != QLatin1String("timestamp") && timeLike)
        ctx.fail(QStringLiteral("Cannot convert %1 to a %2 (column '%3')").arg(d, c.type, c.name));
    // A NUMERIC default the rows could not hold exactly, at the column's scale.
    if (c.type == QLatin1String("numeric") || c.type == QLatin1String("decimal")) {
        const QString text = decimalAtScale(d.startsWith('\'') ? decodeStringLiteral(d.mid(1, d.size() - 2)).trimmed() : d, c.scale);
        if (const std::optional<platform::Decimal> v = platform::Decimal::fromText(text.toStdString());
            v && v->significantDigits() > kKeptDigits && !(v->toInt64() && !text.contains('.')))
            ctx.fail(tooManyDigits(QString::fromStdString(v->trimmed().text())));
    }
}

}  // namespace server
