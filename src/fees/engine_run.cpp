#include "fees/engine_run.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace fees {

void CalRun::errorOnce(const QString& text) {
    if (shown_.contains(text)) return;
    shown_.insert(text);
    ui.messageBox(platform::MsgType::Error, text, platform::Buttons::Ok);
}

std::optional<int> wholeNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i].unicode() - '0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

std::optional<double> decimalNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t)
        if (!(c.isDigit() || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

int needWhole(const QString& text, const QString& what) {
    const std::optional<int> v = wholeNumber(text);
    if (!v) throw CalFailure(QStringLiteral("%1: '%2' is not a valid integer value").arg(what, text));
    return *v;
}

double needDecimal(const QString& text, const QString& what) {
    const std::optional<double> v = decimalNumber(text);
    if (!v) throw CalFailure(QStringLiteral("%1: '%2' is not a valid floating point value").arg(what, text));
    return *v;
}

}  // namespace fees
