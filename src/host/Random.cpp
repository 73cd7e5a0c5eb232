#include "host/Random.h"

#include <cstdint>

namespace {

uint32_t State = 1; // the C library's start when nothing seeds it

} // namespace

namespace host {

int rand(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int rand() {
    return rand(State);
}

void srand(unsigned seed) {
    State = seed;
}

} // namespace host
