/*
 * Installs handlers for SIGTERM, SIGINT and SIGHUP that write one line to stderr and end the
 * process with 128 plus the signal's number. installStopReport fills the prefix and a first text
 * before it installs the handlers. setStopText writes each later text into the buffer the handler
 * is not pointed at, then moves the pointer, so onStop reads only finished text. The handler
 * builds nothing: it writes fixed pieces with write and leaves with _exit.
 */
#include "platform/stop_report.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// Two buffers: the text is written into the one not shown, then shown, so that a handler never
// reads a half-written text.
constexpr size_t kSize = 4096;
char texts[2][kSize];
std::atomic<const char*> shown{nullptr};
char prefix[512];

// Keeps writing after a short write, from where it stopped; an error or a zero return drops the
// rest unwritten.
void put(const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        const ssize_t w = ::write(2, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

void onStop(int sig) {
    // Any other signal reads as SIGHUP, and the handler is installed for these three only.
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    const int code = 128 + sig;
    // Always three digits here: SIGHUP 1 gives "129", SIGINT 2 gives "130", SIGTERM 15 gives
    // "143".
    char num[4] = {char('0' + code / 100), char('0' + code / 10 % 10), char('0' + code % 10), '\0'};
    put(prefix);
    put(name);
    put(" (exit code ");
    put(num);
    put(")");
    if (const char* t = shown.load()) {
        put(": ");
        put(t);
    }
    put("\n");
    ::_exit(code);
}

}  // namespace

void installStopReport(const char* argv0) {
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const char* program = slash ? slash + 1 : argv0 && *argv0 ? argv0 : "vixfieldadd";
    const char by[] = ": stopped by ";
    const size_t n = std::min(std::strlen(program), sizeof prefix - sizeof by);
    std::memcpy(prefix, program, n);
    std::memcpy(prefix + n, by, sizeof by);
    // Stored before the handlers go in, so a stop right after installing already has a text.
    std::strcpy(texts[0], "no run had begun");
    shown.store(texts[0]);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    // The other two signals are blocked while one is handled, so two stops cannot mix their lines.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void setStopText(const QString& text) {
    char* buf = shown.load() == texts[0] ? texts[1] : texts[0];
    const QByteArray t = text.toUtf8().left(int(kSize) - 1);
    std::memcpy(buf, t.constData(), size_t(t.size()));
    buf[t.size()] = '\0';
    // Stored only once the NUL is in place, so the handler never sees a text still being written.
    shown.store(buf);
}

}  // namespace platform
