#include "transport/DUnitSorter.h"

#include "platform/Draw.h"
#include "transport/DUnitBaseClass.h"
#include "world/MapView.h"
#include "world/Projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

DUnitSorter TheDUnitSorter;

namespace {

struct DirectionTables {
    float sine[32], cosine[32], p[32], q[32];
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
    e.c = -(sx * e.a) - (sy * e.b);
    if (std::fabs(s) >= std::fabs(c))
        e.c -= (w / s) * e.a;
    else
        e.c -= (w / c) * e.b;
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
    const int D = ((32 / (n / 2)) * h + 8 + 16 * (ViewRotation & 3)) % 64;
    float hl = 0, hw = 0;
    unit->GetHalfSize(&hl, &hw);
    const float scale = ZoomScale > 0 ? ZoomScale : 1.0f;
    hl *= scale;
    hw *= scale;
    const float sx = static_cast<float>(box->sx), sy = static_cast<float>(box->sy);
    const int d1 = D % 32, d2 = (D + 16) % 32;
    // Of the two sides of each pair, the one facing the viewer (lower on the screen).
    auto facing = [&](int d, float u, float v, float w) {
        SorterEdge e1 = EdgeLine(sx, sy, d, u, v, w), e2 = EdgeLine(sx, sy, d, u, v, -w);
        const float mid = (e1.x0 + e1.x1) / 2, mid2 = (e2.x0 + e2.x1) / 2;
        return YOn(e1, mid, sy) >= YOn(e2, mid2, sy) ? e1 : e2;
    };
    box->edge[0] = facing(d1, -hl, hl, D > 32 ? -hw : hw);
    box->edge[1] = facing(d2, -hw, hw, (D - 16 >= 1 && D - 16 <= 31) ? hl : -hl);
    box->left = std::fmin(box->edge[0].x0, box->edge[1].x0);
    box->right = std::fmax(box->edge[0].x1, box->edge[1].x1);
}

int DUnitSorter::Add(DUnitBaseClass* unit, int marginX, int marginY) {
    if (!unit)
        return -1;
    POINT pt;
    TheMapView.WorldToScreen(unit->position[0], unit->position[1],
                             static_cast<float>(static_cast<int>(unit->position[2])), &pt);
    const int w = Is800x600() ? 800 : 1024, h = Is800x600() ? 600 : 768;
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

void DUnitSorter::Unhook(SorterBox* b) {
    (b->prev ? b->prev->next : head) = b->next;
    (b->next ? b->next->prev : tail) = b->prev;
    b->next = b->prev = nullptr;
}

void DUnitSorter::InsertAfter(SorterBox* b, SorterBox* where) {
    b->prev = where;
    b->next = where->next;
    (where->next ? where->next->prev : tail) = b;
    where->next = b;
}

void DUnitSorter::InsertBefore(SorterBox* b, SorterBox* where) {
    b->next = where;
    b->prev = where->prev;
    (where->prev ? where->prev->next : head) = b;
    where->prev = b;
}

void DUnitSorter::SortXList() {
    entries_.clear();
    for (SorterLink* l = xList; l; l = l->next) {
        SorterBox* b = l->box;
        entries_.push_back(
            XEntry{b->left, b->right, YOn(EdgeAt(*b, b->left), b->left, static_cast<float>(b->sy)), 0, b, l});
    }
    if (!xSorted_ && !entries_.empty()) {
        // Sorted by the left edge as bits that order like the number, a byte at a time from the lowest:
        // each pass keeps the order of equal bytes, so equal edges keep the order they were added in.
        const size_t n = entries_.size();
        keys_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &entries_[i].left, sizeof bits);
            keys_[i] = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        }
        sorted_.resize(n);
        sortedKeys_.resize(n);
        for (int shift = 0; shift < 32; shift += 8) {
            size_t start[257] = {};
            for (uint32_t k : keys_)
                ++start[((k >> shift) & 0xFF) + 1];
            for (int d = 0; d < 256; ++d)
                start[d + 1] += start[d];
            for (size_t i = 0; i < n; ++i) {
                const size_t at = start[(keys_[i] >> shift) & 0xFF]++;
                sorted_[at] = entries_[i];
                sortedKeys_[at] = keys_[i];
            }
            entries_.swap(sorted_);
            keys_.swap(sortedKeys_);
        }
        for (size_t i = 0; i + 1 < entries_.size(); ++i)
            entries_[i].link->next = entries_[i + 1].link;
        entries_.back().link->next = nullptr;
        xList = entries_.front().link;
        xTail_ = entries_.back().link;
        xSorted_ = true;
    }
    for (size_t i = 0; i < entries_.size(); ++i)
        entries_[i].box->slot = static_cast<uint16_t>(i);
    Rerank();
}

// A box just linked in takes a rank between its neighbours'. When they have none to spare, the ranks
// of a window around it are spread out evenly, the window doubling until it has room: moves into one
// place cost a few neighbours' ranks, not the whole list's.
void DUnitSorter::RankBetween(SorterBox* b) {
    const uint64_t before = b->prev ? entries_[b->prev->slot].rank : 0;
    const uint64_t after = b->next ? entries_[b->next->slot].rank : UINT64_MAX;
    if (after - before >= 2) {
        entries_[b->slot].rank =
            b->next ? before + (after - before) / 2
                    : (before > UINT64_MAX - kRankGap ? before + (after - before) / 2 : before + kRankGap);
        return;
    }
    SorterBox* first = b;
    SorterBox* last = b;
    uint64_t count = 1;
    for (;;) {
        const uint64_t lo = first->prev ? entries_[first->prev->slot].rank : 0;
        uint64_t hi = UINT64_MAX;
        if (last->next)
            hi = entries_[last->next->slot].rank;
        else if (lo <= UINT64_MAX - (count + 1) * kRankGap)
            hi = lo + (count + 1) * kRankGap;
        const uint64_t spacing = (hi - lo) / (count + 1);
        if (spacing >= kMinSpacing) {
            uint64_t rank = lo;
            for (SorterBox* x = first;; x = x->next) {
                entries_[x->slot].rank = rank += spacing;
                if (x == last)
                    break;
            }
            return;
        }
        if (!first->prev && !last->next) {
            Rerank();
            return;
        }
        const uint64_t grow = count;
        for (uint64_t k = 0; k < grow && first->prev; ++k, ++count)
            first = first->prev;
        for (uint64_t k = 0; k < grow && last->next; ++k, ++count)
            last = last->next;
    }
}

void DUnitSorter::Rerank() {
    uint64_t rank = 0;
    for (SorterBox* b = head; b; b = b->next)
        entries_[b->slot].rank = rank += kRankGap;
}

void DUnitSorter::Renumber() {
    uint16_t order = 0;
    for (SorterBox* b = head; b; b = b->next)
        b->order = order++;
}

// The pairs whose x ranges meet, each decided as Compare decides it: a's edge lines are read once for
// all the boxes after it, and each box's height at its own left edge was worked out when the array was
// made.
void DUnitSorter::Resolve() {
    SortXList();
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        const XEntry& ea = entries_[i];
        SorterBox* a = ea.box;
        const SorterEdge e0 = a->edge[0], e1 = a->edge[1];
        const float aLeft = ea.left, aRight = ea.right, aY = ea.leftY;
        for (size_t j = i + 1; j < n && entries_[j].left <= aRight; ++j) {
            const XEntry& eb = entries_[j];
            float s = 0;
            if (aLeft >= eb.left && aLeft < eb.right) {
                const SorterEdge& e = EdgeAt(*eb.box, aLeft);
                s = e.a * aLeft + e.b * aY + e.c;
            } else if (eb.left > aLeft && eb.left < aRight) {
                // Both sides' sums, then the one whose range holds the point: no branch to mispredict.
                const float s0 = -(e0.a * eb.left + e0.b * eb.leftY + e0.c);
                const float s1 = -(e1.a * eb.left + e1.b * eb.leftY + e1.c);
                const bool onFirst = (eb.left >= e0.x0) & (eb.left < e0.x1);
                s = onFirst ? s0 : s1;
            }
            // a in front of b (s > 0) with b drawn later, or not in front with b drawn earlier: b moves to
            // the other side of a. One test, since the sign of s follows no pattern; moves are few.
            const bool front = s > 0;
            const bool earlier = eb.rank < ea.rank;
            if (front == earlier)
                continue;
            SorterBox* b = eb.box;
            Unhook(b);
            if (front)
                InsertBefore(b, a);
            else
                InsertAfter(b, a);
            RankBetween(b);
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
