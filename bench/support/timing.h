// Figures the benchmarks share: the median of their rounds and a rusage time in seconds.
#pragma once

#include <sys/time.h>

#include <algorithm>
#include <vector>

namespace bench {

// The median of the rounds; 0 for none. An even count takes the mean of the middle two.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

}  // namespace bench
