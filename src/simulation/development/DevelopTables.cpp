/*
 * Loads the development tables from a chunked binary file into one global object. Read gathers the
 * bytes and hands them to Parse, which walks the chunks with a Reader, checks their sizes against
 * the file and the tables before taking values, and fills a private copy. Only after the last
 * chunk, and once the needed tags were seen, does the copy replace the object, followed by the
 * stations' coverage table. A refusal at any earlier point therefore changes neither.
 */
#include "simulation/development/DevelopTables.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "world/mapview/MapView.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

DevelopTables TheDevelopTables;

namespace {

// Cursor over the raw bytes. Neither Next nor Bits checks for the end, so Parse must first prove
// with Left that the values are there.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    size_t Left() const { return size - at; }
    // Assembles the value low byte first, so neither the data's alignment nor the host's byte
    // order matters.
    int32_t Next() {
        const uint8_t* p = data + at;
        at += 4;
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) |
                                    (static_cast<uint32_t>(p[3]) << 24));
    }
    // Packs eight flag values, 32 bytes of the file, into one word with the first in bit 0: 1, 0,
    // 1 and five zeros give 5.
    uint32_t Bits() {
        uint32_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits += static_cast<uint32_t>(Next()) << i;
        return bits;
    }
};

// How a known tag is laid out: values per element and the room of its table.
struct Layout {
    const char* tag;
    int values, rows, columns;
};
constexpr Layout kLayouts[] = {
    {"DNST", 12, DevelopTables::kZones, DevelopTables::kDensities},
    {"DVLP", 10, DevelopTables::kZones, DevelopTables::kDensities},
    {"REPL", 2, DevelopTables::kZones, DevelopTables::kDensities},
    {"P2RM", 2, 1, DevelopTables::kServiceKinds},
    {"SCOV", 1, DevelopTables::kCoverage, DevelopTables::kCoverage},
};

// The chunks the game runs on: a file without one would leave its table zero or another file's.
constexpr int kNeeded[] = {0, 2, 3};

// Compares squares to avoid a root: 1415 squared is 2,002,225, enough for the diagonal of a square
// map of up to 1000 tiles a side.
static_assert(DevelopTables::kMaxRadius * DevelopTables::kMaxRadius >=
              2 * MapView::MaxSize * MapView::MaxSize);

bool RadiusFits(int32_t r) {
    return r >= 0 && r <= DevelopTables::kMaxRadius;
}

} // namespace

// StationCoverageTable is a separate copy and keeps its values here.
void DevelopTables::Clear() {
    *this = DevelopTables{};
}

int DevelopTables::Read(const char* path) {
    std::FILE* f = host::OpenFile(path, "rb");
    if (!f)
        return 0;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    const int taken = Parse(bytes.data(), bytes.size());
    if (taken < 0)
        DebugLog("%s refused: the development tables are kept\n", path);
    return taken;
}

int DevelopTables::Parse(const uint8_t* data, size_t size) {
    // Into a copy, so that a refused file leaves every table as it was.
    auto next = std::make_unique<DevelopTables>(*this);
    bool coverageRead = false;
    bool seen[std::size(kLayouts)] = {};
    if (size == 0) {
        DebugLog("Table.dat: the file is empty\n");
        return -1;
    }
    Reader r{data, size};
    while (r.Left() > 0) {
        // A header takes 16 bytes: four for the tag and four for each of the three sizes.
        if (r.Left() < 16) {
            DebugLog("Table.dat: chunk header cut short at byte %zu\n", r.at);
            return -1;
        }
        char tag[5] = {};
        std::memcpy(tag, data + r.at, 4);
        r.at += 4;
        const int32_t perElement = r.Next(), columns = r.Next(), rows = r.Next();
        const Layout* layout = nullptr;
        for (const Layout& l : kLayouts)
            if (std::strcmp(l.tag, tag) == 0)
                layout = &l;
        if (perElement < 0 || columns < 0 || rows < 0) {
            DebugLog("Table.dat: chunk %s has negative sizes (%d, %d, %d)\n", tag, perElement, columns, rows);
            return -1;
        }
        // Known tags are read by their own element size, whatever the header says.
        const int64_t values = layout ? layout->values : perElement;
        // Both sizes are below 2^31, so their product fits; the file's length bounds the rest.
        const int64_t elements = static_cast<int64_t>(rows) * columns;
        const int64_t elementBytes = values * 4;
        // Dividing the bytes left avoids a product that could overflow. A DNST chunk of 3 x 257
        // has 771 elements of 48 bytes and so needs 37,008 bytes. Elements of zero size skip the
        // division.
        if (elementBytes > 0 && elements > static_cast<int64_t>(r.Left()) / elementBytes) {
            DebugLog("Table.dat: chunk %s runs past the end of the file\n", tag);
            return -1;
        }
        if (!layout) {
            r.at += static_cast<size_t>(elements * elementBytes);
            continue;
        }
        if (rows > layout->rows || columns > layout->columns) {
            DebugLog("Table.dat: chunk %s of %d x %d is larger than its table (%d x %d)\n", tag, rows,
                     columns, layout->rows, layout->columns);
            return -1;
        }
        seen[layout - kLayouts] = true;
        // A chunk smaller than its table fills only the leading rows and columns; the other
        // entries keep what was copied from the current tables. A repeated tag overwrites the
        // earlier values.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                if (layout == &kLayouts[0]) {
                    DensityRule& d = next->density[row][column];
                    d.vitalityToOpen = r.Next();
                    d.vitalityFloor = r.Next();
                    d.landValue = r.Next();
                    d.assembly = r.Next();
                    // 15 is the most that a tile's four assembly bits can hold.
                    if (d.assembly > 15)
                        d.assembly = 15;
                    // The shift puts the first flag on bit 1, because bit 0 of the tile's service
                    // byte is the growth mark.
                    d.serviceBits = r.Bits() << 1;
                } else if (layout == &kLayouts[1]) {
                    DevelopRule& d = next->develop[row][column];
                    d.first = r.Next();
                    d.second = r.Next();
                    d.bits = r.Bits();
                } else if (layout == &kLayouts[2]) {
                    ReplaceRange& p = next->replace[row][column];
                    p.low = r.Next();
                    p.high = r.Next();
                } else if (layout == &kLayouts[3]) {
                    ServiceRule& s = next->service[column];
                    s.bit = r.Next();
                    s.radius = r.Next();
                    if (!RadiusFits(s.radius)) {
                        DebugLog("Table.dat: service kind %d has radius %d, beyond 0..%d\n", column, s.radius,
                                 kMaxRadius);
                        return -1;
                    }
                    // A bit outside 0..15 gives an empty mask, which also keeps the shift count
                    // valid.
                    s.mask = static_cast<uint16_t>(s.bit >= 0 && s.bit < 16 ? 1u << s.bit : 0u);
                } else {
                    next->coverage[row][column] = r.Next();
                    if (!RadiusFits(next->coverage[row][column])) {
                        DebugLog("Table.dat: station coverage %d of row %d is beyond 0..%d\n",
                                 next->coverage[row][column], row, kMaxRadius);
                        return -1;
                    }
                    coverageRead = true;
                }
            }
    }
    for (int needed : kNeeded)
        if (!seen[needed]) {
            DebugLog("Table.dat: no %s chunk\n", kLayouts[needed].tag);
            return -1;
        }
    *this = *next;
    // Copied only after the whole file is accepted; without a SCOV value the stations' table stays
    // as it is.
    if (coverageRead)
        std::memcpy(StationCoverageTable, coverage, sizeof coverage);
    return 1;
}
