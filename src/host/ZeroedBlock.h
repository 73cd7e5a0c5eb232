// Zero-filled memory for a large array that is written whole soon after it is made (the map's cells):
// taken straight from the system, in huge pages where the system allows them for the asking, so that
// the first writes into a fresh process's memory fault once per 2 MiB rather than once per 4 KiB.
// Under the address sanitizer it is plain heap memory, so that a step past the end is still caught.
#pragma once

#include <cstddef>

namespace host {

// None when the memory cannot be had.
void* AllocateZeroed(size_t bytes);
// A block from AllocateZeroed, or none. The last three given back are kept for the next allocations.
void FreeZeroed(void* block);
// Hands the kept blocks back to the system, as a program that has just started has none.
void ReleaseZeroedSpare();

} // namespace host
