// The glyphs of the interface face ("AR PL UMing TW") at one pixel size, monochrome, as GDI drew the
// Big5 character set on the 8-bit display. The only code that includes FreeType is behind this header.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {

struct Glyph {
    int width = 0, rows = 0;
    int left = 0, top = 0; // from the pen position on the baseline; top grows upwards
    int advance = 0;
    std::vector<uint8_t> ink; // width x rows, 1 where the glyph has ink
};

class Font {
public:
    // The face at `pixelSize` pixels per em, shared and kept for the run; none when the font file is
    // missing (that is logged once).
    static Font* ForSize(int pixelSize);

    int PixelSize() const { return pixelSize_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int AverageWidth() const { return averageWidth_; }
    int MaxWidth() const { return maxWidth_; }
    const Glyph& Get(char32_t code);

    ~Font();

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int pixelSize_ = 0, ascent_ = 0, descent_ = 0, averageWidth_ = 0, maxWidth_ = 0;
    std::unordered_map<char32_t, Glyph> cache_;
};

} // namespace host
