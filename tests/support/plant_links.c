/* A race seam for the tests, never built into the program: preloaded (LD_PRELOAD), it plays the
 * site's other user who wins every race. Right before the program makes a name in the site's
 * folders (an open that may create, a folder) or changes one by its name (the target of a
 * rename, a removal, a mode, an owner, a length), it puts a link to a file outside the site at
 * that name, in place of whatever stood there: a symbolic link, or a hard link taken from a pool
 * of the outside file's names made beforehand (a user who may write the site's folders can
 * rename those into place; where fs.protected_hardlinks is 0 it could make them itself).
 *   VIX_PLANT_SITE    the site's folder, links resolved; names below it are raced
 *   VIX_PLANT_TARGET  the outside file
 *   VIX_PLANT_KIND    "symlink" or "hard"
 *   VIX_PLANT_POOL    for "hard": a folder holding hard links of the outside file named 1, 2, ...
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
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static long calls;
static long planted;
static int logFd = -1;

__attribute__((constructor)) static void openLog(void) {
    const char* log = getenv("VIX_PLANT_LOG");
    if (log && *log) logFd = NEXT(open)(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

/* Whether `path` (relative to the working folder, or absolute) names something in the site:
 * its folder, links resolved, lies in the site's folder. */
static int inSite(int dirfd, const char* path) {
    const char* site = getenv("VIX_PLANT_SITE");
    if (!site || !*site || !path || (dirfd != AT_FDCWD && path[0] != '/')) return 0;
    char copy[PATH_MAX], folder[PATH_MAX];
    if (strlen(path) >= sizeof copy) return 0;
    strcpy(copy, path);
    if (!realpath(dirname(copy), folder)) return 0;
    const size_t n = strlen(site);
    return strncmp(folder, site, n) == 0 && (folder[n] == '\0' || folder[n] == '/');
}

/* Puts the link at `path`, replacing what stands there. */
static void plant(const char* path) {
    const int saved = errno;
    const char* target = getenv("VIX_PLANT_TARGET");
    const char* kind = getenv("VIX_PLANT_KIND");
    if (!target) return;
    char from[PATH_MAX + 32];
    if (kind && strcmp(kind, "hard") == 0) {
        const char* pool = getenv("VIX_PLANT_POOL");
        if (!pool) return;
        snprintf(from, sizeof from, "%s/%ld", pool, ++planted);
    } else {
        char copy[PATH_MAX], folder[PATH_MAX];
        strcpy(copy, path);
        snprintf(folder, sizeof folder, "%s", dirname(copy));
        snprintf(from, sizeof from, "%s/.planted.%ld", folder, (long)getpid());
        NEXT(unlink)(from);
        if (symlink(target, from) != 0) return;
    }
    /* A folder in the way is moved aside: a rename cannot replace it by a file. */
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        char aside[PATH_MAX];
        snprintf(aside, sizeof aside, "%s.aside", path);
        NEXT(rename)(path, aside);
    }
    NEXT(rename)(from, path);
    errno = saved;
}

/* One call on a name: counted when the name is the site's, and raced when it is the one. */
static void race(const char* call, int dirfd, const char* path) {
    if (!inSite(dirfd, path)) return;
    ++calls;
    if (logFd >= 0) {
        char line[PATH_MAX + 64];
        const int n = snprintf(line, sizeof line, "%ld %s %s\n", calls, call, path);
        if (n > 0) (void)!write(logFd, line, (size_t)n);
    }
    const char* at = getenv("VIX_PLANT_AT");
    if (at && atol(at) == calls) plant(path);
}

static int openWith(int (*next)(const char*, int, ...), const char* call, const char* path, int flags, va_list ap) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) mode = (mode_t)va_arg(ap, int);
    if (flags & O_CREAT) race(call, AT_FDCWD, path);
    return next(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openWith(NEXT(open), "open", path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = openWith(NEXT(open64), "open", path, flags, ap);
    va_end(ap);
    return fd;
}

static int openatWith(int (*next)(int, const char*, int, ...), int dirfd, const char* path, int flags, va_list ap) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) mode = (mode_t)va_arg(ap, int);
    if (flags & O_CREAT) race("openat", dirfd, path);
    return next(dirfd, path, flags, mode);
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

int creat(const char* path, mode_t mode) {
    race("creat", AT_FDCWD, path);
    return NEXT(creat)(path, mode);
}

int mkdir(const char* path, mode_t mode) {
    race("mkdir", AT_FDCWD, path);
    return NEXT(mkdir)(path, mode);
}

int rename(const char* from, const char* to) {
    race("rename", AT_FDCWD, to);
    return NEXT(rename)(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    race("renameat", tofd, to);
    return NEXT(renameat)(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    race("renameat2", tofd, to);
    return NEXT(renameat2)(fromfd, from, tofd, to, flags);
}

int unlink(const char* path) {
    race("unlink", AT_FDCWD, path);
    return NEXT(unlink)(path);
}

int chmod(const char* path, mode_t mode) {
    race("chmod", AT_FDCWD, path);
    return NEXT(chmod)(path, mode);
}

int chown(const char* path, uid_t uid, gid_t gid) {
    race("chown", AT_FDCWD, path);
    return NEXT(chown)(path, uid, gid);
}

int lchown(const char* path, uid_t uid, gid_t gid) {
    race("lchown", AT_FDCWD, path);
    return NEXT(lchown)(path, uid, gid);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    race("fchmodat", dirfd, path);
    return NEXT(fchmodat)(dirfd, path, mode, flags);
}

int fchownat(int dirfd, const char* path, uid_t uid, gid_t gid, int flags) {
    race("fchownat", dirfd, path);
    return NEXT(fchownat)(dirfd, path, uid, gid, flags);
}

int truncate(const char* path, off_t length) {
    race("truncate", AT_FDCWD, path);
    return NEXT(truncate)(path, length);
}
