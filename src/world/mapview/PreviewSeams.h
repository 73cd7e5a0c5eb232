// What the build previews and the road placement ask of the parts of the program built above the
// map: the way types and connection kinds' own rules, the bridges' prices, a station's entry track,
// the development tables' radii and the road proximity. Each seam is empty until its owner sets it;
// an empty seam answers as if nothing stood there (no joint, no price, radius 0).
#pragma once

#include <cstdint>

class UnitBaseClass;
class WayTypeBase;

struct BridgeFacts {
    int32_t width = 0;        // lanes across, in tiles
    int32_t deckHeight = 0;   // level of the deck
    int32_t price = 0;        // construction price of one cell
    int32_t runningPrice = 0; // running price of one cell
};

struct PreviewSeams {
    // The way of a line preview given none (the expressway).
    WayTypeBase* defaultWay = nullptr;
    // The span of a joint beyond the end of a straight way whose end line passes through (x, y): the
    // tiles are the way's ends on entry and the span's on success (non-zero).
    int (*extendJoint)(int x, int y, uint32_t* first, uint32_t* last, int wayKind, int level) = nullptr;
    // The mark of one cell of a joint, k being its distance from the way's end less 2.
    int (*checkRoadJoint)(int x, int y, int dirType, int lanes, int laneIndex, int wayKind, int level,
                          int k) = nullptr;
    // 1 with the facts of a bridge way type, 0 for a way that is no bridge.
    int (*bridgeFacts)(const WayTypeBase* way, BridgeFacts* out) = nullptr;
    // The level of a station's entry track at a cell, -1 when it has none there.
    int (*stationEntryLevel)(UnitBaseClass* station, int x, int y) = nullptr;
    // The development tables: service and marking radius of a building category and grade.
    int (*serviceRadius)(int category, int grade) = nullptr;
    int (*markRadius)(int category, int grade) = nullptr;
    // The road proximity recomputed over a rectangle after roads were laid.
    void (*roadProximity)(int x1, int y1, int x2, int y2) = nullptr;
};

extern PreviewSeams MapPreviewSeams;
