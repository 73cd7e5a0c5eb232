/*
 * Draws 8-bit vehicle pictures, in which byte 0 is transparent, and leaves out the pixels that the
 * map view's upper layer covers. A caller may first shrink the source rectangle to the picture's
 * opaque box, from a table built once per sheet. The blit then clips to the screen rectangle and
 * the destination's clipper, splits each remaining piece into parts with and without the upper
 * layer, and hands them to a rectangle routine picked by processor. The drawing target, the
 * scratch surface and the forced routine are plain file-level state without locking.
 */
#include "transport/vehicles/VehicleSurfaces.h"

#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Not owned: no reference is taken or released here, so whoever sets a target must reset it to
// none, which means BackBuffer again, before that surface goes away.
LPDIRECTDRAWSURFACE target = nullptr;
LPDIRECTDRAWSURFACE scratch = nullptr;
// The size of the scratch surface, both 0 while there is none.
int scratchW = 0, scratchH = 0;

} // namespace

LPDIRECTDRAWSURFACE VehicleTarget() {
    return target ? target : BackBuffer;
}

void SetVehicleTarget(LPDIRECTDRAWSURFACE surface) {
    target = surface;
}

// Reuses the surface while the request fits both ways, with its old pixels still in it. Otherwise
// the old one is released first, so a pointer kept from an earlier call is dead. The new size
// follows this request alone: after 300 by 100 (made 300 by 128), asking for 100 by 200 makes 128
// by 200. Answers none when creation fails, and the next call tries again.
LPDIRECTDRAWSURFACE VehicleScratch(int w, int h) {
    if (scratch && w <= scratchW && h <= scratchH)
        return scratch;
    ReleaseVehicleScratch();
    scratchW = w > 128 ? w : 128;
    scratchH = h > 128 ? h : 128;
    scratch = CreateOffscreenSurface(scratchW, scratchH, 0, DDSCAPS_SYSTEMMEMORY);
    if (!scratch)
        scratchW = scratchH = 0;
    return scratch;
}

void ReleaseVehicleScratch() {
    if (scratch)
        scratch->Release();
    scratch = nullptr;
    scratchW = scratchH = 0;
}

namespace {

// The smallest rectangle holding the nonzero bytes of `rect`, right and bottom exclusive. Without
// a surface, with a rectangle that leaves it, or with nothing opaque inside, the rectangle comes
// back uncut.
RECT OpaqueBox(LPDIRECTDRAWSURFACE src, const RECT& rect) {
    if (!src || rect.left < 0 || rect.top < 0 || rect.right > src->Width() || rect.bottom > src->Height())
        return rect;
    // The box starts inside out, so the first opaque pixel sets all four edges, and a left edge
    // not below the right one afterwards means none was found.
    LONG left = rect.right, right = rect.left, top = rect.bottom, bottom = rect.top;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = src->Bits() + static_cast<size_t>(y) * src->Pitch();
        for (LONG x = rect.left; x < rect.right; ++x)
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                // Rows are scanned downwards, so the latest hit is the lowest and needs no
                // comparison.
                bottom = y + 1;
            }
    }
    return left < right ? RECT{left, top, right, bottom} : rect;
}

} // namespace

// The caller owns the array and frees it with delete[]. It holds `count` boxes per zoom, so with
// 10 pictures, picture 3 at zoom 2 is entry 23. `starts` needs count + 1 entries, as each picture
// ends where the next begins. A picture from row 64 to 96, 48 wide, is searched at zoom 2 in
// columns 0 to 12, rows 16 to 24.
RECT* MakePictureBoxes(const FileData* sheet, const int16_t* starts, int count, int width) {
    if (!sheet || !starts || count <= 0)
        return nullptr;
    RECT* boxes = new RECT[3 * static_cast<size_t>(count)];
    for (int z = 0; z < 3; ++z) {
        const int D = 1 << z;
        for (int i = 0; i < count; ++i)
            boxes[z * count + i] =
                OpaqueBox(sheet->surfaces[z], RECT{0, starts[i] / D, width / D, starts[i + 1] / D});
    }
    return boxes;
}

// The destination moves by as much as the left and top edges do, so the remaining pixels land
// where they would have. With a rectangle at 0, 16, a box at 3, 18 and a destination of 100, 50,
// the cut picture goes to 103, 52. `rect` must be the whole picture of `index`, since the box
// replaces it outright.
void CutToPictureBox(const RECT* boxes, int count, int zoom, int divisor, int index, LPDIRECTDRAWSURFACE dest,
                     RECT* rect, int* dx, int* dy) {
    // The zoom range is tested before the shift and the table access that depend on it. On any
    // mismatch the rectangle and position stay as they were, so a missing table just means an
    // uncut picture.
    if (!boxes || zoom < 0 || zoom > 2 || divisor != 1 << zoom || index < 0 || index >= count || !dest ||
        dest->IsPrimary())
        return;
    const RECT& box = boxes[zoom * count + index];
    *dx += box.left - rect->left;
    *dy += box.top - rect->top;
    *rect = box;
}

namespace {

// The plain loop is the reference the vector forms are held to.
void VehicleRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* u, int n, uint8_t clear, uint8_t low,
                     uint8_t span, bool all) {
    for (int i = 0; i < n; ++i) {
        const uint8_t v = s[i];
        if (v == 0)
            continue;
        // The byte subtraction wraps, so one comparison tests both ends of the range. With low 100
        // and span 20, a layer value of 110 gives 10 and lets the vehicle show, while 99 gives 255
        // and 121 gives 21, and both hide it.
        if (u && u[i] != clear && (all || static_cast<uint8_t>(u[i] - low) > span))
            continue;
        d[i] = v;
    }
}

void VehicleRectPlain(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, const uint8_t* u, int uPitch,
                      int n, int h, uint8_t clear, uint8_t low, uint8_t span, bool all) {
    for (int y = 0; y < h; ++y, d += dPitch, s += sPitch, u = u ? u + uPitch : nullptr)
        VehicleRowPlain(d, s, u, n, clear, low, span, all);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZV_VEHICLE_WIDE 1
// Byte-masked stores leave hidden and transparent pixels alone without reading the destination. A
// third of a vehicle picture's rows and most blocks beside it are transparent: the layer above need not
// be read for them, nor the store made.
template <bool kMasked>
__attribute__((target("avx512bw,bmi2"), always_inline)) inline void
VehicleBlock(uint8_t* d, const uint8_t* s, const uint8_t* u, __mmask64 inside, __m512i clear, __m512i low,
             __m512i span, __mmask64 all) {
    // Bytes outside the mask are not read and count as 0, so the last block of a row does not
    // touch memory beyond it.
    const __m512i v = _mm512_maskz_loadu_epi8(inside, s);
    __mmask64 keep = _mm512_test_epi8_mask(v, v) & inside;
    if constexpr (kMasked) {
        if (!keep)
            return;
        const __m512i w = _mm512_maskz_loadu_epi8(inside, u);
        // Must stay an unsigned comparison of the wrapped difference to match the plain loop;
        // `all` forces every layer pixel to count as out of range.
        const __mmask64 outside = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(w, low), span) | all;
        keep &= ~(_mm512_cmpneq_epi8_mask(w, clear) & outside);
        // Most of a picture that stands behind something is hidden whole: no store at all then.
        if (!keep)
            return;
    }
    _mm512_mask_storeu_epi8(d, keep, v);
}

// The rows of a picture in one call: the key and the layers are broadcast once, and the loop for a
// picture without the layer above carries no test for it.
template <bool kMasked>
__attribute__((target("avx512bw,bmi2"))) void
VehicleRows(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, const uint8_t* u, int uPitch, int n, int h,
            uint8_t clear, uint8_t low, uint8_t span, bool all) {
    const __m512i vClear = _mm512_set1_epi8(static_cast<char>(clear));
    const __m512i vLow = _mm512_set1_epi8(static_cast<char>(low));
    const __m512i vSpan = _mm512_set1_epi8(static_cast<char>(span));
    const __mmask64 any = all ? ~0ull : 0;
    const int whole = n & ~63;
    // The low n - whole bits: a width of 100 leaves 36 bits after one full block, a width of 128
    // leaves none and the tail block is skipped.
    const __mmask64 tail = _bzhi_u64(~0ull, static_cast<unsigned>(n - whole));
    for (int y = 0; y < h; ++y, d += dPitch, s += sPitch) {
        for (int i = 0; i < whole; i += 64)
            VehicleBlock<kMasked>(d + i, s + i, kMasked ? u + i : nullptr, ~0ull, vClear, vLow, vSpan, any);
        if (tail)
            VehicleBlock<kMasked>(d + whole, s + whole, kMasked ? u + whole : nullptr, tail, vClear, vLow,
                                  vSpan, any);
        // Without the layer `u` is null and must not be advanced.
        if constexpr (kMasked)
            u += uPitch;
    }
}

__attribute__((target("avx512bw,bmi2"))) void VehicleRectAvx512(uint8_t* d, int dPitch, const uint8_t* s,
                                                                int sPitch, const uint8_t* u, int uPitch,
                                                                int n, int h, uint8_t clear, uint8_t low,
                                                                uint8_t span, bool all) {
    if (u)
        VehicleRows<true>(d, dPitch, s, sPitch, u, uPitch, n, h, clear, low, span, all);
    else
        VehicleRows<false>(d, dPitch, s, sPitch, u, uPitch, n, h, clear, low, span, all);
}
#endif

// Relies on the list running from slowest to fastest and always holding the plain form.
VehicleRectFn FastestVehicleRect() {
    return VehicleRowForms().back().rect;
}

// None until a form is forced; the blit then uses the fastest one. Setting none goes back to that.
VehicleRectFn vehicleRect = nullptr;

} // namespace

std::vector<VehicleRowForm> VehicleRowForms() {
    std::vector<VehicleRowForm> forms{{"plain", VehicleRectPlain}};
#ifdef ZV_VEHICLE_WIDE
    __builtin_cpu_init();
    // Both features are asked for because the wide form is compiled for both and would fault on a
    // processor lacking either.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
        forms.push_back({"avx512bw", VehicleRectAvx512});
#endif
    return forms;
}

void SetVehicleRowForm(VehicleRectFn rect) {
    vehicleRect = rect;
}

// Puts the top left of `rect` at dx, dy. A source rectangle that leaves the surface draws nothing
// rather than being cut. When `masked`, upper layer values from `low` to `high` inclusive, and the
// clear index, do not hide the vehicle.
void BlitVehiclePicture(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const RECT& rect, int dx, int dy,
                        bool masked, int low, int high) {
    if (!dest || !src)
        return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || rect.left < 0 || rect.top < 0 || rect.right > src->Width() ||
        rect.bottom > src->Height())
        return;
    RECT area{std::max<LONG>(dx, ScreenClipRect.left), std::max<LONG>(dy, ScreenClipRect.top),
              std::min<LONG>(dx + w, ScreenClipRect.right), std::min<LONG>(dy + h, ScreenClipRect.bottom)};
    if (area.left >= area.right || area.top >= area.bottom)
        return;
    // The pieces a blit may write: the clipper's, or the area itself when it lies inside the surface.
    static thread_local std::vector<RECT> parts;
    // The list outlives the call to keep its storage, so the last blit's pieces must go first.
    parts.clear();
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    if (SUCCEEDED(dest->GetClipper(&clipper)) && clipper) {
        clipper->AppendRects(dest->Width(), dest->Height(), area, parts);
        // GetClipper handed out a reference of its own.
        clipper->Release();
    } else if (area.left >= 0 && area.top >= 0 && area.right <= dest->Width() &&
               area.bottom <= dest->Height()) {
        parts.push_back(area);
    }
    LPDIRECTDRAWSURFACE upper = masked ? TheMapView.Upper() : nullptr;
    // [low, high] cut to the byte range; an empty range keeps nothing from being hidden but open ground.
    const int lo = std::clamp(low, 0, 256), hi = std::clamp(high, -1, 255);
    // The clamps reach one past the byte range on each side so that a range wholly outside it
    // turns out empty: 300 to 400 becomes 256 to 255. A range of 10 to 300 becomes 10 to 255, span
    // 245.
    const bool all = lo > hi;
    const uint8_t keepLow = all ? 0 : static_cast<uint8_t>(lo),
                  span = all ? 0 : static_cast<uint8_t>(hi - lo);
    const VehicleRectFn draw = vehicleRect ? vehicleRect : [] {
        // The processor is queried once, at the first blit without a forced form.
        static const VehicleRectFn fastest = FastestVehicleRect();
        return fastest;
    }();
    const int sPitch = src->Pitch(), dPitch = dest->Pitch();
    auto at = [&](LONG x, LONG y) {
        // Both pointers come from one destination point, so clipping cannot shift the picture:
        // with rect.top 16 and dy 50, destination row 52 reads source row 18.
        return std::pair{dest->Bits() + static_cast<size_t>(y) * dPitch + x,
                         src->Bits() + static_cast<size_t>(rect.top + y - dy) * sPitch +
                             (rect.left + x - dx)};
    };
    // Plain rows of the part from x0 to x1.
    auto plain = [&](LONG x0, LONG x1, LONG y0, LONG y1) {
        // Lets the strips around the covered part be passed without checking whether they are
        // empty.
        if (x0 >= x1 || y0 >= y1)
            return;
        const auto [d, s] = at(x0, y0);
        draw(d, dPitch, s, sPitch, nullptr, 0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), 0, 0, 0,
             false);
    };
    for (const RECT& part : parts) {
        // Only what the upper layer covers can be hidden.
        const LONG my0 = upper ? std::max<LONG>(part.top, 0) : part.bottom;
        const LONG my1 = upper ? std::min<LONG>(part.bottom, upper->Height()) : part.bottom;
        const LONG mx1 = upper ? std::min<LONG>(part.right, upper->Width()) : part.left;
        // Without an upper layer the bounds were set to an empty span, so the whole part is drawn
        // plain.
        if (my0 < my1 && part.left < mx1) {
            const auto [d, s] = at(part.left, my0);
            draw(d, dPitch, s, sPitch, upper->Bits() + static_cast<size_t>(my0) * upper->Pitch() + part.left,
                 upper->Pitch(), static_cast<int>(mx1 - part.left), static_cast<int>(my1 - my0),
                 kUpperClearIndex, keepLow, span, all);
            // The rest of the part: beside, above and below the layer. With a layer of 640 by 480
            // and a part from 600, 470 to 700, 490, the masked draw takes columns 600 to 640 of
            // rows 470 to 480, this strip columns 640 to 700, and the last one rows 480 to 490.
            plain(mx1, part.right, my0, my1);
            plain(part.left, part.right, part.top, my0);
            plain(part.left, part.right, my1, part.bottom);
        } else {
            plain(part.left, part.right, part.top, part.bottom);
        }
    }
    // Presented once after all pieces, and not at all when clipping left none.
    if (!parts.empty() && dest->IsPrimary())
        dest->Present();
}
