// One loaded sound per name, shared by every user of that name and counted.
#pragma once

#include "platform/memory/GeneralSlot.h"
#include "platform/memory/IntSlot.h"
#include "platform/memory/StringSlot.h"

#include <cstdio>

struct SoundRecord;

class SoundCache {
public:
    SoundCache();
    SoundCache(const SoundCache&) = delete;
    SoundCache& operator=(const SoundCache&) = delete;

    // The cached record of the name (one more user), else the wave loaded static; null when it is missing.
    SoundRecord* Load(const char* folder, const char* name);
    // Reads the embedded record at the file's position for a name not yet cached; otherwise steps over
    // it and answers the cached record (one more user) or null.
    SoundRecord* LoadFromFile(const char* folder, const char* name, std::FILE* file);
    // 1 when the last user gave it back and the record was freed.
    int Release(SoundRecord* record);
    void ReleaseAll();

    // Index for index: the name (64-byte records), its count of users and its record.
    StringSlot names;
    IntSlot counts;
    GeneralSlot records;

private:
    void Remove(int32_t index);
};

extern SoundCache TheSoundCache;
