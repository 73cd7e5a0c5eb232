// Puts the moving units visible in a frame into drawing order: each unit reports itself once per
// frame, and the draw first repairs the order wherever two units' outlines overlap on the screen, so
// that nearer units cover farther ones. Boxes and links come from fixed pools.
#pragma once

#include "platform/memory/Pool.h"

#include <cstdint>
#include <memory>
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
};

// A box's two edge lines and the x-range of the first, as the repair reads them against the boxes
// after it.
struct SorterOutline {
    float a0, b0, c0, from, to, a1, b1, c1;
};

// What Resolve works on, by place in the x list (a slot), in one block so that the repair reaches
// every array from one base: each box's x range, its height at its own left edge and the line there,
// and its rank, which increases along the drawing list and is spaced so that a move rarely renumbers
// anything. Past the last slot the left edges are NaN, so that the comparisons read whole groups of
// four or eight and stop there; past those, the drawing list's head and tail slots and a spare one.
struct SorterSlots {
    static constexpr int kCount = 2000 + 27;
    SorterOutline outline[kCount];
    float left[kCount], right[kCount], leftY[kCount];
    float lineA[kCount], lineB[kCount], lineC[kCount];
    int64_t rank[kCount]; // signed, so that the eight-wide comparison reads them as they are
    // The drawing list by slot, between the head and the tail slot.
    uint16_t prev[kCount], next[kCount];
    // The boxes that move past the one being compared: those drawn later go just before it, those
    // drawn earlier just after it, each list in the order the boxes were compared.
    uint16_t toFront[kCount], toBack[kCount];
};

struct SorterLink {
    SorterLink* next = nullptr;
    SorterBox* box = nullptr;
};

// What Add works out for one box, kept by the order it was added in, in one record so that Add
// stores it all from one base and Prepare reads it from one place.
struct SorterAdded {
    SorterBox* box;
    SorterLink* link;
    SorterOutline outline;
    float left, right, leftY;
    float lineA, lineB, lineC; // the line of the edge that covers the box's own left edge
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
    // Takes every box of the unit out of this frame's lists: a unit deleted after it was added (a train
    // whose last carriage lost its way, a vehicle its incident took) must not be drawn.
    void Remove(const DUnitBaseClass* unit);
    // 1 when a is in front of b, -1 when behind, 0 when their outlines do not decide.
    static int Compare(const SorterBox& a, const SorterBox& b);
    void Resolve();

    uint32_t clearFlag = 0;
    // The most boxes the repair compares at a time: sixteen where the processor has AVX-512, eight where
    // it has AVX2, else four; every width gives the same order. Set lower, it takes no more (what the
    // tests compare the widths with).
    int repairLanes = 16;
    SorterBox* head = nullptr;
    SorterBox* tail = nullptr;
    // Every box by its left edge, equal edges in the order they were added. Adding only appends;
    // Resolve sorts it once.
    SorterLink* xList = nullptr;
    Pool boxPool;
    Pool linkPool;

private:
    static void BuildBox(DUnitBaseClass* unit, float sx, float sy, SorterEdge* edges);
    void SortXList();
    void Prepare();
    void Renumber();
    void RemoveNumber(uint32_t number);

    SorterLink* xTail_ = nullptr;
    bool xSorted_ = true;
    float xLastLeft_ = 0; // the left edge at the end of the x list
    // Every box by the order it was added in (its number): what Resolve reads, kept in arrays so that
    // nothing has to follow the lists.
    uint32_t count_ = 0;
    std::vector<SorterAdded> added_;
    std::vector<uint16_t> xOrder_;    // the numbers in x-list order
    std::vector<uint16_t> drawOrder_; // the numbers in drawing order
    // The same while Resolve runs, by slot.
    std::vector<SorterBox*> boxes_;
    std::unique_ptr<SorterSlots> slots_;
    std::vector<uint16_t> slotOf_; // by number
    std::vector<uint64_t> keys_, sortedKeys_;
    // The x order the last repair read, the first guess at the next one's.
    std::vector<uint16_t> lastXOrder_;
    uint32_t lastCount_ = 0;
    std::vector<uint32_t> digitStarts_;
};

extern DUnitSorter TheDUnitSorter;
