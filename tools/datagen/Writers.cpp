/*
 * Builds each pack, wave or sound record as a byte string in memory, using the little-endian Put
 * helpers, so sizes and positions can be worked out before anything reaches disk. Packs and waves
 * then go out in one call to WriteFileBytes, while bitmaps are handed to the display's writer.
 * Pictures must be added to a PackWriter before Write, which lays them out in the order they were
 * added.
 */
#include "Writers.h"

#include <host/Charset.h>
#include <platform/graphics/Display.h>

#include <cstdio>
#include <stdexcept>

namespace datagen {

// Keeps only the low 16 bits, low byte first: 0x1234 is appended as 34 12. Put32 and Put64 build
// on this order.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void Put64(std::string& s, uint64_t v) {
    Put32(s, static_cast<uint32_t>(v));
    Put32(s, static_cast<uint32_t>(v >> 32));
}

void PutSoundRecord(std::string& s, const std::string& name, const std::vector<int16_t>& samples, int rate) {
    std::string padded(32, '\0');
    // At most 31 bytes are copied, so the last byte stays NUL and a longer name is cut without an
    // error.
    name.copy(padded.data(), 31);
    s += padded;
    Put16(s, 1);
    Put16(s, 1);
    Put32(s, static_cast<uint32_t>(rate));
    Put32(s, static_cast<uint32_t>(rate * 2));
    Put16(s, 2);
    Put16(s, 16);
    Put16(s, 0);
    Put32(s, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t v : samples)
        Put16(s, static_cast<uint16_t>(v));
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    // A folder error is not reported here; it shows up as the failed open below.
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its result catches
    // buffered bytes that fail to reach the disk.
    return std::fclose(f) == 0 && ok;
}

bool WriteBmp8(const std::filesystem::path& path, const Canvas& picture, const Palette& palette) {
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {palette[i].r, palette[i].g, palette[i].b, 0};
    // The display's writer takes the program's own (CP950) path names.
    const std::string name = host::Utf8ToCp950(path.string());
    return WriteBmp8File(name.c_str(), static_cast<uint32_t>(picture.Width()),
                         static_cast<uint32_t>(picture.Height()), static_cast<size_t>(picture.Width()),
                         picture.Pixels().data(), entries) != 0;
}

void KeepOffEffectEntries(Canvas& picture) {
    for (int e = kEffectFirst; e <= kEffectLast; ++e)
        picture.Replace(static_cast<uint8_t>(e), EffectFreeIndex(static_cast<uint8_t>(e)));
}

void PackWriter::Add(const std::string& name, Canvas picture) {
    if (name.empty() || name.size() > 31)
        throw std::runtime_error("pack entry name must be 1..31 bytes: " + name);
    if (Has(name))
        throw std::runtime_error("pack entry twice: " + name);
    // Recolours the pack's own copy before storing it, so Find returns the picture as Write will
    // save it.
    KeepOffEffectEntries(picture);
    entries_.emplace_back(name, std::move(picture));
}

bool PackWriter::Has(const std::string& name) const {
    return Find(name) != nullptr;
}

// The pointer leads into the vector, so a later Add may leave it dangling.
const Canvas* PackWriter::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

bool PackWriter::Write(const std::filesystem::path& path) const {
    std::string s = "ZORVANE IMAGE PACK VERSION 1";
    s += '\n';
    Put32(s, static_cast<uint32_t>(entries_.size()));
    // Positions count from the start of the file. With two entries the first record is at 33 + 80
    // = 113; if it is 10 by 5 it takes 12 + 50 + 4 = 66 bytes, putting the second at 179. The
    // record loop must keep this order and these sizes.
    uint64_t offset = s.size() + 40 * entries_.size();
    for (const auto& [name, picture] : entries_) {
        std::string field = name;
        field.resize(32, '\0');
        s += field;
        Put64(s, offset);
        offset += 12 + static_cast<uint64_t>(picture.Width()) * picture.Height() + 4;
    }
    for (const auto& [name, picture] : entries_) {
        Put32(s, picture.Width());
        Put32(s, picture.Height());
        Put32(s, 1);
        s.append(reinterpret_cast<const char*>(picture.Pixels().data()), picture.Pixels().size());
        Put32(s, 0);
    }
    return WriteFileBytes(path, s);
}

bool WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
               int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own 8 bytes of the 44-byte header: four samples give 8 data
    // bytes, a size of 44 and a 52-byte file.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * 2);
    Put16(s, channels * 2);
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (int16_t v : samples)
        Put16(s, static_cast<uint16_t>(v));
    return WriteFileBytes(path, s);
}

} // namespace datagen
