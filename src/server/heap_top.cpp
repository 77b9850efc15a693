#include "server/heap_top.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace server {

namespace {

std::atomic<uintptr_t> mappedEnd{0};   // the break when the top was last mapped

}  // namespace

void mapFreeHeapTop() {
    constexpr size_t kMost = size_t(8) << 20;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const size_t free = mallinfo2().keepcost;
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end == uintptr_t(-1)) return;
    mappedEnd.store(end, std::memory_order_relaxed);
    if (free > end || free < page) return;
    const uintptr_t start = (end - free + page - 1) & ~(page - 1);
    // Only a hint: a kernel before 5.14 refuses it, and the pages fault in one by one.
    if (start < end) madvise(reinterpret_cast<void*>(start), std::min<size_t>(end - start, kMost), MADV_POPULATE_WRITE);
}

void mapHeapTopAfterGrowth() {
    // sbrk(0) reads the break glibc keeps; it makes no system call.
    if (reinterpret_cast<uintptr_t>(sbrk(0)) != mappedEnd.load(std::memory_order_relaxed)) mapFreeHeapTop();
}

void mapRange(void* p, size_t n) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
    if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace server
