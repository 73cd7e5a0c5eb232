// Connection units: the joint piece where network ways end or meet (terminal, expressway junction,
// ramp, rail joint, rail branch, level crossing) over a small rectangle of cells at one level. Its
// kind gives the behaviour; the unit keeps the geometry, the level, the slope or shape and two links
// (tracks for rail pieces, road links to other connections for road pieces).
#pragma once

#include "platform/memory/Pool.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/UnitBaseClass.h"
#include "world/units/WayTypeBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ConnectionUnitClass final : public UnitBaseClass {
public:
    static constexpr size_t kRecordSize = 16;

    // A bare piece at one tile, of no kind, in no cell.
    ConnectionUnitClass(int x, int y, int level = 0);
    // The build constructor: level, slope or shape and tracks by the kind, then written into the cells.
    ConnectionUnitClass(int x1, int y1, int x2, int y2, UnitBaseClass* a, UnitBaseClass* b,
                        ConnectionKindBase* kind, UnitBaseClass* extra = nullptr);
    // The loading constructor.
    ConnectionUnitClass(std::FILE* file, int version);
    ~ConnectionUnitClass();

    // Builds a piece, or none when the pool or the tracks its kind needs cannot be had; the cells
    // are then as they were.
    static ConnectionUnitClass* Create(int x1, int y1, int x2, int y2, UnitBaseClass* a, UnitBaseClass* b,
                                       ConnectionKindBase* kind, UnitBaseClass* extra = nullptr);
    // Whether a piece of the kind could be made now.
    static bool CanCreate(ConnectionKindBase* kind);

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void BuildTracks(UnitBaseClass* a, UnitBaseClass* b, UnitBaseClass* extra);

    void Load(std::FILE* file, int version) override;
    void Save(std::FILE* file, int flag) override;
    int32_t Draw(int x, int y, int height) override;
    void GetArea(TilePoint16* first, TilePoint16* last) override;
    uint8_t GetWidth() override;

    // The 16-byte record. LoadRecord answers false (logged) for a short record, a kind byte no kind
    // has, or a link that is no track of the track table or that the kind does not carry.
    void SaveRecord(uint8_t* out) const;
    bool LoadRecord(const uint8_t* in, size_t size);

    // The height level of the piece at a cell.
    int GetHeightAt(int x, int y, int flag) const;
    Track* GetTrack(int i) const;
    ConnectionUnitClass* GetRoadLink(int i) const;
    ConnectionUnitClass* GetOtherRoadLink(const ConnectionUnitClass* link) const;
    int GetEndAt(int x, int y) const;
    int CanPass() const;
    int GetServiceRadius() const;
    int KindByte() const { return kind ? kind->kind : 0; }
    bool CarriesTracks() const;
    bool CarriesRoadLinks() const;

    uint32_t First() const { return PackTile(x, y); }
    uint32_t Last() const { return PackTile(x2, y2); }

    int16_t x2 = 0;
    int16_t y2 = 0;
    int8_t slope = 0; // terminal: slope; junction, rail joint, rail branch: shape
    ConnectionKindBase* kind = nullptr;
    uint8_t dirType = 0;
    void* link[2] = {nullptr, nullptr};
    int16_t transitIndex = -1;
};

extern Pool ConnectionUnitPool;
