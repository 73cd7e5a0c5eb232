// Puts the moving units visible in a frame into drawing order: each unit reports itself once per
// frame, and the draw first repairs the order wherever two units' outlines overlap on the screen, so
// that nearer units cover farther ones. A unit is known by its number, the order it was added in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class DUnitBaseClass;

struct SorterEdge {
    float a = 0, b = 0, c = 0; // a x + b y + c = 0
    float x0 = 0, x1 = 0;      // the x-range [x0, x1) it covers
};

// A unit's outline on the screen: two edge lines, one along it and one across it, each over its
// x-range, and the x-range of both.
struct SorterBox {
    DUnitBaseClass* unit = nullptr;
    int32_t sx = 0, sy = 0;
    SorterEdge edge[2];
    float left = 0, right = 0;
};

// What the repair reads of a box beside its x range: its height at its own left edge and the line of
// the edge that covers that point.
struct SorterLeftPoint {
    float leftY, lineA, lineB, lineC;
};

// What Resolve works on, by place in the x list (a slot), in one block so that the repair reaches
// every array from one base: each box's two edge lines and the x-range of the first, its x range, its
// height at its own left edge and the line there, and its rank, which increases along the drawing list
// and is spaced so that a move rarely renumbers anything. Past the last slot the left edges are NaN, so
// that the comparisons read whole groups of four or eight and stop there; past those, the drawing
// list's head and tail slots and a spare one.
struct SorterSlots {
    static constexpr int kCount = 2000 + 27;
    float a0[kCount], b0[kCount], c0[kCount], from[kCount], to[kCount], a1[kCount], b1[kCount], c1[kCount];
    float left[kCount], right[kCount], leftY[kCount];
    float lineA[kCount], lineB[kCount], lineC[kCount];
    int64_t rank[kCount]; // signed, so that the eight-wide comparison reads them as they are
    // The drawing list by slot, between the head and the tail slot.
    uint16_t prev[kCount], next[kCount];
    // The boxes that move past the one being compared: those drawn later go just before it, those
    // drawn earlier just after it, each list in the order the boxes were compared.
    uint16_t toFront[kCount], toBack[kCount];
};

// What Add reads from a unit, by number: its screen point, its heading among the 64 on the screen and
// its half sizes at the zoom, from which Resolve works out every box at once. Room past the last for
// a whole group of sixteen.
struct SorterAdded {
    static constexpr int kCount = 2000 + 16;
    int32_t sx[kCount], sy[kCount], heading[kCount];
    float halfLength[kCount], halfWidth[kCount];
};

class DUnitSorter {
public:
    static constexpr int kCapacity = 2000;

    DUnitSorter();
    DUnitSorter(const DUnitSorter&) = delete;
    DUnitSorter& operator=(const DUnitSorter&) = delete;

    // -1 for no unit; 0 when its screen point lies outside the screen widened by the margins (or the
    // sorter is full); 1 after its box was added.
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

    uint32_t Count() const { return count_; }
    // The box of the unit added as number k, worked out one at a time as Compare reads it.
    SorterBox Box(uint32_t k) const;
    static SorterLeftPoint LeftPoint(const SorterBox& box);
    // The numbers in drawing order: the order of adding until the first repair, then the repaired one
    // with later additions after it.
    std::vector<uint16_t> DrawOrder() const;
    // The numbers by left edge, equal edges in the order they were added, as the last repair read them.
    std::vector<uint16_t> XOrder() const;
    // The arrays by slot as the last repair read them (slot s holds the box XOrder()[s]).
    const SorterSlots& Slots() const { return *slots_; }

    uint32_t clearFlag = 0;
    // The most boxes the repair compares at a time: sixteen where the processor has AVX-512, eight where
    // it has AVX2, else four; every width gives the same order. Set lower, it takes no more (what the
    // tests compare the widths with). Below sixteen the boxes are also worked out one at a time.
    int repairLanes = 16;

private:
    void SortXList();
    void Prepare();
    void Renumber();
    void RemoveNumber(uint32_t number);

    // Every box by its number: what Resolve reads, kept in arrays so that nothing has to follow lists.
    uint32_t count_ = 0;
    std::vector<DUnitBaseClass*> units_;
    std::unique_ptr<SorterAdded> added_;
    std::vector<uint16_t> xOrder_;    // the numbers in x-list order
    std::vector<uint16_t> drawOrder_; // the numbers in drawing order
    // The same while Resolve runs, by slot.
    std::unique_ptr<SorterSlots> slots_;
    std::vector<uint16_t> slotOf_; // by number
    std::vector<uint64_t> keys_, sortedKeys_;
    // The x order the last repair read, the first guess at the next one's.
    std::vector<uint16_t> lastXOrder_;
    uint32_t lastCount_ = 0;
    std::vector<uint32_t> digitStarts_;
};

extern DUnitSorter TheDUnitSorter;
