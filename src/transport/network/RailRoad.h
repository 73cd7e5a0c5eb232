// The track layout of a train or rapid-transit station: its tracks, read from the station type's
// layout file, turned to the station's direction and moved to its place; the layout's free ends are
// its entries, the tiles at which the railway outside joins it. Records come from RailRoadPool.
#pragma once

#include "platform/memory/Pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class Track;

struct RailRoadEntry {
    int16_t x = 0, y = 0;   // tile once placed
    Track* track = nullptr; // none: the entry is free
};

class RailRoad {
public:
    RailRoad();
    explicit RailRoad(std::FILE* file);
    virtual ~RailRoad();
    RailRoad(const RailRoad&) = delete;
    RailRoad& operator=(const RailRoad&) = delete;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    // Builds the layout from "Description\\<name>.rut" turned by direction (0..3) and moved by
    // (ox, oy). A layout that has tracks is left alone; a file that is missing or malformed (counts,
    // track or link numbers out of range, links that are not returned, more entries than free ends,
    // words after the last track, too few free tracks) leaves the layout empty and is logged.
    // Answers whether a layout was built.
    bool LoadRut(const char* name, float ox, float oy, int direction);
    // The same from the file's text; `name` is for the log.
    bool ParseRut(const char* text, size_t size, const char* name, float ox, float oy, int direction);

    void Offset(float dx, float dy);
    Track* FindEntry(int x, int y) const;
    Track* GetTrack(int i) const;
    void RotatePoint(float* px, float* py, int direction) const;
    void SetEntry(float px, float py, int direction, int i, int side);

    // The city-file record, little-endian; tracks as track-table indexes. Load answers false (logged)
    // on a short or inconsistent record and leaves the layout empty.
    bool Save(std::FILE* file) const;
    bool Load(std::FILE* file);

    Track** tracks = nullptr; // owned
    int16_t width = 0;
    int16_t height = 0;
    int16_t trackCount = 0;
    int16_t entryCount = 0;
    RailRoadEntry* entries = nullptr;

private:
    void Release();
};

constexpr int kRailRoadPoolSize = 200;
extern Pool RailRoadPool;
