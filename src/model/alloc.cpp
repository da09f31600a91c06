#include "model/alloc.h"

#include <cstdlib>

namespace {
long failAt = 0;
long live = 0;
} // namespace

void* fontAlloc(std::size_t n) {
    if (failAt > 0 && --failAt == 0) return nullptr;
    void* block = std::calloc(1, n);
    if (block) live++;
    return block;
}

void fontRelease(void* block) {
    if (!block) return;
    live--;
    std::free(block);
}

void failAllocationAt(long k) { failAt = k > 0 ? k : 0; }

long liveAllocations() { return live; }
