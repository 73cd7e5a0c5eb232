/*
 * Draws on 8-bit surfaces in two ways: by rectangle, through DirectDraw blits, and by pixel,
 * through a locked pointer. Sprite draws take the surface of the current zoom level, scale the
 * source rectangle to it and pass through ClipBlit before they reach the blit; while
 * DrawRedirectTarget is set they go to the effect's surface instead. Pixel drawing starts with
 * LockSurfaceBits, whose SurfaceBits record PutPixel and DrawLine then write through.
 * RedrawClipRect and ScrollKeptRect steer the drawing as shared state that is read here but not
 * set here. The remaining helpers serve text, names, rectangles and cell directions.
 */
#include "platform/graphics/Draw.h"

#include "platform/FileData.h"
#include "platform/graphics/BlitBounds.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Read by PutPixel in clip mode 1; right and bottom are exclusive.
RECT RedrawClipRect = {0, 0, 0, 0};
// Blits of file data that lie wholly inside this area are skipped, as are pixels put in clip mode
// 2. While it is all zero it cannot contain a blit of positive size.
RECT ScrollKeptRect = {0, 0, 0, 0};
// Null means normal drawing. While it points to a target, DrawFileData draws nothing on the
// surface it was given.
DrawRedirect* DrawRedirectTarget = nullptr;
// The digits 0 to 9 side by side, each 9 wide and 13 high. DrawDigits3 draws nothing while this is
// null.
LPDIRECTDRAWSURFACE DigitStrip = nullptr;

// Row 0 serves 1024 x 768, row 1 serves 800 x 600.
const int32_t ScreenLayoutTable[2][61] = {
    {150, 45,  150, 115, 150, 187, 150, 259, 45,  680, 350, 285, 470, 255, 470, 39,  286, 285, 26,  28, 257,
     259, 59,  48,  459, 210, 8,   49,  46,  199, 88,  35,  10,  35,  390, 448, 125, 140, 375, 160, 10, 12,
     4,   300, 36,  316, 4,   440, 33,  30,  53,  263, 267, 20,  235, 55,  270, 23,  10,  55,  43},
    {117, 36,  117, 91,  117, 147, 117, 203, 30,  520, 292, 251, 362, 220, 362, 30,  228, 251, 26, 26, 199,
     199, 59,  48,  347, 184, 8,   39,  46,  189, 88,  35,  10,  35,  282, 340, 110, 120, 270, 85, 10, 10,
     4,   226, 28,  240, 4,   334, 26,  30,  53,  203, 233, 20,  200, 55,  235, 23,  10,  55,  43},
};

namespace {

// A locked view of a surface for the pixel loops; empty when the lock fails.
struct Locked {
    // Set only after Lock has succeeded, so the destructor unlocks exactly what was locked.
    LPDIRECTDRAWSURFACE surface = nullptr;
    uint8_t* bits = nullptr;
    int pitch = 0, width = 0, height = 0;
    explicit Locked(LPDIRECTDRAWSURFACE s) {
        if (!s)
            return;
        DDSURFACEDESC desc{};
        // DirectDraw expects the caller to fill in dwSize before the call.
        desc.dwSize = 108;
        if (FAILED(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
            return;
        surface = s;
        bits = static_cast<uint8_t*>(desc.lpSurface);
        pitch = desc.lPitch;
        width = static_cast<int>(desc.dwWidth);
        height = static_cast<int>(desc.dwHeight);
    }
    ~Locked() {
        if (surface)
            surface->Unlock(nullptr);
    }
    // A copy would unlock the same surface a second time when it is destroyed.
    Locked(const Locked&) = delete;
    bool Ok() const { return bits != nullptr; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // No bounds check here: callers ask Inside first. The offset is worked out in ptrdiff_t so
    // that row times pitch cannot overflow an int.
    uint8_t& At(int x, int y) const { return bits[static_cast<ptrdiff_t>(y) * pitch + x]; }
};

// Turns a rectangle given in full-size sheet units into one on the zoomed sheet, in place. A
// caller that still needs the full-size values passes a copy, and dividing twice would pick the
// wrong frame.
void DivideByZoom(RECT& r) {
    // A divisor of 0 counts as 1, which avoids a division by zero.
    const int d = ZoomDivisor == 0 ? 1 : ZoomDivisor;
    // Sprite frames lie at non-negative sheet positions, where a shift is the division.
    if ((d == 1 || d == 2 || d == 4) && r.left >= 0 && r.top >= 0 && r.right >= 0 && r.bottom >= 0) {
        // Halving the divisor gives the shift for these three values: 1 gives 0, 2 gives 1, 4
        // gives 2.
        const int shift = d >> 1;
        r.left >>= shift;
        r.top >>= shift;
        r.right >>= shift;
        r.bottom >>= shift;
        return;
    }
    // Negative edges need the real division, which rounds towards zero where a shift rounds down:
    // -3 / 2 is -1, but -3 >> 1 is -2.
    r.left /= d;
    r.top /= d;
    r.right /= d;
    r.bottom /= d;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

namespace {

// The destination and source rectangles of a blit at (x, y) cut to the clip; false when nothing of it
// lies inside, or all of it within the cover.
bool ClipBlit(LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* clip, LPDIRECTDRAWSURFACE src,
              const RECT* srcRect, const RECT* cover, RECT* dOut, RECT* sOut) {
    int w, h;
    if (srcRect) {
        w = srcRect->right - srcRect->left;
        h = srcRect->bottom - srcRect->top;
    } else {
        GetSurfaceSize(src, &w, &h);
    }
    // Without a clip, the bounds of the destination surface take its place.
    RECT c;
    if (clip)
        c = *clip;
    else
        GetSurfaceRect(dest, &c);
    RECT d{x, y, x + w, y + h};
    // The comparisons are strict, so a blit that merely touches an edge of the clip counts as
    // outside.
    if (!(d.right > c.left && d.bottom > c.top && d.left < c.right && d.top < c.bottom))
        return false;
    // The cover is tested against the uncut rectangle. A blit that reaches beyond the cover is
    // drawn whole, even if the part left after clipping lies inside it.
    if (cover && RectContainsRect(cover, &d))
        return false;
    // Each cut is made to both rectangles by the same amount, so they stay equal in size and the
    // blit never stretches. With x = -5, a width of 20 and a clip starting at 0, the destination
    // becomes 0 to 15 and the source starts 5 pixels further in.
    RECT s = srcRect ? *srcRect : RECT{0, 0, w, h};
    if (d.left < c.left) {
        s.left += c.left - d.left;
        d.left = c.left;
    }
    if (d.top < c.top) {
        s.top += c.top - d.top;
        d.top = c.top;
    }
    if (d.right > c.right) {
        s.right -= d.right - c.right;
        d.right = c.right;
    }
    if (d.bottom > c.bottom) {
        s.bottom -= d.bottom - c.bottom;
        d.bottom = c.bottom;
    }
    *dOut = d;
    *sOut = s;
    return true;
}

} // namespace

void BltSurface(LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* clip, LPDIRECTDRAWSURFACE src,
                const RECT* srcRect, DWORD flags, const RECT* cover) {
    if (!dest || !src)
        return;
    RECT d, s;
    if (ClipBlit(dest, x, y, clip, src, srcRect, cover, &d, &s))
        dest->Blt(&d, src, &s, flags, nullptr);
}

// srcRect is in full-size units and is scaled in a local copy, so the caller's rectangle stays as
// it was. Null takes the whole surface.
void DrawFileData(LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* clip, FileData* data,
                  const RECT* srcRect, DWORD flags) {
    if (!data)
        return;
    // The clamp keeps the index within the three surfaces, one for each zoom level. A level
    // without a surface draws nothing.
    const int level = std::clamp<int>(ZoomLevel, 1, 3);
    LPDIRECTDRAWSURFACE surface = data->surfaces[level - 1];
    if (!surface)
        return;
    // While redirected, only draws meant for the lower map surface are captured and those for
    // other surfaces are dropped. srcRect is handed on unscaled because BltToEffectSurface divides
    // it itself.
    if (DrawRedirectTarget) {
        if (dest == LowerMapSurface)
            BltToEffectSurface(x, y, surface, srcRect, flags);
        return;
    }
    RECT s;
    if (srcRect) {
        s = *srcRect;
        DivideByZoom(s);
    }
    BltSurface(dest, x, y, clip, surface, srcRect ? &s : nullptr, flags, &ScrollKeptRect);
}

// Works out the screen rectangle DrawFileData would fill, using the same zoom division, and asks
// whether it is hidden. A caller can thus leave out a draw before looking up its picture.
bool FileDataBlitHidden(int x, int y, const RECT* clip, const RECT& srcRect) {
    RECT s = srcRect;
    DivideByZoom(s);
    return ScreenBlitHidden(RECT{x, y, x + (s.right - s.left), y + (s.bottom - s.top)}, clip);
}

void DrawFileDataTwin(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE twin, int x, int y, const RECT* clip,
                      FileData* data, const RECT* srcRect, DWORD flags) {
    // Only where both are drawn to, with one clip, is there anything to share.
    if (!dest || !twin || !data || !clip || DrawRedirectTarget) {
        DrawFileData(dest, x, y, clip, data, srcRect, flags);
        DrawFileData(twin, x, y, clip, data, srcRect, flags);
        return;
    }
    const int level = std::clamp<int>(ZoomLevel, 1, 3);
    LPDIRECTDRAWSURFACE surface = data->surfaces[level - 1];
    if (!surface)
        return;
    RECT s;
    if (srcRect) {
        s = *srcRect;
        DivideByZoom(s);
    }
    RECT d, from;
    // The rectangles are clipped once, against dest, and used for both surfaces.
    if (ClipBlit(dest, x, y, clip, surface, srcRect ? &s : nullptr, &ScrollKeptRect, &d, &from))
        dest->BltTwin(twin, &d, surface, &from, flags);
}

// Map positions become positions on the captured surface by subtracting the corner of the captured
// area: with rect.left 100, a draw at x 130 lands at 30. The clip is that area's size, and no kept
// area is passed, so the capture is complete even where the screen was only scrolled.
void BltToEffectSurface(int x, int y, LPDIRECTDRAWSURFACE src, const RECT* srcRect, DWORD flags) {
    DrawRedirect* target = DrawRedirectTarget;
    if (!target || !target->surface)
        return;
    const RECT clip{0, 0, target->rect.right - target->rect.left, target->rect.bottom - target->rect.top};
    RECT s;
    if (srcRect) {
        s = *srcRect;
        DivideByZoom(s);
    }
    BltSurface(target->surface, x - target->rect.left, y - target->rect.top, &clip, src,
               srcRect ? &s : nullptr, flags, nullptr);
}

// A negative high keys the single index low; otherwise the whole range low to high is keyed. A
// null surface returns 0, which reads as success.
HRESULT SetColorKey(LPDIRECTDRAWSURFACE surface, int low, int high) {
    if (!surface)
        return 0;
    DDCOLORKEY key{static_cast<DWORD>(low), static_cast<DWORD>(high < 0 ? low : high)};
    return surface->SetColorKey(DDCKEY_SRCBLT | (high < 0 ? 0 : DDCKEY_COLORSPACE), &key);
}

void ColorFill(LPDIRECTDRAWSURFACE surface, int index, const RECT* rect) {
    if (!surface)
        return;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = static_cast<DWORD>(index);
    surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// Positive dx and dy move the picture left and up. With width 640 and dx 10, columns 10 to 639 go
// to 0; with dx -10, columns 0 to 629 go to 10. The uncovered strip keeps its old pixels.
void ScrollSurface(LPDIRECTDRAWSURFACE surface, int dx, int dy) {
    if (!surface)
        return;
    int w, h;
    GetSurfaceSize(surface, &w, &h);
    const int ox = std::max(dx, 0), oy = std::max(dy, 0);
    const RECT from{ox, oy, ox + w - std::abs(dx), oy + h - std::abs(dy)};
    surface->BltFast(static_cast<DWORD>(std::max(-dx, 0)), static_cast<DWORD>(std::max(-dy, 0)), surface,
                     &from, DDBLTFAST_WAIT);
}

void ScrollSurfaceForRepaint(LPDIRECTDRAWSURFACE surface, int dx, int dy) {
    if (!surface)
        return;
    // The caller repaints what the move uncovers, so the surface may move where its rows start
    // instead of copying every kept pixel.
    if (!surface->Scroll(dx, dy))
        ScrollSurface(surface, dx, dy);
}

// Fills the record that the pixel routines draw through. It is reset first, so after a failure
// they see a null pointer and draw nothing. clipMode comes back as 0, so a caller who wants
// clipping sets it after this call.
uint8_t* LockSurfaceBits(LPDIRECTDRAWSURFACE surface, SurfaceBits* bits) {
    if (!bits)
        return nullptr;
    *bits = SurfaceBits{};
    if (!surface)
        return nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
        return nullptr; // width and height 0: every pixel routine draws nothing
    bits->bits = static_cast<uint8_t*>(desc.lpSurface);
    bits->pitch = desc.lPitch;
    bits->width = static_cast<int32_t>(desc.dwWidth);
    bits->height = static_cast<int32_t>(desc.dwHeight);
    bits->clipMode = 0;
    // System-memory pixels stay in place while the surface lives, so the pointer outlasts the lock.
    surface->Unlock(nullptr);
    return bits->bits;
}

// Locks the surface for a single pixel, so loops do better with LockSurfaceBits and GetPixel. A
// failed lock or a position outside gives 0, which cannot be told from a pixel of index 0.
int GetSurfacePixel(LPDIRECTDRAWSURFACE surface, int x, int y) {
    Locked l(surface);
    if (!l.Ok() || !l.Inside(x, y))
        return 0;
    return l.At(x, y);
}

void PutPixel(SurfaceBits* bits, int x, int y, int index) {
    if (!bits || !bits->bits || x < 0 || y < 0 || x >= bits->width || y >= bits->height)
        return;
    if (bits->clipMode == 1) {
        const RECT& r = RedrawClipRect;
        if (!(x >= r.left && x < r.right && y >= r.top && y < r.bottom))
            return;
    } else if (bits->clipMode == 2) {
        // Here right and bottom belong to the area, unlike in mode 1: with right 10, the pixel at
        // x 10 is skipped too.
        const RECT& r = ScrollKeptRect;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return;
    }
    bits->bits[static_cast<ptrdiff_t>(y) * bits->pitch + x] = static_cast<uint8_t>(index);
}

int GetPixel(const SurfaceBits* bits, int x, int y) {
    if (!bits || !bits->bits || x < 0 || y < 0 || x >= bits->width || y >= bits->height)
        return 0;
    return bits->bits[static_cast<ptrdiff_t>(y) * bits->pitch + x];
}

// x2 and y2 are exclusive, and an empty or reversed range draws nothing. Each pixel goes through
// PutPixel, so bounds and clip mode hold.
void FillPixels(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index) {
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            PutPixel(bits, x, y, index);
}

// Steps along the longer axis and adds the shorter span to e; when e reaches the longer span, the
// line moves one step on the other axis. From (0,0) to (4,2) it draws (0,0), (1,0), (2,1) and
// (3,1). The end point is left out, so a line of zero length draws nothing. Both branches below
// must give the same points.
void DrawLine(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = Sign(dx), sy = Sign(dy);
    const int ax = std::abs(dx), ay = std::abs(dy);
    int x = x1, y = y1, e = 0;
    // A line wholly on an unclipped surface is written straight into it: every point it draws lies
    // in the box of its two ends.
    if (bits && bits->bits && bits->clipMode == 0 && std::min(x1, x2) >= 0 && std::min(y1, y2) >= 0 &&
        std::max(x1, x2) < bits->width && std::max(y1, y2) < bits->height) {
        const auto c = static_cast<uint8_t>(index);
        uint8_t* at = bits->bits + static_cast<ptrdiff_t>(y1) * bits->pitch + x1;
        const ptrdiff_t row = static_cast<ptrdiff_t>(sy) * bits->pitch;
        if (ax >= ay) {
            for (int i = 0; i < ax; ++i, at += sx, e += ay) {
                if (e >= ax) {
                    e -= ax;
                    at += row;
                }
                *at = c;
            }
        } else {
            for (int i = 0; i < ay; ++i, at += row, e += ax) {
                if (e >= ay) {
                    e -= ay;
                    at += sx;
                }
                *at = c;
            }
        }
        return;
    }
    // The same walk for lines that are clipped or leave the surface; PutPixel drops the points
    // that may not be drawn.
    if (ax >= ay) {
        for (int i = 0; i < ax; ++i) {
            if (e >= ax) {
                e -= ax;
                y += sy;
            }
            PutPixel(bits, x, y, index);
            x += sx;
            e += ay;
        }
    } else {
        for (int i = 0; i < ay; ++i) {
            if (e >= ay) {
                e -= ay;
                x += sx;
            }
            PutPixel(bits, x, y, index);
            y += sy;
            e += ax;
        }
    }
}

// Draws the closed outline through four points, so p must hold eight values whatever count is
// passed. Each edge leaves out its end, which the next edge draws as its start.
void DrawTriangle(SurfaceBits* bits, const int32_t* p, int, int index) {
    if (!p)
        return;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        DrawLine(bits, p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], index);
    }
}

// Copies srcRect to the top left corner of dest, turning indexes from low to high, both included,
// into index. A negative high means low alone. clip is measured from that corner.
void CopyRecolorRange(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const void*, RECT* srcRect,
                      const RECT* clip, int index, int low, int high, int) {
    if (!dest || !srcRect)
        return;
    if (high < 0)
        high = low;
    // Scales the caller's rectangle itself, even if the lock below then fails; passing the same
    // rectangle again would scale it twice.
    DivideByZoom(*srcRect);
    Locked d(dest);
    if (!d.Ok())
        return;
    // A missing source means dest itself, and one lock then serves both. With a non-negative
    // srcRect corner, reading stays level with or ahead of writing, so no changed pixel is read
    // again.
    const bool shared = !src || src == dest;
    Locked sOwn(shared ? nullptr : src);
    if (!shared && !sOwn.Ok())
        return;
    const Locked& s = shared ? d : sOwn;
    const int w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (clip && ((clip->left > 0 && i < clip->left) || (clip->top > 0 && j < clip->top) ||
                         i >= clip->right || j >= clip->bottom))
                continue;
            const int sx = srcRect->left + i, sy = srcRect->top + j;
            if (!d.Inside(i, j) || !s.Inside(sx, sy))
                continue;
            const uint8_t v = s.At(sx, sy);
            d.At(i, j) = (v >= low && v <= high) ? static_cast<uint8_t>(index) : v;
        }
    }
}

// Paints index wherever the source is neither transparent nor within low to high; other target
// pixels stay untouched. A null src reads the target itself, and a null size takes the target's
// size.
void DrawSilhouette(LPDIRECTDRAWSURFACE target, LPDIRECTDRAWSURFACE src, const RECT* size,
                    const POINT* origin, const RECT* clip, int index, int low, int high, int transparent) {
    if (!target)
        return;
    Locked t(target);
    if (!t.Ok())
        return;
    const bool shared = !src || src == target;
    Locked sOwn(shared ? nullptr : src);
    if (!shared && !sOwn.Ok())
        return;
    const Locked& s = shared ? t : sOwn;
    const int w = size ? size->right - size->left : t.width;
    const int h = size ? size->bottom - size->top : t.height;
    // Origin is the source position that falls on the target's top left corner: with origin (100,
    // 50), source pixel (103, 52) sets target pixel (3, 2). The clip is in source coordinates as
    // well.
    const int ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    int x0 = ox, y0 = oy, x1 = ox + w, y1 = oy + h;
    if (clip) {
        x0 = std::max<int>(x0, clip->left);
        y0 = std::max<int>(y0, clip->top);
        x1 = std::min<int>(x1, clip->right);
        y1 = std::min<int>(y1, clip->bottom);
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!s.Inside(x, y) || !t.Inside(x - ox, y - oy))
                continue;
            const int v = s.At(x, y);
            if (v != transparent && (v < low || v > high))
                t.At(x - ox, y - oy) = static_cast<uint8_t>(index);
        }
    }
}

// Compares two areas pixel by pixel and writes to dest, from its top left corner, the shared index
// where they agree and 0 where they differ. Both rectangles are scaled in place. On success rectA
// ends as the size of the result, placed at 0, 0, ready for use as a source rectangle on dest;
// after a failed lock it is merely scaled.
void KeepEqualPixels(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE a, LPDIRECTDRAWSURFACE b, RECT* rectA,
                     RECT* rectB) {
    if (!dest || !a || !b || !rectA || !rectB)
        return;
    DivideByZoom(*rectA);
    DivideByZoom(*rectB);
    // Areas of different size are compared over their common width and height.
    const int w = std::min(rectA->right - rectA->left, rectB->right - rectB->left);
    const int h = std::min(rectA->bottom - rectA->top, rectB->bottom - rectB->top);
    {
        Locked d(dest);
        if (!d.Ok())
            return;
        // Any two of the three surfaces may be the same. Each distinct surface is locked once and
        // the others refer to that lock.
        const bool aShared = a == dest, bShared = b == dest || b == a;
        Locked aOwn(aShared ? nullptr : a);
        Locked bOwn(bShared ? nullptr : b);
        const Locked& la = aShared ? d : aOwn;
        const Locked& lb = b == dest ? d : (b == a ? la : bOwn);
        if (!la.Ok() || !lb.Ok())
            return;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const int ax = rectA->left + i, ay = rectA->top + j, bx = rectB->left + i,
                          by = rectB->top + j;
                if (!d.Inside(i, j) || !la.Inside(ax, ay) || !lb.Inside(bx, by))
                    continue;
                const uint8_t va = la.At(ax, ay);
                d.At(i, j) = va == lb.At(bx, by) ? va : 0;
            }
        }
    }
    *rectA = RECT{0, 0, std::max(w, 0), std::max(h, 0)};
}

void TextOutShadow(HDC hdc, int x, int y, const char* text, int index, int shadowIndex) {
    if (!hdc || !text)
        return;
    const int n = static_cast<int>(std::strlen(text));
    // The shadow goes first, one pixel right and down, so that the text lies over it. A negative
    // shadowIndex leaves it out.
    if (shadowIndex >= 0) {
        SetBkColor(hdc, PaletteIndexToRGB(237));
        SetTextColor(hdc, PaletteIndexToRGB(shadowIndex));
        TextOutA(hdc, x + 1, y + 1, text, n);
    }
    SetBkColor(hdc, PaletteIndexToRGB(237));
    SetTextColor(hdc, PaletteIndexToRGB(index));
    TextOutA(hdc, x, y, text, n);
}

// Pads with zeros to three places, so 7 shows as 007. Only the first three characters are drawn,
// so values are meant to lie within 0 to 999.
void DrawDigits3(int x, int y, LPDIRECTDRAWSURFACE dest, int value) {
    if (!dest || !DigitStrip)
        return;
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%03d", value);
    for (int i = 0; i < 3 && digits[i]; ++i) {
        // A minus sign is not drawn but keeps its place.
        if (digits[i] < '0' || digits[i] > '9')
            continue;
        const int d = digits[i] - '0';
        // Digit 7 is cut from columns 63 to 71 of the strip. On the target the digits stand 12
        // apart.
        const RECT r{9 * d, 0, 9 * d + 9, 13};
        // BltFast takes unsigned positions, so a negative one would turn into a huge number.
        if (x + 12 * i >= 0 && y >= 0)
            dest->BltFast(static_cast<DWORD>(x + 12 * i), static_cast<DWORD>(y), DigitStrip, &r,
                          DDBLTFAST_WAIT);
    }
}

// Gives the next line that has text, or null once the file holds no more. The buffer needs
// maxLength + 1 bytes, for the closing zero.
char* ReadTextLine(char* buffer, int maxLength, std::FILE* file) {
    if (!buffer || !file || maxLength < 0)
        return nullptr;
    int c;
    // Skips blank lines and leading spaces, and also the line feed left over when a carriage
    // return ended the line before.
    do {
        c = std::fgetc(file);
    } while (c != EOF && c <= 32);
    if (c == EOF)
        return nullptr;
    int n = 0;
    // Any character below 32 ends the line, a tab included. What exceeds maxLength is read and
    // dropped, so the next call does not start in the middle of this line.
    while (c != EOF && c >= 32) {
        if (n < maxLength)
            buffer[n++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    buffer[n] = 0;
    return buffer;
}

// Returns the index of the first entry equal to name, ignoring the case of A to Z, or -1. Null
// entries are passed over but still count in the index.
int FindName(const char* name, const char* const* table, int count) {
    if (!name || !table)
        return -1;
    for (int i = 0; i < count; ++i) {
        const char* e = table[i];
        if (!e)
            continue;
        size_t k = 0;
        for (;; ++k) {
            auto a = static_cast<unsigned char>(name[k]), b = static_cast<unsigned char>(e[k]);
            if (a >= 'A' && a <= 'Z')
                a = static_cast<unsigned char>(a + 32);
            if (b >= 'A' && b <= 'Z')
                b = static_cast<unsigned char>(b + 32);
            if (a != b || a == 0)
                break;
        }
        // Only a match has both strings at their end here; "tank" against "tanks" stops with the
        // entry at its s.
        if (name[k] == 0 && e[k] == 0)
            return i;
    }
    return -1;
}

void NormalizeRect(RECT* r) {
    if (!r)
        return;
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

// Returns 1 with r cut to the clip, or 0 when they do not overlap, touching edges included. Even
// then r may have been changed, as its edges are put in order first. The clip's own edges must
// already be in order.
int ClipRect(RECT* r, const RECT* clip) {
    if (!r || !clip)
        return 0;
    NormalizeRect(r);
    if (r->left >= clip->right || r->right <= clip->left || r->top >= clip->bottom || r->bottom <= clip->top)
        return 0;
    r->left = std::max(r->left, clip->left);
    r->top = std::max(r->top, clip->top);
    r->right = std::min(r->right, clip->right);
    r->bottom = std::min(r->bottom, clip->bottom);
    return 1;
}

// Grows a to enclose b. An empty rectangle is not ignored: one of all zeros stretches the result
// to the origin.
void UnionRect(RECT* a, const RECT* b) {
    if (!a || !b)
        return;
    a->left = std::min(a->left, b->left);
    a->top = std::min(a->top, b->top);
    a->right = std::max(a->right, b->right);
    a->bottom = std::max(a->bottom, b->bottom);
}

// The maximum comes before the minimum in the arguments. It is also applied last, so it wins if
// the two are crossed.
void ClampInt(int32_t* value, int32_t maximum, int32_t minimum) {
    if (!value)
        return;
    if (*value < minimum)
        *value = minimum;
    if (*value > maximum)
        *value = maximum;
}

// Same order of arguments as ClampInt. A NaN fails both comparisons and stays as it is.
void ClampFloat(float* value, float maximum, float minimum) {
    if (!value)
        return;
    if (*value < minimum)
        *value = minimum;
    if (*value > maximum)
        *value = maximum;
}

// Orders each axis on its own, which gives the corners of the box rather than the two cells passed
// in: (5,2) and (3,8) become (3,2) and (5,8). Both pointers must lead to two values.
void NormalizeCellPair(int32_t* first, int32_t* second) {
    if (!first || !second)
        return;
    for (int axis = 0; axis < 2; ++axis)
        if (first[axis] > second[axis])
            std::swap(first[axis], second[axis]);
}

void NormalizeCellPair16(int16_t* first, int16_t* second) {
    if (!first || !second)
        return;
    for (int axis = 0; axis < 2; ++axis)
        if (first[axis] > second[axis])
            std::swap(first[axis], second[axis]);
}

// Each cell is packed with x in the low and y in the high 16 bits. The casts restore the sign, so
// 0xFFFF is read as -1.
int CalcDirType(uint32_t first, uint32_t second, int* count) {
    return CalcDirTypeXY(static_cast<int16_t>(first & 0xFFFF), static_cast<int16_t>(first >> 16),
                         static_cast<int16_t>(second & 0xFFFF), static_cast<int16_t>(second >> 16), count);
}

// Returns 5 for the same cell, 4 for a diagonal where x and y change in the same direction, 3 for
// the other diagonal, 2 when x changes more and 1 when y does. count may be null and is written
// only for 1 and 2, so the caller sets it beforehand if it reads it after the others.
int CalcDirTypeXY(int x1, int y1, int x2, int y2, int* count) {
    const int dx = x1 - x2, dy = y1 - y2;
    const int a = std::abs(dx), b = std::abs(dy);
    // Spans that differ by one still count as diagonal if both exceed 1: 3 and 2 do, 2 and 1 do
    // not.
    if (a == b || (std::abs(a - b) < 2 && a > 1 && b > 1)) {
        if (dx == 0 && dy == 0)
            return 5;
        return ((dx < 0) == (dy < 0)) ? 4 : 3;
    }
    if (b < a) {
        // The shorter span plus one: spans of 6 in x and 2 in y give 3.
        if (count)
            *count = b + 1;
        return 2;
    }
    if (count)
        *count = a + 1;
    return 1;
}

// Compares with a in rotations 0 and 2 and with b in the others. EqualsRotatedSecond takes the
// opposite one, so a pair of calls with the same a and b covers both.
int EqualsRotatedFirst(int value, int a, int b) {
    return (ViewRotation == 0 || ViewRotation == 2) ? value == a : value == b;
}

int EqualsRotatedSecond(int value, int a, int b) {
    return (ViewRotation == 0 || ViewRotation == 2) ? value == b : value == a;
}

// The result matches the row of ScreenLayoutTable for the mode: 1 for 800 x 600, 0 for any other
// size.
int Is800x600() {
    return ScreenWidth == 800 && ScreenHeight == 600;
}
