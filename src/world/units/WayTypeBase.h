// What a section unit needs of the way it belongs to. The way types themselves (the expressway, the
// railways, the bridges) live with the transport network; the map units cannot reach them, so a
// section talks to its way only through this interface, and the track a rail way lays is handled
// here as an opaque pointer that only the way knows how to make, lay and delete.
#pragma once

#include <cstdint>

class SectionUnitClass;
class Track;
class UnitBaseClass;

// Tiles are packed cells: x in the low 16 bits, y in the high 16 bits, both signed.
inline uint32_t PackTile(int x, int y) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}
inline int TileX(uint32_t tile) {
    return static_cast<int16_t>(tile & 0xFFFF);
}
inline int TileY(uint32_t tile) {
    return static_cast<int16_t>(tile >> 16);
}

class WayTypeBase {
public:
    // Way kinds: 2 expressway, 5 railway and high-speed railway, 6 road bridge, 7 rail bridge.
    static constexpr uint8_t kExpressway = 2;
    static constexpr uint8_t kRailway = 5;
    static constexpr uint8_t kRoadBridge = 6;
    static constexpr uint8_t kRailBridge = 7;

    explicit WayTypeBase(uint8_t kind) : kind(kind) {}
    virtual ~WayTypeBase() = default;
    WayTypeBase(const WayTypeBase&) = delete;
    WayTypeBase& operator=(const WayTypeBase&) = delete;

    virtual int32_t Draw(int x, int y, int height, uint32_t first, uint32_t last, int level, int dirType,
                         uintptr_t flagOrTrack);
    // `mark` is the section itself on its first placement, none when its cells are placed again.
    virtual void PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* section, SectionUnitClass* mark,
                            uintptr_t flagOrTrack);
    virtual int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark);
    virtual void RemoveFromMap(uint32_t first, uint32_t last, UnitBaseClass* unit, int flag);
    virtual void RemoveCell(int x, int y, UnitBaseClass* unit);
    virtual int IsPlaceable(int a, int b, int c);
    virtual SectionUnitClass* FindMergeable(uint32_t first, uint32_t last, int level,
                                            SectionUnitClass* section);
    virtual int CheckBuild(int x, int y, int level, int lanes, int dirType, int laneIndex, int endFlag);
    virtual int LaneIndexAt(int x1, int y1, int x2, int y2, int x, int y, int laneShift, int dirType);
    virtual int LaneCount(int x1, int y1, int x2, int y2, int dirType);
    virtual int IsRoad();
    virtual int IsRail();
    virtual int IsHighSpeed();
    // The railway's track joining after a merge or a split; the railway operations fill it in.
    virtual void LinkUnitTracks(SectionUnitClass* section, SectionUnitClass* a, SectionUnitClass* b);
    // The lane index a bridge gives its end cells; ways that are no bridge have none.
    virtual int EndIndexOf(int x, int y, int dirType, const SectionUnitClass* section);

    // The section's track (rail kinds 5 and 7). The base makes none.
    virtual bool CanMakeTrack();
    virtual Track* NewTrack();
    virtual void LayTrack(Track* track, uint32_t first, uint32_t last, int level0, int level1, int dirType);
    virtual void DeleteTrack(Track* track);
    // The direction type of the piece between the track's end tiles; 5 without a track.
    virtual int TrackDirType(const Track* track);

    bool IsRailKind() const { return kind == kRailway || kind == kRailBridge; }
    bool IsRoadKind() const { return kind == kExpressway || kind == kRoadBridge; }

    uint8_t kind;
};
