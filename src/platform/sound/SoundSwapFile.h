// The swap file "~sound.tmp" in the sound folder, which holds the samples of every static sound while
// the sound system is set aside around a video (SoundManager::SaveTemp and LoadTemp): a count, a
// directory of 72-byte slots (the whole name as the record keeps it, then the record's 64-bit file
// position; a shorter slot let two names sharing a long beginning take each other's samples), and
// the records one after another.
#pragma once

#include <string>
#include <vector>

struct SoundRecord;

constexpr int kSwapSlotNameBytes = 64; // a record's whole name (kSoundTextSize)
constexpr int kSwapSlotBytes = kSwapSlotNameBytes + 8;

// A name as a swap-file slot holds it: at most 63 bytes, never half of a Big5 character.
std::string SwapSlotName(const char* name);

// Shared with the sound manager. Every record in use, newest first; taken before a walk that frees
// records, since freeing a source record also frees its copies, which may be where the pool's own
// cursor points.
std::vector<SoundRecord*> RecordsInUse();
std::string WavePath(const char* folder, const char* file);
