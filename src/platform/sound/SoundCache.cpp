/*
 * Shares one sound record among all requests for the same name and counts them. The lists names,
 * counts and records run in parallel, so one index means the same sound in all three. Load and
 * LoadFromFile add an entry or raise its count, and Release lowers it and frees the record with
 * the last one. The folder is not part of the key: a name already held gives the record loaded
 * first, whatever folder is asked for.
 */
#include "platform/sound/SoundCache.h"

#include "platform/DebugLog.h"
#include "platform/sound/SoundManager.h"

#include <cstring>
#include <new>

namespace {

// Names are kept as their 64-byte records hold them, so a long name finds its own entry again.
struct CachedName {
    char text[kSoundTextSize];
    explicit CachedName(const char* name) {
        std::strncpy(text, name ? name : "", sizeof text - 1);
        // strncpy writes no terminator when the name fills the space it is given.
        text[sizeof text - 1] = '\0';
    }
};

// Steps over an embedded record: its 22-byte header, then the samples. A size that is negative or runs
// past the end of the file is refused, and the file stays after the header, as a refused load leaves it.
void SkipEmbedded(std::FILE* file, const char* name) {
    if (!file)
        return;
    uint8_t header[22];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        DebugLog("Sound record %s: header cut short\n", name);
        return;
    }
    // The size is stored low byte first, so bytes 16, 39, 0, 0 give 16 + 39 * 256 = 10000. The top
    // byte is widened to unsigned before the shift, which keeps a set high bit well defined.
    const int32_t size = static_cast<int32_t>(header[18] | (header[19] << 8) | (header[20] << 16) |
                                              (static_cast<uint32_t>(header[21]) << 24));
    const long here = std::ftell(file);
    long end = -1;
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (size < 0 || here < 0 || end < 0 || size > end - here) {
        DebugLog("Sound record %s: %d bytes of samples, %ld in the file\n", name, size, end - here);
        if (here >= 0)
            std::fseek(file, here, SEEK_SET);
        return;
    }
    std::fseek(file, here + size, SEEK_SET);
}

} // namespace

SoundCache::SoundCache() : names(100, 50, kSoundTextSize), counts(100, 50), records(100, 50) {}

SoundRecord* SoundCache::Load(const char* folder, const char* name) {
    CachedName key(name);
    int32_t i = names.Find(key.text);
    if (i >= 0) {
        counts.data[i]++;
        return static_cast<SoundRecord*>(records.data[i]);
    }
    SoundRecord* record = TheSoundManager.LoadWave(folder, key.text, nullptr, SOUND_KIND_STATIC);
    // A failed load leaves no entry, so the next request for the name tries again.
    if (record) {
        names.Add(key.text);
        counts.Add(1);
        records.Add(record);
    }
    return record;
}

SoundRecord* SoundCache::LoadFromFile(const char* folder, const char* name, std::FILE* file) {
    CachedName key(name);
    int32_t i = names.Find(key.text);
    if (i < 0 && SoundDevice && SoundRecordPool.freeCount > 0) {
        void* memory = SoundRecordPool.New();
        // The pool gives raw memory, so the constructor has to be run on it here.
        auto* record = new (memory) SoundRecord();
        names.Add(key.text);
        counts.Add(1);
        records.Add(record);
        std::strncpy(record->folder, folder ? folder : "", kSoundTextSize - 1);
        std::memcpy(record->name, key.text, sizeof key.text);
        record->LoadFromFile(file);
        return record;
    }
    // The record's bytes are in the file whether or not they are needed; passing over them lets
    // the caller read on from what follows.
    SkipEmbedded(file, key.text);
    if (i < 0)
        return nullptr;
    counts.data[i]++;
    return static_cast<SoundRecord*>(records.data[i]);
}

void SoundCache::Remove(int32_t index) {
    names.RemoveAt(index);
    counts.RemoveAt(index);
    records.RemoveAt(index);
}

int SoundCache::Release(SoundRecord* record) {
    if (!record)
        return 0;
    int32_t i = records.Find(record);
    if (i < 0)
        return 0;
    // A sound loaded three times survives two releases, which return 0; the third finds the count
    // at 1, frees the record and returns 1.
    if (counts.data[i] < 2) {
        TheSoundManager.FreeRecord(record, 1);
        Remove(i);
        return 1;
    }
    counts.data[i]--;
    return 0;
}

void SoundCache::ReleaseAll() {
    // The counts are ignored here, so pointers handed out earlier must not be used afterwards. The
    // lists keep their blocks for the next loads.
    for (int32_t i = 0; i < records.count; ++i)
        TheSoundManager.FreeRecord(static_cast<SoundRecord*>(records.data[i]), 1);
    names.count = 0;
    counts.count = 0;
    records.count = 0;
}
