/*
 * Turns characters into one-byte-per-pixel glyphs with FreeType and keeps both the faces and the
 * glyphs for reuse. ForSize finds or builds the Font of a pixel size, all of them on one library
 * handle, and Get renders a character only the first time that Font is asked for it. The map and
 * the caches have no lock here, so callers must not enter them from two threads at once.
 */
#include "host/Font.h"

#include "host/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

#ifndef ZV_FONT_DIR
#define ZV_FONT_DIR "/usr/share/fonts/truetype/arphic"
#endif

namespace host {
namespace {

// "AR PL UMing TW" is the third face of the collection.
constexpr int FaceIndex = 2;

// Initialisation is tried once; a failure stays null for the run, and ForSize then takes its
// missing-font path.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

} // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    ~Impl() {
        if (face)
            FT_Done_Face(face);
    }
};

// Defined here because unique_ptr can only destroy Impl where the type is complete.
Font::~Font() = default;

Font* Font::ForSize(int pixelSize) {
    static std::map<int, std::unique_ptr<Font>> fonts;
    static bool missingLogged = false;
    if (pixelSize < 1)
        pixelSize = 1;
    // Clamped before the lookup, so sizes 300 and 256 share one entry.
    if (pixelSize > 256)
        pixelSize = 256;
    auto it = fonts.find(pixelSize);
    if (it != fonts.end())
        return it->second.get();
    FT_Library lib = Library();
    const std::string path = std::string(ZV_FONT_DIR) + "/uming.ttc";
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, path.c_str(), FaceIndex, &face) != 0) {
        if (!missingLogged)
            host::Log("Font %s missing: text is not drawn\n", path.c_str());
        missingLogged = true;
        return nullptr;
    }
    // At 11 to 16 pixels the face's own bitmap strikes are chosen by FreeType.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        // Nothing owns the face yet, so this path must release it by hand.
        FT_Done_Face(face);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->face = face;
    font->pixelSize_ = pixelSize;
    const FT_Size_Metrics& m = face->size->metrics;
    // FreeType measures in 64ths of a pixel; adding 63 rounds up, so 912 (14.25 pixels) becomes
    // 15. The descender is negative below the baseline, hence the sign change.
    font->ascent_ = static_cast<int>((m.ascender + 63) >> 6);
    font->descent_ = static_cast<int>((-m.descender + 63) >> 6);
    font->maxWidth_ = static_cast<int>((m.max_advance + 63) >> 6);
    // Get reads impl_->face, so this must come after the face is stored.
    font->averageWidth_ = font->Get(U'x').advance;
    Font* raw = font.get();
    fonts.emplace(pixelSize, std::move(font));
    return raw;
}

// A character that fails to load is cached as an empty glyph with no advance, so it is not tried
// again. The reference stays good as the cache grows, since unordered_map does not move its
// elements.
const Glyph& Font::Get(char32_t code) {
    auto it = cache_.find(code);
    if (it != cache_.end())
        return it->second;
    Glyph g;
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.ink.assign(static_cast<size_t>(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // Monochrome rows pack eight pixels a byte, leftmost in the top bit: x = 10 is
                // byte 1, bit 5.
                const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                    ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                    : row[x] >= 128;
                g.ink[static_cast<size_t>(y) * g.width + x] = on ? 1 : 0;
            }
        }
    }
    return cache_.emplace(code, std::move(g)).first->second;
}

} // namespace host
