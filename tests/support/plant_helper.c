/* The site's other user in the race tests, never built into the program: started as that user,
 * it serves the requests of plant_links.c on a socket, one line each, answered "ok":
 *   plant <path>         puts a link at the name, what stood there set aside
 *   plant-folder <path>  the same where a folder is about to be made
 *   restore <path>       takes the link back and puts back what stood there (where the program
 *                        removed or replaced the link meanwhile, that stands, and what stood
 *                        there goes)
 * The link is this user's: a symbolic link to VIX_PLANT_TARGET (to VIX_PLANT_TARGET_DIR where a
 * folder stood or is made), or, with VIX_PLANT_KIND "hard", a hard link of the target renamed
 * into place from VIX_PLANT_POOL (files 1, 2, ...; a folder's place takes the symbolic link).
 * usage: plant_helper SOCKET; it serves until it is stopped. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

struct Planted {
    char path[PATH_MAX];
    dev_t dev;
    ino_t ino;
    int aside;
};

static struct Planted planted[64];
static int count;
static int pooled;

static void asideOf(const char* path, char* out) { snprintf(out, PATH_MAX + 64, "%s.vix-aside", path); }

static void plant(const char* path, int folder) {
    if (count == (int)(sizeof planted / sizeof planted[0])) return;
    struct Planted* p = &planted[count];
    snprintf(p->path, sizeof p->path, "%s", path);
    char aside[PATH_MAX + 64];
    asideOf(path, aside);
    struct stat st;
    const int there = lstat(path, &st) == 0;
    if (there && S_ISDIR(st.st_mode)) folder = 1;
    p->aside = there && rename(path, aside) == 0;
    if (there && !p->aside) return;   /* not this user's to move: no race won here */
    const char* kind = getenv("VIX_PLANT_KIND");
    int put = 0;
    if (!folder && kind && !strcmp(kind, "hard")) {
        char from[PATH_MAX];
        snprintf(from, sizeof from, "%s/%d", getenv("VIX_PLANT_POOL") ? getenv("VIX_PLANT_POOL") : "", ++pooled);
        put = rename(from, path) == 0;
    }
    if (!put) {
        const char* target = getenv(folder ? "VIX_PLANT_TARGET_DIR" : "VIX_PLANT_TARGET");
        char temp[PATH_MAX];
        snprintf(temp, sizeof temp, "%s.vix-link", path);
        unlink(temp);
        put = target && symlink(target, temp) == 0 && rename(temp, path) == 0;
    }
    if (put && lstat(path, &st) == 0) {
        p->dev = st.st_dev;
        p->ino = st.st_ino;
        ++count;
    } else if (p->aside) {
        rename(aside, path);
    }
}

static void restore(const char* path) {
    for (int i = 0; i < count; ++i) {
        struct Planted* p = &planted[i];
        if (strcmp(p->path, path) != 0) continue;
        char aside[PATH_MAX + 64];
        asideOf(path, aside);
        struct stat st;
        const int there = lstat(path, &st) == 0;
        if (there && st.st_dev == p->dev && st.st_ino == p->ino) {
            unlink(path);
            if (p->aside) rename(aside, path);
        } else if (p->aside && lstat(aside, &st) == 0 && !S_ISDIR(st.st_mode)) {
            unlink(aside);   /* the program removed or replaced the name meanwhile: that stands */
        }
        planted[i] = planted[--count];
        return;
    }
}

static void serve(int fd) {
    char buf[PATH_MAX + 32];
    size_t used = 0;
    for (;;) {
        const ssize_t n = read(fd, buf + used, sizeof buf - 1 - used);
        if (n <= 0) return;
        used += (size_t)n;
        buf[used] = '\0';
        char* end;
        while ((end = strchr(buf, '\n'))) {
            *end = '\0';
            if (!strncmp(buf, "plant-folder ", 13)) plant(buf + 13, 1);
            else if (!strncmp(buf, "plant ", 6)) plant(buf + 6, 0);
            else if (!strncmp(buf, "restore ", 8)) restore(buf + 8);
            if (write(fd, "ok\n", 3) != 3) return;
            const size_t line = (size_t)(end - buf) + 1;
            memmove(buf, end + 1, used - line);
            used -= line;
            buf[used] = '\0';
        }
    }
}

int main(int argc, char** argv) {
    struct sockaddr_un addr = {.sun_family = AF_UNIX};
    if (argc != 2 || strlen(argv[1]) >= sizeof addr.sun_path) {
        fputs("usage: plant_helper SOCKET\n", stderr);
        return 2;
    }
    strcpy(addr.sun_path, argv[1]);
    signal(SIGCHLD, SIG_IGN);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    unlink(argv[1]);
    if (listener < 0 || bind(listener, (struct sockaddr*)&addr, sizeof addr) != 0 || chmod(argv[1], 0777) != 0 ||
        listen(listener, 8) != 0) {
        perror("plant_helper");
        return 1;
    }
    for (;;) {
        const int fd = accept(listener, NULL, NULL);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        /* Each process of the program on a connection of its own. */
        if (fork() == 0) {
            close(listener);
            serve(fd);
            _exit(0);
        }
        close(fd);
    }
}
