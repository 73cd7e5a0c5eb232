// One map cell.
//
// The cell's bytes are numbered as in the 24-byte cell of the city file and of the simulation: 0-1
// the ground word, 2 the layer, 3 land use and zone value, 4-7 the unit word, 8-11 the mover list,
// 12-21 the information fields. On a 64-bit machine the unit word and the mover head hold pointers,
// so they are widened to their own 8-byte fields instead of bytes 4-11, and the record is 32 bytes.
// A unit word keeps the same meaning by value: 0 empty, below 0x10000 a cell code, otherwise a
// pointer to a map unit (no object ever lives below 64 KiB). Every other byte keeps its number: At()
// and Word() address them by their position in the 24-byte layout. Byte 15, the vitality, is the
// exception: it lives in the map's vitality plane (MapView::Vitality), a byte a cell beside the records,
// and is refused here like the pointer bytes; the record keeps its place unused.
//
// Bits that other descriptions give two meanings:
// - ground word bits 7-9 are the development marks of the land development; bit 7 of them is the
//   area mark (AreaMarkBit) that the development manager sets around public objects. Byte 17 bits 4-7
//   stay the pollution value, so the area mark is not "bit 12 of the u16 at byte 16".
// - bits 0-2 of the word at bytes 2-3, which the growth of a 1 x 1 building writes, are the layer
//   value; growth writes the layer value there, there is no second field.
#pragma once

#include "world/mapview/ZoneMarks.h"

#include <cassert>
#include <cstdint>

class DUnitBaseClass;

struct _MapUnit {
    static constexpr uint16_t HeightMask = 0x003F;
    static constexpr uint16_t IncidentBit = 0x0040;
    static constexpr uint16_t AreaMarkBit = 0x0080;
    static constexpr uint16_t DevelopMarkMask = 0x0380;

    uintptr_t unit;         // bytes 4-7 of the cell: the unit word
    DUnitBaseClass* movers; // bytes 8-11 of the cell: the first moving unit on the cell
    uint8_t bytes[14];      // bytes 0-3 and 12-21 of the cell, in that order (byte 15 unused)

    static constexpr int kVitalityByte = 15;

    // Bytes 0-3 and 12-21 by their cell position. The pointer bytes 4-11, the vitality byte 15 and
    // anything outside the 24 bytes are refused: a debug build stops at the assertion, a release build reads
    // 0 and writes into a scratch byte that no cell owns.
    uint8_t& At(int offset) {
        assert(Addressable(offset));
        if (!Addressable(offset)) {
            static uint8_t scratch;
            scratch = 0;
            return scratch;
        }
        return bytes[offset < 4 ? offset : offset - 8];
    }
    uint8_t At(int offset) const {
        assert(Addressable(offset));
        return Addressable(offset) ? bytes[offset < 4 ? offset : offset - 8] : 0;
    }
    static constexpr bool Addressable(int offset) {
        return (offset >= 0 && offset < 4) || (offset >= 12 && offset < 22 && offset != kVitalityByte);
    }
    // The little-endian u16 at an even or odd cell position (0, 2, 12, 13, 16..20).
    uint16_t Word(int offset) const { return static_cast<uint16_t>(At(offset) | (At(offset + 1) << 8)); }
    void SetWord(int offset, uint16_t value) {
        At(offset) = static_cast<uint8_t>(value);
        At(offset + 1) = static_cast<uint8_t>(value >> 8);
    }

    uint16_t Ground() const { return Word(0); }
    void SetGround(uint16_t value) { SetWord(0, value); }
    int Height() const { return Ground() & HeightMask; }
    int TerrainKind() const { return (Ground() >> 10) & 7; }
    int TerrainVariant() const { return (Ground() >> 13) & 7; }
    void SetTerrain(int kind, int variant) {
        SetGround(static_cast<uint16_t>((Ground() & 0x03FF) | ((kind & 7) << 10) | ((variant & 7) << 13)));
    }
    int LayerValue() const { return bytes[2] & 7; }
    int LayerSub() const { return bytes[2] >> 3; }
    int LandUse() const { return bytes[3] & 15; }
    int ZoneValue() const { return bytes[3] >> 4; }
    void SetZoning(int landUse, int zoneValue) {
        bytes[3] = static_cast<uint8_t>((landUse & 15) | ((zoneValue & 15) << 4));
        TheZoneMarks.NoteCell(this);
    }
    uint8_t& Info(int offset) { return At(offset); } // 12..21
    int DevelopState() const { return At(18); }
    int DevelopWait() const { return At(19); }
};

static_assert(sizeof(_MapUnit) == 32, "the widened cell record");
