// A small town laid on the current map by the program's own way and building code: a grid of streets
// with crossings, a two-lane avenue over a road bridge across the river, an expressway whose ends come
// down terminals onto the street grid, a railway with a level crossing and a station, zoned blocks with
// buildings of the catalogue, a park, and trees in the open country.
#pragma once

#include <vector>

class BuildingCatalogue;
class BuildingType;
class StationCatalogue;

namespace datagen {

struct TownSite {
    int left, top;     // the first street column and row
    int columns, rows; // blocks across and down
    int avenueBlock;   // the street row that is the two-lane avenue (0 = the top row)
    int railBlock;     // the block column the railway runs through
    unsigned seed;
};

struct TownCounts {
    int streets = 0, crossings = 0, buildings = 0, bridges = 0, expressways = 0, terminals = 0, railways = 0,
        levelCrossings = 0, stations = 0, trees = 0;
};

class TownPlan {
public:
    static constexpr int kPitch = 7; // a street, then six cells of block

    TownPlan(const TownSite& site, const BuildingCatalogue& buildings, const StationCatalogue& stations);
    // Lays everything; false when a part the town cannot do without could not be laid (logged).
    bool Lay();
    const TownCounts& Counts() const { return counts_; }

private:
    struct Line {
        int at, lanes; // the first row (or column) and the lanes
    };
    bool Land(int x, int y) const;
    bool Free(int x, int y) const;
    bool Belt(int x, int y) const;
    void LayStreetCell(int x, int y, int axis, int lanes, int position);
    void LayStreets();
    void LayCrossings();
    bool LayAvenueAndBridge();
    bool LayBridge();
    bool LayExpressway();
    bool LayRailway();
    void ZoneAndBuild();
    bool PlaceBuilding(int x, int y, BuildingType* type);
    void PlantTrees();
    int ZoneOf(int block, int row) const;

    TownSite site_;
    const BuildingCatalogue& buildings_;
    const StationCatalogue& stations_;
    std::vector<Line> columns_, rows_;
    int right_ = 0, bottom_ = 0; // the last street column and row
    int railX_ = 0;
    int bridgeFrom_ = 0, bridgeTo_ = 0;
    int expresswayRow_ = 0;
    TownCounts counts_;
};

} // namespace datagen
