// The development tables of "SingleUnits\\Table.dat": what a tile of each zone needs to grow from one
// density to the next (DNST), the densities a grown building gives way at (REPL), the service bit and
// radius of each public-building kind (P2RM) and the stations' catchment radii (SCOV, kept in the
// stations' own table). DVLP is read and kept; nothing uses it.
//
// The file is a sequence of chunks {tag, values per element, columns, rows, i32 values}. A file is
// taken whole or not at all: a chunk whose sizes are negative, larger than its table or run past the
// end of the file, a radius wider than any map, an empty file or one without DNST, REPL or P2RM is
// refused with a log line, and every table keeps what it held before.
#pragma once

#include <cstddef>
#include <cstdint>

struct DensityRule {
    int32_t vitalityToOpen;
    int32_t vitalityFloor;
    int32_t landValue;
    int32_t assembly;     // 0..15
    uint32_t serviceBits; // the tile's service byte bits (bits 1..7) the step needs
};

struct DevelopRule {
    int32_t first;
    int32_t second;
    uint32_t bits;
};

struct ReplaceRange {
    int32_t low;
    int32_t high;
};

struct ServiceRule {
    uint16_t mask; // 1 << bit
    int32_t radius;
    int32_t bit;
};

class DevelopTables {
public:
    static constexpr int kZones = 3;
    static constexpr int kDensities = 257;
    static constexpr int kServiceKinds = 16;
    static constexpr int kCoverage = 3;
    // The widest circle a map can use: from a corner to the far corner of the largest map. A file
    // with a larger radius is refused, so the squared radii the scans compare stay within int.
    static constexpr int kMaxRadius = 1415;

    // Reads the tables from a file; a missing file changes nothing and is not reported. Answers 1
    // when the file was taken, 0 when it was missing, -1 when it was refused.
    int Read(const char* path);
    // The same from bytes in memory.
    int Parse(const uint8_t* data, size_t size);
    // Back to all zero, as before the first map.
    void Clear();

    DensityRule density[kZones][kDensities] = {};
    DevelopRule develop[kZones][kDensities] = {};
    ReplaceRange replace[kZones][kDensities] = {};
    ServiceRule service[kServiceKinds] = {};
    int32_t coverage[kCoverage][kCoverage] = {};
};

extern DevelopTables TheDevelopTables;
