/* Preloaded into the program (LD_PRELOAD) by the kill-point tests: ends the process right after
 * the embedded server has logged a statement, that is once the statement has been carried out.
 * The statement log is TAVIX_STATEMENT_LOG; one line a statement.
 *   VIX_KILL_AFTER=N   after the N-th statement logged
 *   VIX_KILL_AT=TEXT   after the first logged statement that holds TEXT (VIX_KILL_AT_NTH=K: the K-th)
 *   VIX_KILL_SIGNAL    KILL (default) or TERM
 * Without either setting the process runs as it would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long statements;   /* lines logged so far */
static long matches;      /* logged lines that held VIX_KILL_AT */

static int isStatementLog(int fd) {
    const char* path = getenv("TAVIX_STATEMENT_LOG");
    struct stat a, b;
    if (!path || !*path || fstat(fd, &a) != 0 || !S_ISREG(a.st_mode) || stat(path, &b) != 0) return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static void stopHere(void) {
    const char* how = getenv("VIX_KILL_SIGNAL");
    raise(how && strcmp(how, "TERM") == 0 ? SIGTERM : SIGKILL);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*next)(int, const void*, size_t);
    if (!next) next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const ssize_t n = next(fd, buf, count);
    const char* after = getenv("VIX_KILL_AFTER");
    const char* at = getenv("VIX_KILL_AT");
    if (n <= 0 || (!after && !at) || !isStatementLog(fd)) return n;
    const char* text = (const char*)buf;
    long lines = 0;
    for (ssize_t i = 0; i < n; ++i) lines += text[i] == '\n';
    statements += lines;
    if (after && statements >= atol(after)) stopHere();
    if (at && lines > 0 && memmem(text, (size_t)n, at, strlen(at))) {
        const char* nth = getenv("VIX_KILL_AT_NTH");
        if (++matches >= (nth ? atol(nth) : 1)) stopHere();
    }
    return n;
}
