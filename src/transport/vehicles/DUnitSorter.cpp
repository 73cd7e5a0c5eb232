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
#include <new>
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

} // namespace

DUnitSorter::DUnitSorter()
    : boxPool(kCapacity, sizeof(SorterBox), alignof(SorterBox)),
      linkPool(kCapacity, sizeof(SorterLink), alignof(SorterLink)) {
    // Every buffer at its full size once, so that no frame allocates.
    const size_t n = kSpareSlot + 1;
    added_.resize(n);
    xOrder_.resize(n);
    drawOrder_.resize(n);
    boxes_.resize(n);
    slots_ = std::make_unique<SorterSlots>();
    std::fill(std::begin(slots_->left), std::end(slots_->left), std::numeric_limits<float>::quiet_NaN());
    slotOf_.resize(n);
    keys_.resize(n);
    lastXOrder_.resize(n);
    sortedKeys_.resize(n);
    digitStarts_.resize(3 * 2049);
}

// Inlined into Add, so that the edges reach the box and the arrays from registers.
[[gnu::always_inline]] inline void DUnitSorter::BuildBox(DUnitBaseClass* unit, float sx, float sy,
                                                         SorterEdge* edges) {
    int n = unit->GetDirectionCount();
    if (n < 2)
        n = 8;
    int h = unit->GetDirection();
    if (h < 0 || h >= n)
        h = 0; // a unit that did not move faces its first heading, never a table index of -1
    // The step per heading; a shift for the counts kinds have (powers of two).
    const int step = (n & (n - 1)) == 0 ? 64 >> std::countr_zero(static_cast<unsigned>(n)) : 32 / (n / 2);
    const int D = (step * h + 8 + 16 * (ViewRotation & 3)) % 64;
    float hl = 0, hw = 0;
    unit->GetHalfSize(&hl, &hw);
    const float scale = ZoomScale > 0 ? ZoomScale : 1.0f;
    hl *= scale;
    hw *= scale;
    const HeadingEdges& t = kHeadings.at[D];
    edges[0] = EdgeLine(sx, sy, t.d[0], -hl, hl, t.sideOfSize[0] * std::fabs(hw) + t.side[0] * hw);
    edges[1] = EdgeLine(sx, sy, t.d[1], -hw, hw, t.sideOfSize[1] * std::fabs(hl) + t.side[1] * hl);
}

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
    void* boxMemory = boxPool.New();
    if (!boxMemory)
        return 0;
    void* linkMemory = linkPool.New();
    if (!linkMemory) {
        boxPool.Delete(boxMemory);
        return 0;
    }
    // The edges are worked out into locals and stored from there, into the box and the arrays alike:
    // read back from the box, the wide loads would wait for the narrow stores that wrote it.
    SorterEdge e[2];
    BuildBox(unit, static_cast<float>(pt.x), static_cast<float>(pt.y), e);
    const float left = std::min(e[0].x0, e[1].x0), right = std::max(e[0].x1, e[1].x1);
    auto* box = static_cast<SorterBox*>(boxMemory);
    new (box) SorterBox{unit,
                        nullptr,
                        tail,
                        pt.x,
                        pt.y,
                        {e[0], e[1]},
                        tail ? static_cast<uint16_t>(tail->order + 1) : uint16_t{0},
                        left,
                        right};
    if (tail)
        tail->next = box;
    else
        head = box;
    tail = box;
    auto* link = new (linkMemory) SorterLink{nullptr, box};
    const uint32_t number = count_++;
    if (xTail_) {
        xSorted_ = xSorted_ && xLastLeft_ <= left;
        xTail_->next = link;
    } else {
        xList = link;
    }
    xTail_ = link;
    xLastLeft_ = left;
    SorterAdded& record = added_[number];
    record.box = box;
    record.link = link;
    record.left = left;
    record.right = right;
    // The box's height at its own left edge, as Compare works it out, without a branch on which edge
    // covers it (either is as likely).
    const bool onFirst = (left >= e[0].x0) & (left < e[0].x1);
    const float ea = PickFloat(onFirst, e[0].a, e[1].a), eb = PickFloat(onFirst, e[0].b, e[1].b),
                ec = PickFloat(onFirst, e[0].c, e[1].c);
    const float onLine = -(ea * left + ec) / eb;
    record.leftY = PickFloat(std::fabs(eb) < 1e-6f, static_cast<float>(pt.y), onLine);
    record.lineA = ea;
    record.lineB = eb;
    record.lineC = ec;
    record.outline = SorterOutline{e[0].a, e[0].b, e[0].c, e[0].x0, e[0].x1, e[1].a, e[1].b, e[1].c};
    xOrder_[number] = static_cast<uint16_t>(number);
    drawOrder_[number] = static_cast<uint16_t>(number);
    return 1;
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

// The x list in order of the left edges, equal edges keeping their places: the edges as bits that
// order like the numbers, above the number each box was added as, so that every key is its own and
// any way of sorting them gives the one order. Units move little from one frame to the next and are
// added in much the same order, so the last sort's order, sorted again by insertion, is nearly always
// the quickest; a scene that changed too much for that takes a radix sort, eleven bits at a time from
// the lowest, each pass stable over the keys in the order they were added.
void DUnitSorter::SortXList() {
    const uint32_t n = count_;
    if (xSorted_ || n == 0)
        return;
    uint64_t* keys = keys_.data();
    for (uint32_t k = 0; k < n; ++k) {
        // Adding zero makes -0 into +0, which compares equal to it and must sort with it.
        const float left = added_[k].left + 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &left, sizeof bits);
        const uint32_t key = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        keys[k] = uint64_t{key} << 32 | k;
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
    for (uint32_t i = 1; i < n && moves <= budget; ++i) {
        const uint64_t k = sorted[i];
        if (sorted[i - 1] <= k)
            continue;
        uint32_t j = i;
        do {
            sorted[j] = sorted[j - 1];
            --j;
        } while (j > 0 && sorted[j - 1] > k);
        sorted[j] = k;
        moves += i - j;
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
    for (uint32_t i = 0; i + 1 < n; ++i)
        added_[xOrder_[i]].link->next = added_[xOrder_[i + 1]].link;
    xList = added_[xOrder_[0]].link;
    xTail_ = added_[xOrder_[n - 1]].link;
    xTail_->next = nullptr;
    xSorted_ = true;
}

// The arrays by slot, the drawing list as slot links and its ranks spread evenly.
void DUnitSorter::Prepare() {
    SortXList();
    const uint32_t n = count_;
    std::memcpy(lastXOrder_.data(), xOrder_.data(), n * sizeof(uint16_t));
    lastCount_ = n;
    for (uint32_t s = 0; s < n; ++s) {
        const uint16_t number = xOrder_[s];
        const SorterAdded& record = added_[number];
        boxes_[s] = record.box;
        slots_->outline[s] = record.outline;
        slots_->left[s] = record.left;
        slots_->right[s] = record.right;
        slots_->leftY[s] = record.leftY;
        slots_->lineA[s] = record.lineA;
        slots_->lineB[s] = record.lineB;
        slots_->lineC[s] = record.lineC;
        slotOf_[number] = static_cast<uint16_t>(s);
    }
    // Every slot past the last, not only those a group reaches now: a slot left over from a fuller
    // frame would extend a window.
    for (uint32_t s = n; s < kHeadSlot; ++s) {
        slots_->left[s] = std::numeric_limits<float>::quiet_NaN();
        slots_->leftY[s] = slots_->lineA[s] = slots_->lineB[s] = slots_->lineC[s] = 0;
        slots_->rank[s] = 0;
    }
    auto setRank = [this](uint16_t s, uint64_t rank) { slots_->rank[s] = static_cast<int64_t>(rank); };
    setRank(kHeadSlot, 0);
    setRank(kTailSlot, kRankTop);
    uint16_t last = kHeadSlot;
    const uint64_t spacing = kRankTop / (n + 1);
    for (uint32_t p = 0; p < n; ++p) {
        const uint16_t s = slotOf_[drawOrder_[p]];
        slots_->prev[s] = last;
        slots_->next[last] = s;
        setRank(s, (p + 1) * spacing);
        last = s;
    }
    slots_->next[last] = kTailSlot;
    slots_->prev[kTailSlot] = last;
    slots_->prev[kSpareSlot] = slots_->next[kSpareSlot] = kSpareSlot;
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
                const SorterOutline& o = t->outline[j + l];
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
        const SorterOutline o = r.t->outline[i];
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
        const SorterOutline o = r.t->outline[i];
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

// Products and sums rounded each on its own, as the narrower repairs round them: the processor's
// fused multiply-add, which a plain product and sum may be compiled into, rounds once.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Mul(__m512 x, __m512 y) {
    return _mm512_maskz_mul_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 Add(__m512 x, __m512 y) {
    return _mm512_maskz_add_round_ps(0xFFFF, x, y, _MM_FROUND_CUR_DIRECTION);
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
        const SorterOutline o = r.t->outline[i];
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

// Writes the slot links back into the boxes and numbers them in drawing order.
void DUnitSorter::Renumber() {
    uint16_t order = 0;
    SorterBox* before = nullptr;
    head = nullptr;
    for (uint16_t s = slots_->next[kHeadSlot]; s != kTailSlot; s = slots_->next[s]) {
        SorterBox* b = boxes_[s];
        b->prev = before;
        (before ? before->next : head) = b;
        b->order = order;
        drawOrder_[order++] = xOrder_[s];
        before = b;
    }
    if (before)
        before->next = nullptr;
    tail = before;
}

void DUnitSorter::Resolve() {
    Prepare();
    RepairState r{static_cast<int>(count_), slots_.get()};
#ifdef __x86_64__
    static const bool eightWide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    static const bool sixteenWide =
        eightWide && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
    if (sixteenWide && repairLanes >= 16)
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
    // The drawing list as the numbers kept beside it: the boxes' own links lead all over the pool.
    int drawn = 0;
    for (uint32_t p = 0; p < count_ && (maxCount < 0 || drawn < maxCount); ++p) {
        added_[drawOrder_[p]].box->unit->Draw();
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
        if (added_[k].box->unit == unit)
            RemoveNumber(k);
}

// The box numbered k leaves both lists and the arrays by number, the later numbers closing up.
void DUnitSorter::RemoveNumber(uint32_t k) {
    SorterBox* box = added_[k].box;
    SorterLink* link = added_[k].link;
    (box->prev ? box->prev->next : head) = box->next;
    (box->next ? box->next->prev : tail) = box->prev;
    for (SorterBox* b = box->next; b; b = b->next)
        --b->order;
    const uint32_t n = count_;
    uint32_t at = 0;
    while (xOrder_[at] != k)
        ++at;
    SorterLink* before = at > 0 ? added_[xOrder_[at - 1]].link : nullptr;
    (before ? before->next : xList) = link->next;
    if (xTail_ == link) {
        xTail_ = before;
        xLastLeft_ = before ? before->box->left : 0;
    }
    auto close = [k, n](std::vector<uint16_t>& numbers) {
        uint32_t out = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t v = numbers[i];
            if (v != k)
                numbers[out++] = static_cast<uint16_t>(v > k ? v - 1 : v);
        }
    };
    close(xOrder_);
    close(drawOrder_);
    for (uint32_t i = k; i + 1 < n; ++i)
        added_[i] = added_[i + 1];
    count_ = n - 1;
    box->~SorterBox();
    boxPool.Delete(box);
    linkPool.Delete(link);
}

void DUnitSorter::Clear() {
    // The pools hold nothing but this sorter's boxes and links, so every slot comes free at once.
    boxPool.Reset();
    linkPool.Reset();
    head = tail = nullptr;
    xList = xTail_ = nullptr;
    xSorted_ = true;
    count_ = 0;
}
