// The railway and the high-speed railway as way types. Least body until the railway operations are
// built: their sections own a track, are written plainly into the cells of their rectangle or band
// (stacked with a node chain on whatever is there) and answer as rail ways. The pending cells, the
// rail joints and branches cut in when railways meet, and the track joining after a merge or a split
// (LinkUnitTracks) are the railway operations' to fill in.
#pragma once

#include "transport/WayType.h"

#include <cstdint>

class Railway : public WayType {
public:
    Railway();

    void PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* section, SectionUnitClass* mark,
                    uintptr_t flagOrTrack) override;
    int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark) override;
    int IsRail() override;

    uint32_t pendingFirst = 0;
    uint32_t pendingCount = 0;
};

class HighSpeedRailway final : public Railway {
public:
    int IsHighSpeed() override;
};

extern Railway RailwayInstance;
extern HighSpeedRailway HighSpeedRailwayInstance;

// The names the city file's kind table gives the three ways.
extern const char* const kExpresswayKindName;
extern const char* const kRailwayKindName;
extern const char* const kHighSpeedRailwayKindName;
