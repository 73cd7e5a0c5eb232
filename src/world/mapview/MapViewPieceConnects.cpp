// The open-end test of a road cell: which of its two ends a road piece leaves open, read from the
// flags of its way code.
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

namespace {

constexpr uint32_t kOpenLow = 0x4;  // the end toward -y, or the far end across the axis
constexpr uint32_t kOpenHigh = 0x8; // the end toward +y, or the other end across the axis

} // namespace

int MapView::PieceConnects(int x, int y, int direction) const {
    uintptr_t word = GetUnit(x, y);
    if (NodeUnitClass* n = NodeOfWord(word))
        word = n->held;
    if (word == 0 || !IsCellCode(word) || (word & 0xC000) != 0x4000)
        return 0;
    const uint32_t code = static_cast<uint32_t>(word);
    const int axis = static_cast<int>((code >> 12) & 3);
    if (code & kOpenLow) {
        if (direction == 0 || (direction == 1 && axis == 2) || (direction == 3 && axis == 1))
            return 1;
    }
    if (code & kOpenHigh) {
        if (direction == 2 || (direction == 1 && axis == 1) || (direction == 3 && axis == 2))
            return 1;
    }
    return 0;
}
