// One sound of a vehicle kind: its record, shared through the sound cache, and the intervals that
// keep it from playing again too soon.
#pragma once

#include <cstdint>

class SoundRecord;

struct KindSound {
    SoundRecord* record = nullptr;
    int16_t minimum = 0, random = 0;
    uint32_t lastPlayed = 0, interval = 0;
};

// Gives the record back to the cache; the sound is silent afterwards.
void ReleaseKindSound(KindSound& sound);
// Plays the sound unless it played less than its interval ago, then draws the next interval. A volume
// below 0 leaves the record's volume as it is.
void PlayKindSound(KindSound& sound, int volume);
