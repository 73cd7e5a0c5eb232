// Wave files built byte by byte for the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavefixture {

// Writes the low byte first, the byte order of RIFF files. Bits above the sixteenth are dropped:
// 0x12345 becomes 45 23.
inline void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A negative sizeField writes the body's true size; any other value goes into the header as given,
// so the header can disagree with the body.
inline std::string Chunk(const std::string& id, const std::string& body, int64_t sizeField = -1) {
    std::string s = id;
    Put32(s, sizeField < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(sizeField));
    s += body;
    // RIFF chunks start at even offsets. The pad byte is not counted in the size field: a 3-byte
    // body has size 3 and takes 12 bytes in all.
    if (body.size() & 1)
        s.push_back('\0');
    return s;
}

inline std::string Fmt(int channels, uint32_t rate, int bits, uint16_t tag = 1) {
    std::string s;
    // Bytes per sample frame: 2 channels of 16 bits give 4, and a rate of 22050 then gives 88200
    // bytes per second.
    uint32_t align = static_cast<uint32_t>(channels * bits / 8);
    Put16(s, tag);
    Put16(s, static_cast<uint32_t>(channels));
    Put32(s, rate);
    Put32(s, rate * align);
    Put16(s, align);
    Put16(s, static_cast<uint32_t>(bits));
    return s;
}

inline std::string Riff(const std::string& chunks, const std::string& form = "WAVE", int64_t sizeField = -1) {
    std::string body = form + chunks;
    return Chunk("RIFF", body, sizeField);
}

inline std::string Samples16(const std::vector<int16_t>& values) {
    std::string s;
    for (int16_t v : values)
        Put16(s, static_cast<uint16_t>(v));
    return s;
}

// A whole PCM wave.
inline std::string Wave(int channels, uint32_t rate, int bits, const std::string& samples) {
    return Riff(Chunk("fmt ", Fmt(channels, rate, bits)) + Chunk("data", samples));
}

// A recognisable sequence: sample i of a mono 16-bit wave.
inline int16_t Sequence(uint32_t i) {
    // The remainder is 0 to 60000, so values stay within -30000 to 30000: i = 0 gives -30000, i =
    // 1 gives -29963.
    return static_cast<int16_t>(static_cast<int32_t>((i * 37u) % 60001u) - 30000);
}

inline std::vector<int16_t> SequenceSamples(uint32_t count) {
    std::vector<int16_t> v(count);
    for (uint32_t i = 0; i < count; ++i)
        v[i] = Sequence(i);
    return v;
}

} // namespace wavefixture
