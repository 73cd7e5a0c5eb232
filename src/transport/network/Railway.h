// The railway and the high-speed railway as way types. A rail section owns one track along its whole
// length; placing it trims its ends (terminals where it meets rail at another level), writes it into
// its cells, joins it to the rail it lands on (rail joints and rail branches), links its track to the
// pieces around it and leads it off the map with edge tracks. The high-speed railway never merges
// and clears the way pieces in its cells instead of sharing them.
#pragma once

#include "transport/network/WayType.h"

#include <cstdint>
#include <vector>

class ConnectionUnitClass;
class Track;

class Railway : public WayType {
public:
    Railway();

    void PlaceOnMap(uint32_t first, uint32_t last, SectionUnitClass* section, SectionUnitClass* mark,
                    uintptr_t flagOrTrack) override;
    // Answers 1 when the section was cut away whole there and placing must stop.
    int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark) override;
    SectionUnitClass* FindMergeable(uint32_t first, uint32_t last, int level,
                                    SectionUnitClass* section) override;
    int CheckBuild(int x, int y, int level, int lanes, int dirType, int laneIndex, int endFlag) override;
    int LaneIndexAt(int x1, int y1, int x2, int y2, int x, int y, int laneShift, int dirType) override;
    int LaneCount(int x1, int y1, int x2, int y2, int dirType) override;
    int IsRail() override;
    void LinkUnitTracks(SectionUnitClass* section, SectionUnitClass* a, SectionUnitClass* b) override;

    // The track a unit offers the railway at a tile: a rail station its entry there, a rail section
    // its own, a rail joint its first; none for anything else.
    static Track* GetTrackAt(UnitBaseClass* unit, int x, int y);
    // Whether a diagonal piece may leave a straight section at the cell, or a straight one a diagonal.
    static bool CanBranch(int x, int y, int dirType, int otherDirType, int endFlag, int laneIndex,
                          const SectionUnitClass* other);
    // A section at the cell that the section may merge with, or none; tracks of stations and joint
    // pieces met there are linked to the section's on the way.
    SectionUnitClass* LinkAt(int x, int y, SectionUnitClass* section);
    // n (the length of the terminal to make) when the new end at the cell meets rail at another level,
    // 0 for a direct link, -1 for neither; the higher and the lower unit are reported.
    int CheckEnd(int x, int y, SectionUnitClass* section, UnitBaseClass** higher, UnitBaseClass** lower);
    // Cuts a level crossing into a ground-level straight section at every ground road it runs over,
    // across the road's width. What the railway tool does after laying a section at level 0.
    static void MakeLevelCrossings(SectionUnitClass* section);

    // Far ends of the edge tracks lie this far beyond their near ends, in every direction.
    static constexpr int kEdgeTrackLength = 400;
    // Cells queued for placing again at the end of the outer placement. Placing them may queue more,
    // which are placed in a further round; after kReplayRounds rounds the rest is dropped, so a cell
    // that queues itself again cannot keep the placement running.
    static constexpr int kReplayRounds = 4;
    struct PendingCell {
        int x, y;
        SectionUnitClass* unit;
    };
    bool Placing() const { return placingDepth_ > 0; }
    const std::vector<PendingCell>& Pending() const { return pending_; }

protected:
    void LayEdgeTrack(int x, int y, SectionUnitClass* section);
    // Answers 1 when the section was used up.
    int JoinAtCell(int x, int y, UnitBaseClass* other, SectionUnitClass* section);
    int MakeRailJoint(int x, int y, SectionUnitClass* other, SectionUnitClass* section);
    int MakeRailBranch(int x, int y, SectionUnitClass* other, SectionUnitClass* section);
    void Queue(int x, int y, SectionUnitClass* unit);

private:
    void TrimEnds(SectionUnitClass* section);
    void TrimStraightEnd(SectionUnitClass* section, bool firstEnd);
    void ReplayPending();

    std::vector<PendingCell> pending_;
    int placingDepth_ = 0;
};

class HighSpeedRailway final : public Railway {
public:
    int PlaceCell(int x, int y, SectionUnitClass* section, SectionUnitClass* mark) override;
    SectionUnitClass* FindMergeable(uint32_t first, uint32_t last, int level,
                                    SectionUnitClass* section) override;
    int IsHighSpeed() override;

private:
    // Takes every way piece, building or joint out of the cell so the section can own it.
    void ClearCell(int x, int y, SectionUnitClass* section);
};

extern Railway RailwayInstance;
extern HighSpeedRailway HighSpeedRailwayInstance;

// The names the city file's kind table gives the three ways.
extern const char* const kExpresswayKindName;
extern const char* const kRailwayKindName;
extern const char* const kHighSpeedRailwayKindName;
