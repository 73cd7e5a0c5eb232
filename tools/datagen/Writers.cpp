#include "Writers.h"

#include <cstdio>
#include <stdexcept>

namespace datagen {
namespace {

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

} // namespace

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteBmp8(const std::filesystem::path& path, const Canvas& picture, const Palette& palette) {
    const uint32_t w = picture.Width(), h = picture.Height();
    const uint32_t stride = (w + 3) & ~3u;
    std::string s;
    s.reserve(1078 + stride * h);
    s += "BM";
    Put32(s, 1078 + stride * h);
    Put32(s, 0);
    Put32(s, 1078);
    Put32(s, 40);
    Put32(s, w);
    Put32(s, h);
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);
    Put32(s, stride * h);
    Put32(s, 3780);
    Put32(s, 3780);
    Put32(s, 0);
    Put32(s, 0);
    for (const Rgb& c : palette) {
        s += static_cast<char>(c.b);
        s += static_cast<char>(c.g);
        s += static_cast<char>(c.r);
        s += '\0';
    }
    for (uint32_t row = h; row-- > 0;) {
        const uint8_t* line = picture.Pixels().data() + static_cast<size_t>(row) * w;
        s.append(reinterpret_cast<const char*>(line), w);
        s.append(stride - w, '\0');
    }
    return WriteFileBytes(path, s);
}

void PackWriter::Add(const std::string& name, Canvas picture) {
    if (name.empty() || name.size() > 31)
        throw std::runtime_error("pack entry name must be 1..31 bytes: " + name);
    if (Has(name))
        throw std::runtime_error("pack entry twice: " + name);
    entries_.emplace_back(name, std::move(picture));
}

bool PackWriter::Has(const std::string& name) const {
    return Find(name) != nullptr;
}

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
