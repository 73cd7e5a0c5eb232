#include "DevelopTableFile.h"

#include "Writers.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace datagen {
namespace {

constexpr int kDensities = 257;

void Header(std::string& o, const char* tag, int perElement, int columns, int rows) {
    o.append(tag, 4);
    Put32(o, static_cast<uint32_t>(perElement));
    Put32(o, static_cast<uint32_t>(columns));
    Put32(o, static_cast<uint32_t>(rows));
}

void PutI(std::string& o, int v) {
    Put32(o, static_cast<uint32_t>(v));
}

// What a tile of zone kind k (0 industrial, 1 commercial, 2 residential) needs at density d. Homes and
// shops are held to twice their land value; industry to its rank's building limit, which is 0 in a
// new town: it grows to 127 there and further as the city rises. Vitality is needed only from density
// 32 on, so a young town's tiles open as soon as they have a road, and a starved dense tile declines.
void Density(std::string& o, int k, int d) {
    const int open = d / 32;
    const int floor = -60;
    const int land = k == 0 ? std::max(0, d / 64 - 1) : d / 2;
    const int assembly = std::min(15, d / 32);
    PutI(o, open);
    PutI(o, floor);
    PutI(o, land);
    PutI(o, assembly);
    for (int bit = 0; bit < 8; ++bit)
        PutI(o, 0); // no service is required to grow
}

// {service bit, radius} of each public-building category 0..15.
constexpr int kServices[16][2] = {
    {0, 0}, {1, 40}, {2, 30}, {3, 30}, {4, 24}, {5, 24}, {6, 30}, {7, 25},
    {0, 0}, {0, 0},  {0, 0},  {0, 0},  {1, 60}, {3, 60}, {6, 40}, {6, 60},
};

// The stations' catchment radii by grade row: train, rapid transit, bus stop.
constexpr int kCoverage[3][3] = {{8, 10, 4}, {10, 12, 5}, {12, 15, 6}};

} // namespace

std::string DevelopTableBytes() {
    std::string o;
    Header(o, "DNST", 12, kDensities, 3);
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < kDensities; ++d)
            Density(o, k, d);
    Header(o, "DVLP", 10, kDensities, 3);
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < kDensities; ++d) {
            PutI(o, d);
            PutI(o, d / 2);
            for (int bit = 0; bit < 8; ++bit)
                PutI(o, 0);
        }
    // A grown building of value v gives way once its tiles are half as dense again, to a larger one.
    Header(o, "REPL", 2, kDensities, 3);
    for (int level = 0; level < 3; ++level)
        for (int v = 0; v < kDensities; ++v) {
            PutI(o, std::min(255, v + v / 2));
            PutI(o, std::min(256, v + 1));
        }
    Header(o, "P2RM", 2, 16, 1);
    for (const auto& s : kServices) {
        PutI(o, s[0]);
        PutI(o, s[1]);
    }
    Header(o, "SCOV", 1, 3, 3);
    for (const auto& row : kCoverage)
        for (int r : row)
            PutI(o, r);
    return o;
}

bool WriteDevelopTables(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder / "SingleUnits", ec);
    const std::filesystem::path path = folder / "SingleUnits" / "Table.dat";
    const std::string bytes = DevelopTableBytes();
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace datagen
