// Mapping the free top of the heap in one call instead of page by page.
#pragma once

#include <cstddef>

namespace server {

// A page fault costs 13-18 microseconds of CPU in the virtual machines sites run on, against
// about one for each page of a range mapped in one call. Maps the free top of the heap at once,
// up to a bound: what the next allocations take comes from pages already there.
void mapFreeHeapTop();

// The same, once the heap has grown since the top was last mapped; otherwise nothing (one
// read of the break), so that it can run before every statement.
void mapHeapTopAfterGrowth();

// Maps the whole pages inside [p, p + n) at once: a block just allocated that is about to be
// written through.
void mapRange(void* p, std::size_t n);

}  // namespace server
