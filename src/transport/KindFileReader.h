// Reading the binary part of a vehicle kind or animation file field by field, little-endian: the
// first failure (a short file, a bad count) is logged once with the owner and the path, and every
// later read answers zeros, so a reader can run to its end and then ask whether it failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct KindFileReader {
    std::FILE* file;
    const char* owner; // "PlaneBaseClass::Load" and the like, for the log
    const char* path;
    bool failed = false;

    bool Bytes(void* out, size_t n);
    uint8_t U8();
    uint32_t U32();
    int16_t I16();
    float F32();
    void Refuse(const char* why);
    // n values, or none (and failed) when the file ends first; n of 0 or less gives none.
    int16_t* Array(int n);
    // Five blank-separated words and exactly one byte after the fifth; the fifth is copied to
    // `keyword` (at most size - 1 bytes). Refuses a file without them.
    bool Header(char* keyword, size_t size);
};
