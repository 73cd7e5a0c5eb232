// What a connection unit needs of its kind. The six kinds (terminal, expressway junction, ramp, rail
// joint, rail branch, level crossing) live with the transport network; the map units cannot reach
// them, so a connection talks to its kind only through this interface. A kind registers itself by
// its kind byte when it is built, which is how a loaded record finds its kind again.
#pragma once

#include <cstdint>

class ConnectionUnitClass;
class Track;
class UnitBaseClass;

class ConnectionKindBase {
public:
    static constexpr uint8_t kTerminal = 2;
    static constexpr uint8_t kJunction = 3;
    static constexpr uint8_t kRamp = 4;
    static constexpr uint8_t kRailJoint = 5;
    static constexpr uint8_t kRailBranch = 6;
    static constexpr uint8_t kCrossing = 7;

    explicit ConnectionKindBase(uint8_t kind);
    virtual ~ConnectionKindBase();
    ConnectionKindBase(const ConnectionKindBase&) = delete;
    ConnectionKindBase& operator=(const ConnectionKindBase&) = delete;

    // The kind registered for a kind byte, none for a byte outside 2..7 or one no kind took.
    static ConnectionKindBase* ByKind(int kind);

    virtual int32_t Draw(int x, int y, int height, uint32_t first, uint32_t last, int slopeOrShape,
                         int dirType);
    virtual void Place(uint32_t first, uint32_t last, ConnectionUnitClass* unit);
    virtual void Remove(uint32_t first, uint32_t last, ConnectionUnitClass* unit);
    virtual int GetCellColour(int x, int y, ConnectionUnitClass* unit);
    virtual UnitBaseClass* FindJoint(int x, int y, uint32_t* first, uint32_t* last);

    // The level, slope or shape and tracks of a new piece; each kind's own rules.
    // `extra` is the new diagonal section of a rail branch, none for the other kinds.
    virtual void BuildTracks(ConnectionUnitClass* unit, UnitBaseClass* a, UnitBaseClass* b,
                             UnitBaseClass* extra);
    // How many tracks a new piece of this kind needs at most, and whether that many can be had.
    virtual int TracksNeeded();
    virtual bool CanMakeTracks(int count);
    virtual void DeleteTrack(Track* track);
    // Whether cars may cross the track now (a level crossing); 0 without one.
    virtual int TrackCanPass(Track* track);

    uint8_t kind;
};
