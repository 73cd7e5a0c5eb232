// Which blocks of 10 x 10 map cells (the economy's cells, 100 to a side for the largest map) had a cell's
// land use, density, land value or development state written since the economy last took the block's mark.
// The economy keeps, per block, which cells its vitality fills can reach and reads them again only for a
// marked block, so whoever writes one of those bytes notes the cell here. A new, released or loaded map marks
// every block.
#pragma once

#include <cstdint>
#include <cstring>

struct _MapUnit;

class ZoneMarks {
public:
    static constexpr int kSide = 100;
    static constexpr int kBlockCells = 10;
    static constexpr int kBlocks = kSide * kSide;

    ZoneMarks() { NoteAll(); }

    void Note(int x, int y) {
        if (static_cast<unsigned>(x) < kSide * kBlockCells && static_cast<unsigned>(y) < kSide * kBlockCells)
            marks_[x / kBlockCells + kSide * (y / kBlockCells)] = 1;
    }
    // A cell of TheMapView's grid.
    void NoteCell(const _MapUnit* cell);
    void NoteAll() { std::memset(marks_, 1, sizeof marks_); }
    // 1 when the block was marked; the mark is cleared.
    bool Take(int block) {
        const bool marked = marks_[block] != 0;
        marks_[block] = 0;
        return marked;
    }
    bool Marked(int block) const { return marks_[block] != 0; }

private:
    uint8_t marks_[kBlocks];
};

extern ZoneMarks TheZoneMarks;
