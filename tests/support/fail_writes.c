/* A fault seam for the tests, never built into the program: preloaded (LD_PRELOAD), it makes
 * write() or fsync() on a file whose path holds the text of VIX_FAIL_PATH fail with ENOSPC, as
 * on a full disk. VIX_FAIL_CALL chooses the call: "write" (the default), "fsync", or
 * "folder-fsync" (the fsync of a folder only, not of the files in it). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int matches(int fd, const char* call) {
    const char* want = getenv("VIX_FAIL_PATH");
    if (!want || !*want) return 0;
    const char* which = getenv("VIX_FAIL_CALL");
    which = which && *which ? which : "write";
    const int saved = errno;
    if (strcmp(which, "folder-fsync") == 0) {
        struct stat st;
        const int folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        errno = saved;
        if (!folder || strcmp(call, "fsync") != 0) return 0;
    } else if (strcmp(which, call) != 0) {
        return 0;
    }
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    errno = saved;
    if (n <= 0) return 0;
    path[n] = '\0';
    return strstr(path, want) != NULL;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buf, size_t count) {
    if (count > 0 && matches(fd, "write")) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT(write)(fd, buf, count);
}

ssize_t writev(int fd, const struct iovec* iov, int n) {
    if (matches(fd, "write")) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT(writev)(fd, iov, n);
}

int fsync(int fd) {
    if (matches(fd, "fsync")) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    if (matches(fd, "fsync")) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT(fdatasync)(fd);
}
