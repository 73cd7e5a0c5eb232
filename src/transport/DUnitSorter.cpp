#include "transport/DUnitSorter.h"

#include "platform/Draw.h"
#include "platform/Projection.h"
#include "transport/DUnitBaseClass.h"
#include "world/MapView.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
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

// Room for about fifty moves into the same gap before ranks are spread out again.
constexpr uint64_t kRankGap = uint64_t{1} << 52;
// The least room a respaced window leaves between two ranks.
constexpr uint64_t kMinSpacing = uint64_t{1} << 36;

SorterEdge EdgeLine(float sx, float sy, int d, float u, float v, float w) {
    SorterEdge e;
    e.a = kTables.p[d];
    e.b = kTables.q[d];
    const float s = kTables.sine[d], c = kTables.cosine[d];
    e.c = -(sx * e.a) - (sy * e.b) - w * kTables.across[d];
    e.x0 = sx + u * c + w * s;
    e.x1 = sx + v * c + w * s;
    if (e.x0 > e.x1)
        std::swap(e.x0, e.x1);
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
      linkPool(kCapacity, sizeof(SorterLink), alignof(SorterLink)) {}

void DUnitSorter::BuildBox(SorterBox* box, DUnitBaseClass* unit) const {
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
    const float sx = static_cast<float>(box->sx), sy = static_cast<float>(box->sy);
    const int d1 = D % 32, d2 = (D + 16) % 32;
    // Of the two sides of each pair, the one facing the viewer (lower on the screen).
    auto facing = [&](int d, float u, float v, float w) {
        // The given side unless the other one is strictly lower.
        const int lower = kTables.lowerSide[d];
        const bool flip = (w > 0 && lower < 0) || (w < 0 && lower > 0);
        return EdgeLine(sx, sy, d, u, v, flip ? -w : w);
    };
    box->edge[0] = facing(d1, -hl, hl, D > 32 ? -hw : hw);
    box->edge[1] = facing(d2, -hw, hw, (D - 16 >= 1 && D - 16 <= 31) ? hl : -hl);
    box->left = std::min(box->edge[0].x0, box->edge[1].x0);
    box->right = std::max(box->edge[0].x1, box->edge[1].x1);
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
    void* boxMemory = boxPool.New();
    if (!boxMemory)
        return 0;
    void* linkMemory = linkPool.New();
    if (!linkMemory) {
        boxPool.Delete(boxMemory);
        return 0;
    }
    auto* box = new (boxMemory) SorterBox();
    box->unit = unit;
    box->sx = pt.x;
    box->sy = pt.y;
    BuildBox(box, unit);
    box->order = tail ? static_cast<uint16_t>(tail->order + 1) : 0;
    box->prev = tail;
    if (tail)
        tail->next = box;
    else
        head = box;
    tail = box;
    auto* link = new (linkMemory) SorterLink();
    link->box = box;
    if (xTail_) {
        xSorted_ = xSorted_ && xTail_->box->left <= box->left;
        xTail_->next = link;
    } else {
        xList = link;
    }
    xTail_ = link;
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

void DUnitSorter::SortXList() {
    size_t n = 0;
    for (SorterLink* l = xList; l; l = l->next)
        ++n;
    links_.resize(n);
    n = 0;
    for (SorterLink* l = xList; l; l = l->next)
        links_[n++] = l;
    if (!xSorted_ && n > 0) {
        // Sorted by the left edge as bits that order like the number, with the place in the list
        // below them, eleven bits at a time from the lowest: each pass keeps the order of equal
        // digits, so equal edges keep the order they were added in.
        keys_.resize(n);
        sortedKeys_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &links_[i]->box->left, sizeof bits);
            const uint32_t key = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
            keys_[i] = uint64_t{key} << 32 | i;
        }
        // The three digits' counts in one pass, then one pass each to place them.
        static uint32_t start[3][2049];
        std::memset(start, 0, sizeof start);
        for (uint64_t k : keys_) {
            ++start[0][((k >> 32) & 0x7FF) + 1];
            ++start[1][((k >> 43) & 0x7FF) + 1];
            ++start[2][((k >> 54) & 0x3FF) + 1];
        }
        for (int pass = 0; pass < 3; ++pass) {
            uint32_t* at = start[pass];
            for (int d = 0; d < 2048; ++d)
                at[d + 1] += at[d];
            const int shift = 32 + 11 * pass;
            for (uint64_t k : keys_)
                sortedKeys_[at[(k >> shift) & 0x7FF]++] = k;
            keys_.swap(sortedKeys_);
        }
        sortedLinks_.resize(n);
        for (size_t i = 0; i < n; ++i)
            sortedLinks_[i] = links_[keys_[i] & 0xFFFFFFFFu];
        links_.swap(sortedLinks_);
        for (size_t i = 0; i + 1 < n; ++i)
            links_[i]->next = links_[i + 1];
        links_.back()->next = nullptr;
        xList = links_.front();
        xTail_ = links_.back();
        xSorted_ = true;
    }
    lefts_.resize(n);
    rights_.resize(n);
    leftYs_.resize(n);
    ranks_.resize(n);
    boxes_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        SorterBox* b = links_[i]->box;
        boxes_[i] = b;
        lefts_[i] = b->left;
        rights_[i] = b->right;
        leftYs_[i] = YOn(EdgeAt(*b, b->left), b->left, static_cast<float>(b->sy));
        b->slot = static_cast<uint16_t>(i);
    }
    // The drawing list as slot links, which stay in the first level cache while boxes move.
    prev_.resize(n);
    next_.resize(n);
    uint16_t last = kNoSlot;
    headSlot_ = head ? head->slot : kNoSlot;
    for (SorterBox* b = head; b; b = b->next) {
        prev_[b->slot] = last;
        if (last != kNoSlot)
            next_[last] = b->slot;
        last = b->slot;
    }
    if (last != kNoSlot)
        next_[last] = kNoSlot;
    tailSlot_ = last;
    Rerank();
}

void DUnitSorter::Unhook(uint16_t b) {
    const uint16_t p = prev_[b], x = next_[b];
    (p != kNoSlot ? next_[p] : headSlot_) = x;
    (x != kNoSlot ? prev_[x] : tailSlot_) = p;
}

void DUnitSorter::InsertAfter(uint16_t b, uint16_t where) {
    const uint16_t x = next_[where];
    prev_[b] = where;
    next_[b] = x;
    (x != kNoSlot ? prev_[x] : tailSlot_) = b;
    next_[where] = b;
}

void DUnitSorter::InsertBefore(uint16_t b, uint16_t where) {
    const uint16_t p = prev_[where];
    next_[b] = where;
    prev_[b] = p;
    (p != kNoSlot ? next_[p] : headSlot_) = b;
    prev_[where] = b;
}

// A box just linked in takes a rank between its neighbours'. When they have none to spare, the ranks
// of a window around it are spread out evenly, the window doubling until it has room: moves into one
// place cost a few neighbours' ranks, not the whole list's.
void DUnitSorter::RankBetween(uint16_t b) {
    uint64_t* rank = ranks_.data();
    const uint16_t* prev = prev_.data();
    const uint16_t* next = next_.data();
    const uint64_t before = prev[b] != kNoSlot ? rank[prev[b]] : 0;
    const uint64_t after = next[b] != kNoSlot ? rank[next[b]] : UINT64_MAX;
    if (after - before >= 2) {
        rank[b] = next[b] != kNoSlot
                      ? before + (after - before) / 2
                      : (before > UINT64_MAX - kRankGap ? before + (after - before) / 2 : before + kRankGap);
        return;
    }
    uint16_t first = b, last = b;
    uint64_t count = 1;
    for (;;) {
        const uint64_t lo = prev[first] != kNoSlot ? rank[prev[first]] : 0;
        uint64_t hi = UINT64_MAX;
        if (next[last] != kNoSlot)
            hi = rank[next[last]];
        else if (lo <= UINT64_MAX - (count + 1) * kRankGap)
            hi = lo + (count + 1) * kRankGap;
        const uint64_t spacing = (hi - lo) / (count + 1);
        if (spacing >= kMinSpacing) {
            uint64_t r = lo;
            for (uint16_t x = first;; x = next[x]) {
                rank[x] = r += spacing;
                if (x == last)
                    break;
            }
            return;
        }
        if (prev[first] == kNoSlot && next[last] == kNoSlot) {
            Rerank();
            return;
        }
        const uint64_t grow = count;
        for (uint64_t k = 0; k < grow && prev[first] != kNoSlot; ++k, ++count)
            first = prev[first];
        for (uint64_t k = 0; k < grow && next[last] != kNoSlot; ++k, ++count)
            last = next[last];
    }
}

void DUnitSorter::Rerank() {
    uint64_t rank = 0;
    for (uint16_t b = headSlot_; b != kNoSlot; b = next_[b])
        ranks_[b] = rank += kRankGap;
}

// Writes the slot links back into the boxes and numbers them in drawing order.
void DUnitSorter::Renumber() {
    uint16_t order = 0;
    SorterBox* before = nullptr;
    head = nullptr;
    for (uint16_t s = headSlot_; s != kNoSlot; s = next_[s]) {
        SorterBox* b = boxes_[s];
        b->prev = before;
        (before ? before->next : head) = b;
        b->order = order++;
        before = b;
    }
    if (before)
        before->next = nullptr;
    tail = before;
}

// The pairs whose x ranges meet, each decided as Compare decides it: a's edge lines are read once for
// all the boxes after it, and each box's height at its own left edge was worked out when the arrays
// were made. A move changes only the moved box's place against a, so the boxes after a are decided
// in one pass over the arrays and only the few that must move are moved then, in the same order.
void DUnitSorter::Resolve() {
    SortXList();
    const int n = static_cast<int>(lefts_.size());
    const float* left = lefts_.data();
    const float* leftY = leftYs_.data();
    const uint64_t* rank = ranks_.data();
    moves_.resize(n > 0 ? n : 1);
    inFront_.resize(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        SorterBox* a = boxes_[i];
        const SorterEdge e0 = a->edge[0], e1 = a->edge[1];
        const float aLeft = left[i], aRight = rights_[i], aY = leftY[i];
        int end = i + 1;
        while (end < n && left[end] <= aRight)
            ++end;
        int j = i + 1;
        // Boxes with a's own left edge: b's edge decides (rare, so read through the box).
        for (; j < end && left[j] <= aLeft; ++j) {
            float s = 0;
            if (aLeft < rights_[j]) {
                const SorterEdge& e = EdgeAt(*boxes_[j], aLeft);
                s = e.a * aLeft + e.b * aY + e.c;
            }
            moves_[j - i - 1] = static_cast<uint16_t>(((s > 0) != (rank[j] < rank[i])) ? j : 0);
        }
        // The rest start inside a's range: a's edge at b's left edge decides.
        const uint64_t aRank = rank[i];
        int count = 0;
        for (int k = i + 1; k < j; ++k)
            if (moves_[k - i - 1])
                moves_[count++] = static_cast<uint16_t>(k);
        // First whether a is in front of each (a plain loop over the arrays the compiler can widen),
        // then which of them are on the wrong side of a.
        int32_t* __restrict inFront = inFront_.data();
        const float* __restrict xs = left + j;
        const float* __restrict ys = leftY + j;
        const int span = end - j;
        int k = 0;
#ifdef __SSE2__
        {
            const __m128 ea0 = _mm_set1_ps(e0.a), eb0 = _mm_set1_ps(e0.b), ec0 = _mm_set1_ps(e0.c);
            const __m128 ea1 = _mm_set1_ps(e1.a), eb1 = _mm_set1_ps(e1.b), ec1 = _mm_set1_ps(e1.c);
            const __m128 from = _mm_set1_ps(e0.x0), to = _mm_set1_ps(e0.x1), right = _mm_set1_ps(aRight);
            const __m128 zero = _mm_setzero_ps();
            for (; k + 4 <= span; k += 4) {
                const __m128 x = _mm_loadu_ps(xs + k), y = _mm_loadu_ps(ys + k);
                // -(a x + b y + c) > 0 is a x + b y + c < 0.
                const __m128 t0 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ea0, x), _mm_mul_ps(eb0, y)), ec0);
                const __m128 t1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ea1, x), _mm_mul_ps(eb1, y)), ec1);
                const __m128 onFirst = _mm_and_ps(_mm_cmpge_ps(x, from), _mm_cmplt_ps(x, to));
                const __m128 t = _mm_or_ps(_mm_and_ps(onFirst, t0), _mm_andnot_ps(onFirst, t1));
                const __m128 hit = _mm_and_ps(_mm_cmplt_ps(x, right), _mm_cmplt_ps(t, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(inFront + k),
                                 _mm_srli_epi32(_mm_castps_si128(hit), 31));
            }
        }
#endif
        for (; k < span; ++k) {
            const float x = xs[k], y = ys[k];
            const float s0 = -(e0.a * x + e0.b * y + e0.c);
            const float s1 = -(e1.a * x + e1.b * y + e1.c);
            const bool onFirst = (x >= e0.x0) & (x < e0.x1);
            const float s = onFirst ? s0 : s1;
            inFront[k] = (x < aRight) & (s > 0);
        }
        for (int k = 0; k < span; ++k) {
            // a in front of b with b drawn later, or not in front with b drawn earlier: b moves to the
            // other side of a.
            moves_[count] = static_cast<uint16_t>(j + k);
            count += inFront[k] != static_cast<int32_t>(rank[j + k] < aRank);
        }
        for (int m = 0; m < count; ++m) {
            const uint16_t k = moves_[m];
            const bool front = rank[k] > rank[i]; // b was drawn later, so a is in front
            Unhook(k);
            if (front)
                InsertBefore(k, static_cast<uint16_t>(i));
            else
                InsertAfter(k, static_cast<uint16_t>(i));
            RankBetween(k);
        }
    }
    Renumber();
}

int DUnitSorter::Draw(int resolve, int maxCount, int) {
    if (resolve == 1)
        Resolve();
    int drawn = 0;
    for (SorterBox* b = head; b && (maxCount < 0 || drawn < maxCount); b = b->next) {
        b->unit->Draw();
        ++drawn;
    }
    if (clearFlag == 1)
        Clear();
    return drawn;
}

void DUnitSorter::Clear() {
    // The pools hold nothing but this sorter's boxes and links, so every slot comes free at once.
    boxPool.Reset();
    linkPool.Reset();
    head = tail = nullptr;
    xList = xTail_ = nullptr;
    xSorted_ = true;
}
