// The login hash every start of a role computes (PBKDF2-HMAC-SHA256, 600,000 iterations, a
// 16-byte salt, 32 bytes) as the server computes it, beside Nettle's own PBKDF2 in turn.
// Prints the median CPU time of each; ends with exit code 1 when their bytes differ.
//
// Usage: kUsage below (--help prints it).
#include "server/login.h"
#include "support/usage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nettle/pbkdf2.h>
#include <vector>

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

const char kUsage[] = "usage: login_hash_bench [rounds]      (default 7; each round times both once)\n";

int main(int argc, char** argv) {
    if (bench::helpAsked(argc, argv, kUsage)) return 0;
    bench::checkWords(argc, argv, 1, 1, kUsage);
    const int rounds = bench::number(argc, argv, 1, 7, 1, kUsage);
    const QByteArray password("a password of a site"), salt("0123456789abcdef");
    const int iterations = server::loginIterations();
    std::vector<double> ours, nettle;
    bool same = true;
    for (int r = 0; r < rounds; ++r) {
        double t = cpuSeconds();
        const QByteArray a = server::pbkdf2Sha256(password, salt, iterations, 32);
        ours.push_back(cpuSeconds() - t);
        QByteArray b(32, '\0');
        t = cpuSeconds();
        pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()),
                           unsigned(iterations), size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()),
                           32, reinterpret_cast<uint8_t*>(b.data()));
        nettle.push_back(cpuSeconds() - t);
        same = same && a == b;
    }
    std::printf("PBKDF2-HMAC-SHA256, %d iterations, median of %d: server %.4f s CPU, Nettle %.4f s CPU (%.2fx)\n",
                iterations, rounds, median(ours), median(nettle), median(nettle) / median(ours));
    if (!same) std::printf("the two hashes differ\n");
    return same ? 0 : 1;
}
