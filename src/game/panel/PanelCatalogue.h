// What the command panel offers from the loaded catalogues: the rows of its building, bridge, stop,
// station and airport lists ("%03d %s": the catalogue index as three digits, a blank, the name) and
// how many kinds each page button would offer, both under the city's tool limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuildingInfo;

class PanelCatalogue {
public:
    // The thirteen tool limits, in the order the city level gives them.
    enum Limit : int {
        kHospitals = 0,
        kSchools = 1,
        kLibraries = 2,
        kFireBrigades = 3,
        kPolice = 4,
        kReligion = 5,
        kBusStops = 6,
        kTrainStations = 7,
        kRapidStations = 8,
        kAirports = 9,
        kBridges = 10,
        kWayEnable = 11,
        kZoningEnable = 12,
        kLimits = 13
    };
    using Limits = uint16_t[kLimits];
    using Rows = std::vector<std::string>;

    // A kind is offered when its grade is not 0 and not above the limit.
    static bool Offered(int grade, int limit) { return grade != 0 && grade <= limit; }
    // The public-building group 0..4 a building belongs to under the limits, or -1; group 4
    // (landmarks) takes every kind whose name does not start with "新建築".
    static bool InGroup(const BuildingInfo& info, int group, const uint16_t* limits);
    // The name a list shows: the information name, or the file name when that is "(null)".
    static std::string ShownName(const BuildingInfo& info, const char* fileName);

    static Rows BuildingRows(int group, const uint16_t* limits);
    static Rows BridgeRows(const uint16_t* limits);
    // kind 0 train stations, 1 rapid-transit stations.
    static Rows StationRows(int kind, const uint16_t* limits);
    static Rows AirportRows(const uint16_t* limits);
    static Rows BusStopRows(const uint16_t* limits);
    // How many kinds each of the six page buttons of a category offers; 1 for pages without lists.
    static void PageCounts(int category, const uint16_t* limits, int counts[6]);
    // The number at the head of a row, or -1 when it has none.
    static int RowNumber(const char* row);
};
