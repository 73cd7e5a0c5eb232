// The six connection kinds: stateless handlers, one per kind of joint piece, that write a piece into
// and clear it from the map cells, colour its cells in the build preview, find where a new joint
// would attach, and give a new piece its level, shape and tracks.
#pragma once

#include "world/units/ConnectionKindBase.h"

#include <cstdint>

class SectionUnitClass;

class ConnectionKind : public ConnectionKindBase {
public:
    explicit ConnectionKind(uint8_t kind) : ConnectionKindBase(kind) {}

    void Remove(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    bool CanMakeTracks(int count) override;
    void DeleteTrack(Track* track) override;
    int TrackCanPass(Track* track) override;

    // One row or column of a possible terminal, k being its distance from the way's end less 2.
    static int CheckRoadJoint(int x, int y, int dirType, int lanes, int laneIndex, int wayKind, int level,
                              int k);
    // The span of a terminal beyond the end of a straight way whose end row or column passes through
    // (x, y); the two tiles are the way's ends on entry and the span's on success.
    static int ExtendJoint(int x, int y, uint32_t* first, uint32_t* last, int wayKind, int level);

protected:
    // A new track for a link, laid later by the kind's own rules.
    static Track* MakeTrack();
};

class TerminalKind final : public ConnectionKind {
public:
    TerminalKind() : ConnectionKind(kTerminal) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    int GetCellColour(int x, int y, ConnectionUnitClass* unit) override;
    UnitBaseClass* FindJoint(int x, int y, uint32_t* first, uint32_t* last) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;
    int TracksNeeded() override { return 1; }

    static Track* GetTrackAt(UnitBaseClass* unit, int x, int y);
    static int CalcLevel(ConnectionUnitClass* unit, int dirType, UnitBaseClass* a, UnitBaseClass* b);
};

class ExpresswayJunctionKind final : public ConnectionKind {
public:
    ExpresswayJunctionKind() : ConnectionKind(kJunction) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    int GetCellColour(int x, int y, ConnectionUnitClass* unit) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;

    static int CalcShape(int x1, int y1, int x2, int y2, SectionUnitClass* a, SectionUnitClass* b);
};

class RampKind final : public ConnectionKind {
public:
    RampKind() : ConnectionKind(kRamp) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    int GetCellColour(int x, int y, ConnectionUnitClass* unit) override;
    UnitBaseClass* FindJoint(int x, int y, uint32_t* first, uint32_t* last) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;
};

class RailJointKind final : public ConnectionKind {
public:
    RailJointKind() : ConnectionKind(kRailJoint) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    int GetCellColour(int x, int y, ConnectionUnitClass* unit) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;
    int TracksNeeded() override { return 1; }

    static int CalcShape(int x1, int y1, SectionUnitClass* a, SectionUnitClass* b);
    static void LayTrack(ConnectionUnitClass* unit, SectionUnitClass* a, SectionUnitClass* b);
    static int LinkSection(ConnectionUnitClass* unit, SectionUnitClass* section);
};

class RailBranchKind final : public ConnectionKind {
public:
    RailBranchKind() : ConnectionKind(kRailBranch) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;
    int TracksNeeded() override { return 2; }

    static int CalcShape(int x1, int y1, int x2, int y2, ConnectionUnitClass* unit,
                         SectionUnitClass* section);
    static void LayTracks(ConnectionUnitClass* unit, SectionUnitClass* a, SectionUnitClass* b,
                          SectionUnitClass* section);
    static int LinkSection(ConnectionUnitClass* unit, SectionUnitClass* section, int x, int y);
};

class CrossingKind final : public ConnectionKind {
public:
    CrossingKind() : ConnectionKind(kCrossing) {}
    void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit) override;
    void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                     UnitBaseClass* extra) override;
    int TracksNeeded() override { return 1; }

    static void LayTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b);
    static int LinkBeyond(int x, int y, Track* track, float px, float py);
};

extern TerminalKind TerminalKindInstance;
extern ExpresswayJunctionKind ExpresswayJunctionKindInstance;
extern RampKind RampKindInstance;
extern RailJointKind RailJointKindInstance;
extern RailBranchKind RailBranchKindInstance;
extern CrossingKind CrossingKindInstance;
