/*
 * Carries out the 8-bit part of DirectDraw in memory: surfaces are arrays of palette indices, and
 * only the primary one reaches the screen, through host::Backend. A blit is checked, cut into
 * writable rectangles and copied by the first path that fits it. Fill, Blt, Unlock and ReleaseDC
 * end by showing the surface if it is the primary, while Flip and plain copies to the primary also
 * tell the back end which rows changed. The primary takes its size from the stored display mode,
 * and owns its back buffer. Palettes and clippers are held by reference count.
 */
#include "host/DDraw.h"

#include "host/Backend.h"
#include "host/DDrawKeyed.h"
#include "host/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An uncounted pointer: CreateSurface sets it and the surface's destructor clears it. Through it a
// palette finds the screen, and a second primary is refused.
IDirectDrawSurface* CurrentPrimary = nullptr;

// Rows start on 4-byte boundaries, as display memory did, so that code which assumes pitch = width shows.
int PitchFor(int width) {
    // Rounds up to a multiple of four: 637 becomes 640, and 640 stays 640.
    return (width + 3) & ~3;
}

// Right and bottom lie outside the rectangle, so they may equal the width and height. Empty and
// reversed rectangles are refused.
bool InsideSurface(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

// `out` is written even when the result is false, and is then empty or reversed. Rectangles that
// only share an edge do not meet.
bool Intersect(const RECT& a, const RECT& b, RECT& out) {
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

// The strips a scroll exposes are a few dozen pixels wide and hundreds of rows tall: such rows are
// filled with word stores in place of a library call each.
void FillRows(uint8_t* d, int pitch, int n, int rows, uint8_t index) {
    // Below 8 pixels the last word store would begin before the row, so short rows go to memset as
    // well as long ones.
    if (n >= 128 || n < 8) {
        for (int y = 0; y < rows; ++y, d += pitch)
            std::memset(d, index, static_cast<size_t>(n));
        return;
    }
    // The product repeats the byte eight times: 0x12 becomes 0x1212121212121212.
    const uint64_t word = index * 0x0101010101010101ull;
    for (int y = 0; y < rows; ++y, d += pitch) {
        int i = 0;
        for (; i + 8 <= n; i += 8)
            std::memcpy(d + i, &word, 8);
        // The tail is covered by one more store that ends at the row's end. With n = 13 the loop
        // writes bytes 0 to 7 and this writes 5 to 12; the overlap gets the same value again.
        if (i < n)
            std::memcpy(d + n - 8, &word, 8);
    }
}

// A copy of h rows of n pixels: when both surfaces' rows are exactly n bytes apart, the rows lie end to
// end and are one row of n x h pixels, copied in one pass without a call per row.
struct Rows {
    int n, h;
    static Rows Of(int n, int h, int destPitch, int srcPitch) {
        // The product is tested in 64 bits before it is formed as an int. A 640 x 480 copy with
        // both pitches 640 becomes one row of 307200 pixels; with a width of 638 the two padding
        // bytes keep the rows apart.
        if (n == destPitch && n == srcPitch && static_cast<int64_t>(n) * h <= INT32_MAX)
            return {n * h, 1};
        return {n, h};
    }
};

// One row of a copy to the screen; whether it changed anything.
uint8_t CopyIfChanged(uint8_t* d, const uint8_t* s, size_t n) {
    // An equal row is not written and gives 0, so results for several parts of one row can be
    // combined with OR.
    if (std::memcmp(d, s, n) == 0)
        return 0;
    std::memcpy(d, s, n);
    return 1;
}

} // namespace

DWORD IUnknownLike::Release() {
    // The count is taken into a local because refs_ no longer exists after the delete.
    DWORD left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// ---- Palette ----

IDirectDrawPalette::IDirectDrawPalette(const PALETTEENTRY* entries) {
    std::memcpy(entries_, entries, sizeof(entries_));
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* entries) {
    // Subtracting keeps base + count from wrapping round: from base 250 at most 6 entries can be
    // read.
    if (!entries || base > 256 || count > 256 - base)
        return DDERR_INVALIDPARAMS;
    std::memcpy(entries, entries_ + base, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

HRESULT IDirectDrawPalette::SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* entries) {
    if (!entries || base > 256 || count > 256 - base)
        return DDERR_INVALIDPARAMS;
    std::memcpy(entries_ + base, entries, count * sizeof(PALETTEENTRY));
    // New colours alter the picture on screen without any pixel being written, so the whole frame
    // is shown again if this palette is the primary's.
    if (IDirectDrawSurface* primary = CurrentPrimary; primary && primary->Palette() == this)
        primary->Present();
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetCaps(DWORD* caps) {
    if (!caps)
        return DDERR_INVALIDPARAMS;
    *caps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
    return DD_OK;
}

// Packs each entry as 0x00RRGGBB and drops its flags: red 1, green 2, blue 3 gives 0x010203.
void IDirectDrawPalette::ToRgb(uint32_t out[256]) const {
    for (int i = 0; i < 256; ++i)
        out[i] = (static_cast<uint32_t>(entries_[i].peRed) << 16) |
                 (static_cast<uint32_t>(entries_[i].peGreen) << 8) | entries_[i].peBlue;
}

// ---- Clipper ----

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND hwnd) {
    hwnd_ = hwnd;
    // Set even for a null window. Without a clip list, a bound clipper lets the whole surface be
    // written.
    bound_ = true;
    return DD_OK;
}

HRESULT IDirectDrawClipper::GetHWnd(HWND* hwnd) {
    if (!hwnd)
        return DDERR_INVALIDPARAMS;
    *hwnd = hwnd_;
    return DD_OK;
}

HRESULT IDirectDrawClipper::SetClipList(const RGNDATA* list, DWORD) {
    // A null list removes clipping by list, whereas a list of zero rectangles stays in force and
    // lets nothing through.
    if (!list) {
        hasList_ = false;
        list_.clear();
        return DD_OK;
    }
    const DWORD count = list->rdh.nCount;
    if (count > 4096)
        return DDERR_INVALIDPARAMS;
    list_.resize(count);
    if (count > 0)
        std::memcpy(list_.data(), list->Buffer, count * sizeof(RECT));
    hasList_ = true;
    return DD_OK;
}

// Meant to be called twice: with a null list it reports the bytes needed, then with a buffer of
// that size it fills it. The filter rectangle is ignored, and rcBound comes back as zeros rather
// than as the list's bounds.
HRESULT IDirectDrawClipper::GetClipList(const RECT*, RGNDATA* list, DWORD* size) {
    if (!size)
        return DDERR_INVALIDPARAMS;
    if (!hasList_)
        return DDERR_NOCLIPLIST;
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + list_.size() * sizeof(RECT));
    if (!list) {
        *size = needed;
        return DD_OK;
    }
    if (*size < needed)
        return DDERR_INVALIDPARAMS;
    list->rdh.dwSize = sizeof(RGNDATAHEADER);
    list->rdh.iType = 1;
    list->rdh.nCount = static_cast<DWORD>(list_.size());
    list->rdh.nRgnSize = static_cast<DWORD>(list_.size() * sizeof(RECT));
    list->rdh.rcBound = RECT{0, 0, 0, 0};
    if (!list_.empty())
        std::memcpy(list->Buffer, list_.data(), list_.size() * sizeof(RECT));
    return DD_OK;
}

// The area is cut to the surface first, then by each rectangle of the list, so the appended parts
// can be used as pixel positions without further checks. A list takes precedence over a bound
// window. Overlapping list rectangles give overlapping parts.
void IDirectDrawClipper::AppendRects(int width, int height, const RECT& area, std::vector<RECT>& out) const {
    const RECT whole{0, 0, width, height};
    RECT inside;
    if (!Intersect(area, whole, inside))
        return;
    if (hasList_) {
        for (const RECT& r : list_) {
            RECT c;
            if (Intersect(r, inside, c))
                out.push_back(c);
        }
    } else if (bound_) {
        out.push_back(inside);
    }
}

// ---- Surface ----

IDirectDrawSurface::IDirectDrawSurface(DWORD caps) : caps_(caps) {}

// Drops the references the surface holds. Clearing CurrentPrimary lets CreateSurface make a new
// primary afterwards.
IDirectDrawSurface::~IDirectDrawSurface() {
    if (back_)
        back_->Release();
    if (palette_)
        palette_->Release();
    if (clipper_)
        clipper_->Release();
    if (CurrentPrimary == this)
        CurrentPrimary = nullptr;
}

// A refused size leaves the surface as it was; an accepted one discards the old picture and starts
// from zeros. The limit keeps a surface within 16384 x 16384 = 2^28 bytes. Any scrolling room is
// given up too, so base_ returns to 0.
bool IDirectDrawSurface::Allocate(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    width_ = width;
    height_ = height;
    pitch_ = PitchFor(width);
    pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
    base_ = 0;
    return true;
}

size_t IDirectDrawSurface::FrameBytes() const {
    return static_cast<size_t>(pitch_) * static_cast<size_t>(height_);
}

// Scrolls by moving the frame's start inside a larger buffer, so that the pixel at (x, y) becomes
// the one that was at (x + dx, y + dy). The exposed strips hold leftover bytes and have to be
// drawn by the caller. Refused during a lock, because the pointer handed out would no longer match
// the frame, and when no part of the old picture would remain in view. False means nothing moved.
bool IDirectDrawSurface::Scroll(int dx, int dy) {
    if (pixels_.empty() || locks_ > 0 || std::abs(dx) >= width_ || std::abs(dy) >= height_)
        return false;
    const size_t frame = FrameBytes();
    // Room for kScrollSlackRows rows of scrolling either way before the picture is moved back to
    // the middle: a step costs nothing, and a long scroll one way pays one move every so often.
    const size_t slack = static_cast<size_t>(kScrollSlackRows) * static_cast<size_t>(pitch_);
    // Done at the first scroll after an Allocate: the frame is copied to the middle of a buffer
    // with equal room before and after it. Later scrolls find the buffer large enough.
    if (pixels_.size() < frame + 2 * slack) {
        std::vector<uint8_t, PageAlignedAllocator<uint8_t>> grown(frame + 2 * slack, 0);
        std::memcpy(grown.data() + slack, Bits(), frame);
        pixels_.swap(grown);
        base_ = slack;
    }
    // The shift in bytes: dx = 2 and dy = 1 at a pitch of 640 move the start by 642.
    const ptrdiff_t move = dx + static_cast<ptrdiff_t>(dy) * pitch_;
    const ptrdiff_t moved = static_cast<ptrdiff_t>(base_) + move;
    if (moved >= 0 && static_cast<size_t>(moved) + frame <= pixels_.size()) {
        base_ = static_cast<size_t>(moved);
        return true;
    }
    // The frame would leave the buffer: it is put back in the middle, each pixel taken from where the
    // scroll says, as far as the buffer holds it.
    const ptrdiff_t size = static_cast<ptrdiff_t>(pixels_.size());
    // Frame byte i comes from moved + i, so lo and hi bound the i whose source lies in the buffer.
    // With a frame of 1000, slack of 1000 and so 3000 bytes in all, moved = 2200 gives 0 to 800,
    // and moved = -100 gives 100 to 1000. Bytes outside that span keep what the buffer held there.
    // Source and target may overlap, hence memmove.
    const ptrdiff_t lo = std::max<ptrdiff_t>(0, -moved), hi = std::min<ptrdiff_t>(frame, size - moved);
    if (lo < hi)
        std::memmove(pixels_.data() + slack + lo, pixels_.data() + moved + lo, static_cast<size_t>(hi - lo));
    base_ = slack;
    return true;
}

// An unchanged size keeps the picture; a new one clears it. The back buffer follows so that Flip
// can go on comparing the two row by row.
bool IDirectDrawSurface::Resize(int width, int height) {
    if (width == width_ && height == height_)
        return true;
    if (!Allocate(width, height))
        return false;
    if (back_)
        return back_->Resize(width, height);
    return true;
}

// A surface without a palette of its own is read in the screen's colours. Null means that neither
// has one; no reference is added.
const IDirectDrawPalette* IDirectDrawSurface::ColourPalette() const {
    if (palette_)
        return palette_;
    if (CurrentPrimary)
        return CurrentPrimary->palette_;
    return nullptr;
}

void IDirectDrawSurface::Present() {
    PresentFrom(Bits(), pitch_, nullptr);
}

// `bits` need not be this surface's own pixels: Flip passes the back buffer's. Size and palette
// still come from this surface, so the picture passed must be at least that large.
void IDirectDrawSurface::PresentFrom(const uint8_t* bits, int pitch, const uint8_t* changed) {
    if (!IsPrimary() || pixels_.empty())
        return;
    // In the cube the top three bits are red, the next three green and the last two blue. Index
    // 0x49 has red 2, green 2 and blue 1, giving 72, 72 and 85, or 0x484855.
    uint32_t rgb[256];
    if (palette_) {
        palette_->ToRgb(rgb);
    } else {
        // Without a palette the screen shows the 3-3-2 colour cube.
        for (uint32_t i = 0; i < 256; ++i)
            rgb[i] =
                ((((i >> 5) & 7) * 255 / 7) << 16) | ((((i >> 2) & 7) * 255 / 7) << 8) | ((i & 3) * 255 / 3);
    }
    if (changed)
        host::GetBackend().PresentChanged(bits, pitch, width_, height_, rgb, changed);
    else
        host::GetBackend().Present(bits, pitch, width_, height_, rgb);
}

// Each write to the primary that ends here presents a full frame, so many small blits are better
// gathered on another surface first.
void IDirectDrawSurface::AfterWrite() {
    if (IsPrimary())
        Present();
}

// The parts of dest that a write may touch: the clip list's pieces of it, or dest itself when it
// lies wholly inside the surface.
HRESULT IDirectDrawSurface::WritableParts(const RECT& dest, std::vector<RECT>& parts) const {
    if (clipper_) {
        // Checked here because AppendRects would add no part for such a rectangle, and the call
        // would look like a success.
        if (dest.left >= dest.right || dest.top >= dest.bottom)
            return DDERR_INVALIDRECT;
        if (!clipper_->hasList_ && !clipper_->bound_)
            return DDERR_NOCLIPLIST;
        // With a clipper, a destination may hang over the edge and is cut. One that is clipped
        // away altogether still gives DD_OK, with no parts.
        clipper_->AppendRects(width_, height_, dest, parts);
    } else {
        if (!InsideSurface(dest, width_, height_))
            return DDERR_INVALIDRECT;
        parts.push_back(dest);
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface::Fill(const RECT& dest, uint8_t index) {
    // Reused from call to call: a redraw makes thousands of small blits.
    static thread_local std::vector<RECT> parts;
    parts.clear();
    if (HRESULT hr = WritableParts(dest, parts); FAILED(hr))
        return hr;
    for (const RECT& r : parts)
        FillRows(&Bits()[static_cast<size_t>(r.top) * pitch_ + r.left], pitch_, r.right - r.left,
                 r.bottom - r.top, index);
    AfterWrite();
    return DD_OK;
}

// Goes from special cases to the general one: colour fill, unclipped keyed sprite, scroll within
// the surface, keyed copy, plain copy to the primary, and last plain or stretched copies. The
// later paths rely on the earlier ones having returned, so their order matters.
HRESULT IDirectDrawSurface::Blt(const RECT* destRect, IDirectDrawSurface* src, const RECT* srcRect,
                                DWORD flags, const DDBLTFX* fx) {
    const RECT dest = destRect ? *destRect : RECT{0, 0, width_, height_};
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        return Fill(dest, static_cast<uint8_t>(fx->dwFillColor));
    }
    if (!src)
        return DDERR_INVALIDPARAMS;
    const RECT from = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    if (!InsideSurface(from, src->width_, src->height_))
        return DDERR_INVALIDRECT;

    // Picked on the first call that gets this far and kept from then on.
    static const host::KeyedRectFn keyedRect = host::FastestKeyedRect();
    // The map's sprites: an unclipped, unstretched keyed copy from another surface is the one rectangle,
    // written without the list of parts.
    if (!clipper_ && src != this && (flags & DDBLT_KEYSRC) && !(flags & DDBLT_KEYSRCOVERRIDE) &&
        src->hasKey_ && src->keyLow_ <= src->keyHigh_ && dest.right - dest.left == from.right - from.left &&
        dest.bottom - dest.top == from.bottom - from.top) {
        // Refused rather than cut, just as WritableParts does for a surface without a clipper.
        if (!InsideSurface(dest, width_, height_))
            return DDERR_INVALIDRECT;
        const Rows rows = Rows::Of(dest.right - dest.left, dest.bottom - dest.top, pitch_, src->pitch_);
        // The key range is passed as its low end and its span: 3 to 5 becomes 3 and 2.
        keyedRect(&Bits()[static_cast<size_t>(dest.top) * pitch_ + dest.left], pitch_,
                  &src->Bits()[static_cast<size_t>(from.top) * src->pitch_ + from.left], src->pitch_, rows.n,
                  rows.h, src->keyLow_, static_cast<uint8_t>(src->keyHigh_ - src->keyLow_));
        AfterWrite();
        return DD_OK;
    }

    // Reused from call to call: a redraw makes thousands of small blits.
    static thread_local std::vector<RECT> parts;
    parts.clear();
    if (HRESULT hr = WritableParts(dest, parts); FAILED(hr))
        return hr;

    bool keyed = false;
    uint8_t keyLow = 0, keyHigh = 0;
    // The key given with the call goes before the surface's own. Without fx the override is
    // ignored, and the surface's key applies if DDBLT_KEYSRC is set too. Limits above 255 are
    // brought down to 255.
    if ((flags & DDBLT_KEYSRCOVERRIDE) && fx) {
        keyed = true;
        keyLow = static_cast<uint8_t>(std::min<DWORD>(fx->ddckSrcColorkey.dwColorSpaceLowValue, 255));
        keyHigh = static_cast<uint8_t>(std::min<DWORD>(fx->ddckSrcColorkey.dwColorSpaceHighValue, 255));
    } else if ((flags & DDBLT_KEYSRC) && src->hasKey_) {
        keyed = true;
        keyLow = src->keyLow_;
        keyHigh = src->keyHigh_;
    }

    // A range such as 10 to 5 excludes no index, so the blit becomes a plain copy. Kept as a key,
    // its span would wrap in a byte, 5 - 10 giving 251.
    if (keyed && keyLow > keyHigh)
        keyed = false;

    // A blit of a surface onto itself reads from a copy, so overlapping areas move whole.
    const int fromW = from.right - from.left, fromH = from.bottom - from.top;
    const int64_t destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    const bool sameSize = destW == fromW && destH == fromH;
    // Held to a single part because, with several, writing one could overwrite pixels that a later
    // one has yet to read. Those cases, like keyed and stretched ones, go through the copy below.
    if (src == this && !keyed && sameSize && parts.size() == 1) {
        // A scroll: the rows move in place, in the order that reads each one before it is overwritten.
        const RECT& r = parts[0];
        const int n = r.right - r.left;
        const LONG shiftX = from.left - dest.left, shiftY = from.top - dest.top;
        auto move = [&](LONG y) {
            std::memmove(&Bits()[static_cast<size_t>(y) * pitch_ + r.left],
                         &Bits()[static_cast<size_t>(y + shiftY) * pitch_ + r.left + shiftX], n);
        };
        // The source lies above, so the picture moves down and the bottom row goes first. With
        // shiftY = -2, row 12 reads row 10 before row 10 is itself overwritten. Otherwise the top
        // row goes first; for a purely sideways move the order is free, as memmove handles overlap
        // within a row.
        if (shiftY < 0) {
            for (LONG y = r.bottom - 1; y >= r.top; --y)
                move(y);
        } else {
            for (LONG y = r.top; y < r.bottom; ++y)
                move(y);
        }
        AfterWrite();
        return DD_OK;
    }
    // Both branches leave srcBase at the top left corner of `from`, so the code below reaches
    // source pixels by their offset from dest, whichever buffer they are in.
    const uint8_t* srcBase;
    int srcPitch;
    static thread_local std::vector<uint8_t> copy;
    if (src == this) {
        copy.resize(static_cast<size_t>(fromW) * fromH);
        for (int y = 0; y < fromH; ++y)
            std::memcpy(&copy[static_cast<size_t>(y) * fromW],
                        &Bits()[static_cast<size_t>(from.top + y) * pitch_ + from.left], fromW);
        // The copy is packed without padding, so its pitch is just the width of `from`.
        srcBase = copy.data();
        srcPitch = fromW;
    } else {
        srcBase = &src->Bits()[static_cast<size_t>(from.top) * src->pitch_ + from.left];
        srcPitch = src->pitch_;
    }

    // The part's offset within dest is added to the source. If dest.left is -5 and the part starts
    // at 0, reading starts 5 pixels in, so clipping trims the picture instead of shifting it.
    if (sameSize && keyed) {
        for (const RECT& r : parts)
            keyedRect(&Bits()[static_cast<size_t>(r.top) * pitch_ + r.left], pitch_,
                      srcBase + static_cast<size_t>(r.top - dest.top) * srcPitch + (r.left - dest.left),
                      srcPitch, r.right - r.left, r.bottom - r.top, keyLow,
                      static_cast<uint8_t>(keyHigh - keyLow));
        AfterWrite();
        return DD_OK;
    }
    if (sameSize && IsPrimary()) {
        // The frame's copy to the screen: only the rows it changes are shown again.
        changedRows_.assign(static_cast<size_t>(height_), 0);
        // Rows outside the parts must count as unchanged, hence the zeros beforehand. A row
        // crossed by several parts is marked if any of them changed it, hence the OR. Keyed copies
        // have returned by now.
        for (const RECT& r : parts)
            for (LONG y = r.top; y < r.bottom; ++y)
                changedRows_[static_cast<size_t>(y)] |= CopyIfChanged(
                    &Bits()[static_cast<size_t>(y) * pitch_ + r.left],
                    srcBase + static_cast<size_t>(y - dest.top) * srcPitch + (r.left - dest.left),
                    static_cast<size_t>(r.right - r.left));
        PresentFrom(Bits(), pitch_, changedRows_.data());
        return DD_OK;
    }
    for (const RECT& r : parts) {
        if (sameSize && !keyed) {
            const Rows rows = Rows::Of(r.right - r.left, r.bottom - r.top, pitch_, srcPitch);
            // Either the rows lie end to end on both sides or the part is a single row; one memcpy
            // does in both cases.
            if (rows.h == 1) {
                std::memcpy(&Bits()[static_cast<size_t>(r.top) * pitch_ + r.left],
                            srcBase + static_cast<size_t>(r.top - dest.top) * srcPitch + (r.left - dest.left),
                            static_cast<size_t>(rows.n));
                continue;
            }
        }
        for (LONG y = r.top; y < r.bottom; ++y) {
            // Stretching takes the nearest source pixel; nothing is averaged.
            const int64_t sy = sameSize ? y - dest.top : (static_cast<int64_t>(y - dest.top) * fromH) / destH;
            const uint8_t* srow = srcBase + static_cast<size_t>(sy) * srcPitch;
            uint8_t* drow = &Bits()[static_cast<size_t>(y) * pitch_];
            if (sameSize) {
                const uint8_t* s = srow + (r.left - dest.left);
                uint8_t* d = drow + r.left;
                const int n = r.right - r.left;
                std::memcpy(d, s, n);
            } else {
                for (LONG x = r.left; x < r.right; ++x) {
                    const int64_t sx = (static_cast<int64_t>(x - dest.left) * fromW) / destW;
                    const uint8_t v = srow[sx];
                    // The key is tested on the source pixel, both ends included: with 3 to 5, the
                    // indices 3, 4 and 5 leave the destination as it is.
                    if (!keyed || v < keyLow || v > keyHigh)
                        drow[x] = v;
                }
            }
        }
    }
    AfterWrite();
    return DD_OK;
}

// Draws one keyed rectangle into two surfaces in a single pass over the source. The outcome is
// meant to equal two separate Blt calls, and whatever the joint pass does not cover is handed to
// them. The twin may be null.
HRESULT IDirectDrawSurface::BltTwin(IDirectDrawSurface* twin, const RECT* destRect, IDirectDrawSurface* src,
                                    const RECT* srcRect, DWORD flags) {
    // Both blits run even if the first fails. This surface's error is returned first, then the
    // twin's.
    auto apart = [&] {
        const HRESULT hr = Blt(destRect, src, srcRect, flags, nullptr);
        const HRESULT other = twin ? twin->Blt(destRect, src, srcRect, flags, nullptr) : DD_OK;
        return FAILED(hr) ? hr : other;
    };
    // The joint pass needs three distinct surfaces and a usable source key. It also never calls
    // AfterWrite, so a primary on either side has to go through Blt to be shown.
    if (!twin || twin == this || !src || src == this || src == twin || !destRect || !(flags & DDBLT_KEYSRC) ||
        (flags & (DDBLT_COLORFILL | DDBLT_KEYSRCOVERRIDE)) || !src->hasKey_ || src->keyLow_ > src->keyHigh_ ||
        IsPrimary() || twin->IsPrimary())
        return apart();
    const RECT dest = *destRect;
    const RECT from = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    // Stretching and bad source rectangles are left to Blt, which does the scaling or returns the
    // error.
    if (!InsideSurface(from, src->width_, src->height_) || dest.right - dest.left != from.right - from.left ||
        dest.bottom - dest.top != from.bottom - from.top)
        return apart();
    static const host::KeyedTwinRectFn twinRect = host::FastestKeyedTwinRect();
    const uint8_t* srcBase = &src->Bits()[static_cast<size_t>(from.top) * src->pitch_ + from.left];
    const uint8_t keyLow = src->keyLow_, keySpan = static_cast<uint8_t>(src->keyHigh_ - src->keyLow_);
    // Without clippers the one part of each is the rectangle itself.
    if (!clipper_ && !twin->clipper_) {
        // The two surfaces may differ in size and pitch, so the rectangle is checked against each.
        if (!InsideSurface(dest, width_, height_) || !InsideSurface(dest, twin->width_, twin->height_))
            return apart();
        twinRect(&Bits()[static_cast<size_t>(dest.top) * pitch_ + dest.left], pitch_,
                 &twin->Bits()[static_cast<size_t>(dest.top) * twin->pitch_ + dest.left], twin->pitch_,
                 srcBase, src->pitch_, dest.right - dest.left, dest.bottom - dest.top, keyLow, keySpan);
        return DD_OK;
    }
    static thread_local std::vector<RECT> parts, twinParts;
    parts.clear();
    twinParts.clear();
    // One loop serves both surfaces, so their parts must agree in number, order and extent.
    // Nothing has been written yet, so falling back here draws nothing twice.
    if (FAILED(WritableParts(dest, parts)) || FAILED(twin->WritableParts(dest, twinParts)) ||
        parts.size() != twinParts.size() ||
        !std::equal(parts.begin(), parts.end(), twinParts.begin(), [](const RECT& a, const RECT& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        }))
        return apart();
    for (const RECT& r : parts) {
        twinRect(&Bits()[static_cast<size_t>(r.top) * pitch_ + r.left], pitch_,
                 &twin->Bits()[static_cast<size_t>(r.top) * twin->pitch_ + r.left], twin->pitch_,
                 srcBase + static_cast<size_t>(r.top - dest.top) * src->pitch_ + (r.left - dest.left),
                 src->pitch_, r.right - r.left, r.bottom - r.top, keyLow, keySpan);
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, const RECT* srcRect,
                                    DWORD trans) {
    if (!src)
        return DDERR_INVALIDPARAMS;
    const RECT from = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    if (!InsideSurface(from, src->width_, src->height_))
        return DDERR_INVALIDRECT;
    // Compared while still unsigned, so that a huge value cannot turn negative in the casts to
    // LONG below.
    if (x > static_cast<DWORD>(width_) || y > static_cast<DWORD>(height_))
        return DDERR_INVALIDRECT;
    const RECT dest{static_cast<LONG>(x), static_cast<LONG>(y),
                    static_cast<LONG>(x) + (from.right - from.left),
                    static_cast<LONG>(y) + (from.bottom - from.top)};
    if (!InsideSurface(dest, width_, height_))
        return DDERR_INVALIDRECT;
    // The clipper only governs Blt; the key and the overlap rules are the same.
    IDirectDrawClipper* clipper = clipper_;
    // The pointer is only set aside and its count stays the same, so it has to be put back
    // whatever Blt returns.
    clipper_ = nullptr;
    const DWORD flags = (trans & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0;
    const HRESULT hr = Blt(&dest, src, &from, flags, nullptr);
    clipper_ = clipper;
    return hr;
}

HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface*, DWORD) {
    if (!IsPrimary() || !back_)
        return DDERR_NOTFLIPPABLE;
    // The back buffer keeps its picture, so code that draws only what changed stays right. The
    // primary holds the frame shown last: the rows that differ from it are the ones to show again,
    // and they are shown straight from the back buffer.
    if (back_->width_ != width_ || back_->height_ != height_) {
        std::memcpy(Bits(), back_->Bits(), std::min(FrameBytes(), back_->FrameBytes()));
        Present();
        return DD_OK;
    }
    // Resizing without clearing is enough here, as the loop assigns every row's mark. In Blt the
    // parts may miss rows, so there the marks are zeroed.
    changedRows_.resize(static_cast<size_t>(height_));
    uint8_t* shown = Bits();
    const uint8_t* next = back_->Bits();
    // Compares the visible width only; padding bytes at the end of a row never mark it as changed.
    for (int y = 0; y < height_; ++y, shown += pitch_, next += back_->pitch_)
        changedRows_[static_cast<size_t>(y)] = CopyIfChanged(shown, next, static_cast<size_t>(width_));
    PresentFrom(back_->Bits(), back_->pitch_, changedRows_.data());
    return DD_OK;
}

// Gives direct access to the pixels. The pointer is to the corner of the locked rectangle, not of
// the surface, and rows are lPitch apart, which may exceed the width. Locks are counted, and
// Scroll is refused until each has been matched by an Unlock.
HRESULT IDirectDrawSurface::Lock(const RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    const RECT r = rect ? *rect : RECT{0, 0, width_, height_};
    if (!InsideSurface(r, width_, height_))
        return DDERR_INVALIDRECT;
    // Must come first, since it clears the whole structure; the lock's own fields are added
    // afterwards.
    GetSurfaceDesc(desc);
    desc->dwFlags |= DDSD_LPSURFACE | DDSD_PITCH;
    desc->lpSurface = &Bits()[static_cast<size_t>(r.top) * pitch_ + r.left];
    ++locks_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(void*) {
    if (locks_ == 0)
        return DDERR_NOTLOCKED;
    --locks_;
    // Pixels written through the pointer become visible here. On the primary this happens at every
    // Unlock, even with other locks still open.
    AfterWrite();
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    // The caller's dwSize outlives the clearing. The structure must be a full DDSURFACEDESC, since
    // all of it is written whatever dwSize says.
    const DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = pitch_;
    desc->ddsCaps.dwCaps = caps_;
    if (hasKey_) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = DDCOLORKEY{keyLow_, keyHigh_};
    }
    if (back_) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        // CreateSurface makes one back buffer at most, however many were asked for.
        desc->dwBackBufferCount = 1;
    }
    GetPixelFormat(&desc->ddpfPixelFormat);
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (!format)
        return DDERR_INVALIDPARAMS;
    std::memset(format, 0, sizeof(*format));
    format->dwSize = 32;
    format->dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    format->dwRGBBitCount = 8;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetCaps(DDSCAPS* caps) {
    if (!caps)
        return DDERR_INVALIDPARAMS;
    caps->dwCaps = caps_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetColorKey(DWORD flags, const DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS; // only source keys are used
    // A null key removes the current one, and keyed blits from this surface then copy every pixel.
    if (!key) {
        hasKey_ = false;
        return DD_OK;
    }
    hasKey_ = true;
    keyLow_ = static_cast<uint8_t>(std::min<DWORD>(key->dwColorSpaceLowValue, 255));
    // A single key is its own range; a reversed range matches nothing (see Blt).
    if (flags & DDCKEY_COLORSPACE) {
        keyHigh_ = static_cast<uint8_t>(std::min<DWORD>(key->dwColorSpaceHighValue, 255));
    } else {
        keyHigh_ = keyLow_;
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
    if (!key || !(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    if (!hasKey_)
        return DDERR_NOCOLORKEY;
    *key = DDCOLORKEY{keyLow_, keyHigh_};
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* palette) {
    // The new palette gains its reference before the old one loses its own, so setting the same
    // palette again cannot delete it in between.
    if (palette)
        palette->AddRef();
    if (palette_)
        palette_->Release();
    palette_ = palette;
    // Shows the primary in its new colours, or in the colour cube when the palette was taken away.
    AfterWrite();
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetPalette(IDirectDrawPalette** palette) {
    if (!palette)
        return DDERR_INVALIDPARAMS;
    *palette = palette_;
    // The caller's pointer has already been set to null in this case. On success the caller gets a
    // reference of its own to release.
    if (!palette_)
        return DDERR_NOPALETTEATTACHED;
    palette_->AddRef();
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetClipper(IDirectDrawClipper* clipper) {
    // Same order as in SetPalette, for the same reason. Nothing is shown again, because a clipper
    // affects later blits only.
    if (clipper)
        clipper->AddRef();
    if (clipper_)
        clipper_->Release();
    clipper_ = clipper;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetClipper(IDirectDrawClipper** clipper) {
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    *clipper = clipper_;
    // As with GetPalette, failure leaves a null pointer and success adds a reference for the
    // caller.
    if (!clipper_)
        return DDERR_NOTFOUND;
    clipper_->AddRef();
    return DD_OK;
}

// The back buffer lives and dies with its primary: no reference is added here.
HRESULT IDirectDrawSurface::GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface** surface) {
    if (!caps || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !back_)
        return DDERR_NOTFOUND;
    *surface = back_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetDC(HDC* hdc) {
    if (!hdc)
        return DDERR_INVALIDPARAMS;
    *hdc = host::CreateSurfaceDC(this);
    return *hdc ? DD_OK : DDERR_NODC;
}

HRESULT IDirectDrawSurface::ReleaseDC(HDC hdc) {
    if (!hdc)
        return DDERR_INVALIDPARAMS;
    host::DeleteSurfaceDC(hdc);
    // As with Unlock, drawing done on the primary through the device context is brought to the
    // screen here.
    AfterWrite();
    return DD_OK;
}

// ---- DirectDraw ----

HRESULT DirectDrawCreate(void*, IDirectDraw** dd, void*) {
    if (!dd)
        return DDERR_INVALIDPARAMS;
    *dd = new IDirectDraw();
    return DD_OK;
}

IDirectDrawSurface* IDirectDraw::Primary() {
    return CurrentPrimary;
}

// Accepts any window and flags and keeps neither.
HRESULT IDirectDraw::SetCooperativeLevel(HWND, DWORD) {
    return DD_OK;
}

HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bpp) {
    // A 16-bit mode is accepted and recorded, but the surfaces made here hold 8-bit indices either
    // way.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || (bpp != 8 && bpp != 16))
        return DDERR_INVALIDPARAMS;
    host::Backend& backend = host::GetBackend();
    const bool ok = backend.HasWindow()
                        ? backend.SetDisplaySize(static_cast<int>(width), static_cast<int>(height))
                        : backend.OpenWindow("Zorvane", static_cast<int>(width), static_cast<int>(height));
    if (!ok)
        return DDERR_GENERIC;
    // Stored only once the back end has agreed, so a failed change keeps the former mode. A
    // primary that already exists keeps its size until Resize is called on it.
    modeWidth_ = static_cast<int>(width);
    modeHeight_ = static_cast<int>(height);
    modeBpp_ = static_cast<int>(bpp);
    return DD_OK;
}

HRESULT IDirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) {
    // Either pointer may be null and is skipped. Only the palette abilities are reported; all
    // other fields except dwSize read as zero.
    for (DDCAPS* caps : {driverCaps, helCaps}) {
        if (!caps)
            continue;
        const DWORD size = caps->dwSize;
        std::memset(caps, 0, sizeof(*caps));
        caps->dwSize = size;
        caps->dwPalCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
    }
    return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void*) {
    if (!desc || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    int width, height;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (CurrentPrimary)
            return DDERR_GENERIC; // one primary at a time
        // A primary always covers the display mode, and any width or height in the description is
        // ignored.
        width = modeWidth_;
        height = modeHeight_;
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384)
            return DDERR_INVALIDPARAMS;
        width = static_cast<int>(desc->dwWidth);
        height = static_cast<int>(desc->dwHeight);
    }
    auto* s = new IDirectDrawSurface(caps | ((caps & DDSCAPS_PRIMARYSURFACE) ? DDSCAPS_FRONTBUFFER : 0));
    if (!s->Allocate(width, height)) {
        s->Release();
        return DDERR_OUTOFMEMORY;
    }
    // The description's key is taken as a range, so a single transparent index needs equal low and
    // high values.
    if (desc->dwFlags & DDSD_CKSRCBLT)
        s->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &desc->ddckCKSrcBlt);
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // A back buffer needs all three: the flip capability, the count flag and a count of at
        // least 1.
        if ((caps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount >= 1) {
            s->back_ = new IDirectDrawSurface(DDSCAPS_BACKBUFFER | (caps & ~(DDSCAPS_PRIMARYSURFACE)));
            s->back_->Allocate(width, height);
        }
        // Set only after the allocation succeeded, so a failed attempt does not block the next
        // one.
        CurrentPrimary = s;
    }
    *surface = s;
    return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                   void*) {
    // The entries must cover the full table, because the constructor copies all of it.
    if (!palette || !entries || !(flags & DDPCAPS_8BIT))
        return DDERR_INVALIDPARAMS;
    *palette = new IDirectDrawPalette(entries);
    return DD_OK;
}

HRESULT IDirectDraw::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
    // Once attached to a surface, a clipper makes Blt fail with DDERR_NOCLIPLIST until it has a
    // clip list or a window.
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    *clipper = new IDirectDrawClipper();
    return DD_OK;
}
