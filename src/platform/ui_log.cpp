/*
 * Turns what a Ui was asked to do into one line each: fixed words for the enums, then lines headed
 * box, notice, window, document or program. Every text in them goes through quoteForLog, so line
 * breaks and control characters cannot split a record, and a quote inside a text is escaped apart
 * from the line's own quotes.
 */
#include "platform/ui_log.h"

namespace platform {

QString uiWord(MsgType type) {
    switch (type) {
        case MsgType::Error: return QStringLiteral("error");
        case MsgType::Warning: return QStringLiteral("warning");
        case MsgType::Information: return QStringLiteral("information");
        case MsgType::Confirmation: return QStringLiteral("confirmation");
    }
    // Reached only by a value outside the enum, which gives an empty word.
    return {};
}

QString uiWord(Buttons buttons) {
    // Any value but YesNo reads as "ok".
    return buttons == Buttons::YesNo ? QStringLiteral("yesno") : QStringLiteral("ok");
}

QString uiWord(Answer answer) {
    switch (answer) {
        case Answer::Ok: return QStringLiteral("ok");
        case Answer::Yes: return QStringLiteral("yes");
        case Answer::No: return QStringLiteral("no");
    }
    return {};
}

QString quoteForLog(const QString& text) {
    QString out;
    // The reserve assumes no escapes; each escape grows the text past it.
    out.reserve(text.size() + 2);
    out += '"';
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\': out += QStringLiteral("\\\\"); break;
            case '"': out += QStringLiteral("\\\""); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            default:
                // Other control characters (a NUL among them) would not show, or break the line.
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    out += '"';
    return out;
}

QString quoteCutForLog(const QString& text, int shown) {
    // The cut is made before quoting, so escapes do not count toward `shown`: a 500-character text
    // with shown 80 gives its first 80 quoted, then "... (500 characters)".
    if (text.size() <= shown) return quoteForLog(text);
    return quoteForLog(text.left(shown)) + QStringLiteral("... (%1 characters)").arg(text.size());
}

QString boxLogLine(MsgType type, Buttons buttons, const QString& text, Answer answer) {
    // Several strings given to one arg call are put in a single pass, so a "%1" inside the box
    // text is left as it is.
    return QStringLiteral("box %1 %2 %3 -> %4")
        .arg(uiWord(type), uiWord(buttons), quoteForLog(text), uiWord(answer));
}

QString noticeLogLine(const QString& text) { return QStringLiteral("notice ") + quoteForLog(text); }

QString windowLogLine(const QString& caption, int width, int height) {
    // Concatenated rather than arg()-chained: a caption may itself hold "%2".
    return QStringLiteral("window ") + quoteForLog(caption) + ' ' + QString::number(width) + 'x' +
           QString::number(height);
}

QString documentLogLine(const QString& path) {
    return QStringLiteral("document ") + quoteForLog(path);
}

QString programLogLine(const QString& path, const QStringList& args) {
    QString line = QStringLiteral("program ") + quoteForLog(path);
    // Each argument is quoted by itself, so one holding spaces still reads as one argument.
    for (const QString& a : args) line += ' ' + quoteForLog(a);
    return line;
}

}  // namespace platform
