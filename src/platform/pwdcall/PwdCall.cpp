// Stand-in password provider: the password comes from a setting, never from this code.
// TAVIX_DB_PASSWORD holds it, or TAVIX_DB_PASSWORD_FILE names a file that only its owner may
// read or write. Returns an empty text when neither gives one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's text without its final line end, or empty when anyone but its owner (this user)
// may read or write it.
std::string readOwnerOnlyFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    const bool ownerOnly = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           (st.st_mode & 077) == 0 && st.st_uid == ::geteuid();
    if (!ownerOnly) {
        std::fprintf(stderr, "PwdCall: %s refused: it must be a file of this user that no one "
                             "else may read or write (chmod 600)\n", path);
    } else {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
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
    const char* file = std::getenv("TAVIX_DB_PASSWORD_FILE");
    if (file && *file) value = readOwnerOnlyFile(file);
    return value.c_str();
}
