#include "platform/headless_ui.h"

#include "platform/private_files.h"
#include "platform/run_report.h"
#include "platform/site_user.h"
#include "platform/ui_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::optional<Answer> answerWord(const QString& w) {
    if (w.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0) return Answer::Ok;
    if (w.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) return Answer::Yes;
    if (w.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) return Answer::No;
    return std::nullopt;
}

// Whether something else stands at `path` than the open file `fd` (a link there always does).
// A path this user may not reach any more (a run started as root that became the site's user)
// still names the file opened there.
bool replacedMeanwhile(const QString& path, int fd) {
    struct stat named {}, open {};
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0) return errno != EACCES;
    return ::fstat(fd, &open) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino;
}

// The program's exit codes that this Ui can end it with (README "Exit codes").
constexpr int kExitCodeJobFailed = 2;
// How much of a refused script line its message shows.
constexpr int kShownLine = 200;

[[noreturn]] void exitProcess(int code) {
    std::fflush(nullptr);
    // The window and the connections are not torn down: every statement is already committed.
    std::_Exit(code);
}

}  // namespace

HeadlessUi::HeadlessUi(const QString& scriptPath, std::function<void(int)> exitHandler)
    : scriptPath_(scriptPath),
      logPath_(scriptPath + QStringLiteral(".log")),
      exit_(exitHandler ? std::move(exitHandler) : std::function<void(int)>(exitProcess)) {
    // A FIFO or a device is refused at once: it could keep the run waiting, or never end. A
    // link on its way is followed only where safe: a run started as root reads it as root.
    QFile f;
    if (!openRegularRead(f, scriptPath_)) {
        reportToStderr(scriptPath_ + QStringLiteral(": cannot read the UI script (it must be a readable regular file)"));
        exit_(3);
        throw std::runtime_error("UI script unreadable");
    }
    parse(f.readAll());
    // A run started as root makes a new log once it works as the site's user (userSettled),
    // so that the programs it starts, as that user, write to it too; a link or a folder in its
    // place is refused before anything runs all the same.
    struct stat st {};
    if (::geteuid() == 0 && ::lstat(QFile::encodeName(logPath_).constData(), &st) != 0 && errno == ENOENT) return;
    openLog();
}

void HeadlessUi::openLog() {
    // The log stays open from here on: it is written to whatever path this user can reach later.
    auto log = std::make_unique<QFile>(logPath_);
    QString error;
    if (!openPrivateAppend(*log, &error)) {
        if (workingAsSiteUser())
            error += QStringLiteral(" (a run started as root writes its UI script's log as the site's user, %1: put the "
                                    "script in a folder that user may write)")
                         .arg(userName(::geteuid()));
        reportToStderr(logPath_ + QStringLiteral(": ") + error);
        exit_(3);
        throw std::runtime_error("UI log refused");
    }
    log_ = std::move(log);
}

void HeadlessUi::userSettling() {
    // Only a log in another user's folder waits: a file of root's there would keep that user out.
    struct stat folder {};
    const QByteArray at = QFile::encodeName(QFileInfo(logPath_).absolutePath());
    if (!log_ && ::stat(at.constData(), &folder) == 0 && folder.st_uid != ::geteuid()) logDeferred_ = true;
}

void HeadlessUi::userSettled() {
    logDeferred_ = false;
    if (!log_) openLog();
}

HeadlessUi::~HeadlessUi() = default;

std::unique_ptr<HeadlessUi> HeadlessUi::fromEnvironment() {
    const QString path = qEnvironmentVariable("TAVIX_UI_SCRIPT");
    if (path.isEmpty()) return nullptr;
    return std::make_unique<HeadlessUi>(path);
}

void HeadlessUi::parse(const QByteArray& content) {
    const QStringList raw = QString::fromUtf8(content).split('\n');
    for (int i = 0; i < raw.size(); ++i) {
        QString src = raw[i];
        if (src.endsWith('\r')) src.chop(1);
        const QString t = src.trimmed();
        if (t.isEmpty() || t.startsWith('#')) continue;
        const int lineNo = i + 1;
        const QStringList w = t.split(' ', Qt::SkipEmptyParts);
        const QString verb = w[0].toLower();
        Line line;
        line.source = t;
        auto bad = [&]() {
            fail(QStringLiteral("line %1 not understood: %2").arg(lineNo).arg(quoteCutForLog(t, kShownLine)));
        };
        if (const auto a = answerWord(verb); a && w.size() == 1) {
            line.kind = Line::Kind::Answer;
            line.answer = *a;
        } else if (verb == "default") {
            const auto d = w.size() == 2 ? answerWord(w[1]) : std::nullopt;
            if (!d) bad();
            line.kind = Line::Kind::Default;
            line.answer = *d;
        } else {
            line.kind = Line::Kind::Action;
            ScriptAction& act = line.action;
            act.line = lineNo;
            if ((verb == "tick" || verb == "untick" || verb == "click") && w.size() == 2) {
                act.kind = verb == "tick" ? ScriptAction::Kind::Tick
                         : verb == "untick" ? ScriptAction::Kind::Untick
                                            : ScriptAction::Kind::Click;
                act.name = w[1];
            } else if ((verb == "tick" || verb == "untick") && w.size() == 3) {
                // A grid row: the grid's name and the row's number.
                bool ok = false;
                act.row = w[2].toInt(&ok);
                if (!ok || act.row < 1) bad();
                act.kind = verb == "tick" ? ScriptAction::Kind::Tick : ScriptAction::Kind::Untick;
                act.name = w[1];
            } else if (verb == "tab" && w.size() == 2) {
                act.kind = ScriptAction::Kind::Tab;
                act.name = w[1];
            } else if (verb == "set" && w.size() >= 2) {
                // The text is the rest of the line after the name and one blank, as written.
                static const QRegularExpression re(QStringLiteral("^\\s*\\S+\\s+(\\S+)(?: (.*))?$"));
                const QRegularExpressionMatch m = re.match(src);
                act.kind = ScriptAction::Kind::Set;
                act.name = m.captured(1);
                act.text = m.captured(2);
            } else if (verb == "key" && w.size() == 2 &&
                       (w[1].compare("F9", Qt::CaseInsensitive) == 0 ||
                        w[1].compare("F12", Qt::CaseInsensitive) == 0)) {
                act.kind = ScriptAction::Kind::Key;
                act.name = w[1].toUpper();
            } else if (verb == "close" && w.size() == 1) {
                act.kind = ScriptAction::Kind::Close;
            } else {
                bad();
            }
        }
        lines_.push_back(line);
    }
}

void HeadlessUi::append(const QString& line) const {
    QString error;
    const QByteArray bytes = (line + '\n').toUtf8();
    // Something else put in the log's place meanwhile is opened by its name again. A run
    // started as root that ends before it works as the site's user makes none (stderr says it
    // all): root's log would keep that user out of it.
    if (logDeferred_) {
    } else if (!log_ || replacedMeanwhile(logPath_, log_->handle())) {
        auto f = std::make_unique<QFile>(logPath_);
        if (openPrivateAppend(*f, &error)) log_ = std::move(f);
        else log_.reset();
    }
    // A line the log does not take (made a folder meanwhile, disk full) is named, never dropped.
    if (log_ && (log_->write(bytes) != bytes.size() || !log_->flush())) error = log_->errorString();
    if (!error.isEmpty())
        reportToStderr(logPath_ + QStringLiteral(": ") + error);
}

void HeadlessUi::fail(const QString& message, int code) {
    append(QStringLiteral("error ") + message);
    reportToStderr(scriptPath_ + QStringLiteral(": ") + message);
    exit_(code);
    throw std::runtime_error(message.toStdString());
}

Answer HeadlessUi::messageBox(MsgType type, const QString& text, Buttons buttons) {
    while (cursor_ < lines_.size() && lines_[cursor_].kind == Line::Kind::Default)
        standing_ = lines_[cursor_++].answer;
    const QString box = uiWord(type) + ' ' + uiWord(buttons) + ' ' + quoteForLog(text);
    const std::optional<int> ending = std::exchange(jobEnd_, std::nullopt);
    // An error box ends the job as failed and a closing box follows a job that ended, whatever
    // the script holds for them: without an answer that fits, each ends the program with the
    // code of what the job did, not with the script's.
    const bool errorBox = type == MsgType::Error && buttons == Buttons::Ok;
    const bool closingBox = ending && !errorBox && buttons == Buttons::Ok;
    const bool undoneBox = undone_ && !errorBox && buttons == Buttons::Ok;
    const int unanswered = errorBox     ? haltCode_.value_or(kExitCodeJobFailed)
                           : closingBox ? *ending
                           : undoneBox  ? kEndUndone
                                        : haltCode_.value_or(3);
    // What the box tells of, named where the script has no answer for it.
    const QString undoneSaid = undoneBox ? QStringLiteral("the job left work undone, %1; ").arg(*undone_) : QString();
    std::optional<Answer> answer;
    if (cursor_ < lines_.size() && lines_[cursor_].kind == Line::Kind::Answer) {
        const Line& l = lines_[cursor_++];
        const bool fits = buttons == Buttons::Ok ? l.answer == Answer::Ok : l.answer != Answer::Ok;
        if (!fits)
            fail(QStringLiteral("%1answer \"%2\" does not fit the box %3").arg(undoneSaid, l.source, box), unanswered);
        answer = l.answer;
    } else if (standing_) {
        if (buttons == Buttons::Ok) answer = Answer::Ok;
        else if (*standing_ != Answer::Ok) answer = standing_;
    }
    if (!answer) {
        if (errorBox) fail(QStringLiteral("no answer left for the error box ") + box, unanswered);
        if (closingBox)
            fail((*ending == kEndDone ? QStringLiteral("the job ended; no answer left for its closing box ")
                                      : QStringLiteral("the job ended with work left undone; no answer left for its box ")) +
                     box,
                 unanswered);
        if (undoneBox) fail(undoneSaid + QStringLiteral("no answer left for its box ") + box, unanswered);
        fail(QStringLiteral("no answer left for the box ") + box, unanswered);
    }
    append(boxLogLine(type, buttons, text, *answer));
    return *answer;
}

void HeadlessUi::haltBox(const QString& text, int exitCode) {
    haltCode_ = exitCode;
    messageBox(MsgType::Error, text, Buttons::Ok);
    haltCode_.reset();
}

void HeadlessUi::goOnBox(const QString& text) {
    while (cursor_ < lines_.size() && lines_[cursor_].kind == Line::Kind::Default)
        standing_ = lines_[cursor_++].answer;
    QString line = boxLogLine(MsgType::Error, Buttons::Ok, text, Answer::Ok);
    if (cursor_ < lines_.size() && lines_[cursor_].kind == Line::Kind::Answer && lines_[cursor_].answer == Answer::Ok)
        ++cursor_;
    else if (!standing_)
        line += QStringLiteral(" (no answer in the script; the run goes on)");
    append(line);
}

void HeadlessUi::undoneBox(MsgType type, const QString& text, const QString& undone) {
    undone_ = undone;
    messageBox(type, text, Buttons::Ok);
    undone_.reset();
}

void HeadlessUi::processMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void HeadlessUi::notice(const QString& text) { append(noticeLogLine(text)); }

void HeadlessUi::openDocument(const QString& path) { append(documentLogLine(path)); }

void HeadlessUi::closeMainWindow() {
    if (closed_) return;
    closed_ = true;
    append(QStringLiteral("close"));
}

void HeadlessUi::windowShown(const QString& caption, int width, int height) {
    append(windowLogLine(caption, width, height));
}

void HeadlessUi::programStarted(const QString& path, const QStringList& args) {
    append(programLogLine(path, args));
}

bool HeadlessUi::runActions(const std::function<bool(const ScriptAction&)>& apply) {
    if (applying_) return !closed_;
    applying_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{applying_};
    while (cursor_ < lines_.size() && !closed_) {
        const Line line = lines_[cursor_++];
        if (line.kind == Line::Kind::Answer) continue;
        if (line.kind == Line::Kind::Default) {
            standing_ = line.answer;
            continue;
        }
        jobEnd_.reset();
        append(QStringLiteral("action ") + line.source);
        if (!apply(line.action))
            fail(QStringLiteral("line %1: no component for: %2").arg(line.action.line).arg(quoteCutForLog(line.source, kShownLine)));
        if (line.action.kind == ScriptAction::Kind::Close) closeMainWindow();
    }
    return !closed_;
}

void HeadlessUi::runLeadingActions(const std::function<bool(const ScriptAction&)>& takes,
                                   const std::function<void(const ScriptAction&)>& apply) {
    while (cursor_ < lines_.size()) {
        const Line& line = lines_[cursor_];
        if (line.kind != Line::Kind::Action || !takes(line.action)) return;
        ++cursor_;
        append(QStringLiteral("action ") + line.source);
        apply(line.action);
        if (line.action.kind == ScriptAction::Kind::Close) return;
    }
}

}  // namespace platform
