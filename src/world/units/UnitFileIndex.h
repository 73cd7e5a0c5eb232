// How the saved records of the map units name what they point at: a way type by its index in the
// city file's kind table, a track by its index in the track table. The city file installs its table
// look-ups here when it writes or reads; until then every name is none (0xFFFF) and every index
// looks up nothing. A look-up answers none for an index it does not hold.
#pragma once

#include <cstdint>

class Track;
class WayTypeBase;

struct UnitFileIndex {
    uint16_t (*wayToIndex)(const WayTypeBase* way) = nullptr;
    WayTypeBase* (*indexToWay)(uint16_t index) = nullptr;
    uint16_t (*trackToIndex)(const Track* track) = nullptr;
    Track* (*indexToTrack)(uint16_t index) = nullptr;

    uint16_t WayIndex(const WayTypeBase* way) const { return way && wayToIndex ? wayToIndex(way) : 0xFFFF; }
    WayTypeBase* Way(uint16_t index) const {
        return index != 0xFFFF && indexToWay ? indexToWay(index) : nullptr;
    }
    uint16_t TrackIndex(const Track* track) const {
        return track && trackToIndex ? trackToIndex(track) : 0xFFFF;
    }
    Track* TrackAt(uint16_t index) const {
        return index != 0xFFFF && indexToTrack ? indexToTrack(index) : nullptr;
    }
};

extern UnitFileIndex TheUnitFileIndex;

// Little-endian fields of the saved records.
inline void PutLe16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t GetLe16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}
