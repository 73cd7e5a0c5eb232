// Puts the moving units visible in a frame into drawing order: each unit reports itself once per
// frame, and the draw first repairs the order wherever two units' outlines overlap on the screen, so
// that nearer units cover farther ones. Boxes and links come from fixed pools.
#pragma once

#include "platform/Pool.h"

#include <cstdint>
#include <vector>

class DUnitBaseClass;

struct SorterEdge {
    float a = 0, b = 0, c = 0; // a x + b y + c = 0
    float x0 = 0, x1 = 0;      // the x-range [x0, x1) it covers
};

struct SorterBox {
    DUnitBaseClass* unit = nullptr;
    SorterBox* next = nullptr;
    SorterBox* prev = nullptr;
    int32_t sx = 0, sy = 0;
    SorterEdge edge[2];
    uint16_t order = 0; // the place in the list, 0 at the head, after each Add and each Resolve
    float left = 0, right = 0;
    uint16_t slot = 0; // its place in the sorter's x arrays while Resolve runs
};

struct SorterLink {
    SorterLink* next = nullptr;
    SorterBox* box = nullptr;
};

class DUnitSorter {
public:
    static constexpr int kCapacity = 2000;

    DUnitSorter();
    DUnitSorter(const DUnitSorter&) = delete;
    DUnitSorter& operator=(const DUnitSorter&) = delete;

    // -1 for no unit; 0 when its screen point lies outside the screen widened by the margins (or the
    // pools are full); 1 after its box was added.
    int Add(DUnitBaseClass* unit, int marginX, int marginY);
    // Repairs the order (resolve 1), then draws the units in order, at most maxCount when that is 0 or
    // more. Answers how many were drawn.
    int Draw(int resolve, int maxCount, int debug);
    void Clear();
    // 1 when a is in front of b, -1 when behind, 0 when their outlines do not decide.
    static int Compare(const SorterBox& a, const SorterBox& b);
    void Resolve();

    uint32_t clearFlag = 0;
    SorterBox* head = nullptr;
    SorterBox* tail = nullptr;
    // Every box by its left edge, equal edges in the order they were added. Adding only appends;
    // Resolve sorts it once.
    SorterLink* xList = nullptr;
    Pool boxPool;
    Pool linkPool;

private:
    void BuildBox(SorterBox* box, DUnitBaseClass* unit) const;
    void Unhook(uint16_t b);
    void InsertAfter(uint16_t b, uint16_t where);
    void InsertBefore(uint16_t b, uint16_t where);
    void SortXList();
    void RankBetween(uint16_t b);
    void Rerank();
    void Renumber();

    SorterLink* xTail_ = nullptr;
    bool xSorted_ = true;
    // The x list as arrays while Resolve runs: each box's x range, its height at its own left edge,
    // and its rank, which increases along the drawing list and is spaced so that a move rarely
    // renumbers anything.
    std::vector<SorterLink*> links_, sortedLinks_;
    std::vector<SorterBox*> boxes_;
    std::vector<float> lefts_, rights_, leftYs_;
    std::vector<uint64_t> ranks_;
    std::vector<uint64_t> keys_, sortedKeys_;
    std::vector<uint16_t> moves_;  // the boxes that move past the one being compared
    std::vector<int32_t> inFront_; // whether that one is in front of each box after it
    // The drawing list by slot while Resolve runs, written back into the boxes at its end.
    static constexpr uint16_t kNoSlot = 0xFFFF;
    std::vector<uint16_t> prev_, next_;
    uint16_t headSlot_ = kNoSlot, tailSlot_ = kNoSlot;
};

extern DUnitSorter TheDUnitSorter;
