#include "host/Random.h"

#include <cstdint>

namespace {

uint32_t State = 1; // the C library's start when nothing seeds it

} // namespace

namespace host {

int rand() {
    State = State * 214013u + 2531011u;
    return static_cast<int>((State >> 16) & 0x7FFF);
}

void srand(unsigned seed) {
    State = seed;
}

} // namespace host
