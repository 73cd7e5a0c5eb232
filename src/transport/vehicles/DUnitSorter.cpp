#include "transport/vehicles/DUnitSorter.h"

#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/DUnitBaseClass.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif

DUnitSorter TheDUnitSorter;

namespace {

struct DirectionTables {
    float sine[32], cosine[32], p[32], q[32];
    // Of an edge's two sides (the offset across it taken as +w or -w), the sign of the one lying lower
    // on the screen for a positive w, 0 when neither is: the two lines are parallel and every
    // difference between them scales with w, so the answer depends on the direction alone.
    int8_t lowerSide[32];
    // What an offset of 1 across an edge adds to its line's constant: a / sin, or b / cos where the
    // cosine is the larger.
    float across[32];
    float lower[32]; // lowerSide as numbers, for the sixteen-wide boxes
    DirectionTables() {
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < 32; ++k) {
            const double t = pi / 2 - k * pi / 32;
            const double s = std::sin(t), c = std::cos(t);
            sine[k] = static_cast<float>(s);
            cosine[k] = static_cast<float>(c);
            const bool flat = k == 0 || k == 16;
            double a, b;
            if (std::fabs(c) >= std::fabs(s)) {
                a = flat ? 0 : std::tan(t);
                b = 1;
            } else {
                a = 1;
                b = flat ? 0 : 1 / std::tan(t);
            }
            if (b < 0)
                a = -a, b = -b;
            p[k] = static_cast<float>(a);
            q[k] = static_cast<float>(b);
            across[k] = std::fabs(sine[k]) >= std::fabs(cosine[k]) ? p[k] / sine[k] : q[k] / cosine[k];
            // The middle height of a unit edge through the origin offset by w, as EdgeLine and YOn
            // work it out.
            auto middle = [&](float w) {
                const float fa = p[k], fb = q[k], fs = sine[k], fc = cosine[k];
                const float c0 = std::fabs(fs) >= std::fabs(fc) ? -(w / fs) * fa : -(w / fc) * fb;
                const float mid = ((-fc + w * fs) + (fc + w * fs)) / 2;
                return std::fabs(fb) < 1e-6f ? 0.0f : -(fa * mid + c0) / fb;
            };
            const float yPlus = middle(1), yMinus = middle(-1);
            lowerSide[k] = static_cast<int8_t>(yMinus > yPlus ? -1 : (yPlus > yMinus ? 1 : 0));
            lower[k] = lowerSide[k];
        }
    }
};

const DirectionTables kTables;

// For each of the 64 headings on the screen, the directions of a box's two edges and which side of
// each faces the viewer (lower on the screen): the first edge runs along the unit at its half width,
// the second across it at its half length. Where one side is lower, the offset is that side's sign
// times the size's magnitude (sideOfSize); where neither is, the size keeps the sign the heading gives
// it (side). Tables in place of the branches, which headings in every direction would mispredict.
struct HeadingEdges {
    int d[2];
    float sideOfSize[2], side[2];
};

struct HeadingTables {
    HeadingEdges at[64];
    HeadingTables() {
        for (int D = 0; D < 64; ++D) {
            HeadingEdges& h = at[D];
            h.d[0] = D % 32;
            h.d[1] = (D + 16) % 32;
            const float given[2] = {D > 32 ? -1.0f : 1.0f, (D - 16 >= 1 && D - 16 <= 31) ? 1.0f : -1.0f};
            for (int k = 0; k < 2; ++k) {
                const int lower = kTables.lowerSide[h.d[k]];
                h.sideOfSize[k] = static_cast<float>(lower);
                h.side[k] = lower != 0 ? 0.0f : given[k];
            }
        }
    }
};

const HeadingTables kHeadings;

// Ranks stay below this, far inside a signed 64-bit number.
constexpr uint64_t kRankTop = uint64_t{1} << 53;
// The least room a respaced window leaves between two ranks.
constexpr uint64_t kMinSpacing = uint64_t{1} << 24;
// Room past the last slot of a full pool for the two groups of eight (or the one of sixteen) read whole
// and the left edge read after them, which ends the window; then the drawing list's head and tail.
constexpr int kPadding = 24;
constexpr uint16_t kHeadSlot = DUnitSorter::kCapacity + kPadding, kTailSlot = kHeadSlot + 1;
// A slot on no list, linked to itself: what a move that is not there moves, so that the first moves
// of a box need no branch on how many there are.
constexpr uint16_t kSpareSlot = kTailSlot + 1;
static_assert(kSpareSlot < SorterSlots::kCount);

// The number of bits of n, 0 for 0, without the branch the library's takes on a zero.
inline int BitWidth(int n) {
    return 63 - __builtin_clzll(static_cast<uint64_t>(n) << 1 | 1);
}

// x when c, else y, in masks: the compiler turns a plain choice into a branch.
inline uint16_t Pick(bool c, uint16_t x, uint16_t y) {
    const unsigned mask = 0u - static_cast<unsigned>(c);
    return static_cast<uint16_t>(y ^ ((x ^ y) & mask));
}

inline float PickFloat(bool c, float x, float y) {
    const uint32_t mask = 0u - static_cast<uint32_t>(c);
    const uint32_t xb = std::bit_cast<uint32_t>(x), yb = std::bit_cast<uint32_t>(y);
    return std::bit_cast<float>(yb ^ ((xb ^ yb) & mask));
}

SorterEdge EdgeLine(float sx, float sy, int d, float u, float v, float w) {
    SorterEdge e;
    e.a = kTables.p[d];
    e.b = kTables.q[d];
    const float s = kTables.sine[d], c = kTables.cosine[d];
    e.c = -(sx * e.a) - (sy * e.b) - w * kTables.across[d];
    const float x0 = sx + u * c + w * s, x1 = sx + v * c + w * s;
    // The smaller first, in the forms that compile without a branch (either way round is as likely).
    e.x0 = std::min(x0, x1);
    e.x1 = std::max(x1, x0);
    return e;
}

// The height on the screen of the line at x; a line without a y term gives the box's own point.
float YOn(const SorterEdge& e, float x, float fallback) {
    if (std::fabs(e.b) < 1e-6f)
        return fallback;
    return -(e.a * x + e.c) / e.b;
}

const SorterEdge& EdgeAt(const SorterBox& box, float x) {
    return x >= box.edge[0].x0 && x < box.edge[0].x1 ? box.edge[0] : box.edge[1];
}

// The box of a unit at the screen point (px, py), heading D among the 64 on the screen, with the half
// sizes at the zoom.
SorterBox MakeBox(DUnitBaseClass* unit, int32_t px, int32_t py, int D, float hl, float hw) {
    SorterBox box;
    box.unit = unit;
    box.sx = px;
    box.sy = py;
    const float sx = static_cast<float>(px), sy = static_cast<float>(py);
    const HeadingEdges& t = kHeadings.at[D];
    box.edge[0] = EdgeLine(sx, sy, t.d[0], -hl, hl, t.sideOfSize[0] * std::fabs(hw) + t.side[0] * hw);
    box.edge[1] = EdgeLine(sx, sy, t.d[1], -hw, hw, t.sideOfSize[1] * std::fabs(hl) + t.side[1] * hl);
    box.left = std::min(box.edge[0].x0, box.edge[1].x0);
    box.right = std::max(box.edge[0].x1, box.edge[1].x1);
    return box;
}

// A's edge lines and the x-range of the first, as the repair reads them against the boxes after it.
struct SorterOutline {
    float a0, b0, c0, from, to, a1, b1, c1;
};

inline SorterOutline OutlineAt(const SorterSlots* t, int i) {
    return {t->a0[i], t->b0[i], t->c0[i], t->from[i], t->to[i], t->a1[i], t->b1[i], t->c1[i]};
}

#ifdef __x86_64__
bool SixteenWide() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                             __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
    return wide;
}

// Products, sums and quotients rounded each on its own, as the plain forms round them: the processor's
// fused multiply-add, which a plain product and sum may be compiled into, rounds once.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Mul(__m512 x, __m512 y) {
    return _mm512_maskz_mul_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Add(__m512 x, __m512 y) {
    return _mm512_maskz_add_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Sub(__m512 x, __m512 y) {
    return _mm512_maskz_sub_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Div(__m512 x, __m512 y) {
    return _mm512_maskz_div_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Neg(__m512 x) {
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(x), _mm512_set1_epi32(INT32_MIN)));
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Abs(__m512 x) {
    return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(INT32_MAX)));
}

// One of the direction tables at sixteen directions, from registers.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Look(const float (&table)[32], __m512i d) {
    return _mm512_permutex2var_ps(_mm512_loadu_ps(table), d, _mm512_loadu_ps(table + 16));
}

struct Edges16 {
    __m512 a, b, c, x0, x1;
};

struct Boxes16 {
    Edges16 e0, e1;
    __m512 left, right, leftY, lineA, lineB, lineC;
};

// EdgeLine at sixteen boxes.
[[gnu::target("avx512f"), gnu::always_inline]] inline Edges16 EdgeLine16(__m512 sx, __m512 sy, __m512i d,
                                                                         __m512 h, __m512 w) {
    Edges16 e;
    e.a = Look(kTables.p, d);
    e.b = Look(kTables.q, d);
    const __m512 s = Look(kTables.sine, d), c = Look(kTables.cosine, d);
    e.c = Sub(Sub(Neg(Mul(sx, e.a)), Mul(sy, e.b)), Mul(w, Look(kTables.across, d)));
    const __m512 ws = Mul(w, s);
    const __m512 x0 = Add(Add(sx, Mul(Neg(h), c)), ws), x1 = Add(Add(sx, Mul(h, c)), ws);
    const __mmask16 swap = _mm512_cmp_ps_mask(x1, x0, _CMP_LT_OQ);
    e.x0 = _mm512_mask_blend_ps(swap, x0, x1);
    e.x1 = _mm512_mask_blend_ps(swap, x1, x0);
    return e;
}

// MakeBox and LeftPoint at sixteen boxes, every value as they work it out.
[[gnu::target("avx512f"), gnu::always_inline]] inline Boxes16 MakeBoxes16(__m512i px, __m512i py, __m512i D,
                                                                          __m512 hl, __m512 hw) {
    const __m512 sx = _mm512_maskz_cvtepi32_ps(0xFFFF, px), sy = _mm512_maskz_cvtepi32_ps(0xFFFF, py);
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1), minusOne = _mm512_set1_ps(-1);
    const __m512i d0 = _mm512_and_si512(D, _mm512_set1_epi32(31));
    const __m512i d1 = _mm512_and_si512(_mm512_add_epi32(D, _mm512_set1_epi32(16)), _mm512_set1_epi32(31));
    // HeadingTables' sides: the given signs, kept only where neither side of the edge is lower.
    const __m512 given0 =
        _mm512_mask_blend_ps(_mm512_cmpgt_epi32_mask(D, _mm512_set1_epi32(32)), one, minusOne);
    const __m512 given1 = _mm512_mask_blend_ps(_mm512_cmpgt_epi32_mask(D, _mm512_set1_epi32(16)) &
                                                   _mm512_cmplt_epi32_mask(D, _mm512_set1_epi32(48)),
                                               minusOne, one);
    const __m512 lower0 = Look(kTables.lower, d0), lower1 = Look(kTables.lower, d1);
    const __m512 side0 = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(lower0, zero, _CMP_NEQ_UQ), given0, zero);
    const __m512 side1 = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(lower1, zero, _CMP_NEQ_UQ), given1, zero);
    Boxes16 b;
    b.e0 = EdgeLine16(sx, sy, d0, hl, Add(Mul(lower0, Abs(hw)), Mul(side0, hw)));
    b.e1 = EdgeLine16(sx, sy, d1, hw, Add(Mul(lower1, Abs(hl)), Mul(side1, hl)));
    b.left = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(b.e1.x0, b.e0.x0, _CMP_LT_OQ), b.e0.x0, b.e1.x0);
    b.right = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(b.e0.x1, b.e1.x1, _CMP_LT_OQ), b.e0.x1, b.e1.x1);
    const __mmask16 onFirst =
        _mm512_cmp_ps_mask(b.left, b.e0.x0, _CMP_GE_OQ) & _mm512_cmp_ps_mask(b.left, b.e0.x1, _CMP_LT_OQ);
    b.lineA = _mm512_mask_blend_ps(onFirst, b.e1.a, b.e0.a);
    b.lineB = _mm512_mask_blend_ps(onFirst, b.e1.b, b.e0.b);
    b.lineC = _mm512_mask_blend_ps(onFirst, b.e1.c, b.e0.c);
    const __m512 onLine = Div(Neg(Add(Mul(b.lineA, b.left), b.lineC)), b.lineB);
    b.leftY =
        _mm512_mask_blend_ps(_mm512_cmp_ps_mask(Abs(b.lineB), _mm512_set1_ps(1e-6f), _CMP_LT_OQ), onLine, sy);
    return b;
}

// The sort keys of boxes k .. k + 15 (SortXList tells their form), from what Add read.
[[gnu::target("avx512f")]] void Keys16(const SorterAdded& in, uint32_t n, uint64_t* keys) {
    for (uint32_t k = 0; k < n; k += 16) {
        const Boxes16 b = MakeBoxes16(_mm512_loadu_si512(in.sx + k), _mm512_loadu_si512(in.sy + k),
                                      _mm512_loadu_si512(in.heading + k), _mm512_loadu_ps(in.halfLength + k),
                                      _mm512_loadu_ps(in.halfWidth + k));
        const __m512i bits = _mm512_castps_si512(Add(b.left, _mm512_setzero_ps()));
        const __mmask16 negative = _mm512_cmplt_epi32_mask(bits, _mm512_setzero_si512());
        const __m512i key = _mm512_mask_xor_epi32(_mm512_or_si512(bits, _mm512_set1_epi32(INT32_MIN)),
                                                  negative, bits, _mm512_set1_epi32(-1));
        const __m512i number =
            _mm512_add_epi64(_mm512_set1_epi64(k), _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7));
        const __m512i low = _mm512_maskz_cvtepu32_epi64(0xFF, _mm512_maskz_extracti64x4_epi64(0xFF, key, 0));
        const __m512i high = _mm512_maskz_cvtepu32_epi64(0xFF, _mm512_maskz_extracti64x4_epi64(0xFF, key, 1));
        _mm512_storeu_si512(keys + k, _mm512_or_si512(_mm512_maskz_slli_epi64(0xFF, low, 32), number));
        _mm512_storeu_si512(keys + k + 8, _mm512_or_si512(_mm512_maskz_slli_epi64(0xFF, high, 32),
                                                          _mm512_add_epi64(number, _mm512_set1_epi64(8))));
    }
}

// The slots' boxes in x order, from what Add read of each.
[[gnu::target("avx512f")]] void Slots16(const SorterAdded& in, const uint16_t* xOrder, uint32_t n,
                                        SorterSlots* t) {
    for (uint32_t s = 0; s < n; s += 16) {
        const __mmask16 m = n - s >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (n - s)) - 1);
        const __m512i k = _mm512_maskz_cvtepu16_epi32(
            0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xOrder + s)));
        const __m512i none = _mm512_setzero_si512();
        const Boxes16 b = MakeBoxes16(_mm512_mask_i32gather_epi32(none, m, k, in.sx, 4),
                                      _mm512_mask_i32gather_epi32(none, m, k, in.sy, 4),
                                      _mm512_mask_i32gather_epi32(none, m, k, in.heading, 4),
                                      _mm512_mask_i32gather_ps(_mm512_setzero_ps(), m, k, in.halfLength, 4),
                                      _mm512_mask_i32gather_ps(_mm512_setzero_ps(), m, k, in.halfWidth, 4));
        _mm512_mask_storeu_ps(t->a0 + s, m, b.e0.a);
        _mm512_mask_storeu_ps(t->b0 + s, m, b.e0.b);
        _mm512_mask_storeu_ps(t->c0 + s, m, b.e0.c);
        _mm512_mask_storeu_ps(t->from + s, m, b.e0.x0);
        _mm512_mask_storeu_ps(t->to + s, m, b.e0.x1);
        _mm512_mask_storeu_ps(t->a1 + s, m, b.e1.a);
        _mm512_mask_storeu_ps(t->b1 + s, m, b.e1.b);
        _mm512_mask_storeu_ps(t->c1 + s, m, b.e1.c);
        _mm512_mask_storeu_ps(t->left + s, m, b.left);
        _mm512_mask_storeu_ps(t->right + s, m, b.right);
        _mm512_mask_storeu_ps(t->leftY + s, m, b.leftY);
        _mm512_mask_storeu_ps(t->lineA + s, m, b.lineA);
        _mm512_mask_storeu_ps(t->lineB + s, m, b.lineB);
        _mm512_mask_storeu_ps(t->lineC + s, m, b.lineC);
    }
}
#endif

} // namespace

DUnitSorter::DUnitSorter() {
    // Every buffer at its full size once, so that no frame allocates.
    const size_t n = kSpareSlot + 1;
    units_.resize(n);
    added_ = std::make_unique<SorterAdded>();
    xOrder_.resize(n);
    drawOrder_.resize(n);
    slots_ = std::make_unique<SorterSlots>();
    std::fill(std::begin(slots_->left), std::end(slots_->left), std::numeric_limits<float>::quiet_NaN());
    slotOf_.resize(n);
    keys_.resize(n);
    lastXOrder_.resize(n);
    sortedKeys_.resize(n);
    digitStarts_.resize(3 * 2049);
}

// Add reads only what the unit tells (its point, heading and size); the boxes are worked out for all
// units at once when the order is repaired, sixteen at a time where the processor has AVX-512.
int DUnitSorter::Add(DUnitBaseClass* unit, int marginX, int marginY) {
    if (!unit)
        return -1;
    POINT pt;
    TheMapView.WorldToScreen(unit->position[0], unit->position[1],
                             static_cast<float>(static_cast<int>(unit->position[2])), &pt);
    const bool small = Is800x600();
    const int w = small ? 800 : 1024, h = small ? 600 : 768;
    if (pt.x < -marginX || pt.x > w + marginX || pt.y < -marginY || pt.y > h + marginY)
        return 0;
    if (count_ >= static_cast<uint32_t>(kCapacity))
        return 0;
    int n = unit->GetDirectionCount();
    if (n < 2)
        n = 8;
    int heading = unit->GetDirection();
    if (heading < 0 || heading >= n)
        heading = 0; // a unit that did not move faces its first heading, never a table index of -1
    // The step per heading; a shift for the counts kinds have (powers of two).
    const int step = (n & (n - 1)) == 0 ? 64 >> std::countr_zero(static_cast<unsigned>(n)) : 32 / (n / 2);
    float hl = 0, hw = 0;
    unit->GetHalfSize(&hl, &hw);
    const float scale = ZoomScale > 0 ? ZoomScale : 1.0f;
    const uint32_t k = count_++;
    units_[k] = unit;
    SorterAdded& in = *added_;
    in.sx[k] = pt.x;
    in.sy[k] = pt.y;
    in.heading[k] = (step * heading + 8 + 16 * (ViewRotation & 3)) % 64;
    in.halfLength[k] = hl * scale;
    in.halfWidth[k] = hw * scale;
    drawOrder_[k] = static_cast<uint16_t>(k);
    return 1;
}

SorterBox DUnitSorter::Box(uint32_t k) const {
    const SorterAdded& in = *added_;
    return MakeBox(units_[k], in.sx[k], in.sy[k], in.heading[k], in.halfLength[k], in.halfWidth[k]);
}

// The box's height at its own left edge, as Compare works it out, without a branch on which edge
// covers it (either is as likely).
SorterLeftPoint DUnitSorter::LeftPoint(const SorterBox& box) {
    const SorterEdge* e = box.edge;
    const float left = box.left;
    const bool onFirst = (left >= e[0].x0) & (left < e[0].x1);
    const float ea = PickFloat(onFirst, e[0].a, e[1].a), eb = PickFloat(onFirst, e[0].b, e[1].b),
                ec = PickFloat(onFirst, e[0].c, e[1].c);
    const float onLine = -(ea * left + ec) / eb;
    return {PickFloat(std::fabs(eb) < 1e-6f, static_cast<float>(box.sy), onLine), ea, eb, ec};
}

std::vector<uint16_t> DUnitSorter::DrawOrder() const {
    return {drawOrder_.begin(), drawOrder_.begin() + count_};
}

std::vector<uint16_t> DUnitSorter::XOrder() const {
    return {xOrder_.begin(), xOrder_.begin() + lastCount_};
}

int DUnitSorter::Compare(const SorterBox& a, const SorterBox& b) {
    float s = 0;
    if (a.left >= b.left && a.left < b.right) {
        const float x = a.left;
        const float y = YOn(EdgeAt(a, x), x, static_cast<float>(a.sy));
        const SorterEdge& e = EdgeAt(b, x);
        s = e.a * x + e.b * y + e.c;
    } else if (b.left > a.left && b.left < a.right) {
        const float x = b.left;
        const float y = YOn(EdgeAt(b, x), x, static_cast<float>(b.sy));
        const SorterEdge& e = EdgeAt(a, x);
        s = -(e.a * x + e.b * y + e.c);
    }
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

// The numbers in order of the left edges, equal edges keeping their places: the edges as bits that
// order like the numbers, above the number each box was added as, so that every key is its own and
// any way of sorting them gives the one order. Units move little from one frame to the next and are
// added in much the same order, so the last sort's order, sorted again by insertion, is nearly always
// the quickest; a scene that changed too much for that takes a radix sort, eleven bits at a time from
// the lowest, each pass stable over the keys in the order they were added.
void DUnitSorter::SortXList() {
    const uint32_t n = count_;
    if (n == 0)
        return;
    uint64_t* keys = keys_.data();
#ifdef __x86_64__
    if (SixteenWide() && repairLanes >= 16) {
        Keys16(*added_, n, keys);
    } else
#endif
    {
        for (uint32_t k = 0; k < n; ++k) {
            // Adding zero makes -0 into +0, which compares equal to it and must sort with it.
            const float left = Box(k).left + 0.0f;
            uint32_t bits;
            std::memcpy(&bits, &left, sizeof bits);
            const uint32_t key = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
            keys[k] = uint64_t{key} << 32 | k;
        }
    }
    uint64_t* sorted = sortedKeys_.data();
    uint32_t m = 0;
    for (uint32_t p = 0; p < lastCount_; ++p)
        if (lastXOrder_[p] < n)
            sorted[m++] = keys[lastXOrder_[p]];
    for (uint32_t k = lastCount_; k < n; ++k)
        sorted[m++] = keys[k];
    // Past this many places moved, a radix sort is the cheaper.
    uint64_t moves = 0;
    const uint64_t budget = 8 * uint64_t{n};
    // Out of place by one to three (most moved boxes) is put right in registers: the four greatest keys
    // so far, w0 < w1 < w2 < w3, take each next one in, the least of them leaving as the next in order,
    // in choices rather than branches. A key below all four is inserted by moving the others along.
    constexpr uint32_t kHeld = 4;
    if (n < 2 * kHeld) {
        for (uint32_t i = 1; i < n; ++i) {
            const uint64_t k = sorted[i];
            uint32_t j = i;
            for (; j > 0 && sorted[j - 1] > k; --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = k;
        }
    } else {
        std::sort(sorted, sorted + kHeld);
        uint64_t w0 = sorted[0], w1 = sorted[1], w2 = sorted[2], w3 = sorted[3];
        uint32_t out = 0; // the keys below w0 are sorted[0, out); the next key read is sorted[out + kHeld]
        for (uint32_t i = kHeld; i < n; ++i) {
            const uint64_t k = sorted[i];
            if (k < w0) [[unlikely]] {
                sorted[out] = w0, sorted[out + 1] = w1, sorted[out + 2] = w2, sorted[out + 3] = w3;
                uint32_t j = i;
                do {
                    sorted[j] = sorted[j - 1];
                    --j;
                } while (j > 0 && sorted[j - 1] > k);
                sorted[j] = k;
                moves += i - j;
                if (moves > budget)
                    break;
                out = i + 1 - kHeld;
                w0 = sorted[out], w1 = sorted[out + 1], w2 = sorted[out + 2], w3 = sorted[out + 3];
                continue;
            }
            sorted[out++] = w0;
            const bool below1 = k < w1, below2 = k < w2, below3 = k < w3;
            w0 = below1 ? k : w1;
            w1 = below2 ? (below1 ? w1 : k) : w2;
            w2 = below3 ? (below2 ? w2 : k) : w3;
            w3 = below3 ? w3 : k;
        }
        if (moves <= budget)
            sorted[out] = w0, sorted[out + 1] = w1, sorted[out + 2] = w2, sorted[out + 3] = w3;
    }
    if (moves > budget) {
        uint32_t* starts = digitStarts_.data();
        std::memset(starts, 0, digitStarts_.size() * sizeof(uint32_t));
        uint64_t* from = keys;
        uint64_t* to = sorted;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t k = from[i];
            ++starts[((k >> 32) & 0x7FF) + 1];
            ++starts[2049 + ((k >> 43) & 0x7FF) + 1];
            ++starts[2 * 2049 + ((k >> 54) & 0x3FF) + 1];
        }
        for (int pass = 0; pass < 3; ++pass) {
            uint32_t* at = starts + pass * 2049;
            const int shift = 32 + 11 * pass;
            // A digit all keys share moves nothing.
            if (at[((from[0] >> shift) & 0x7FF) + 1] == n)
                continue;
            for (int d = 0; d < 2048; ++d)
                at[d + 1] += at[d];
            for (uint32_t i = 0; i < n; ++i)
                to[at[(from[i] >> shift) & 0x7FF]++] = from[i];
            std::swap(from, to);
        }
        sorted = from;
    }
    for (uint32_t i = 0; i < n; ++i)
        xOrder_[i] = static_cast<uint16_t>(sorted[i]);
}

// The arrays by slot, the drawing list as slot links and its ranks spread evenly.
void DUnitSorter::Prepare() {
    SortXList();
    const uint32_t n = count_;
    std::memcpy(lastXOrder_.data(), xOrder_.data(), n * sizeof(uint16_t));
    lastCount_ = n;
    SorterSlots* t = slots_.get();
#ifdef __x86_64__
    if (SixteenWide() && repairLanes >= 16) {
        Slots16(*added_, xOrder_.data(), n, t);
    } else
#endif
    {
        for (uint32_t s = 0; s < n; ++s) {
            const SorterBox b = Box(xOrder_[s]);
            const SorterLeftPoint p = LeftPoint(b);
            t->a0[s] = b.edge[0].a;
            t->b0[s] = b.edge[0].b;
            t->c0[s] = b.edge[0].c;
            t->from[s] = b.edge[0].x0;
            t->to[s] = b.edge[0].x1;
            t->a1[s] = b.edge[1].a;
            t->b1[s] = b.edge[1].b;
            t->c1[s] = b.edge[1].c;
            t->left[s] = b.left;
            t->right[s] = b.right;
            t->leftY[s] = p.leftY;
            t->lineA[s] = p.lineA;
            t->lineB[s] = p.lineB;
            t->lineC[s] = p.lineC;
        }
    }
    for (uint32_t s = 0; s < n; ++s)
        slotOf_[xOrder_[s]] = static_cast<uint16_t>(s);
    // Every slot past the last, not only those a group reaches now: a slot left over from a fuller
    // frame would extend a window.
    for (uint32_t s = n; s < kHeadSlot; ++s) {
        t->left[s] = std::numeric_limits<float>::quiet_NaN();
        t->leftY[s] = t->lineA[s] = t->lineB[s] = t->lineC[s] = 0;
        t->rank[s] = 0;
    }
    auto setRank = [t](uint16_t s, uint64_t rank) { t->rank[s] = static_cast<int64_t>(rank); };
    setRank(kHeadSlot, 0);
    setRank(kTailSlot, kRankTop);
    uint16_t last = kHeadSlot;
    const uint64_t spacing = kRankTop / (n + 1);
    for (uint32_t p = 0; p < n; ++p) {
        const uint16_t s = slotOf_[drawOrder_[p]];
        t->prev[s] = last;
        t->next[last] = s;
        setRank(s, (p + 1) * spacing);
        last = s;
    }
    t->next[last] = kTailSlot;
    t->prev[kTailSlot] = last;
    t->prev[kSpareSlot] = t->next[kSpareSlot] = kSpareSlot;
}

namespace {

// The arrays one repair works on, by slot.
struct RepairState {
    int n;
    SorterSlots* t; // every array at a fixed place from this one base, which frees the registers

    void SetRank(uint16_t s, uint64_t r) { t->rank[s] = static_cast<int64_t>(r); }

    // (Respace works on a copy of this, so that the repair's own copy stays in registers.)
    // Moving the boxes one at a time, each to just before or just after a, leaves those that went
    // before a in the order they moved and those that went after a in the reverse order, right beside
    // it, and every other box where it was; a box going to a's front comes from behind it and one
    // going to its back from in front of it, so neither kind disturbs the other's run. Each run is
    // linked in as it is taken out, and its ranks are spread evenly between its neighbours'.
    [[gnu::always_inline]] void MoveAll(int i, int fronts, int backs) {
        const uint16_t a = static_cast<uint16_t>(i);
        uint16_t l = t->prev[a];
        const uint64_t lo = t->rank[l];
        const uint64_t frontSpacing = (t->rank[a] - lo) >> BitWidth(fronts);
        l = FirstTwo(t->next, t->prev, t->toFront, fronts, l, lo, frontSpacing);
        for (int m = kAlways; m < fronts; ++m) {
            const uint16_t b = t->toFront[m];
            Unlink(b);
            t->next[l] = b;
            t->prev[b] = l;
            SetRank(b, lo + frontSpacing * (m + 1));
            l = b;
        }
        t->next[l] = a;
        t->prev[a] = l;
        if (frontSpacing == 0) [[unlikely]]
            RepairState(*this).Respace(t->toFront[0], l, fronts);
        uint16_t r = t->next[a];
        const uint64_t hi = t->rank[r];
        const uint64_t backSpacing = (hi - t->rank[a]) >> BitWidth(backs);
        r = FirstTwo(t->prev, t->next, t->toBack, backs, r, hi, 0 - backSpacing);
        for (int m = kAlways; m < backs; ++m) {
            const uint16_t b = t->toBack[m];
            Unlink(b);
            t->prev[r] = b;
            t->next[b] = r;
            SetRank(b, hi - backSpacing * (m + 1));
            r = b;
        }
        t->prev[r] = a;
        t->next[a] = r;
        if (backSpacing == 0) [[unlikely]]
            RepairState(*this).Respace(r, t->toBack[0], backs);
    }

    // Most boxes move none, one or two others to each side, in no order a branch could foresee: the
    // first two moves to a side are always made, those that are not there moving the spare slot. Both
    // boxes' links are loaded before either move stores anything, the second's as the first's leaving
    // leaves them (worked out in registers), so that no load of the pair waits on a store of it.
    // toward is the link that runs from the run to a (next for the front run, prev for the back run),
    // away the other; end is the box the run grows from, the new ranks go from `from` by `step`
    // (wrapping round for a step down). Answers the run's new end.
    static constexpr int kAlways = 2;
    [[gnu::always_inline]] uint16_t FirstTwo(uint16_t* toward, uint16_t* away, const uint16_t* list,
                                             int count, uint16_t end, uint64_t from, uint64_t step) {
        const bool there0 = count > 0, there1 = count > 1;
        const uint16_t b0 = Pick(there0, list[0], kSpareSlot), b1 = Pick(there1, list[1], kSpareSlot);
        const uint16_t p0 = t->prev[b0], x0 = t->next[b0];
        uint16_t p1 = t->prev[b1], x1 = t->next[b1];
        // Unlinking b0 joins its neighbours: b1 next to it now neighbours the one beyond.
        p1 = Pick(p1 == b0, p0, p1);
        x1 = Pick(x1 == b0, x0, x1);
        t->next[p0] = x0;
        t->prev[x0] = p0;
        const uint16_t end0 = Pick(there0, end, kSpareSlot);
        toward[end0] = b0;
        away[b0] = end0;
        SetRank(b0, from + step);
        end = Pick(there0, b0, end);
        t->next[p1] = x1;
        t->prev[x1] = p1;
        const uint16_t end1 = Pick(there1, end, kSpareSlot);
        toward[end1] = b1;
        away[b1] = end1;
        SetRank(b1, from + 2 * step);
        return Pick(there1, b1, end);
    }

    void Unlink(uint16_t b) {
        const uint16_t p = t->prev[b], x = t->next[b];
        t->next[p] = x;
        t->prev[x] = p;
    }

    // A run of boxes just linked in between two ranks without room for them: the ranks of a window
    // around the run are spread out evenly, the window doubling until it has room, so that moves into
    // one place cost a few neighbours' ranks, not the whole list's.
    [[gnu::noinline]] void Respace(uint16_t first, uint16_t last, uint64_t count) {
        for (;;) {
            const uint64_t lo = t->rank[t->prev[first]], hi = t->rank[t->next[last]];
            const uint64_t spacing = (hi - lo) / (count + 1);
            if (spacing >= kMinSpacing) {
                uint64_t r = lo;
                for (uint16_t x = first;; x = t->next[x]) {
                    SetRank(x, r += spacing);
                    if (x == last)
                        return;
                }
            }
            if (t->prev[first] == kHeadSlot && t->next[last] == kTailSlot)
                break;
            const uint64_t grow = count;
            for (uint64_t k = 0; k < grow && t->prev[first] != kHeadSlot; ++k, ++count)
                first = t->prev[first];
            for (uint64_t k = 0; k < grow && t->next[last] != kTailSlot; ++k, ++count)
                last = t->next[last];
        }
        // Not reached for a full pool (2000 evenly spaced ranks leave far more than the least room),
        // but the whole list spread evenly always has room.
        const uint64_t spacing = kRankTop / (count + 1);
        uint64_t r = 0;
        for (uint16_t x = t->next[kHeadSlot]; x != kTailSlot; x = t->next[x])
            SetRank(x, r += spacing);
    }

    // Of the boxes at slots j, j + 1, ... (bit l for j + l) in a's window, those that start at a's own
    // left edge (rare) are decided by their own edge at that point, as Compare decides them.
    [[gnu::always_inline]] int AtLeft(int i, int j, int atLeft, int later, int moving) const {
        const float aLeft = t->left[i], aY = t->leftY[i];
        for (; atLeft; atLeft &= atLeft - 1) {
            const int l = std::countr_zero(static_cast<unsigned>(atLeft));
            float s = 0;
            if (aLeft < t->right[j + l]) {
                const SorterOutline o = OutlineAt(t, j + l);
                const bool onFirst = aLeft >= o.from && aLeft < o.to;
                s = onFirst ? o.a0 * aLeft + o.b0 * aY + o.c0 : o.a1 * aLeft + o.b1 * aY + o.c1;
            }
            const bool inFront = s > 0;
            moving = (moving & ~(1 << l)) | (inFront == (((later >> l) & 1) != 0)) << l;
        }
        return moving;
    }

    // The moving boxes of a group appended to the two lists.
    template <int kLanes> void Collect(int& fronts, int& backs, int j, int moving, int later) const {
        const int front = moving & later, back = moving & ~later;
        for (int l = 0; l < kLanes; ++l) {
            t->toFront[fronts] = t->toBack[backs] = static_cast<uint16_t>(j + l);
            fronts += (front >> l) & 1;
            backs += (back >> l) & 1;
        }
    }
};

// The pairs whose x ranges meet, each decided as Compare decides it: a's edge lines are read once for
// all the boxes after it, and each box's height at its own left edge was worked out beforehand.
// For every box b after a in a group: b moves when a is in front of it and b is drawn later, or a is
// not in front of it and b is drawn earlier. A move changes only the moved box's place against a, so
// the boxes after a are decided first and only those that must move are moved then, in the same order.
// The left edges past the last slot are NaN, which no comparison passes: the window ends there.
void RepairFour(const RepairState& state) {
    RepairState r = state;
    for (int i = 0; i < r.n; ++i) {
        const SorterOutline o = OutlineAt(r.t, i);
        const float aLeft = r.t->left[i], aRight = r.t->right[i];
        int fronts = 0, backs = 0;
        for (int j = i + 1; r.t->left[j] <= aRight; j += 4) {
            int moving, later, atLeft;
#ifdef __SSE2__
            {
                const __m128 x = _mm_loadu_ps(r.t->left + j), y = _mm_loadu_ps(r.t->leftY + j);
                const __m128 right = _mm_set1_ps(aRight);
                // -(a x + b y + c) > 0 is a x + b y + c < 0.
                const __m128 t0 =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(o.a0), x), _mm_mul_ps(_mm_set1_ps(o.b0), y)),
                               _mm_set1_ps(o.c0));
                const __m128 t1 =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(o.a1), x), _mm_mul_ps(_mm_set1_ps(o.b1), y)),
                               _mm_set1_ps(o.c1));
                const __m128 onFirst =
                    _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(o.from)), _mm_cmplt_ps(x, _mm_set1_ps(o.to)));
                const __m128 t = _mm_or_ps(_mm_and_ps(onFirst, t0), _mm_andnot_ps(onFirst, t1));
                const int inFront =
                    _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(x, right), _mm_cmplt_ps(t, _mm_setzero_ps())));
                const int64_t aRank = r.t->rank[i];
                later = (r.t->rank[j] > aRank) | (r.t->rank[j + 1] > aRank) << 1 |
                        (r.t->rank[j + 2] > aRank) << 2 | (r.t->rank[j + 3] > aRank) << 3;
                const int window = _mm_movemask_ps(_mm_cmple_ps(x, right));
                moving = window & ~(inFront ^ later);
                atLeft = window & _mm_movemask_ps(_mm_cmple_ps(x, _mm_set1_ps(aLeft)));
            }
#else
            moving = later = atLeft = 0;
            for (int l = 0; l < 4; ++l) {
                const float x = r.t->left[j + l], y = r.t->leftY[j + l];
                const bool onFirst = x >= o.from && x < o.to;
                const float t = onFirst ? o.a0 * x + o.b0 * y + o.c0 : o.a1 * x + o.b1 * y + o.c1;
                const bool inFront = x < aRight && t < 0;
                const bool isLater = r.t->rank[j + l] > r.t->rank[i];
                const bool inWindow = x <= aRight;
                moving |= (inWindow && inFront == isLater) << l;
                later |= isLater << l;
                atLeft |= (inWindow && x <= aLeft) << l;
            }
#endif
            if (atLeft) [[unlikely]]
                moving = r.AtLeft(i, j, atLeft, later, moving);
            r.Collect<4>(fronts, backs, j, moving, later);
        }
        r.MoveAll(i, fronts, backs);
    }
}

#ifdef __x86_64__
// For each mask of eight lanes, the numbers of its set lanes as bytes, lowest first.
struct LaneTable {
    uint64_t of[256];
    LaneTable() {
        for (unsigned mask = 0; mask < 256; ++mask) {
            uint64_t lanes = 0;
            int at = 0;
            for (unsigned l = 0; l < 8; ++l)
                if (mask >> l & 1)
                    lanes |= uint64_t{l} << (8 * at++);
            of[mask] = lanes;
        }
    }
};

const LaneTable kLanes;

// The slots j + l of the lanes l set in the mask appended to a list, eight at a time, the lanes read
// from the table.
[[gnu::target("avx2,bmi2"), gnu::always_inline]] inline int AppendLanes(uint16_t* list, int count, __m128i j,
                                                                        unsigned mask) {
    const __m128i slots =
        _mm_add_epi16(_mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<int64_t>(kLanes.of[mask]))), j);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + count), slots);
    return count + std::popcount(mask);
}

// The same eight at a time.
[[gnu::target("avx2,bmi2")]] void RepairEight(const RepairState& state) {
    RepairState r = state;
    for (int i = 0; i < r.n; ++i) {
        const SorterOutline o = OutlineAt(r.t, i);
        const float aLeft = r.t->left[i], aRight = r.t->right[i];
        const __m256 a0 = _mm256_set1_ps(o.a0), b0 = _mm256_set1_ps(o.b0), c0 = _mm256_set1_ps(o.c0);
        const __m256 a1 = _mm256_set1_ps(o.a1), b1 = _mm256_set1_ps(o.b1), c1 = _mm256_set1_ps(o.c1);
        const __m256 from = _mm256_set1_ps(o.from), to = _mm256_set1_ps(o.to);
        const __m256 right = _mm256_set1_ps(aRight), leftEdge = _mm256_set1_ps(aLeft);
        const __m256 aY = _mm256_set1_ps(r.t->leftY[i]);
        const __m256i aRank = _mm256_set1_epi64x(r.t->rank[i]);
        int fronts = 0, backs = 0;
        // The first two groups whatever the window holds (most windows end in them), so that the end
        // of the window is looked for only past them.
        for (int j = i + 1, k = 0; k < 2 || r.t->left[j] <= aRight; j += 8, ++k) {
            const __m256 x = _mm256_loadu_ps(r.t->left + j), y = _mm256_loadu_ps(r.t->leftY + j);
            const __m256 t0 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a0, x), _mm256_mul_ps(b0, y)), c0);
            const __m256 t1 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a1, x), _mm256_mul_ps(b1, y)), c1);
            const __m256 onFirst =
                _mm256_and_ps(_mm256_cmp_ps(x, from, _CMP_GE_OQ), _mm256_cmp_ps(x, to, _CMP_LT_OQ));
            const __m256 t = _mm256_blendv_ps(t1, t0, onFirst);
            const int inFront = _mm256_movemask_ps(_mm256_and_ps(
                _mm256_cmp_ps(x, right, _CMP_LT_OQ), _mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_LT_OQ)));
            const int later =
                _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.t->rank + j)), aRank))) |
                _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.t->rank + j + 4)), aRank)))
                    << 4;
            const int window = _mm256_movemask_ps(_mm256_cmp_ps(x, right, _CMP_LE_OQ));
            // A box that starts where a does (common where units share a point and a heading) is
            // decided by its own edge at a's left point, as Compare decides it, beside the rest
            // rather than after a branch.
            const int atLeft = window & _mm256_movemask_ps(_mm256_cmp_ps(x, leftEdge, _CMP_LE_OQ));
            const __m256 s1 =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r.t->lineA + j), leftEdge),
                                            _mm256_mul_ps(_mm256_loadu_ps(r.t->lineB + j), aY)),
                              _mm256_loadu_ps(r.t->lineC + j));
            const int inFrontAtLeft = _mm256_movemask_ps(
                _mm256_and_ps(_mm256_cmp_ps(leftEdge, _mm256_loadu_ps(r.t->right + j), _CMP_LT_OQ),
                              _mm256_cmp_ps(s1, _mm256_setzero_ps(), _CMP_GT_OQ)));
            const int inFrontAll = (inFront & ~atLeft) | (inFrontAtLeft & atLeft);
            const int moving = window & ~(inFrontAll ^ later);
            const __m128i slot = _mm_set1_epi16(static_cast<int16_t>(j));
            fronts = AppendLanes(r.t->toFront, fronts, slot, static_cast<unsigned>(moving & later));
            backs = AppendLanes(r.t->toBack, backs, slot, static_cast<unsigned>(moving & ~later));
        }
        r.MoveAll(i, fronts, backs);
    }
}

// The same sixteen at a time, which takes most windows in one group; the lanes' slots are packed by
// the processor.
[[gnu::target("avx512f,avx2,bmi2,popcnt"), gnu::always_inline]] inline int
AppendSixteen(uint16_t* list, int count, __m512i slots, __mmask16 mask) {
    const __m256i packed = _mm512_maskz_cvtepi32_epi16(0xFFFF, _mm512_maskz_compress_epi32(mask, slots));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + count), packed);
    return count + std::popcount(static_cast<unsigned>(mask));
}

[[gnu::target("avx512f,avx2,bmi2,popcnt")]] void RepairSixteen(const RepairState& state) {
    RepairState r = state;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 zero = _mm512_setzero_ps();
    for (int i = 0; i < r.n; ++i) {
        const SorterOutline o = OutlineAt(r.t, i);
        const float aLeft = r.t->left[i], aRight = r.t->right[i];
        const __m512 a0 = _mm512_set1_ps(o.a0), b0 = _mm512_set1_ps(o.b0), c0 = _mm512_set1_ps(o.c0);
        const __m512 a1 = _mm512_set1_ps(o.a1), b1 = _mm512_set1_ps(o.b1), c1 = _mm512_set1_ps(o.c1);
        const __m512 from = _mm512_set1_ps(o.from), to = _mm512_set1_ps(o.to);
        const __m512 right = _mm512_set1_ps(aRight), leftEdge = _mm512_set1_ps(aLeft);
        const __m512 aY = _mm512_set1_ps(r.t->leftY[i]);
        const __m512i aRank = _mm512_set1_epi64(r.t->rank[i]);
        int fronts = 0, backs = 0;
        // The first group whatever the window holds, the end of the window looked for only past it.
        for (int j = i + 1, k = 0; k < 1 || r.t->left[j] <= aRight; j += 16, ++k) {
            const __m512 x = _mm512_loadu_ps(r.t->left + j), y = _mm512_loadu_ps(r.t->leftY + j);
            const __m512 t0 = Add(Add(Mul(a0, x), Mul(b0, y)), c0);
            const __m512 t1 = Add(Add(Mul(a1, x), Mul(b1, y)), c1);
            const __mmask16 onFirst =
                _mm512_cmp_ps_mask(x, from, _CMP_GE_OQ) & _mm512_cmp_ps_mask(x, to, _CMP_LT_OQ);
            const __m512 t = _mm512_mask_blend_ps(onFirst, t1, t0);
            const unsigned inFront =
                _mm512_cmp_ps_mask(x, right, _CMP_LT_OQ) & _mm512_cmp_ps_mask(t, zero, _CMP_LT_OQ);
            const unsigned later =
                static_cast<unsigned>(_mm512_cmpgt_epi64_mask(_mm512_loadu_si512(r.t->rank + j), aRank)) |
                static_cast<unsigned>(_mm512_cmpgt_epi64_mask(_mm512_loadu_si512(r.t->rank + j + 8), aRank))
                    << 8;
            const unsigned window = _mm512_cmp_ps_mask(x, right, _CMP_LE_OQ);
            // Boxes that start where a does, decided by their own edge at a's left point beside the rest.
            const unsigned atLeft = window & _mm512_cmp_ps_mask(x, leftEdge, _CMP_LE_OQ);
            const __m512 s1 = Add(
                Add(Mul(_mm512_loadu_ps(r.t->lineA + j), leftEdge), Mul(_mm512_loadu_ps(r.t->lineB + j), aY)),
                _mm512_loadu_ps(r.t->lineC + j));
            const unsigned inFrontAtLeft =
                _mm512_cmp_ps_mask(leftEdge, _mm512_loadu_ps(r.t->right + j), _CMP_LT_OQ) &
                _mm512_cmp_ps_mask(s1, zero, _CMP_GT_OQ);
            const unsigned inFrontAll = (inFront & ~atLeft) | (inFrontAtLeft & atLeft);
            const unsigned moving = window & ~(inFrontAll ^ later);
            const __m512i slots = _mm512_add_epi32(_mm512_set1_epi32(j), lanes);
            fronts = AppendSixteen(r.t->toFront, fronts, slots, static_cast<__mmask16>(moving & later));
            backs = AppendSixteen(r.t->toBack, backs, slots, static_cast<__mmask16>(moving & ~later));
        }
        r.MoveAll(i, fronts, backs);
    }
}
#endif

} // namespace

// The drawing order as numbers, from the slot links, which hold every slot: read from both ends at
// once, so that the two walks wait for their links side by side.
void DUnitSorter::Renumber() {
    const SorterSlots* t = slots_.get();
    const uint32_t n = count_;
    uint16_t front = t->next[kHeadSlot], back = t->prev[kTailSlot];
    for (uint32_t p = 0; p < n / 2; ++p) {
        drawOrder_[p] = xOrder_[front];
        drawOrder_[n - 1 - p] = xOrder_[back];
        front = t->next[front];
        back = t->prev[back];
    }
    if (n & 1)
        drawOrder_[n / 2] = xOrder_[front];
}

void DUnitSorter::Resolve() {
    Prepare();
    RepairState r{static_cast<int>(count_), slots_.get()};
#ifdef __x86_64__
    static const bool eightWide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    if (SixteenWide() && repairLanes >= 16)
        RepairSixteen(r);
    else if (eightWide && repairLanes >= 8)
        RepairEight(r);
    else
        RepairFour(r);
#else
    RepairFour(r);
#endif
    Renumber();
}

int DUnitSorter::Draw(int resolve, int maxCount, int) {
    if (resolve == 1)
        Resolve();
    int drawn = 0;
    for (uint32_t p = 0; p < count_ && (maxCount < 0 || drawn < maxCount); ++p) {
        units_[drawOrder_[p]]->Draw();
        ++drawn;
    }
    if (clearFlag == 1)
        Clear();
    return drawn;
}

void DUnitSorter::Remove(const DUnitBaseClass* unit) {
    if (!unit)
        return;
    for (uint32_t k = count_; k-- > 0;)
        if (units_[k] == unit)
            RemoveNumber(k);
}

// The box numbered k leaves the orders and the arrays by number, the later numbers closing up.
void DUnitSorter::RemoveNumber(uint32_t k) {
    const uint32_t n = count_;
    auto close = [k](std::vector<uint16_t>& numbers, uint32_t count) {
        uint32_t out = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t v = numbers[i];
            if (v != k)
                numbers[out++] = static_cast<uint16_t>(v > k ? v - 1 : v);
        }
    };
    close(drawOrder_, n);
    SorterAdded& in = *added_;
    for (uint32_t i = k; i + 1 < n; ++i) {
        units_[i] = units_[i + 1];
        in.sx[i] = in.sx[i + 1];
        in.sy[i] = in.sy[i + 1];
        in.heading[i] = in.heading[i + 1];
        in.halfLength[i] = in.halfLength[i + 1];
        in.halfWidth[i] = in.halfWidth[i + 1];
    }
    count_ = n - 1;
}

void DUnitSorter::Clear() {
    count_ = 0;
}
