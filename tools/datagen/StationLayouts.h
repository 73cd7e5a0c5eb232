// The track layouts of the train and rapid-transit station types ("Description\\<type>.rut"): through
// stations whose platform tracks run along y in direction 0, each a throat track, a "BERTH" and a
// throat track, their outer ends free as the layout's entries.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace datagen {

struct StationLayoutSpec {
    const char* name;   // the station type's name, Big5
    int widthTiles;     // across the tracks
    int lengthTiles;    // along the tracks
    const int* columns; // the tile column of each platform track
    int trackColumns;
};

// The layout of a station type by its name, none when it has none.
const StationLayoutSpec* FindStationLayout(const char* name);
// The module rows of the station's building: the track word on the track columns, the platform word
// elsewhere, one row per tile along the tracks.
std::vector<std::string> StationFootprintRows(const StationLayoutSpec& spec, const char* track,
                                              const char* platform);
// The layout file's text for one station type.
std::string StationLayoutText(const StationLayoutSpec& spec);
bool WriteStationLayouts(const std::filesystem::path& folder);

} // namespace datagen
