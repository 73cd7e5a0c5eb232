// The file formats the generator writes: image packs (.ICF) and RIFF wave files; BMPs go through the
// display's writer.
#pragma once

#include "Canvas.h"
#include "Palette.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// Little-endian numbers appended to a byte string.
void Put16(std::string& s, uint32_t v);
void Put32(std::string& s, uint32_t v);
void Put64(std::string& s, uint64_t v);
// An embedded sound record as the vehicle kind files hold it: the 32-byte name, the wave format
// (mono, 16 bits, `rate` samples a second), the sample bytes' count, the samples.
void PutSoundRecord(std::string& s, const std::string& name, const std::vector<int16_t>& samples, int rate);

// Every pixel of an effect entry moved to its nearest free colour (EffectFreeIndex).
void KeepOffEffectEntries(Canvas& picture);

// An 8-bit BMP with the full colour table, written by the display's own BMP writer.
bool WriteBmp8(const std::filesystem::path& path, const Canvas& picture, const Palette& palette);

// Collects named pictures and writes them as one image pack: five header words and one line feed,
// the u32 count, 40-byte directory entries (name up to 31 bytes + NUL, i64 position), then the
// records (u32 width, height, bytes per pixel 1, rows top first, four pad bytes).
class PackWriter {
public:
    // name is the entry's Big5 name; a name of 32 bytes or more is refused.
    void Add(const std::string& name, Canvas picture);
    bool Has(const std::string& name) const;
    const Canvas* Find(const std::string& name) const;
    size_t Count() const { return entries_.size(); }
    bool Write(const std::filesystem::path& path) const;

private:
    std::vector<std::pair<std::string, Canvas>> entries_;
};

// 16-bit PCM; samples interleaved when channels is 2.
bool WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
               int rate);

// Writes bytes to a file, creating its folder.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace datagen
