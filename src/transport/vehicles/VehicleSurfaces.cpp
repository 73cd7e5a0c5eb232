#include "transport/vehicles/VehicleSurfaces.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/MapView.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

LPDIRECTDRAWSURFACE target = nullptr;
LPDIRECTDRAWSURFACE scratch = nullptr;
int scratchW = 0, scratchH = 0;

} // namespace

LPDIRECTDRAWSURFACE VehicleTarget() {
    return target ? target : BackBuffer;
}

void SetVehicleTarget(LPDIRECTDRAWSURFACE surface) {
    target = surface;
}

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

// The plain loop is the reference the vector forms are held to.
void VehicleRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* u, int n, uint8_t clear, uint8_t low,
                     uint8_t span, bool all) {
    for (int i = 0; i < n; ++i) {
        const uint8_t v = s[i];
        if (v == 0)
            continue;
        if (u && u[i] != clear && (all || static_cast<uint8_t>(u[i] - low) > span))
            continue;
        d[i] = v;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZV_VEHICLE_WIDE 1
// Byte-masked stores leave hidden and transparent pixels alone without reading the destination.
__attribute__((target("avx512bw,bmi2"))) inline void VehicleBlock(uint8_t* d, const uint8_t* s,
                                                                  const uint8_t* u, __mmask64 inside,
                                                                  __m512i clear, __m512i low, __m512i span,
                                                                  __mmask64 all) {
    const __m512i v = _mm512_maskz_loadu_epi8(inside, s);
    __mmask64 keep = _mm512_test_epi8_mask(v, v) & inside;
    if (u) {
        const __m512i w = _mm512_maskz_loadu_epi8(inside, u);
        const __mmask64 outside = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(w, low), span) | all;
        keep &= ~(_mm512_cmpneq_epi8_mask(w, clear) & outside);
    }
    _mm512_mask_storeu_epi8(d, keep, v);
}

__attribute__((target("avx512bw,bmi2"))) void VehicleRowAvx512(uint8_t* d, const uint8_t* s, const uint8_t* u,
                                                               int n, uint8_t clear, uint8_t low,
                                                               uint8_t span, bool all) {
    const __m512i vClear = _mm512_set1_epi8(static_cast<char>(clear));
    const __m512i vLow = _mm512_set1_epi8(static_cast<char>(low));
    const __m512i vSpan = _mm512_set1_epi8(static_cast<char>(span));
    const __mmask64 any = all ? ~0ull : 0;
    int i = 0;
    for (; i + 64 <= n; i += 64)
        VehicleBlock(d + i, s + i, u ? u + i : nullptr, ~0ull, vClear, vLow, vSpan, any);
    if (i < n)
        VehicleBlock(d + i, s + i, u ? u + i : nullptr, _bzhi_u64(~0ull, static_cast<unsigned>(n - i)),
                     vClear, vLow, vSpan, any);
}
#endif

VehicleRowFn FastestVehicleRow() {
    return VehicleRowForms().back().row;
}

VehicleRowFn vehicleRow = nullptr;

} // namespace

std::vector<VehicleRowForm> VehicleRowForms() {
    std::vector<VehicleRowForm> forms{{"plain", VehicleRowPlain}};
#ifdef ZV_VEHICLE_WIDE
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
        forms.push_back({"avx512bw", VehicleRowAvx512});
#endif
    return forms;
}

void SetVehicleRowForm(VehicleRowFn row) {
    vehicleRow = row;
}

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
    parts.clear();
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    if (SUCCEEDED(dest->GetClipper(&clipper)) && clipper) {
        for (const RECT& c : clipper->Rects(dest->Width(), dest->Height())) {
            const RECT part{std::max(c.left, area.left), std::max(c.top, area.top),
                            std::min(c.right, area.right), std::min(c.bottom, area.bottom)};
            if (part.left < part.right && part.top < part.bottom)
                parts.push_back(part);
        }
        clipper->Release();
    } else if (area.left >= 0 && area.top >= 0 && area.right <= dest->Width() &&
               area.bottom <= dest->Height()) {
        parts.push_back(area);
    }
    LPDIRECTDRAWSURFACE upper = masked ? TheMapView.Upper() : nullptr;
    // [low, high] cut to the byte range; an empty range keeps nothing from being hidden but open ground.
    const int lo = std::clamp(low, 0, 256), hi = std::clamp(high, -1, 255);
    const bool all = lo > hi;
    const uint8_t keepLow = all ? 0 : static_cast<uint8_t>(lo),
                  span = all ? 0 : static_cast<uint8_t>(hi - lo);
    const VehicleRowFn row = vehicleRow ? vehicleRow : [] {
        static const VehicleRowFn fastest = FastestVehicleRow();
        return fastest;
    }();
    const uint8_t* srcBits = src->Bits();
    uint8_t* destBits = dest->Bits();
    for (const RECT& part : parts) {
        for (LONG y = part.top; y < part.bottom; ++y) {
            const uint8_t* s =
                srcBits + static_cast<size_t>(rect.top + y - dy) * src->Pitch() + rect.left - dx;
            uint8_t* d = destBits + static_cast<size_t>(y) * dest->Pitch();
            LONG x = part.left;
            // Only the part of the row that the upper layer covers can be hidden.
            if (upper && y >= 0 && y < upper->Height() && x >= 0) {
                const LONG end = std::min<LONG>(part.right, upper->Width());
                if (x < end)
                    row(d + x, s + x, upper->Bits() + static_cast<size_t>(y) * upper->Pitch() + x,
                        static_cast<int>(end - x), kUpperClearIndex, keepLow, span, all);
                x = std::max(x, end);
            }
            if (x < part.right)
                row(d + x, s + x, nullptr, static_cast<int>(part.right - x), 0, 0, 0, false);
        }
    }
    if (!parts.empty() && dest->IsPrimary())
        dest->Present();
}
