// The track layouts of the train and rapid-transit station types ("Description\\<type>.rut"): through
// stations whose platform tracks run along y in direction 0, each a throat track, a "BERTH" and a
// throat track, their outer ends free as the layout's entries.
#pragma once

#include <filesystem>
#include <string>

namespace datagen {

struct StationLayoutSpec {
    const char* name;   // the station type's name, Big5
    int widthTiles;     // across the tracks
    int lengthTiles;    // along the tracks
    const int* columns; // the tile column of each platform track
    int trackColumns;
};

// The layout file's text for one station type.
std::string StationLayoutText(const StationLayoutSpec& spec);
bool WriteStationLayouts(const std::filesystem::path& folder);

} // namespace datagen
