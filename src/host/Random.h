// The program's own random numbers, used everywhere in place of the C library's, so every run and
// every platform draws the same sequence from the same seed.
#pragma once

#include <cstdint>

namespace host {

constexpr int RandMax = 0x7FFF;

// 0..32767: state = state * 214013 + 2531011, answer bits 16-30.
int rand();
void srand(unsigned seed);
// The same generator on a state of the caller's own, for draws that must leave the shared sequence alone.
int rand(uint32_t& state);

} // namespace host
