#include "host/ZeroedBlock.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_ZEROED_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ZEROED_FROM_HEAP 1
#endif
#endif

#ifndef ZV_ZEROED_FROM_HEAP
#include <sys/mman.h>
#endif

namespace host {

#ifdef ZV_ZEROED_FROM_HEAP

void* AllocateZeroed(size_t bytes) {
    return std::calloc(bytes ? bytes : 1, 1);
}

void FreeZeroed(void* block) {
    std::free(block);
}

void ReleaseZeroedSpare() {}

#else

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// Kept just before the block: the mapping it lies in.
struct Mapping {
    void* base;
    size_t length;
};

uintptr_t RoundUp(uintptr_t v, uintptr_t to) {
    return (v + to - 1) / to * to;
}

const Mapping& MappingOf(const void* block) {
    return *reinterpret_cast<const Mapping*>(reinterpret_cast<uintptr_t>(block) - sizeof(Mapping));
}

void Unmap(void* block) {
    const Mapping m = MappingOf(block);
    munmap(m.base, m.length);
}

// The last blocks given back, kept for the next (a city loaded again takes them, zeroed in the cache,
// instead of fresh pages the system must clear): the map's cells, its vitality plane and a loader's
// working plane.
constexpr int kSpares = 3;
std::atomic<void*> spares[kSpares];

} // namespace

void* AllocateZeroed(size_t bytes) {
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    // Room for the record before a block that starts on a huge page, and for the block in whole pages.
    const size_t length = kHugePage + RoundUp(bytes ? bytes : 1, kHugePage);
    for (std::atomic<void*>& spare : spares) {
        void* kept = spare.load();
        if (kept && MappingOf(kept).length >= length && spare.compare_exchange_strong(kept, nullptr)) {
            std::memset(kept, 0, bytes);
            return kept;
        }
    }
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t block = RoundUp(start + sizeof(Mapping), kHugePage);
    // Advice only: without huge pages the block is ordinary zeroed memory.
    madvise(reinterpret_cast<void*>(block), start + length - block, MADV_HUGEPAGE);
    *reinterpret_cast<Mapping*>(block - sizeof(Mapping)) = Mapping{base, length};
    return reinterpret_cast<void*>(block);
}

void FreeZeroed(void* block) {
    // The oldest spare makes way.
    for (std::atomic<void*>& spare : spares)
        if (block)
            block = spare.exchange(block);
    if (block)
        Unmap(block);
}

void ReleaseZeroedSpare() {
    for (std::atomic<void*>& spare : spares)
        if (void* kept = spare.exchange(nullptr))
            Unmap(kept);
}

#endif

} // namespace host
