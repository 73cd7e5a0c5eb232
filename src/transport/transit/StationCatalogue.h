// The station entries of the game screen's catalogue: one per building type of the categories 8 to 11
// (bus stops, train and rapid-transit stations, airports), kept in three lists until the game screen
// ends. Station and port units point at them meanwhile.
#pragma once

#include <vector>

class BuildingType;
class StationType;
class StopType;
class TransitStationType;

class StationCatalogue {
public:
    StationCatalogue() = default;
    ~StationCatalogue();
    StationCatalogue(const StationCatalogue&) = delete;
    StationCatalogue& operator=(const StationCatalogue&) = delete;

    // Makes the entries of the building types given; earlier entries are released first. A grade-3 bus
    // stop becomes a 2 x 2 kind of stop (category 2), any other a plain one (3).
    void Load(const std::vector<BuildingType*>& types);
    void Release();

    std::vector<StopType*> stops;
    std::vector<TransitStationType*> stations;
    std::vector<StationType*> airports;
};
