#include "StationLayouts.h"

#include "Writers.h"

#include <host/Charset.h>

#include <cstdio>

namespace datagen {
namespace {

constexpr int kTile = 20;
// Throat tracks are one tile long; the berth fills the rest, at least six tiles (a carriage and more).
constexpr int kThroatTiles = 1;

constexpr int kTwoPlatformColumns[] = {1, 2};        // side platforms in columns 0 and 3
constexpr int kFourPlatformColumns[] = {0, 2, 3, 5}; // island platforms in columns 1 and 4
constexpr int kMetroColumns[] = {1, 2};

// Named as the station building types are: a station type finds its layout by its own name.
const StationLayoutSpec kLayouts[] = {
    {"train1", 4, 10, kTwoPlatformColumns, 2},
    {"train2", 6, 12, kFourPlatformColumns, 4},
    {"metro1", 4, 8, kMetroColumns, 2},
    {"metro2", 4, 8, kMetroColumns, 2},
};

} // namespace

const StationLayoutSpec* FindStationLayout(const char* name) {
    for (const StationLayoutSpec& spec : kLayouts)
        if (std::string(spec.name) == name)
            return &spec;
    return nullptr;
}

std::vector<std::string> StationFootprintRows(const StationLayoutSpec& spec, const char* track,
                                              const char* platform) {
    std::vector<std::string> rows;
    for (int y = 0; y < spec.lengthTiles; ++y) {
        std::string row;
        for (int x = 0; x < spec.widthTiles; ++x) {
            bool onTrack = false;
            for (int i = 0; i < spec.trackColumns; ++i)
                onTrack = onTrack || spec.columns[i] == x;
            if (x > 0)
                row += ' ';
            row += onTrack ? track : platform;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string StationLayoutText(const StationLayoutSpec& spec) {
    const int width = spec.widthTiles * kTile, height = spec.lengthTiles * kTile;
    const int tracks = 3 * spec.trackColumns;
    std::string text = "ZORVA DESCRIPTION 101 TYPE: RAILROAD\n";
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %d %d\n", tracks, 2 * spec.trackColumns, width, height);
    text += line;
    for (int i = 0; i < spec.trackColumns; ++i) {
        const int x = spec.columns[i] * kTile + kTile / 2;
        const int first = 3 * i + 1; // throat at y = 0, berth, throat at the far end
        const int cuts[4] = {0, kThroatTiles * kTile, height - kThroatTiles * kTile, height};
        for (int k = 0; k < 3; ++k) {
            const int number = first + k;
            // End 1 at the smaller y, end 0 at the larger; end 0 meets the next piece's end 1.
            const int next = k < 2 ? number + 1 : 0;
            const int prev = k > 0 ? number - 1 : 0;
            std::snprintf(line, sizeof line, "%d %d.0 %d.0 0 %d.0 %d.0 0\n%d 0\n%d 0\n%s\n", number, x,
                          cuts[k], x, cuts[k + 1], next, prev, k == 1 ? "BERTH" : "TRACK");
            text += line;
        }
    }
    return text;
}

bool WriteStationLayouts(const std::filesystem::path& folder) {
    bool ok = true;
    for (const StationLayoutSpec& spec : kLayouts) {
        const std::filesystem::path path = folder / "Description" / (host::Cp950ToUtf8(spec.name) + ".rut");
        if (!WriteFileBytes(path, StationLayoutText(spec))) {
            std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace datagen
