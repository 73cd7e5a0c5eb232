// The file formats the generator writes: 8-bit BMP, image packs (.ICF), RIFF wave files.
#pragma once

#include "Canvas.h"
#include "Palette.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// An uncompressed bottom-up 8-bit BMP with a full 256-entry colour table.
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
