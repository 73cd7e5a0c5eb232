#include "transport/DUnitSorter.h"

#include "platform/Draw.h"
#include "platform/Projection.h"
#include "transport/DUnitBaseClass.h"
#include "world/MapView.h"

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

// Ranks stay below this, so that a double holds every one exactly.
constexpr uint64_t kRankTop = uint64_t{1} << 53;
// The least room a respaced window leaves between two ranks.
constexpr uint64_t kMinSpacing = uint64_t{1} << 24;
// Room past the last slot for one group of four read whole, then the drawing list's head and tail.
constexpr int kPadding = 8;
constexpr uint16_t kHeadSlot = DUnitSorter::kCapacity + 4, kTailSlot = kHeadSlot + 1;
constexpr uint16_t kMoveBefore = 0x8000;

SorterEdge EdgeLine(float sx, float sy, int d, float u, float v, float w) {
    SorterEdge e;
    e.a = kTables.p[d];
    e.b = kTables.q[d];
    const float s = kTables.sine[d], c = kTables.cosine[d];
    e.c = -(sx * e.a) - (sy * e.b) - w * kTables.across[d];
    const float x0 = sx + u * c + w * s, x1 = sx + v * c + w * s;
    const bool reversed = x0 > x1;
    e.x0 = reversed ? x1 : x0;
    e.x1 = reversed ? x0 : x1;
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
    const size_t n = kCapacity + kPadding;
    addedBoxes_.resize(n);
    addedLinks_.resize(n);
    addedLefts_.resize(n);
    addedRights_.resize(n);
    addedLeftYs_.resize(n);
    addedOutlines_.resize(n);
    xOrder_.resize(n);
    drawOrder_.resize(n);
    boxes_.resize(n);
    outlines_.resize(n);
    lefts_.resize(n, std::numeric_limits<float>::quiet_NaN());
    rights_.resize(n);
    leftYs_.resize(n);
    ranks_.resize(n);
    rankValues_.resize(n);
    slotOf_.resize(n);
    prev_.resize(n);
    next_.resize(n);
    moves_.resize(n);
    keys_.resize(n);
    sortedKeys_.resize(n);
    digitStarts_.resize(3 * 2049);
}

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
    const HeadingEdges& t = kHeadings.at[D];
    box->edge[0] = EdgeLine(sx, sy, t.d[0], -hl, hl, t.sideOfSize[0] * std::fabs(hw) + t.side[0] * hw);
    box->edge[1] = EdgeLine(sx, sy, t.d[1], -hw, hw, t.sideOfSize[1] * std::fabs(hl) + t.side[1] * hl);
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
    auto* box = new (boxMemory) SorterBox;
    box->unit = unit;
    box->prev = tail;
    box->sx = pt.x;
    box->sy = pt.y;
    BuildBox(box, unit);
    box->order = tail ? static_cast<uint16_t>(tail->order + 1) : 0;
    if (tail)
        tail->next = box;
    else
        head = box;
    tail = box;
    auto* link = new (linkMemory) SorterLink{nullptr, box};
    const uint32_t number = count_++;
    if (xTail_) {
        xSorted_ = xSorted_ && addedLefts_[xOrder_[number - 1]] <= box->left;
        xTail_->next = link;
    } else {
        xList = link;
    }
    xTail_ = link;
    const SorterEdge &e0 = box->edge[0], &e1 = box->edge[1];
    addedBoxes_[number] = box;
    addedLinks_[number] = link;
    addedLefts_[number] = box->left;
    addedRights_[number] = box->right;
    addedLeftYs_[number] = YOn(EdgeAt(*box, box->left), box->left, static_cast<float>(box->sy));
    addedOutlines_[number] = Outline{e0.a, e0.b, e0.c, e0.x0, e0.x1, e1.a, e1.b, e1.c};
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

// The x list in order of the left edges, equal edges keeping their places: a radix sort of the edges
// as bits that order like the numbers, eleven bits at a time from the lowest, each pass stable.
void DUnitSorter::SortXList() {
    const uint32_t n = count_;
    if (xSorted_ || n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        // Adding zero makes -0 into +0, which compares equal to it and must sort with it.
        const float left = addedLefts_[xOrder_[i]] + 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &left, sizeof bits);
        const uint32_t key = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        keys_[i] = uint64_t{key} << 32 | xOrder_[i];
    }
    uint32_t* starts = digitStarts_.data();
    std::memset(starts, 0, digitStarts_.size() * sizeof(uint32_t));
    uint64_t* from = keys_.data();
    uint64_t* to = sortedKeys_.data();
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
    for (uint32_t i = 0; i < n; ++i)
        xOrder_[i] = static_cast<uint16_t>(from[i]);
    for (uint32_t i = 0; i + 1 < n; ++i)
        addedLinks_[xOrder_[i]]->next = addedLinks_[xOrder_[i + 1]];
    xList = addedLinks_[xOrder_[0]];
    xTail_ = addedLinks_[xOrder_[n - 1]];
    xTail_->next = nullptr;
    xSorted_ = true;
}

// The arrays by slot, the drawing list as slot links and its ranks spread evenly.
void DUnitSorter::Prepare() {
    SortXList();
    const uint32_t n = count_;
    for (uint32_t s = 0; s < n; ++s) {
        const uint16_t number = xOrder_[s];
        boxes_[s] = addedBoxes_[number];
        outlines_[s] = addedOutlines_[number];
        lefts_[s] = addedLefts_[number];
        rights_[s] = addedRights_[number];
        leftYs_[s] = addedLeftYs_[number];
        slotOf_[number] = static_cast<uint16_t>(s);
    }
    for (uint32_t s = n; s < n + 4; ++s) {
        lefts_[s] = std::numeric_limits<float>::quiet_NaN();
        leftYs_[s] = 0;
        rankValues_[s] = 0;
    }
    SetRank(kHeadSlot, 0);
    SetRank(kTailSlot, kRankTop);
    uint16_t last = kHeadSlot;
    const uint64_t spacing = kRankTop / (n + 1);
    for (uint32_t p = 0; p < n; ++p) {
        const uint16_t s = slotOf_[drawOrder_[p]];
        prev_[s] = last;
        next_[last] = s;
        SetRank(s, (p + 1) * spacing);
        last = s;
    }
    next_[last] = kTailSlot;
    prev_[kTailSlot] = last;
}

// b taken out of the drawing list and linked in again just before or just after a.
void DUnitSorter::MoveNextTo(uint16_t b, uint16_t a, bool before) {
    uint16_t* prev = prev_.data();
    uint16_t* next = next_.data();
    const uint16_t p = prev[b], x = next[b];
    next[p] = x;
    prev[x] = p;
    const uint16_t l = before ? prev[a] : a;
    const uint16_t r = before ? a : next[a];
    prev[b] = l;
    next[b] = r;
    next[l] = b;
    prev[r] = b;
    const uint64_t lo = ranks_[l], hi = ranks_[r];
    if (hi - lo >= 2)
        SetRank(b, lo + (hi - lo) / 2);
    else
        Respace(b);
}

// A box just linked in between two ranks with no room between them: the ranks of a window around it
// are spread out evenly, the window doubling until it has room, so that moves into one place cost a
// few neighbours' ranks, not the whole list's.
void DUnitSorter::Respace(uint16_t b) {
    const uint16_t* prev = prev_.data();
    const uint16_t* next = next_.data();
    uint16_t first = b, last = b;
    uint64_t count = 1;
    for (;;) {
        const uint64_t lo = ranks_[prev[first]], hi = ranks_[next[last]];
        const uint64_t spacing = (hi - lo) / (count + 1);
        if (spacing >= kMinSpacing) {
            uint64_t r = lo;
            for (uint16_t x = first;; x = next[x]) {
                SetRank(x, r += spacing);
                if (x == last)
                    return;
            }
        }
        if (prev[first] == kHeadSlot && next[last] == kTailSlot)
            break;
        const uint64_t grow = count;
        for (uint64_t k = 0; k < grow && prev[first] != kHeadSlot; ++k, ++count)
            first = prev[first];
        for (uint64_t k = 0; k < grow && next[last] != kTailSlot; ++k, ++count)
            last = next[last];
    }
    // Not reached for a full pool (2000 evenly spaced ranks leave far more than the least room), but
    // the whole list spread evenly always has room.
    const uint64_t spacing = kRankTop / (count + 1);
    uint64_t r = 0;
    for (uint16_t x = next[kHeadSlot]; x != kTailSlot; x = next[x])
        SetRank(x, r += spacing);
}

// Writes the slot links back into the boxes and numbers them in drawing order.
void DUnitSorter::Renumber() {
    uint16_t order = 0;
    SorterBox* before = nullptr;
    head = nullptr;
    for (uint16_t s = next_[kHeadSlot]; s != kTailSlot; s = next_[s]) {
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

namespace {

// Of four boxes after a (slots j .. j + 3), which must move past it (bit l for slot j + l) and which
// are drawn after it now. A box moves when a is in front of it and it is drawn later, or a is not in
// front of it and it is drawn earlier. Boxes starting at a's own left edge are not decided here (their
// own edges decide, see Resolve); boxes past a's right edge are in neither set.
struct Group {
    int moves, later, atLeft;
};

} // namespace

// The pairs whose x ranges meet, each decided as Compare decides it: a's edge lines are read once for
// all the boxes after it, and each box's height at its own left edge was worked out when it was added.
// A move changes only the moved box's place against a, so the boxes after a are decided in one pass
// and only those that must move are moved then, in the same order.
void DUnitSorter::Resolve() {
    Prepare();
    const int n = static_cast<int>(count_);
    const float* left = lefts_.data();
    const float* leftY = leftYs_.data();
    const double* rank = rankValues_.data();
    uint16_t* moves = moves_.data();
    for (int i = 0; i < n; ++i) {
        const Outline o = outlines_[i];
        const float aLeft = left[i], aRight = rights_[i], aY = leftY[i];
        int count = 0;
        // The left edges past the last slot are NaN, which ends the window.
        for (int j = i + 1; left[j] <= aRight; j += 4) {
            Group g;
#ifdef __SSE2__
            {
                const __m128 x = _mm_loadu_ps(left + j), y = _mm_loadu_ps(leftY + j);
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
                const __m128 inFront = _mm_and_ps(_mm_cmplt_ps(x, right), _mm_cmplt_ps(t, _mm_setzero_ps()));
                const __m128d aRank = _mm_set1_pd(rank[i]);
                const __m128 later = _mm_shuffle_ps(
                    _mm_castpd_ps(_mm_cmpgt_pd(_mm_loadu_pd(rank + j), aRank)),
                    _mm_castpd_ps(_mm_cmpgt_pd(_mm_loadu_pd(rank + j + 2), aRank)), _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 window = _mm_cmple_ps(x, right);
                g.moves = _mm_movemask_ps(_mm_andnot_ps(_mm_xor_ps(inFront, later), window));
                g.later = _mm_movemask_ps(later);
                g.atLeft = _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(x, _mm_set1_ps(aLeft)), window));
            }
#else
            g = Group{0, 0, 0};
            for (int l = 0; l < 4; ++l) {
                const float x = left[j + l], y = leftY[j + l];
                const bool onFirst = x >= o.from && x < o.to;
                const float t = onFirst ? o.a0 * x + o.b0 * y + o.c0 : o.a1 * x + o.b1 * y + o.c1;
                const bool inFront = x < aRight && t < 0;
                const bool later = rank[j + l] > rank[i];
                const bool inWindow = x <= aRight;
                g.moves |= (inWindow && inFront == later) << l;
                g.later |= later << l;
                g.atLeft |= (inWindow && x <= aLeft) << l;
            }
#endif
            // Boxes with a's own left edge (rare): b's edge at a's left edge decides.
            for (int bits = g.atLeft; bits; bits &= bits - 1) {
                const int l = std::countr_zero(static_cast<unsigned>(bits));
                float s = 0;
                if (aLeft < rights_[j + l]) {
                    const SorterEdge& e = EdgeAt(*boxes_[j + l], aLeft);
                    s = e.a * aLeft + e.b * aY + e.c;
                }
                const bool inFront = s > 0, later = (g.later >> l) & 1;
                g.moves = (g.moves & ~(1 << l)) | (inFront == later) << l;
            }
            for (int l = 0; l < 4; ++l) {
                moves[count] = static_cast<uint16_t>((j + l) | ((g.later >> l) & 1 ? kMoveBefore : 0));
                count += (g.moves >> l) & 1;
            }
        }
        for (int m = 0; m < count; ++m)
            MoveNextTo(moves[m] & ~kMoveBefore, static_cast<uint16_t>(i), (moves[m] & kMoveBefore) != 0);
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
    count_ = 0;
}
