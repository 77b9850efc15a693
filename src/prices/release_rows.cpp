#include "prices/release_rows.h"

#include "form/common_routines.h"
#include "form/form1.h"

#include <QRegularExpression>

namespace prices {

namespace {

// Splits `text` at commas outside double quotes. False when a quote is left open or text
// follows a closing quote.
bool splitFields(const QString& text, int count, bool lastTakesRest, QStringList* out) {
    QStringList fields;
    qsizetype pos = 0;
    while (true) {
        if (lastTakesRest && fields.size() == count - 1) {
            QString rest = text.mid(pos).trimmed();
            if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
                rest = rest.mid(1, rest.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            fields << rest;
            break;
        }
        while (pos < text.size() && text.at(pos) == QLatin1Char(' ')) ++pos;
        QString field;
        if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
            qsizetype i = pos + 1;
            bool closed = false;
            for (; i < text.size(); ++i) {
                if (text.at(i) != QLatin1Char('"')) {
                    field += text.at(i);
                } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed) return false;
            pos = i + 1;
            while (pos < text.size() && text.at(pos) == QLatin1Char(' ')) ++pos;
            if (pos < text.size() && text.at(pos) != QLatin1Char(',')) return false;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(','), pos);
            field = (end < 0 ? text.mid(pos) : text.mid(pos, end - pos)).trimmed();
            if (field.contains(QLatin1Char('"'))) return false;
            pos = end < 0 ? text.size() : end;
        }
        fields << field;
        if (pos >= text.size()) break;
        ++pos;   // the comma
    }
    *out = fields;
    return true;
}

// The line and why go to stderr too, where a scheduler looks, as for every release list.
void refuse(form::TForm1& f, const form::ReleaseList& list, int line, const QString& reason) {
    f.WarnUndone(QStringLiteral("%1 파일(%2) %3번째 줄이 올바르지 않습니다: %4").arg(list.what, list.fileName).arg(line).arg(reason),
                 list.fileName, QStringLiteral("%1번째 줄: %2").arg(line).arg(reason));
}

}  // namespace

QList<FieldRow> ReadFieldRows(form::TForm1& f, const form::ReleaseList& list, int fieldCount, bool lastTakesRest,
                              const FieldCheck& check) {
    QList<FieldRow> rows;
    for (const form::ReleaseRow& r : form::ReadReleaseData(f, list)) {
        FieldRow row{r.code, {}, r.line};
        if (!splitFields(r.text, fieldCount, lastTakesRest, &row.fields) || row.fields.size() != fieldCount) {
            refuse(f, list, r.line, QStringLiteral("코드 뒤에 항목이 %1개여야 합니다").arg(fieldCount));
            return {};
        }
        const QString why = check ? check(row) : QString();
        if (!why.isEmpty()) {
            refuse(f, list, r.line, why);
            return {};
        }
        rows << row;
    }
    return rows;
}

QString WholeNumber(const QString& value, const char* what) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    return re.match(value).hasMatch() ? QString()
                                      : QStringLiteral("%1 '%2'이(가) 정수가 아닙니다").arg(QString::fromUtf8(what), value);
}

QString DecimalNumber(const QString& value, const char* what) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,7}(\\.[0-9]{1,2})?$"));
    return re.match(value).hasMatch() ? QString()
                                      : QStringLiteral("%1 '%2'이(가) 숫자가 아닙니다").arg(QString::fromUtf8(what), value);
}

QString FitsWidth(const QString& value, int width, const char* what) {
    if (value.isEmpty()) return QStringLiteral("%1이(가) 비어 있습니다").arg(QString::fromUtf8(what));
    if (form::TextWidth(value) > width)
        return QStringLiteral("%1 '%2'이(가) %3바이트보다 깁니다").arg(QString::fromUtf8(what), value).arg(width);
    return {};
}

}  // namespace prices
