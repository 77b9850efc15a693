// Stand-in password provider: the password comes from a setting, never from this code.
// TAVIX_DB_PASSWORD holds it; or TAVIX_DB_PASSWORD_FD names an open file the starting program
// handed over (how a program of this suite passes the password to the one it starts, never
// through the environment); or TAVIX_DB_PASSWORD_FILE names a regular file that only its
// owner may read or write. Returns an empty text when none gives one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxPassword = 4096;

// The text of an open regular file of this user from its start, without its final line end;
// empty (with a message) when it is anything else or too long.
std::string readFrom(int fd, const char* what) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
        std::fprintf(stderr, "PwdCall: %s refused: it must be a regular file of this user that no one "
                             "else may read or write (chmod 600)\n", what);
        return {};
    }
    if (st.st_size > off_t(kMaxPassword)) {
        std::fprintf(stderr, "PwdCall: %s refused: longer than a password\n", what);
        return {};
    }
    std::string text;
    char buf[kMaxPassword + 1];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        at += n;
        if (text.size() > kMaxPassword) return {};
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// Never blocks: a FIFO or a device named as the password file is refused, not waited on.
std::string readFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "PwdCall: %s cannot be opened\n", path);
        return {};
    }
    std::string text = readFrom(fd, path);
    ::close(fd);
    return text;
}

std::string readHandedOver(const char* fdText) {
    char* end = nullptr;
    const long fd = std::strtol(fdText, &end, 10);
    if (!*fdText || *end || fd < 3 || fd > 65535) {
        std::fprintf(stderr, "PwdCall: TAVIX_DB_PASSWORD_FD is not a file handle\n");
        return {};
    }
    return readFrom(int(fd), "TAVIX_DB_PASSWORD_FD");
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
        std::fprintf(stderr, "PwdCall: no password setting was found: set TAVIX_DB_PASSWORD_FILE to a file "
                             "of yours holding the password that no one else may read (chmod 600), or "
                             "TAVIX_DB_PASSWORD\n");
    return value.c_str();
}
