/*
 * Draws text, lines, rectangles and picture copies in software, in the manner of GDI, onto 8-bit
 * surfaces and bitmaps. A context holds the selected objects and text state; each drawing call
 * asks CanvasOf for the pixels, palette and clip behind it, matches its colours to a palette index
 * and writes within the clip. Objects count the contexts that hold them, so one deleted while
 * selected lives until the last context lets go. Text is decoded from CP950 and laid out with the
 * same advances that DrawRun uses.
 */
#include "host/Gdi.h"

#include "host/Charset.h"
#include "host/Dib.h"
#include "host/FileSystem.h"
#include "host/Font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// State of one device context. With a surface set, drawing goes there and SelectObject refuses
// bitmaps; otherwise it goes to the selected bitmap, and while there is none drawing has no
// effect. The clip counts only while hasClip is set.
struct HDC__ {
    IDirectDrawSurface* surface = nullptr; // a surface's context, else a memory context
    GdiBitmap* bitmap = nullptr;
    GdiFont* font = nullptr;
    GdiPen* pen = nullptr;
    GdiBrush* brush = nullptr;
    bool hasClip = false;
    RECT clip{0, 0, 0, 0};
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    POINT pos{0, 0};
};

// Null when the font file cannot be used; callers then fall back on sizes worked out from
// pixelSize.
host::Font* GdiFont::Face() const {
    return host::Font::ForSize(pixelSize);
}

namespace {

// The stock mark keeps DeleteObject and Drop from calling delete on this static object.
GdiFont* StockFont() {
    static GdiFont f = [] {
        GdiFont s;
        s.stock = true;
        return s;
    }();
    return &f;
}

// Whatever is neither WHITE_PEN nor BLACK_PEN gets the null pen.
GdiPen* StockPen(int which) {
    static GdiPen pens[3];
    static bool init = false;
    if (!init) {
        for (GdiPen& p : pens)
            p.stock = true;
        pens[0].colour = RGB(255, 255, 255);
        pens[1].colour = RGB(0, 0, 0);
        pens[2].style = PS_NULL;
        init = true;
    }
    return &pens[which == WHITE_PEN ? 0 : which == BLACK_PEN ? 1 : 2];
}

// The array is indexed by the stock constants themselves, so the colours must stay in their order,
// with the hollow brush in the NULL_BRUSH slot.
GdiBrush* StockBrush(int which) {
    static GdiBrush brushes[6];
    static bool init = false;
    if (!init) {
        const COLORREF c[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                               RGB(64, 64, 64),    RGB(0, 0, 0),       0};
        for (int i = 0; i < 6; ++i) {
            brushes[i].stock = true;
            brushes[i].colour = c[i];
        }
        brushes[NULL_BRUSH].hollow = true;
        init = true;
    }
    return &brushes[std::clamp(which, 0, 5)];
}

void Hold(GdiObject* o) {
    if (o)
        ++o->selected;
}

// Undoes one Hold, and finishes a DeleteObject that had to wait because the object was still
// selected.
void Drop(GdiObject* o) {
    if (!o)
        return;
    --o->selected;
    if (o->deleted && o->selected <= 0 && !o->stock)
        delete o;
}

// The stock objects go in without Hold, so a later Drop can take their count below zero. Their
// stock mark, not the count, is what keeps them from being freed.
HDC NewDC(IDirectDrawSurface* surface) {
    HDC dc = new HDC__();
    dc->surface = surface;
    dc->font = StockFont();
    dc->pen = StockPen(BLACK_PEN);
    dc->brush = StockBrush(WHITE_BRUSH);
    return dc;
}

// Letting go of the objects comes before the context itself goes; one that DeleteObject had marked
// is freed here if no other context holds it.
void FreeDC(HDC dc) {
    Drop(dc->font);
    Drop(dc->pen);
    Drop(dc->brush);
    Drop(dc->bitmap);
    delete dc;
}

// A fixed palette for canvases without one: three bits of red, three of green and two of blue.
// Index 73 is 2, 2, 1, which gives 72, 72, 85.
const PALETTEENTRY* DefaultRamp() {
    static PALETTEENTRY ramp[256];
    static bool init = false;
    if (!init) {
        for (int i = 0; i < 256; ++i)
            ramp[i] = PALETTEENTRY{static_cast<BYTE>(((i >> 5) & 7) * 255 / 7),
                                   static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
                                   static_cast<BYTE>((i & 3) * 255 / 3), 0};
        init = true;
    }
    return ramp;
}

// The 8-bit pixels a context draws into, with the palette its colours are matched against.
struct Canvas {
    uint8_t* bits = nullptr;
    int pitch = 0; // negative for bottom-up bitmaps
    int width = 0, height = 0;
    const PALETTEENTRY* palette = nullptr;
    int paletteSize = 0;
    RECT clip{0, 0, 0, 0}; // where drawing may write
    // Also false for an empty clip, so callers can stop before matching colours.
    bool Ok() const { return bits != nullptr && clip.left < clip.right && clip.top < clip.bottom; }
    // Does not check the clip; x and y must already lie inside it. The signed offset lets a
    // negative pitch step backwards in memory.
    uint8_t* At(int x, int y) const { return bits + static_cast<ptrdiff_t>(y) * pitch + x; }
    uint8_t Match(COLORREF c) const { return host::NearestPaletteIndex(palette, c, paletteSize); }
    void Put(int x, int y, uint8_t v) const {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            *At(x, y) = v;
    }
    // Right and bottom are excluded. The rectangle is cut to the clip first, so it may lie partly
    // or wholly outside.
    void Fill(RECT r, uint8_t v) const {
        r.left = std::max(r.left, clip.left);
        r.top = std::max(r.top, clip.top);
        r.right = std::min(r.right, clip.right);
        r.bottom = std::min(r.bottom, clip.bottom);
        for (int y = r.top; y < r.bottom; ++y)
            if (r.left < r.right)
                std::memset(At(r.left, y), v, r.right - r.left);
    }
};

// Finds where a context draws. A null context, or one whose bitmap is missing, empty or not 8 bits
// deep, gives a canvas whose Ok is false, so drawing calls write nothing. The result borrows
// pointers from the surface or bitmap and is made afresh for each call.
Canvas CanvasOf(HDC dc) {
    Canvas c;
    if (!dc)
        return c;
    if (dc->surface) {
        IDirectDrawSurface* s = dc->surface;
        c.bits = s->Bits();
        c.pitch = s->Pitch();
        c.width = s->Width();
        c.height = s->Height();
        const IDirectDrawPalette* p = s->ColourPalette();
        c.palette = p ? p->Entries() : DefaultRamp();
        c.paletteSize = 256;
    } else if (dc->bitmap && dc->bitmap->dib.bitCount == 8 && !dc->bitmap->dib.bits.empty()) {
        host::Dib& d = dc->bitmap->dib;
        c.width = d.width;
        c.height = d.height;
        c.bits = d.Row(0);
        // Drawing counts y downwards from row 0; in a bottom-up bitmap each next row lies one
        // stride earlier in memory.
        c.pitch = d.topDown ? d.stride : -d.stride;
        c.palette = d.colours.empty() ? DefaultRamp() : d.colours.data();
        // A short colour table limits matching to its own entries, so no index beyond the table is
        // written.
        c.paletteSize = d.colours.empty() ? 256 : static_cast<int>(d.colours.size());
    } else {
        return c;
    }
    c.clip = RECT{0, 0, c.width, c.height};
    // The clip can only narrow the canvas, so a region larger than the picture still keeps writes
    // inside it.
    if (dc->hasClip) {
        c.clip.left = std::max(c.clip.left, dc->clip.left);
        c.clip.top = std::max(c.clip.top, dc->clip.top);
        c.clip.right = std::min(c.clip.right, dc->clip.right);
        c.clip.bottom = std::min(c.clip.bottom, dc->clip.bottom);
    }
    return c;
}

// The text's characters: a lead byte whose trail byte lies beyond the given length is dropped.
std::u32string Decode(const char* text, int length) {
    if (!text || length <= 0)
        return {};
    // n ends on a character boundary: a lead, a trail and another lead in a length of 3 give n =
    // 2.
    int n = 0;
    while (n < length) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (host::IsBig5Lead(c)) {
            if (n + 1 >= length)
                break;
            n += 2;
        } else {
            n += 1;
        }
    }
    return host::Cp950ToUcs4(std::string_view(text, static_cast<size_t>(n)));
}

struct Metrics {
    int height, ascent, descent, internal, average, maximum;
};

// Cell sizes for layout. The internal leading is what the cell has beyond the pixel size, never
// less than 0.
Metrics MetricsOf(const GdiFont* f) {
    if (host::Font* face = f->Face()) {
        const int h = face->Ascent() + face->Descent();
        return Metrics{h,
                       face->Ascent(),
                       face->Descent(),
                       std::max(0, h - face->PixelSize()),
                       face->AverageWidth(),
                       face->MaxWidth()};
    }
    // Without the font file nothing is drawn, but layouts still get sizes to work with.
    const int px = f->pixelSize;
    // For 16 pixels: ascent 13, descent 3, average width 8, maximum 16.
    return Metrics{px, px - px / 5, px / 5, 0, px / 2, px};
}

// Without the face, ASCII takes half the pixel size and other characters the full size, which
// agrees with the fallback in MetricsOf.
int Advance(const GdiFont* f, char32_t c) {
    if (host::Font* face = f->Face())
        return face->Get(c).advance;
    return c < 0x80 ? f->pixelSize / 2 : f->pixelSize;
}

// A plain sum of advances without kerning; DrawRun moves its pen by the same amounts, so measured
// and drawn widths agree.
int Extent(const GdiFont* f, const std::u32string& s) {
    int w = 0;
    for (char32_t c : s)
        w += Advance(f, c);
    return w;
}

// Draws a line of text with its cell's top-left at (left, top), within `limit` (and the canvas clip).
void DrawRun(HDC dc, const std::u32string& s, int left, int top, const RECT* limit) {
    Canvas canvas = CanvasOf(dc);
    if (limit) {
        canvas.clip.left = std::max(canvas.clip.left, limit->left);
        canvas.clip.top = std::max(canvas.clip.top, limit->top);
        canvas.clip.right = std::min(canvas.clip.right, limit->right);
        canvas.clip.bottom = std::min(canvas.clip.bottom, limit->bottom);
    }
    if (!canvas.Ok())
        return;
    const Metrics m = MetricsOf(dc->font);
    // The background comes before the ink, which would otherwise be covered, and before the test
    // for a face, so it is painted even when no glyph can be.
    if (dc->bkMode == OPAQUE)
        canvas.Fill(RECT{left, top, left + Extent(dc->font, s), top + m.height}, canvas.Match(dc->bkColour));
    host::Font* face = dc->font->Face();
    if (!face)
        return;
    const uint8_t ink = canvas.Match(dc->textColour);
    const int baseline = top + m.ascent;
    int pen = left;
    for (char32_t c : s) {
        const host::Glyph& g = face->Get(c);
        // g.top counts upwards from the baseline while y grows downwards: baseline 20 and top 11
        // put the first glyph row at 9.
        const int gx = pen + g.left, gy = baseline - g.top;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.ink[static_cast<size_t>(y) * g.width + x])
                    canvas.Put(gx + x, gy + y, ink);
        pen += g.advance;
    }
}

// A wide pen paints a square around the point: width 3 at 10 covers 9 to 11, and width 2 covers 9
// and 10.
void PutPenDot(const Canvas& canvas, const GdiPen* pen, int x, int y, uint8_t v) {
    if (pen->width <= 1) {
        canvas.Put(x, y, v);
        return;
    }
    const int o = pen->width / 2;
    canvas.Fill(RECT{x - o, y - o, x - o + pen->width, y - o + pen->width}, v);
}

// Reads the source pixel of a copy as an index of the destination's palette.
struct Source {
    // SourceOf sets at most one of surface and dib; the dib is borrowed from the selected bitmap.
    IDirectDrawSurface* surface = nullptr;
    const host::Dib* dib = nullptr;
    int width = 0, height = 0;
    bool Ok() const { return surface || dib; }
};

// Unlike CanvasOf it accepts bitmaps of other depths, since Copy can match their colours.
Source SourceOf(HDC dc) {
    Source s;
    if (!dc)
        return s;
    if (dc->surface) {
        s.surface = dc->surface;
        s.width = dc->surface->Width();
        s.height = dc->surface->Height();
    } else if (dc->bitmap && !dc->bitmap->dib.bits.empty()) {
        s.dib = &dc->bitmap->dib;
        s.width = s.dib->width;
        s.height = s.dib->height;
    }
    return s;
}

// Copies with scaling by picking one source pixel for each destination pixel, without blending.
// Pixels outside the destination clip or the source are skipped, leaving what was there. Sizes of
// zero or less are refused, so there is no mirroring, and the answer is TRUE even when every pixel
// was skipped.
BOOL Copy(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh) {
    const Canvas canvas = CanvasOf(dest);
    const Source source = SourceOf(src);
    if (!canvas.Ok() || !source.Ok() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    // 8-bit pictures are drawn in the display palette: their indexes are kept. Others match by colour.
    const bool keepIndex = source.surface || source.dib->bitCount == 8;
    // Remembers the last colour matched, since neighbours are often equal and a match searches the
    // palette. The 64-bit -1 equals no 32-bit colour, so the first pixel is matched.
    int64_t lastColour = -1;
    uint8_t lastIndex = 0;
    for (int dy = 0; dy < h; ++dy) {
        const int ty = y + dy;
        if (ty < canvas.clip.top || ty >= canvas.clip.bottom)
            continue;
        // Scaling 2 source rows to 4 gives rows 0, 0, 1, 1. The product is 64-bit so that large
        // sizes do not overflow.
        const int py = sy + static_cast<int>(static_cast<int64_t>(dy) * sh / h);
        if (py < 0 || py >= source.height)
            continue;
        for (int dx = 0; dx < w; ++dx) {
            const int tx = x + dx;
            if (tx < canvas.clip.left || tx >= canvas.clip.right)
                continue;
            const int px = sx + static_cast<int>(static_cast<int64_t>(dx) * sw / w);
            if (px < 0 || px >= source.width)
                continue;
            uint8_t v;
            if (source.surface) {
                v = source.surface->Bits()[static_cast<size_t>(py) * source.surface->Pitch() + px];
            } else if (keepIndex) {
                v = source.dib->IndexAt(px, py);
            } else {
                const uint32_t rgb = source.dib->ColourAt(px, py);
                if (rgb != lastColour) {
                    lastColour = rgb;
                    // ColourAt has red in the high byte of the three, a COLORREF in the low one,
                    // so the parts are taken out and put together again.
                    lastIndex = canvas.Match(RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
                }
                v = lastIndex;
            }
            *canvas.At(tx, ty) = v;
        }
    }
    return TRUE;
}

} // namespace

namespace host {

HDC CreateSurfaceDC(IDirectDrawSurface* surface) {
    return surface ? NewDC(surface) : nullptr;
}

// Ignores memory contexts, which belong to DeleteDC; that one in turn refuses a surface's context.
void DeleteSurfaceDC(HDC hdc) {
    if (hdc && hdc->surface)
        FreeDC(hdc);
}

// The entry with the least squared distance over red, green and blue; on a tie the lowest index
// wins. Without a palette the answer is 0.
uint8_t NearestPaletteIndex(const PALETTEENTRY* palette, COLORREF colour, int count) {
    if (!palette || count <= 0)
        return 0;
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int best = 0;
    int bestDistance = 1 << 30;
    // Stops at 256 because the result must fit in a byte.
    for (int i = 0; i < count && i < 256; ++i) {
        const int dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace host

// The given context is not used. The new one has no bitmap, so select one before drawing.
HDC CreateCompatibleDC(HDC) {
    return NewDC(nullptr);
}

BOOL DeleteDC(HDC hdc) {
    if (!hdc || hdc->surface)
        return FALSE; // a surface's context goes back through ReleaseDC
    FreeDC(hdc);
    return TRUE;
}

// Puts an object in the slot of its kind and answers the one it replaces, which is null for the
// first bitmap of a memory context. A region is not kept: its rectangle is copied into the clip,
// and the answer is a region code in a pointer's place, not to be followed as an object.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (!hdc || !object)
        return nullptr;
    GdiObject* old = nullptr;
    switch (object->kind) {
    case GdiObject::Kind::Font:
        old = hdc->font;
        hdc->font = static_cast<GdiFont*>(object);
        break;
    case GdiObject::Kind::Pen:
        old = hdc->pen;
        hdc->pen = static_cast<GdiPen*>(object);
        break;
    case GdiObject::Kind::Brush:
        old = hdc->brush;
        hdc->brush = static_cast<GdiBrush*>(object);
        break;
    case GdiObject::Kind::Bitmap:
        if (hdc->surface)
            return nullptr;
        old = hdc->bitmap;
        hdc->bitmap = static_cast<GdiBitmap*>(object);
        break;
    case GdiObject::Kind::Region:
        SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SIMPLEREGION));
    }
    // The new object is held before the old one is dropped. Selecting again an object already
    // marked deleted takes its count from 1 to 2 and back; the other order would free it at 0
    // while still in use.
    Hold(object);
    Drop(old);
    return old;
}

// Stock objects answer TRUE and stay. A selected object is only marked, and the Drop that takes
// its count to zero frees it.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->stock)
        return object != nullptr;
    if (object->selected > 0) {
        object->deleted = true;
        return TRUE;
    }
    delete object;
    return TRUE;
}

// The brush and pen constants are two ranges of consecutive values; of the stock fonts only
// SYSTEM_FONT is offered.
HGDIOBJ GetStockObject(int which) {
    if (which >= WHITE_BRUSH && which <= NULL_BRUSH)
        return StockBrush(which);
    if (which >= WHITE_PEN && which <= NULL_PEN)
        return StockPen(which);
    if (which == SYSTEM_FONT)
        return StockFont();
    return nullptr;
}

// Only bitmaps are described; other kinds, or a buffer smaller than BITMAP, answer 0.
int GetObjectA(HGDIOBJ object, int size, void* out) {
    if (!object || object->kind != GdiObject::Kind::Bitmap || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    auto* b = static_cast<GdiBitmap*>(object);
    BITMAP bm{};
    bm.bmWidth = b->dib.width;
    bm.bmHeight = b->dib.height;
    bm.bmWidthBytes = b->dib.stride;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b->dib.bitCount);
    // Points into the bitmap's own storage, so it is good only while the bitmap lives.
    bm.bmBits = b->dib.bits.data();
    std::memcpy(out, &bm, sizeof(bm));
    return static_cast<int>(sizeof(BITMAP));
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!entries || start >= 256)
        return 0;
    // Cut to the end of the palette: from 250, a request for 20 entries gives 6.
    count = std::min(count, 256u - start);
    const Canvas c = CanvasOf(hdc);
    // A bitmap's table with fewer than 256 colours is passed over for the ramp, since the copy
    // below may read up to entry 255.
    const PALETTEENTRY* p = (c.palette && c.paletteSize == 256) ? c.palette : DefaultRamp();
    std::memcpy(entries, p + start, count * sizeof(PALETTEENTRY));
    return count;
}

// There is one face, so the name and the other unnamed arguments have no effect. Weight and
// character set are only kept for GetTextMetricsA to report; they do not change the drawing.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD charSet, DWORD, DWORD,
                  DWORD, DWORD, const char*) {
    auto* f = new GdiFont();
    // A negative height asks for the character height; either way it is the face's pixel size here.
    f->pixelSize = height == 0 ? 16 : std::abs(height);
    f->weight = weight;
    f->charSet = charSet;
    return f;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    if (!hdc)
        return 0xFFFFFFFFu;
    const COLORREF old = hdc->textColour;
    // The top byte is cleared, so a stored colour can never equal the 0xFFFFFFFF that reports
    // failure.
    hdc->textColour = colour & 0x00FFFFFFu;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    if (!hdc)
        return 0xFFFFFFFFu;
    const COLORREF old = hdc->bkColour;
    hdc->bkColour = colour & 0x00FFFFFFu;
    return old;
}

int SetBkMode(HDC hdc, int mode) {
    if (!hdc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = hdc->bkMode;
    hdc->bkMode = mode;
    return old;
}

// The flags are stored unchecked; TextOutA takes them apart when it draws.
UINT SetTextAlign(HDC hdc, UINT align) {
    if (!hdc)
        return 0xFFFFFFFFu;
    const UINT old = hdc->align;
    hdc->align = align;
    return old;
}

// Works out the top-left of the text cell from the alignment, then lets DrawRun paint it. An empty
// text succeeds and draws nothing.
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length) {
    if (!hdc || length < 0 || (length > 0 && !text))
        return FALSE;
    const std::u32string s = Decode(text, length);
    const Metrics m = MetricsOf(hdc->font);
    const int width = Extent(hdc->font, s);
    int left = x, top = y;
    // TA_CENTER includes the bit of TA_RIGHT, so the masked value is compared as a whole; testing
    // single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM below are
    // related in the same way.
    switch (hdc->align & TA_CENTER) {
    case TA_CENTER:
        left = x - width / 2;
        break;
    case TA_RIGHT:
        left = x - width;
        break;
    default:
        break;
    }
    switch (hdc->align & TA_BASELINE) {
    case TA_BASELINE:
        top = y - m.ascent;
        break;
    case TA_BOTTOM:
        top = y - m.height;
        break;
    default:
        break;
    }
    DrawRun(hdc, s, left, top, nullptr);
    return TRUE;
}

// Splits the text into lines, then either measures them or draws them one cell height apart. Lines
// break only at line feeds, not at the width of the rectangle. The answer is the height of all
// lines, even where the rectangle cuts them off.
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    if (!hdc || !rect || !text)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    const Metrics m = MetricsOf(hdc->font);
    // The lines of the text: one unless line feeds break it and the format allows several.
    std::vector<std::u32string> lines;
    if (format & DT_SINGLELINE) {
        std::u32string s = Decode(text, length);
        // In single-line mode line breaks become spaces, so they still take up width.
        for (char32_t& c : s)
            if (c == U'\n' || c == U'\r')
                c = U' ';
        lines.push_back(std::move(s));
    } else {
        int start = 0;
        // Runs one step past the last byte to close the final line, so an empty text still counts
        // as one line and a closing line feed adds an empty one. Searching bytes is enough,
        // because a Big5 trail byte is never as low as a line feed.
        for (int i = 0; i <= length; ++i) {
            if (i == length || text[i] == '\n') {
                int end = i;
                if (end > start && text[end - 1] == '\r')
                    --end;
                lines.push_back(Decode(text + start, end - start));
                start = i + 1;
            }
        }
    }
    const int total = m.height * static_cast<int>(lines.size());
    // Measuring only: right and bottom move to fit the text, left and top stay, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, Extent(hdc->font, l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Vertical placement applies to single lines only. A rectangle from 10 to 50 with a cell of 16
    // centres the text at 10 + 24 / 2 = 22.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - m.height) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - m.height;
    }
    // Without a limit the text may leave the rectangle, but the canvas clip still holds.
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : rect;
    for (const auto& l : lines) {
        const int w = Extent(hdc->font, l);
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (rect->right - rect->left - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        DrawRun(hdc, l, left, top, limit);
        top += m.height;
    }
    return total;
}

// Draws through DrawTextA and reports the whole text as drawn, whatever part of it fitted.
int DrawTextExA(HDC hdc, char* text, int length, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
    const int h = DrawTextA(hdc, text, length, rect, format);
    if (params && text)
        params->uiLengthDrawn =
            static_cast<UINT>(length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    return h;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size) {
    if (!hdc || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    // Decoded as for drawing, so a lead byte cut off at the end adds no width.
    size->cx = Extent(hdc->font, Decode(text, length));
    size->cy = MetricsOf(hdc->font).height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    if (!hdc || !tm)
        return FALSE;
    const Metrics m = MetricsOf(hdc->font);
    // Cleared first, so the fields not set below read as 0.
    std::memset(tm, 0, sizeof(*tm));
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internal;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = m.average;
    tm->tmMaxCharWidth = m.maximum;
    tm->tmWeight = hdc->font->weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmCharSet = static_cast<BYTE>(hdc->font->charSet);
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto* p = new GdiPen();
    p->style = style;
    // A width of 0 means one pixel, as in GDI. The drawing code asks the style only whether it is
    // PS_NULL; every other style gives a solid line.
    p->width = std::max(1, width);
    p->colour = colour & 0x00FFFFFFu;
    return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* b = new GdiBrush();
    b->colour = colour & 0x00FFFFFFu;
    return b;
}

// Only stores the point; LineTo starts from it and leaves its own end there.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    if (!hdc)
        return FALSE;
    if (previous)
        *previous = hdc->pos;
    hdc->pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!hdc)
        return FALSE;
    const POINT from = hdc->pos;
    // The position moves before the checks, so a chain of lines stays connected even when this one
    // cannot be drawn.
    hdc->pos = POINT{x, y};
    const Canvas canvas = CanvasOf(hdc);
    if (!canvas.Ok() || hdc->pen->style == PS_NULL)
        return TRUE;
    const uint8_t v = canvas.Match(hdc->pen->colour);
    // The end point is not drawn, as GDI's lines leave it for the next segment.
    int x0 = from.x, y0 = from.y;
    // Bresenham's line with dy kept negative, so one error term serves every direction. From (0,0)
    // to (3,1) it draws (0,0), (1,0) and (2,1). When start and end are the same point nothing is
    // drawn.
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x && y0 == y)) {
        PutPenDot(canvas, hdc->pen, x0, y0, v);
        // Both tests use the error from before either step, which is what lets x and y move
        // together on a diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}

// Answers 1 for a hollow brush or a context that cannot be drawn to as well; 0 means only that an
// argument was null.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!hdc || !rect || !brush)
        return 0;
    const Canvas canvas = CanvasOf(hdc);
    if (canvas.Ok() && !brush->hollow)
        canvas.Fill(*rect, canvas.Match(brush->colour));
    return 1;
}

// Fills with the brush first and lays the border over it, since the fill covers the border's
// pixels too.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc)
        return FALSE;
    const Canvas canvas = CanvasOf(hdc);
    if (!canvas.Ok())
        return TRUE;
    if (!hdc->brush->hollow)
        canvas.Fill(RECT{left, top, right, bottom}, canvas.Match(hdc->brush->colour));
    if (hdc->pen->style != PS_NULL && right > left && bottom > top) {
        const uint8_t v = canvas.Match(hdc->pen->colour);
        // Right and bottom are excluded, so the border lies on right - 1 and bottom - 1. A wide
        // pen is centred on that line and reaches beyond the rectangle.
        for (int x = left; x < right; ++x) {
            PutPenDot(canvas, hdc->pen, x, top, v);
            PutPenDot(canvas, hdc->pen, x, bottom - 1, v);
        }
        for (int y = top; y < bottom; ++y) {
            PutPenDot(canvas, hdc->pen, left, y, v);
            PutPenDot(canvas, hdc->pen, right - 1, y, v);
        }
    }
    return TRUE;
}

// The corners may come in either order; sorting them keeps left <= right and top <= bottom for the
// clip.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new GdiRegion();
    r->rect =
        RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return r;
}

// Copies the rectangle, so the caller may delete the region afterwards. A null region lifts the
// clip, whereas an empty one is kept and stops all drawing.
int SelectClipRgn(HDC hdc, HRGN region) {
    if (!hdc)
        return ERROR_REGION;
    if (!region) {
        hdc->hasClip = false;
        return SIMPLEREGION;
    }
    hdc->hasClip = true;
    hdc->clip = region->rect;
    return (region->rect.left < region->rect.right && region->rect.top < region->rect.bottom) ? SIMPLEREGION
                                                                                              : NULLREGION;
}

// Reads a whole BMP file into a new bitmap that the caller frees with DeleteObject. The wanted
// width and height are ignored: the picture keeps the size it has in the file.
HANDLE LoadImageA(HINSTANCE, const char* name, UINT type, int, int, UINT flags) {
    // The program carries no bitmap resources: only files load.
    if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || !name)
        return nullptr;
    std::FILE* f = host::OpenFile(name, "rb");
    if (!f)
        return nullptr;
    std::unique_ptr<host::Dib> dib = host::ReadBmp(f, name);
    std::fclose(f);
    if (!dib)
        return nullptr;
    auto* b = new GdiBitmap();
    b->dib = std::move(*dib);
    return b;
}

// Makes a zeroed bitmap of 8, 24 or 32 bits whose storage the caller may write directly.
// Compressed formats, empty sizes and sides over 16384 are refused with null.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    if (h.biWidth <= 0 || h.biWidth > 16384 || h.biHeight == 0 || std::abs(h.biHeight) > 16384 ||
        h.biCompression != BI_RGB || (bitCount != 8 && bitCount != 24 && bitCount != 32))
        return nullptr;
    auto* b = new GdiBitmap();
    b->dib.width = h.biWidth;
    b->dib.height = std::abs(h.biHeight);
    // A negative height in the header means the first row in memory is the top one.
    b->dib.topDown = h.biHeight < 0;
    b->dib.bitCount = bitCount;
    b->dib.stride = host::Dib::StrideFor(h.biWidth, bitCount);
    b->dib.bits.assign(static_cast<size_t>(b->dib.stride) * b->dib.height, 0);
    if (bitCount == 8) {
        // A count of 0 means the full 256, and anything above 256 is cut to it; a count of 16
        // leaves 16 colours to match against.
        const DWORD n = (h.biClrUsed == 0 || h.biClrUsed > 256) ? 256 : h.biClrUsed;
        // The caller's BITMAPINFO carries n colour entries after the header.
        const RGBQUAD* table = info->bmiColors;
        b->dib.colours.resize(n);
        for (DWORD i = 0; i < n; ++i)
            b->dib.colours[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    }
    // The pointer stays good only while the vector keeps its storage, so dib.bits must not be
    // resized after this.
    if (bits)
        *bits = b->dib.bits.data();
    return b;
}

// Equal sizes on both sides make Copy's scaling step one source pixel for each pixel drawn. The
// raster operation is not looked at; the pixels simply replace the old ones.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD) {
    return Copy(dest, x, y, width, height, src, srcX, srcY, width, height);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD) {
    return Copy(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight);
}
