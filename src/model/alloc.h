// The one allocation seam of the font set, so that tests can make any allocation fail.
#pragma once

#include <cstddef>

// A zero-filled block of n bytes, or nullptr.
void* fontAlloc(std::size_t n);
void fontRelease(void* block);

// Tests: the k-th call of fontAlloc from now on fails (k = 1 is the next one); 0 turns it off.
void failAllocationAt(long k);
// Blocks handed out and not yet released.
long liveAllocations();
