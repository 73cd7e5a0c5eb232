/*
 * Turns the loaded building, bridge and station catalogues into text rows for the command panel,
 * leaving out whatever the city's tool limits do not allow. Each builder walks one catalogue,
 * skips empty or refused entries and passes the rest through Row, so a numbered row carries its
 * catalogue index and RowNumber can read it back. PageCounts runs the same builders and takes the
 * sizes, which keeps button counts and lists in agreement. Nothing is cached: a call reads the
 * global catalogues as they stand, and limits must hold all the entries of PanelCatalogue::Limit.
 */
#include "game/panel/PanelCatalogue.h"

#include "game/GameWorldSetup.h"
#include "game/input/BuildingList.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/StringResources.h"
#include "transport/network/Bridge.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/units/StationTypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned kBusStopText = 30;
constexpr int kBusStopPlaces = 10;

// Three digits are a minimum, not a maximum: index 7 gives "007 " and 1234 gives "1234 ". The
// eight bytes take up to six digits with the blank and terminator.
std::string Row(int index, const std::string& name) {
    char head[8];
    std::snprintf(head, sizeof head, "%03d ", index);
    return head + name;
}

// A missing station or building type gives grade 0, which Offered refuses under every limit, so
// callers need no separate test for the type.
int GradeOf(const StationTypeBase* station) {
    const BuildingType* type = station ? station->GetBuildingType() : nullptr;
    return type ? type->info.grade : 0;
}

// The station must not be null here; the list builders test that before they call.
std::string StationName(const StationTypeBase* station) {
    const BuildingType* type = station->GetBuildingType();
    if (type)
        return PanelCatalogue::ShownName(type->info, type->kindName);
    return station->GetName();
}

// The bridge's class is the byte after its kind in the bridge file.
int BridgeClass(const Bridge* bridge) {
    return bridge->extraByte;
}

} // namespace

// The name field has a fixed width and may fill it without a terminator. Copying it into a zeroed
// buffer one byte longer always ends the string, so strcmp cannot run on into the next field.
std::string PanelCatalogue::ShownName(const BuildingInfo& info, const char* fileName) {
    char name[sizeof info.name + 1] = {};
    std::memcpy(name, info.name, sizeof info.name);
    if (std::strcmp(name, "(null)") == 0 || name[0] == '\0')
        return fileName ? fileName : "";
    return name;
}

// Groups 0 and 1 each join two categories, and each category is held to its own limit: a police
// limit of 2 admits police grades 1 and 2 and says nothing about fire stations.
bool PanelCatalogue::InGroup(const BuildingInfo& info, int group, const uint16_t* limits) {
    switch (group) {
    case 0:
        return (info.category == kCategoryPolice && Offered(info.grade, limits[kPolice])) ||
               (info.category == kCategoryFire && Offered(info.grade, limits[kFireBrigades]));
    case 1:
        return (info.category == kCategorySchool && Offered(info.grade, limits[kSchools])) ||
               (info.category == kCategoryLibrary && Offered(info.grade, limits[kLibraries]));
    case 2:
        return info.category == kCategoryHospital && Offered(info.grade, limits[kHospitals]);
    case 3:
        return info.category == kCategoryReligion && Offered(info.grade, limits[kReligion]);
    case 4:
        // This group looks at the name alone; neither grade nor limits count. The comparison
        // covers the first six bytes.
        return std::strncmp(info.name, "新建築", 6) != 0;
    default:
        return false;
    }
}

PanelCatalogue::Rows PanelCatalogue::BuildingRows(int group, const uint16_t* limits) {
    Rows rows;
    const auto& types = GameBuildings.types;
    // A developer sees every kind among the landmarks, and each row with its count on the map as the
    // last building list counted it.
    const bool developer = DeveloperLevel >= 2;
    // The row takes k, the place in the catalogue, and not the place in the list. Skipped kinds
    // therefore leave gaps in the numbers, and a chosen row still leads back to the right type.
    for (size_t k = 0; k < types.size(); ++k) {
        const BuildingType* type = types[k];
        if (!type || type->kind == 0 || !((developer && group == 4) || InGroup(type->info, group, limits)))
            continue;
        std::string shown = ShownName(type->info, type->kindName);
        // The count table may be shorter than the catalogue; kinds beyond its end show 0.
        if (developer)
            shown += " => " + std::to_string(k < BuildingKindCount.size() ? BuildingKindCount[k] : 0);
        rows.push_back(Row(static_cast<int>(k), shown));
    }
    return rows;
}

PanelCatalogue::Rows PanelCatalogue::BridgeRows(const uint16_t* limits) {
    Rows rows;
    for (size_t i = 0; i < BridgeTypes.size(); ++i) {
        const Bridge* bridge = BridgeTypes[i];
        if (!bridge || !bridge->Offered() || bridge->kind == 0)
            continue;
        // The class plays the part that a grade plays elsewhere: 0 is never listed, and with a
        // limit of 2 classes 1 and 2 are.
        const int cls = BridgeClass(bridge);
        if (cls != 0 && cls <= limits[kBridges])
            rows.push_back(Row(static_cast<int>(i), bridge->Name()));
    }
    return rows;
}

// Any kind other than 0 is taken as rapid transit, for the category as well as for the limit.
PanelCatalogue::Rows PanelCatalogue::StationRows(int kind, const uint16_t* limits) {
    Rows rows;
    const int category = kind == 0 ? StationTypeBase::kTrain : StationTypeBase::kRapidTransit;
    const int limit = limits[kind == 0 ? kTrainStations : kRapidStations];
    const auto& stations = GameStations.stations;
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i] && stations[i]->GetCategory() == category && Offered(GradeOf(stations[i]), limit))
            rows.push_back(Row(static_cast<int>(i), StationName(stations[i])));
    return rows;
}

PanelCatalogue::Rows PanelCatalogue::AirportRows(const uint16_t* limits) {
    Rows rows;
    const auto& airports = GameStations.airports;
    for (size_t i = 0; i < airports.size(); ++i)
        if (airports[i] && Offered(GradeOf(airports[i]), limits[kAirports]))
            rows.push_back(Row(static_cast<int>(i), StationName(airports[i])));
    return rows;
}

// These rows are bare names without a leading index, so RowNumber cannot be relied on for them.
// The limit works only as a switch: 0 empties the list and any other value gives the same rows.
PanelCatalogue::Rows PanelCatalogue::BusStopRows(const uint16_t* limits) {
    Rows rows;
    if (limits[kBusStops] == 0)
        return rows;
    // The name table of the stops: ten places, of which the game fills the first.
    const char* names[kBusStopPlaces] = {LoadStringBuf(kBusStopText, 1)};
    // Places without an initializer are null, and they are skipped along with empty names.
    for (const char* name : names)
        if (name && name[0])
            rows.emplace_back(name);
    return rows;
}

void PanelCatalogue::PageCounts(int category, const uint16_t* limits, int counts[6]) {
    // Entries that no branch below overwrites keep this 1: the sixth for category 1, the first for
    // category 2, and all six for any other category.
    for (int i = 0; i < 6; ++i)
        counts[i] = 1;
    if (category == 1) {
        for (int group = 0; group < 5; ++group)
            counts[group] = static_cast<int>(BuildingRows(group, limits).size());
    } else if (category == 2) {
        counts[1] = static_cast<int>(BridgeRows(limits).size());
        counts[2] = static_cast<int>(BusStopRows(limits).size());
        counts[3] = static_cast<int>(StationRows(0, limits).size());
        counts[4] = static_cast<int>(StationRows(1, limits).size());
        counts[5] = static_cast<int>(AirportRows(limits).size());
    }
}

// Reading stops at the first character that is not a digit, and %d is decimal despite leading
// zeros: "012 Name" gives 12.
int PanelCatalogue::RowNumber(const char* row) {
    int n = -1;
    if (!row || std::sscanf(row, "%d", &n) != 1)
        return -1;
    return n;
}
