// Stand-in password provider: the password comes from a setting, never from this code.
// TAVIX_DB_PASSWORD holds it; or TAVIX_DB_PASSWORD_FD names an open file the starting program
// handed over (how a program of this suite passes the password to the one it starts, never
// through the environment); or TAVIX_DB_PASSWORD_FILE names a regular file that only its
// owner may read or write, whose first line is the password. Root takes its file as OpenSSH
// takes a key file: never through a link at its end, and only where no folder on its way lets
// another user replace it. Returns an empty text when none gives one.
#include "platform/safe_walk.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxPassword = 4096;

// A line on stderr, headed by the name the program was started under, as its other lines are.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...) {
    flockfile(stderr);
    std::fprintf(stderr, "%s: PwdCall: ", program_invocation_short_name);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    funlockfile(stderr);
}

// A user as a person names it: "name (uid n)", or "uid n" for a uid without a name.
std::string userName(uid_t uid) {
    char buf[4096];
    struct passwd pw {};
    struct passwd* found = nullptr;
    const std::string id = "uid " + std::to_string(uid);
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found) return id;
    return std::string(found->pw_name) + " (" + id + ")";
}

// The text of an open regular file of this user from its start; false (with a message naming
// the cause and what to do) when it is anything else or too long.
bool readFrom(int fd, const char* what, std::string* text) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        say("%s refused: it is no regular file; the password file must be a regular file of this user that no one "
            "else may read or write (chmod 600)",
            what);
        return false;
    }
    // Another user's secret is not taken, not even by root: a mode cannot make it this user's.
    if (st.st_uid != ::geteuid()) {
        say("%s refused: it belongs to %s, not to this user %s, and a password file is read by its owner alone; "
            "start the program as its owner, or set TAVIX_DB_PASSWORD_FILE to a password file of this user's own "
            "that no one else may read (chmod 600)",
            what, userName(st.st_uid).c_str(), userName(::geteuid()).c_str());
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        say("%s refused: others may read or write it (mode %04o); make it this user's alone (chmod 600)", what,
            unsigned(st.st_mode & 07777));
        return false;
    }
    if (st.st_size > off_t(kMaxPassword)) {
        say("%s refused: longer than a password", what);
        return false;
    }
    char buf[kMaxPassword + 1];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text->append(buf, static_cast<size_t>(n));
        at += n;
        if (text->size() > kMaxPassword) {
            say("%s refused: longer than a password", what);
            return false;
        }
    }
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A password file as a person writes it: the password is its first line; blanks at the line's
// end are not part of it (an editor or an echo leaves them), nor are blank lines after it. Any
// other text after the first line, or a NUL byte anywhere, is refused by name, not taken for
// part of the password.
std::string firstLine(const std::string& text, const char* path) {
    // The password is handed on as a C string: a NUL would cut it short unseen.
    if (text.find('\0') != std::string::npos) {
        say("%s refused: it holds a NUL byte, which is no text; the password file holds the password alone, as text",
            path);
        return {};
    }
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    while (!line.empty() && blank(line.back())) line.pop_back();
    if (end != std::string::npos)
        for (size_t i = end; i < text.size(); ++i)
            if (text[i] != '\n' && !blank(text[i])) {
                say("%s refused: it holds more than one line; the password file holds the password alone, on its "
                    "first line",
                    path);
                return {};
            }
    if (line.empty()) say("%s refused: its first line holds no password", path);
    return line;
}

// Root's file, walked to one folder at a time: refused when it is a link, when a link on its
// way is not safe to follow, or when a folder on its way lets another user replace a name there
// (a sticky folder does not, above a name of root's). -1 when refused, said why.
int openRootsFile(const char* path) {
    platform::WalkOptions options;
    options.lastNoFollow = true;
    options.trusted = 0;
    const platform::Walked w = platform::walkPath(path, options);
    if (!w.ok()) {
        if (w.linkAtEnd)
            say("%s refused: it is a symbolic link; root takes its password file only as itself, never through a link "
                "(as OpenSSH takes a key file)",
                path);
        else if (!w.unsafe.empty())
            say("%s refused: %s", path, w.unsafe.c_str());
        else
            say("%s cannot be opened: %s", path, w.why().c_str());
        return -1;
    }
    if (!w.exposed.empty()) {
        say("%s refused: another user may replace names in the folder %s on its way (owned by %s, mode %04o); root's "
            "password file lies where root alone may write, as OpenSSH takes a key file",
            path, w.exposed.c_str(), platform::userText(w.exposedSt.st_uid).c_str(), unsigned(w.exposedSt.st_mode & 07777));
        return -1;
    }
    // What the walk reached, opened again: a FIFO or a device never, it could wait for good.
    if (!S_ISREG(w.st.st_mode)) return ::openat(w.folder.get(), w.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const std::string self = "/proc/self/fd/" + std::to_string(w.thing.get());
    return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Never blocks: a FIFO or a device named as the password file is refused, not waited on.
std::string readFile(const char* path) {
    const int fd = ::geteuid() == 0 ? openRootsFile(path) : ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (::geteuid() != 0) say("%s cannot be opened", path);
        return {};
    }
    std::string text;
    const bool read = readFrom(fd, path, &text);
    ::close(fd);
    return read ? firstLine(text, path) : std::string();
}

std::string readHandedOver(const char* fdText) {
    char* end = nullptr;
    const long fd = std::strtol(fdText, &end, 10);
    if (!*fdText || *end || fd < 3 || fd > 65535) {
        say("TAVIX_DB_PASSWORD_FD is not a file handle");
        return {};
    }
    // Before the secret is read, this process's memory and open files are closed to its own
    // user (/proc/<pid>/fd, /proc/<pid>/mem), and the handle goes once read: a process of the
    // site's user could otherwise read it there for the program's whole life.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Written by this program: the password as it was given, at most with a line end.
    std::string text;
    const bool read = readFrom(int(fd), "TAVIX_DB_PASSWORD_FD", &text);
    ::close(int(fd));
    ::unsetenv("TAVIX_DB_PASSWORD_FD");
    if (!read) return {};
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* PasswordCall() {
    static std::string value;
    if (const char* env = std::getenv("TAVIX_DB_PASSWORD")) {
        value = env;
        return value.c_str();
    }
    value.clear();
    if (const char* fd = std::getenv("TAVIX_DB_PASSWORD_FD"); fd && *fd) {
        value = readHandedOver(fd);
        return value.c_str();
    }
    const char* file = std::getenv("TAVIX_DB_PASSWORD_FILE");
    if (file && *file) value = readFile(file);
    else
        say("no password setting was found: set TAVIX_DB_PASSWORD_FILE to a file of yours holding the password "
            "that no one else may read (chmod 600), or TAVIX_DB_PASSWORD");
    return value.c_str();
}
