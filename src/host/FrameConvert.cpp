/*
 * Turns rows of palette indexes into opaque 32-bit pixels, by a plain table loop or, where the
 * processor allows it, by byte permutes over 64 pixels at a time. ConvertForms lists what can run
 * here, FastestConvert keeps the last of that list, and ConvertFrame builds the opaque table and
 * calls it. The wide form hands the end of each row to the plain loop, so any width works.
 */
#include "host/FrameConvert.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZV_CONVERT_WIDE 1
#endif

namespace host {
namespace {

// The pitch counts bytes, so the step is taken on a byte pointer before going back to pixels.
uint32_t* RowOf(uint32_t* out, size_t outPitch, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch);
}

// Eight indexes per load keeps the loop on the table lookups instead of byte loads.
void ConvertRowPlain(const uint8_t* src, int width, const uint32_t* argb, uint32_t* dst) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        // memcpy allows any alignment of src. The lowest byte of v is the leftmost pixel, which
        // relies on a little-endian machine.
        std::memcpy(&v, src + x, sizeof v);
        dst[x + 0] = argb[v & 0xFF];
        dst[x + 1] = argb[(v >> 8) & 0xFF];
        dst[x + 2] = argb[(v >> 16) & 0xFF];
        dst[x + 3] = argb[(v >> 24) & 0xFF];
        dst[x + 4] = argb[(v >> 32) & 0xFF];
        dst[x + 5] = argb[(v >> 40) & 0xFF];
        dst[x + 6] = argb[(v >> 48) & 0xFF];
        dst[x + 7] = argb[v >> 56];
    }
    // The last width % 8 pixels: a width of 20 takes two blocks and leaves four for here.
    for (; x < width; ++x)
        dst[x] = argb[src[x]];
}

void ConvertPlain(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* argb,
                  uint32_t* out, size_t outPitch) {
    for (int y = 0; y < height; ++y)
        ConvertRowPlain(pixels + static_cast<size_t>(y) * pitch, width, argb, RowOf(out, outPitch, y));
}

#ifdef ZV_CONVERT_WIDE
// The palette as three byte planes of four registers each: a byte permute looks up 64 indexes of
// one plane at a time, and two more permutes a block lay blue, green and red side by side.
struct PlaneTables {
    // t[c][k] holds entries 64k to 64k+63 of plane c, where 0 is blue, 1 green and 2 red.
    __m512i t[3][4];
};

// Each two-table permute uses the low seven bits of an index, so lo is right for 0 to 127 and hi
// for 128 to 255; `high` carries the top bit and picks between them. Index 200 has low bits 72,
// which is byte 8 of t[3], entry 192 + 8.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp(const __m512i* t, __m512i v,
                                                                             __mmask64 high) {
    const __m512i lo = _mm512_permutex2var_epi8(t[0], v, t[1]);
    const __m512i hi = _mm512_permutex2var_epi8(t[2], v, t[3]);
    return _mm512_mask_blend_epi8(high, lo, hi);
}

// May run only on a processor with these extensions; ConvertForms tests for them before offering
// it.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void
ConvertPermute512(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* argb,
                  uint32_t* out, size_t outPitch) {
    alignas(64) uint8_t planes[3][256];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            planes[c][i] = static_cast<uint8_t>(argb[i] >> (8 * c));
    PlaneTables p;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            p.t[c][k] = _mm512_load_si512(planes[c] + 64 * k);
    // Block k of the output holds pixels 16k..16k+15: byte 4i takes blue[16k+i], 4i+1 green (the
    // second source of the two-table permute), 4i+2 red, 4i+3 is opaque.
    alignas(64) uint8_t bg[4][64], r[4][64];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 16; ++i) {
            // For k = 1 and i = 2, output bytes 8 and 9 get 18 and 82: blue of pixel 18, and green
            // of pixel 18 counted from 64 in the second source.
            bg[k][4 * i] = static_cast<uint8_t>(16 * k + i);
            bg[k][4 * i + 1] = static_cast<uint8_t>(64 + 16 * k + i);
            bg[k][4 * i + 2] = bg[k][4 * i + 3] = 0;
            r[k][4 * i] = r[k][4 * i + 1] = r[k][4 * i + 3] = 0;
            r[k][4 * i + 2] = static_cast<uint8_t>(16 * k + i);
        }
    __m512i bgIdx[4], rIdx[4];
    for (int k = 0; k < 4; ++k) {
        bgIdx[k] = _mm512_load_si512(bg[k]);
        rIdx[k] = _mm512_load_si512(r[k]);
    }
    // Bits 2, 6, 10 and so on: the red byte of each pixel. Bytes whose bit is clear keep the blue
    // and green already in place.
    const __mmask64 redBytes = 0x4444444444444444ull;
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* dst = RowOf(out, outPitch, y);
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            const __m512i v = _mm512_loadu_si512(src + x);
            const __mmask64 high = _mm512_movepi8_mask(v);
            const __m512i b = LookUp(p.t[0], v, high);
            const __m512i g = LookUp(p.t[1], v, high);
            const __m512i red = LookUp(p.t[2], v, high);
            for (int k = 0; k < 4; ++k) {
                __m512i o = _mm512_permutex2var_epi8(b, bgIdx[k], g);
                o = _mm512_mask_permutexvar_epi8(o, redBytes, rIdx[k], red);
                _mm512_storeu_si512(dst + x + 16 * k, _mm512_or_si512(o, alpha));
            }
        }
        // Fewer than 64 pixels remain; a full load or store here would run past the row's width.
        ConvertRowPlain(src + x, width - x, argb, dst + x);
    }
}
#endif

} // namespace

void OpaqueTable(const uint32_t* palette, uint32_t* argb) {
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | (palette[i] & 0x00FFFFFFu);
}

std::vector<ConvertForm> ConvertForms() {
    std::vector<ConvertForm> forms{{"plain", ConvertPlain}};
#ifdef ZV_CONVERT_WIDE
    // Needed before __builtin_cpu_supports if this runs ahead of the program's constructors;
    // calling it again does no harm.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("bmi2"))
        forms.push_back({"permute512", ConvertPermute512});
#endif
    return forms;
}

// Relies on ConvertForms putting its preferred form last; the list has at least the plain form, so
// back() is valid.
ConvertRowsFn FastestConvert() {
    static const ConvertRowsFn fastest = ConvertForms().back().convert;
    return fastest;
}

void ConvertFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                  uint32_t* out, size_t outPitch) {
    uint32_t argb[256];
    OpaqueTable(palette, argb);
    FastestConvert()(pixels, pitch, width, height, argb, out, outPitch);
}

} // namespace host
