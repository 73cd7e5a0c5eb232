// Section units: one straight or diagonal piece of an elevated or rail way between two end tiles,
// written into its cells by its way type. Rail sections own one track; road sections keep a flag
// word (bits 0-3 direction type, 4-5 lane count, 6-7 lane shift, 8-15 length) and a connect flag.
#pragma once

#include "platform/memory/Pool.h"
#include "world/units/UnitBaseClass.h"
#include "world/units/WayTypeBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SectionUnitClass final : public UnitBaseClass {
public:
    static constexpr size_t kRecordSize = 15;

    // A bare section at one tile, of no way, in no cell.
    SectionUnitClass(int x, int y, int level = 0);
    // The build constructor: lane count -1 asks the way, direction type 0 computes it from the ends.
    // The section absorbs the sections of its way it lines up with and is written into its cells.
    SectionUnitClass(int x1, int y1, int level, int x2, int y2, WayTypeBase* way, int laneCount, int dirType);
    // The split-off constructor: a new part of the template's way, level and flag bits 0-7.
    SectionUnitClass(SectionUnitClass* templ, int x1, int y1, int x2, int y2);
    // The loading constructor; the section is not written into cells (the city file restores them).
    SectionUnitClass(std::FILE* file, int version);
    ~SectionUnitClass();

    // Builds a section and answers it, or none when the pool (or, for a rail way, the track pool) is
    // full or when its placement cut it away whole; in every such case the cells are as they were
    // or hold nothing of it.
    static SectionUnitClass* Create(int x1, int y1, int level, int x2, int y2, WayTypeBase* way,
                                    int laneCount, int dirType);

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void Load(std::FILE* file, int version) override;
    void Save(std::FILE* file, int flag) override;
    int32_t Draw(int x, int y, int height) override;
    void GetArea(TilePoint16* first, TilePoint16* last) override;
    uint8_t GetWidth() override;
    int32_t CanShareCell(int x, int y, int level) override;

    // The 15-byte record. LoadRecord answers false (logged) for a short record, a way that is missing
    // or of another kind (the section then has no way type; `position` goes to the log) or a rail
    // section whose track is not in the track table.
    void SaveRecord(uint8_t* out) const;
    bool LoadRecord(const uint8_t* in, size_t size, long position = 0);

    int GetDirType() const;
    int SameDirType(const SectionUnitClass* other) const { return GetDirType() == other->GetDirType(); }
    int GetLength() const;
    int GetLaneShift() const;
    int GetLaneCount() const;
    void SetConnectFlag(int value);
    int IndexOf(int x, int y) const;
    int Resize(const TilePoint16* newFirst, const TilePoint16* newLast, int replace);
    // Cuts the span c1..c2 (packed tiles) out of the section: the new part after the span, none, or
    // this section itself when the span covered it (its cells are then cleared; the caller deletes it).
    SectionUnitClass* Split(uint32_t c1, uint32_t c2);
    void Merge(SectionUnitClass* other);
    int IsHighSpeed() const;

    uint32_t First() const { return PackTile(x, y); }
    uint32_t Last() const { return PackTile(x2, y2); }
    uintptr_t FlagOrTrack() const { return IsRail() ? reinterpret_cast<uintptr_t>(track) : flags; }
    bool IsRail() const { return way && way->IsRailKind(); }
    bool IsRoad() const { return way && way->IsRoadKind(); }
    // The placement cut this section away whole: its cells hold nothing of it and it is to be deleted
    // by whoever made it, never by the code that is still placing it.
    bool Consumed() const { return consumed; }
    void MarkConsumed() { consumed = true; }
    bool Placing() const { return placing; }
    // Deletes a section that a cut took whole; one that is still being placed is only marked, and
    // whoever made it deletes it when its placement is over.
    static void Discard(SectionUnitClass* section);

    int16_t x2 = 0;
    int16_t y2 = 0;
    WayTypeBase* way = nullptr;
    Track* track = nullptr; // rail kinds
    uint16_t flags = 0;     // road kinds
    uint16_t connectFlag = 0;

private:
    void OrderEnds();
    void SetLength(int length);
    void SetLaneShift(int shift);
    bool consumed = false;
    bool placing = false;
    bool failed = false;
};

extern Pool SectionUnitPool;
