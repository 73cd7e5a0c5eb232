// The expressway: the elevated road way of one or two lanes. Its sections are trimmed where they end
// on another way (a sloping terminal is cut in), merged with sections of the same way they line up
// with, and joined to crossing expressway sections at the same level by junctions.
#pragma once

#include "transport/network/WayType.h"

class ConnectionUnitClass;

class Expressway final : public WayType {
public:
    Expressway();

    void PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* section, SectionUnitClass* mark,
                    uintptr_t flagOrTrack) override;
    // Answers 1 when the section was cut away whole there and placing must stop.
    int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark) override;
    SectionUnitClass* FindMergeable(uint32_t first, uint32_t last, int level,
                                    SectionUnitClass* section) override;
    int CheckBuild(int x, int y, int level, int lanes, int dirType, int laneIndex, int endFlag) override;
    int LaneIndexAt(int x1, int y1, int x2, int y2, int x, int y, int laneShift, int dirType) override;
    int LaneCount(int x1, int y1, int x2, int y2, int dirType) override;
    int IsRoad() override;

    // n (the terminal's length) when a new section's end at (x, y) meets another way at another level,
    // else -1; the higher and the lower of the two (none for a ground road) are reported.
    int CheckEnd(int x, int y, SectionUnitClass* section, int endFlag, UnitBaseClass** higher,
                 UnitBaseClass** lower);
    // A section of this way in the cell (directly or chained) that the section could merge with; with
    // flag 1 also another expressway section at its level or a connection there.
    UnitBaseClass* MergeCandidateAt(int x, int y, SectionUnitClass* section, int flag);

    // The cells of a diagonal band, for the placement and the tests.
    template <class Visit>
    static void ForBandCells(int x1, int y1, int x2, int y2, int lanes, int shift, int dirType, Visit visit);

private:
    int Junction(int x, int y, UnitBaseClass* other, SectionUnitClass* section);
    void TrimEnds(SectionUnitClass* section);
    void TrimStraightEnd(SectionUnitClass* section, bool firstEnd, bool* stop);
};

extern Expressway ExpresswayInstance;

template <class Visit>
void Expressway::ForBandCells(int x1, int y1, int x2, int y2, int lanes, int shift, int dirType,
                              Visit visit) {
    for (int i = 0; i <= x2 - x1; ++i)
        for (int j = -1; j <= lanes; ++j) {
            const int y = dirType == 3 ? y2 - 1 + lanes - shift - i - j : y1 + 1 + shift - lanes + i + j;
            if (y >= y1 && y <= y2)
                visit(x1 + i, y);
        }
}
