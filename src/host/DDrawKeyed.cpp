/*
 * Copies 8-bit pixels by row or rectangle, keeping the destination wherever the source pixel falls
 * in a key range, in plain, SSE2, AVX2 and AVX-512 forms. The SSE2 and AVX2 row forms take whole
 * blocks and pass the remainder to the next narrower form, while the AVX-512 forms finish a row
 * with a byte mask. KeyedRowForms lists the usable forms from narrowest to widest, and the Fastest
 * functions take the last entry, so the order of that list decides what runs. Nothing here clips:
 * callers pass areas that lie inside their buffers.
 */
#include "host/DDrawKeyed.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Guards the AVX2 and AVX-512 forms. Their target attributes let them compile without raising the
// instruction set of the rest of the file, so they may be called only after a processor check.
#define ZV_KEYED_WIDE 1
#endif

namespace host {
namespace {

// One row of a keyed copy: a source pixel whose index lies in [low, low + span] leaves the destination
// as it is. The plain loop is the reference; the vector forms blend whole blocks without branches, so
// that the mix of opaque and transparent runs in a sprite costs no mispredictions.
void KeyedRowPlain(uint8_t* d, const uint8_t* s, int n, uint8_t low, uint8_t span) {
    for (int i = 0; i < n; ++i) {
        const uint8_t v = s[i];
        // One unsigned compare tests both ends of the range, because values under low wrap to
        // large ones. With low 10 and span 5, 12 gives 2 and is kept out, while 9 gives 255 and is
        // copied. Without the cast, 9 would give -1 and pass as transparent.
        d[i] = static_cast<uint8_t>(v - low) <= span ? d[i] : v;
    }
}

#ifdef __SSE2__
void KeyedRowSse2(uint8_t* d, const uint8_t* s, int n, uint8_t low, uint8_t span) {
    const __m128i vLow = _mm_set1_epi8(static_cast<char>(low));
    const __m128i vSpan = _mm_set1_epi8(static_cast<char>(span));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i t = _mm_sub_epi8(v, vLow);
        // t <= span (unsigned) exactly when min(t, span) == t: those pixels are transparent.
        const __m128i key = _mm_cmpeq_epi8(_mm_min_epu8(t, vSpan), t);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Takes old where key is 0xFF and v where it is 0. All 16 bytes are written back, the
        // transparent ones with the value just read.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(key, old), _mm_andnot_si128(key, v)));
    }
    // The last 0 to 15 pixels, so that no load or store passes the end of the row.
    KeyedRowPlain(d + i, s + i, n - i, low, span);
}
#endif

#ifdef ZV_KEYED_WIDE
__attribute__((target("avx2"))) void KeyedRowAvx2(uint8_t* d, const uint8_t* s, int n, uint8_t low,
                                                  uint8_t span) {
    const __m256i vLow = _mm256_set1_epi8(static_cast<char>(low));
    const __m256i vSpan = _mm256_set1_epi8(static_cast<char>(span));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i t = _mm256_sub_epi8(v, vLow);
        const __m256i key = _mm256_cmpeq_epi8(_mm256_min_epu8(t, vSpan), t);
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // The blend takes its second operand where the mask byte is set, so old must come second.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(v, old, key));
    }
    // Up to 31 pixels remain: a row of 63 is done as 32 here, 16 in SSE2 and 15 in the plain loop.
    KeyedRowSse2(d + i, s + i, n - i, low, span);
}

// With byte masks the store itself leaves the transparent pixels alone: the destination is not read.
__attribute__((target("avx512bw,bmi2"))) void KeyedRowAvx512(uint8_t* d, const uint8_t* s, int n, uint8_t low,
                                                             uint8_t span) {
    const __m512i vLow = _mm512_set1_epi8(static_cast<char>(low));
    const __m512i vSpan = _mm512_set1_epi8(static_cast<char>(span));
    int i = 0;
    // A row of 200 takes one turn of 128, one block of 64 and a masked tail of 8.
    for (; i + 128 <= n; i += 128) {
        const __m512i v = _mm512_loadu_si512(s + i);
        const __m512i w = _mm512_loadu_si512(s + i + 64);
        // The masks have the opposite sense to key in the narrower forms: a set bit means opaque,
        // so the blend takes v there.
        const __mmask64 a = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan);
        const __mmask64 b = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(w, vLow), vSpan);
        _mm512_storeu_si512(d + i, _mm512_mask_blend_epi8(a, _mm512_loadu_si512(d + i), v));
        _mm512_storeu_si512(d + i + 64, _mm512_mask_blend_epi8(b, _mm512_loadu_si512(d + i + 64), w));
    }
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(s + i);
        const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan);
        _mm512_storeu_si512(d + i, _mm512_mask_blend_epi8(opaque, _mm512_loadu_si512(d + i), v));
    }
    if (i < n) {
        // Sets the low n - i bits, 1 to 63 of them; 8 remaining pixels give 0xFF.
        const __mmask64 inside = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
        const __m512i v = _mm512_maskz_loadu_epi8(inside, s + i);
        // The masked load puts zeros beyond the row, and these can test as opaque: with low 1 and
        // span 0, 0 - 1 wraps to 255. Without "& inside" the store would write zeros past the end.
        const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan) & inside;
        _mm512_mask_storeu_epi8(d + i, opaque, v);
    }
}
// The rows of a sprite in one call: the key is broadcast once and no call is made per row.
__attribute__((target("avx512bw,bmi2"))) void KeyedRectAvx512(uint8_t* d, int destPitch, const uint8_t* s,
                                                              int srcPitch, int n, int h, uint8_t low,
                                                              uint8_t span) {
    const __m512i vLow = _mm512_set1_epi8(static_cast<char>(low));
    const __m512i vSpan = _mm512_set1_epi8(static_cast<char>(span));
    // A width of 100 splits into 64 and a tail of 36. n must not be negative: -5 would give whole
    // = -64 and a tail of 59 bytes before the row.
    const int whole = n & ~63;
    const __mmask64 inside = _bzhi_u64(~0ull, static_cast<unsigned>(n - whole));
    for (int y = 0; y < h; ++y, d += destPitch, s += srcPitch) {
        for (int i = 0; i < whole; i += 64) {
            const __m512i v = _mm512_loadu_si512(s + i);
            const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan);
            _mm512_storeu_si512(d + i, _mm512_mask_blend_epi8(opaque, _mm512_loadu_si512(d + i), v));
        }
        // The mask is zero when the width is a multiple of 64, and the tail is then skipped.
        if (inside) {
            const __m512i v = _mm512_maskz_loadu_epi8(inside, s + whole);
            const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan) & inside;
            _mm512_mask_storeu_epi8(d + whole, opaque, v);
        }
    }
}
// Both destinations from one load and one test of each source block.
__attribute__((target("avx512bw,bmi2"))) void KeyedTwinRectAvx512(uint8_t* d, int destPitch, uint8_t* e,
                                                                  int twinPitch, const uint8_t* s,
                                                                  int srcPitch, int n, int h, uint8_t low,
                                                                  uint8_t span) {
    const __m512i vLow = _mm512_set1_epi8(static_cast<char>(low));
    const __m512i vSpan = _mm512_set1_epi8(static_cast<char>(span));
    const int whole = n & ~63;
    const __mmask64 inside = _bzhi_u64(~0ull, static_cast<unsigned>(n - whole));
    for (int y = 0; y < h; ++y, d += destPitch, e += twinPitch, s += srcPitch) {
        for (int i = 0; i < whole; i += 64) {
            const __m512i v = _mm512_loadu_si512(s + i);
            const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan);
            // Masked stores write only the opaque bytes, so neither destination is loaded.
            _mm512_mask_storeu_epi8(d + i, opaque, v);
            _mm512_mask_storeu_epi8(e + i, opaque, v);
        }
        if (inside) {
            const __m512i v = _mm512_maskz_loadu_epi8(inside, s + whole);
            const __mmask64 opaque = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(v, vLow), vSpan) & inside;
            _mm512_mask_storeu_epi8(d + whole, opaque, v);
            _mm512_mask_storeu_epi8(e + whole, opaque, v);
        }
    }
}
#endif

// Reads the source again for e, so d must not overlap s, or the second call would copy what the
// first wrote.
template <KeyedRowFn Row>
void KeyedTwinRect(uint8_t* d, int destPitch, uint8_t* e, int twinPitch, const uint8_t* s, int srcPitch,
                   int n, int h, uint8_t low, uint8_t span) {
    for (int y = 0; y < h; ++y, d += destPitch, e += twinPitch, s += srcPitch) {
        Row(d, s, n, low, span);
        Row(e, s, n, low, span);
    }
}

// Row is a template argument, so each instance is an ordinary function that fits KeyedRectFn and
// can have the row code inlined.
template <KeyedRowFn Row>
void KeyedRect(uint8_t* d, int destPitch, const uint8_t* s, int srcPitch, int n, int h, uint8_t low,
               uint8_t span) {
    for (int y = 0; y < h; ++y, d += destPitch, s += srcPitch)
        Row(d, s, n, low, span);
}

} // namespace

std::vector<KeyedRowForm> KeyedRowForms() {
    // The plain form needs no processor check, so the list is never empty and back() is valid on
    // it.
    std::vector<KeyedRowForm> forms{
        {"plain", KeyedRowPlain, KeyedRect<KeyedRowPlain>, KeyedTwinRect<KeyedRowPlain>}};
#ifdef __SSE2__
    forms.push_back({"sse2", KeyedRowSse2, KeyedRect<KeyedRowSse2>, KeyedTwinRect<KeyedRowSse2>});
#endif
#ifdef ZV_KEYED_WIDE
    // Readies the processor checks even when this runs during static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        forms.push_back({"avx2", KeyedRowAvx2, KeyedRect<KeyedRowAvx2>, KeyedTwinRect<KeyedRowAvx2>});
    // Both features are required because the tail masks use a BMI2 instruction; with either
    // missing, the list ends at a narrower form.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
        forms.push_back({"avx512bw", KeyedRowAvx512, KeyedRectAvx512, KeyedTwinRectAvx512});
#endif
    return forms;
}

// Each call rebuilds the list and repeats the checks, so keep the pointer instead of asking per
// blit. It outlives the temporary list, being the address of a function.
KeyedRowFn FastestKeyedRow() {
    return KeyedRowForms().back().row;
}

KeyedRectFn FastestKeyedRect() {
    return KeyedRowForms().back().rect;
}

KeyedTwinRectFn FastestKeyedTwinRect() {
    return KeyedRowForms().back().twin;
}

} // namespace host
