/* A race seam for the tests, never built into the program: preloaded (LD_PRELOAD), it lets the
 * site's other user win every race. Right before the program makes a name in the site's folders
 * (an open that may create, a folder), enters one (each step of a walk, an open of a folder),
 * or changes one by its name (the target of a rename, a removal, a mode, an owner, a length), it
 * asks a helper process running as the site's user (plant_helper) to put a link at that name, in
 * place of whatever stood there; right after the call it asks the helper to take the link back
 * and put back what stood there. The link is the site user's: a symbolic link, or a hard link of
 * a file outside the site taken from a pool (plant_helper says which).
 *   VIX_PLANT_SITE    the site's folder, links resolved; names below it are raced
 *   VIX_PLANT_SOCKET  the helper's socket
 *   VIX_PLANT_AT      the race to win, counted from 1 over this process's calls on site names;
 *                     unset or 0: none, the calls are only counted
 *   VIX_PLANT_LOG     a file each call is appended to, as "<n> <call> <path>"; opened when the
 *                     library loads, before the program gives up any right */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static long calls;
static int logFd = -1;
static int helperFd = -1;

__attribute__((constructor)) static void openLog(void) {
    const char* log = getenv("VIX_PLANT_LOG");
    if (log && *log) logFd = NEXT(open)(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

/* The absolute path of `path` as a call names it: relative to `dirfd` or the working folder. */
static int absolute(int dirfd, const char* path, char* out, size_t size) {
    if (!path) return 0;
    if (path[0] == '/') return snprintf(out, size, "%s", path) < (int)size;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) return 0;
    } else {
        char self[64];
        snprintf(self, sizeof self, "/proc/self/fd/%d", dirfd);
        const ssize_t n = readlink(self, base, sizeof base - 1);
        if (n <= 0) return 0;
        base[n] = '\0';
    }
    return snprintf(out, size, "%s/%s", base, path) < (int)size;
}

/* The name a call stands for in the site, its folder's links resolved, in `out`; 0 when it is
 * not below the site's folder. */
static int siteName(int dirfd, const char* path, char* out, size_t size) {
    const char* site = getenv("VIX_PLANT_SITE");
    char abs[PATH_MAX], copy[PATH_MAX], copy2[PATH_MAX], folder[PATH_MAX];
    if (!site || !*site || !absolute(dirfd, path, abs, sizeof abs)) return 0;
    strcpy(copy, abs);
    strcpy(copy2, abs);
    if (!realpath(dirname(copy), folder)) return 0;
    const size_t n = strlen(site);
    if (strncmp(folder, site, n) != 0 || (folder[n] != '\0' && folder[n] != '/')) return 0;
    const char* name = basename(copy2);
    if (!strcmp(name, ".") || !strcmp(name, "..") || !*name) return 0;
    return snprintf(out, size, "%s/%s", folder, name) < (int)size;
}

/* One request to the helper, "<verb> <path>", answered by a line. */
static void ask(const char* verb, const char* path) {
    const int saved = errno;
    if (helperFd < 0) {
        const char* socketPath = getenv("VIX_PLANT_SOCKET");
        struct sockaddr_un addr = {.sun_family = AF_UNIX};
        if (!socketPath || strlen(socketPath) >= sizeof addr.sun_path) return;
        strcpy(addr.sun_path, socketPath);
        helperFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (helperFd < 0 || connect(helperFd, (struct sockaddr*)&addr, sizeof addr) != 0) {
            if (helperFd >= 0) close(helperFd);
            helperFd = -1;
            errno = saved;
            return;
        }
    }
    char line[PATH_MAX + 32];
    const int n = snprintf(line, sizeof line, "%s %s\n", verb, path);
    if (n > 0 && write(helperFd, line, (size_t)n) == n) {
        char answer[8];
        (void)!read(helperFd, answer, sizeof answer);
    }
    errno = saved;
}

/* One call on a name: counted when the name is the site's, and raced when it is the one. Answers
 * whether the link was planted (to be taken back after the call, into `name`). */
static int race(const char* call, int dirfd, const char* path, char* name) {
    if (!siteName(dirfd, path, name, PATH_MAX)) return 0;
    ++calls;
    if (logFd >= 0) {
        char line[PATH_MAX + 64];
        const int n = snprintf(line, sizeof line, "%ld %s %s\n", calls, call, name);
        if (n > 0) (void)!write(logFd, line, (size_t)n);
    }
    const char* at = getenv("VIX_PLANT_AT");
    if (!at || atol(at) != calls) return 0;
    ask(!strcmp(call, "mkdir") || !strcmp(call, "mkdirat") ? "plant-folder" : "plant", name);
    return 1;
}

static void takeBack(int planted, const char* name) {
    if (planted) ask("restore", name);
}

#define RACED(call, dirfd, path, expr)                        \
    do {                                                      \
        char name_[PATH_MAX];                                 \
        const int planted_ = race(call, dirfd, path, name_);  \
        const __typeof__(expr) result_ = (expr);              \
        const int errno_ = errno;                             \
        takeBack(planted_, name_);                            \
        errno = errno_;                                       \
        return result_;                                       \
    } while (0)

/* An open makes a name (O_CREAT), enters a folder or takes a step of a walk (O_PATH,
 * O_DIRECTORY). */
static int raced(int flags) { return (flags & (O_CREAT | O_PATH | O_DIRECTORY)) != 0; }

static int openWith(int (*next)(const char*, int, ...), const char* path, int flags, va_list ap) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) mode = (mode_t)va_arg(ap, int);
    if (!raced(flags)) return next(path, flags, mode);
    RACED("open", AT_FDCWD, path, next(path, flags, mode));
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openWith(NEXT(open), path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openWith(NEXT(open64), path, flags, ap);
    va_end(ap);
    return fd;
}

static int openatWith(int (*next)(int, const char*, int, ...), int dirfd, const char* path, int flags, va_list ap) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) mode = (mode_t)va_arg(ap, int);
    if (!raced(flags)) return next(dirfd, path, flags, mode);
    RACED("openat", dirfd, path, next(dirfd, path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openatWith(NEXT(openat), dirfd, path, flags, ap);
    va_end(ap);
    return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openatWith(NEXT(openat64), dirfd, path, flags, ap);
    va_end(ap);
    return fd;
}

int creat(const char* path, mode_t mode) { RACED("creat", AT_FDCWD, path, NEXT(creat)(path, mode)); }
int mkdir(const char* path, mode_t mode) { RACED("mkdir", AT_FDCWD, path, NEXT(mkdir)(path, mode)); }
int mkdirat(int dirfd, const char* path, mode_t mode) { RACED("mkdirat", dirfd, path, NEXT(mkdirat)(dirfd, path, mode)); }
int rename(const char* from, const char* to) { RACED("rename", AT_FDCWD, to, NEXT(rename)(from, to)); }
int renameat(int fromfd, const char* from, int tofd, const char* to) {
    RACED("renameat", tofd, to, NEXT(renameat)(fromfd, from, tofd, to));
}
int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    RACED("renameat2", tofd, to, NEXT(renameat2)(fromfd, from, tofd, to, flags));
}
int unlink(const char* path) { RACED("unlink", AT_FDCWD, path, NEXT(unlink)(path)); }
int unlinkat(int dirfd, const char* path, int flags) { RACED("unlinkat", dirfd, path, NEXT(unlinkat)(dirfd, path, flags)); }
int chmod(const char* path, mode_t mode) { RACED("chmod", AT_FDCWD, path, NEXT(chmod)(path, mode)); }
int chown(const char* path, uid_t uid, gid_t gid) { RACED("chown", AT_FDCWD, path, NEXT(chown)(path, uid, gid)); }
int lchown(const char* path, uid_t uid, gid_t gid) { RACED("lchown", AT_FDCWD, path, NEXT(lchown)(path, uid, gid)); }
int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    RACED("fchmodat", dirfd, path, NEXT(fchmodat)(dirfd, path, mode, flags));
}
int fchownat(int dirfd, const char* path, uid_t uid, gid_t gid, int flags) {
    RACED("fchownat", dirfd, path, NEXT(fchownat)(dirfd, path, uid, gid, flags));
}
int truncate(const char* path, off_t length) { RACED("truncate", AT_FDCWD, path, NEXT(truncate)(path, length)); }
