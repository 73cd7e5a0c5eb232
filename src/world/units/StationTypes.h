// The catalogue entries that stations, airports and bus stops are placed from: a building type paired
// with the footprint that turns with the direction, the category that names the station, the name of
// its track layout and the rules for joining the road in front of it. The train and rapid-transit
// entry, which cuts the railway under it, lives with the transport network (TransitStationType).
#pragma once

#include "world/GameFile.h"
#include "world/units/UnitBaseClass.h"

#include <cstdint>
#include <vector>

class BuildingType;

// A corner of a footprint, as the entrance probes answer it.
struct StationCorner {
    int32_t x = 0, y = 0;
};

// Copies a name of at most size - 1 bytes, cut before a Big5 pair that would not fit whole, always
// terminated. Answers the bytes kept.
int CopyBig5Name(char* out, int size, const char* name);

class StationTypeBase {
public:
    static constexpr int kNameSize = 30;
    enum Category : uint8_t { kTrain = 1, kBusStopGrade3 = 2, kBusStop = 3, kRapidTransit = 4 };

    StationTypeBase(uint8_t category, BuildingType* type);
    virtual ~StationTypeBase();
    StationTypeBase(const StationTypeBase&) = delete;
    StationTypeBase& operator=(const StationTypeBase&) = delete;

    // 1 drawn, -1 nothing on this cell, 0 no picture (or only the cell outline).
    virtual int Draw(int x, int y, int level, int anchorX, int anchorY, int colour, int direction);
    virtual void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit);
    virtual void RemoveFromMap(int x, int y, UnitBaseClass* unit);
    // One byte per cell of the turned footprint with the track cells marked; none without tracks.
    // The caller frees it (delete[]).
    virtual uint8_t* BuildTrackMask(int direction);

    int GetXSize(int direction) const { return direction & 1 ? YSize : XSize; }
    int GetYSize(int direction) const { return direction & 1 ? XSize : YSize; }
    int GetCategory() const { return category; }
    BuildingType* GetBuildingType() const { return buildingType; }
    // The catalogue name ("" for a bus stop) and the layout file's name.
    virtual const char* GetName() const;
    virtual const char* GetLayoutName() const;

    int32_t XSize = 0;
    int32_t YSize = 0;
    uint8_t category = 0;
    BuildingType* buildingType = nullptr;

protected:
    // Writes the unit into (or out of) every cell of the unturned rectangle.
    void PlaceRectangle(int x, int y, UnitBaseClass* unit) const;
    void ClearRectangle(int x, int y, UnitBaseClass* unit) const;
};

// Airports, and the base of the train and rapid-transit entries: a named entry with its layout.
class StationType : public StationTypeBase {
public:
    // Without a building type, one is made from "Description\\<name>.mdl" and owned.
    StationType(const char* name, BuildingType* type);
    ~StationType() override;

    int Draw(int x, int y, int level, int anchorX, int anchorY, int colour, int direction) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit) override;
    const char* GetName() const override { return name; }
    const char* GetLayoutName() const override { return layoutName; }

    char name[kNameSize] = {};
    char layoutName[kNameSize] = {};
    int32_t ownsType = 0;

protected:
    StationType(uint8_t category, const char* name, BuildingType* type);
};

// Bus stops: category 2 (a grade-3 stop, 2 x 2 without a type) or 3 (1 x 1), beside one road.
class StopType : public StationTypeBase {
public:
    StopType(BuildingType* type, uint8_t category = kBusStopGrade3);

    int Draw(int x, int y, int level, int anchorX, int anchorY, int colour, int direction) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit) override;

    // 1 when a stop can stand at the clicked cell beside exactly one road: its corners and the
    // direction of that road (0 -x, 1 -y, 2 +x, 3 +y). Outputs are left alone on 0.
    int ProbeEntrance(int x, int y, StationCorner* first, StationCorner* second, uint16_t* direction) const;
    // The road cell in front of a stop at (x, y) facing `direction`, with the road's axis and width.
    void EntranceCell(int x, int y, int direction, int* ex, int* ey, int* axis, int* width) const;
};

// The plain bus stop: 1 x 1 without a type, placed and removed as a plain rectangle.
class StopType2 final : public StopType {
public:
    explicit StopType2(BuildingType* type);
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit) override;
};

// Every entry alive, in the order made: the city file's kinds and the tests reach them here.
const std::vector<StationTypeBase*>& AllStationTypes();
// Appends the entries to the city file's kind list: the first three bus stops (the ones the build tool
// offers) by GameFile::BusStopKindName, every station and airport entry by its own name. Two stops of
// one shape share a name; the reader tells them apart by their order.
void GatherStationKinds(std::vector<CityFileKind>* kinds);
