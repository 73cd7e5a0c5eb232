// Fixtures for the display, bitmap and image-pack tests: a fresh current folder, BMP files built
// field by field, and a back end that keeps the frames it is shown.
#pragma once

#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pixtest {

// Makes a new empty folder the current folder for the life of the object.
class TempFolder {
public:
    // The old folder is remembered before the switch. mkdtemp writes the unique name over the X's,
    // so the pattern has to be a writable array.
    TempFolder() {
        old_ = std::filesystem::current_path();
        char pattern[] = "/tmp/zvpix-XXXXXX";
        path_ = mkdtemp(pattern);
        std::filesystem::current_path(path_);
    }
    // The current folder is left before it is deleted. The error_code form keeps a failed removal
    // from throwing out of the destructor.
    ~TempFolder() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path old_, path_;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, so that a 0xFF byte stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return out;
}

// ASSERT_NE returns from this function only, so after a failed open the calling test runs on.
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReadText(const std::string& path) {
    const auto b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

// Low byte first; bits above the sixteenth are dropped. 0x1234 becomes 34 12.
inline void Le16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(std::vector<uint8_t>& o, uint32_t v) {
    Le16(o, v & 0xFFFF);
    Le16(o, v >> 16);
}
// The caller ensures that four bytes exist from `at`. The top byte is widened to unsigned first,
// as shifting it by 24 as an int could reach the sign bit.
inline uint32_t GetLe32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct Rgb {
    uint8_t r, g, b;
};

// A BMP file: `rows` holds palette indexes (or for 24 bits, indexes into `colours`), top row first.
struct BmpSpec {
    // Each field goes into the file as given, so a test can set clrUsed apart from the real number
    // of colours. `rows` needs at least `height` rows of `width` entries.
    int width = 4, height = 3;
    int bitCount = 8;
    uint32_t headerSize = 40;
    uint32_t clrUsed = 0;
    bool topDown = false;
    std::vector<Rgb> colours;
    std::vector<std::vector<uint8_t>> rows;
};

inline std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    // Rows are padded to whole groups of four bytes: at 8 bits a width of 4 takes 4 bytes and a
    // width of 5 takes 8.
    const int stride = ((s.width * s.bitCount + 31) / 32) * 4;
    const uint32_t tableBytes = s.bitCount <= 8 ? static_cast<uint32_t>(s.colours.size()) * 4 : 0;
    // With a 40-byte header and 256 colours the pixels start at 14 + 40 + 1024 = 1078.
    const uint32_t offBits = 14 + s.headerSize + tableBytes;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    Le32(o, offBits + stride * s.height);
    Le32(o, 0);
    Le32(o, offBits);
    Le32(o, s.headerSize);
    Le32(o, static_cast<uint32_t>(s.width));
    // A negative height is how the format marks rows stored top first.
    Le32(o, static_cast<uint32_t>(s.topDown ? -s.height : s.height));
    Le16(o, 1);
    Le16(o, static_cast<uint32_t>(s.bitCount));
    Le32(o, 0);
    Le32(o, static_cast<uint32_t>(stride * s.height));
    Le32(o, 2835);
    Le32(o, 2835);
    Le32(o, s.clrUsed);
    Le32(o, 0);
    // The fields written so far end at byte 54. A larger headerSize is filled up with zeros, so
    // the colour table still starts where offBits assumes.
    o.resize(14 + s.headerSize, 0);
    if (s.bitCount <= 8)
        for (const Rgb& c : s.colours) {
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
            o.push_back(0);
        }
    for (int i = 0; i < s.height; ++i) {
        // Bottom-up files begin with the last picture row: for height 3, the first row written is
        // y = 2.
        const int y = s.topDown ? i : s.height - 1 - i;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint8_t v = s.rows[y][x];
            // At 4 bits the even pixel takes the high half of the byte: values 10 and 3 give 0xA3.
            if (s.bitCount == 8)
                row[x] = v;
            else if (s.bitCount == 4)
                row[x / 2] |= (x & 1) ? (v & 15) : (v << 4);
            else if (s.bitCount == 24) {
                row[3 * x] = s.colours[v].b;
                row[3 * x + 1] = s.colours[v].g;
                row[3 * x + 2] = s.colours[v].r;
            }
        }
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

// The headless back end that also keeps the last frame in colour, as a window would show it.
class RecordingBackend : public host::HeadlessBackend {
public:
    // The indexes are turned into colours at once, so later palette changes do not alter the kept
    // frame. Source rows are `pitch` apart, while the copy is packed to `w`.
    void Present(const uint8_t* pixels, int pitch, int w, int h, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, w, h, palette);
        ++frames;
        frameWidth = w;
        frameHeight = h;
        frame.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[static_cast<size_t>(y) * w + x] = palette[pixels[static_cast<size_t>(y) * pitch + x]];
    }

    int frames = 0, frameWidth = 0, frameHeight = 0;
    std::vector<uint32_t> frame; // 0x00RRGGBB
};

} // namespace pixtest
