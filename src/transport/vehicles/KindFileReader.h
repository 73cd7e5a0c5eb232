// Reading the binary part of a vehicle kind or animation file field by field, little-endian: the
// first failure (a short file, a bad count) is logged once with the owner and the path, and every
// later read answers zeros, so a reader can run to its end and then ask whether it failed.
#pragma once

#include "transport/vehicles/KindSound.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

std::FILE* OpenKindFile(const char* path);
// The fifth word of a kind file's header, by which the game screen's loader sorts the files; false,
// with a log line naming the file, when it cannot be opened or has no five-word header.
bool ReadKindKeyword(const char* path, char* keyword, size_t size);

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
    // A sound record: its 32-byte name, the embedded wave (stepped over without a sound device, and the
    // kind is then silent) and its two intervals, which must not be negative.
    void Sound(KindSound* sound);
    // The tail of a car or train kind: a mask of which of the three sounds follow, the sounds, the
    // three running values and the speed, which must lie strictly between 0 and 100.
    void SoundsAndValues(KindSound (&sounds)[3], int16_t* first, int16_t* second, int16_t* third,
                         float* speed);
};

// "DynamicUnit\\<name>.duf" read by the kind's own Read (file, path); false when it cannot be opened.
template <class Kind> bool LoadKindFile(Kind& kind, const char* name) {
    char path[300];
    std::snprintf(path, sizeof path, "%s\\%s.duf", "DynamicUnit", name);
    std::FILE* f = OpenKindFile(path);
    if (!f)
        return false;
    const bool ok = kind.Read(f, path);
    std::fclose(f);
    return ok;
}
