// The inner loop of a colour-keyed blit, in a plain form and in the vector forms this machine can run.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Copies n pixels from s to d, except those whose index lies in [low, low + span], which leave the
// destination as it is.
using KeyedRowFn = void (*)(uint8_t* d, const uint8_t* s, int n, uint8_t low, uint8_t span);

// The same over h rows, each pitch bytes after the one before.
using KeyedRectFn = void (*)(uint8_t* d, int destPitch, const uint8_t* s, int srcPitch, int n, int h,
                             uint8_t low, uint8_t span);

// The same copy into two destinations at once, each with its own pitch: the source is read and tested
// once.
using KeyedTwinRectFn = void (*)(uint8_t* d, int destPitch, uint8_t* e, int twinPitch, const uint8_t* s,
                                 int srcPitch, int n, int h, uint8_t low, uint8_t span);

struct KeyedRowForm {
    const char* name;
    KeyedRowFn row;
    KeyedRectFn rect;
    KeyedTwinRectFn twin;
};

// The plain form first, then every vector form the processor supports; each gives the same pixels.
std::vector<KeyedRowForm> KeyedRowForms();
// The fastest of them.
KeyedRowFn FastestKeyedRow();
KeyedRectFn FastestKeyedRect();
KeyedTwinRectFn FastestKeyedTwinRect();

} // namespace host
