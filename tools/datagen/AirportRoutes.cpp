#include "AirportRoutes.h"

#include "Writers.h"

#include <cstdio>

namespace datagen {

namespace {

struct RouteNodeLine {
    int x, y, z;
    int links[3];
    int extra; // a CHECKIN's berth count, a CHECKOUT's CHECKIN
    const char* keyword;
};

// World units from the footprint's north-west corner, as the game places the list; the footprint
// covers 0..80 on both axes, the runway's centre line runs along y = 10, the apron row below it
// (y 20..40) holds the taxiway and the stands, and the terminal stands behind them (y 40..60). The
// berths lie by the terminal's face, so that an aircraft parked short of one by its kind's berth
// offset stands on the apron whichever way it came: nose in, or along the face.
constexpr RouteNodeLine kRoute[] = {
    {600, 10, 100, {3, 0, 0}, 0, "LANE"},    // 1 the approach from the east, entry of the route
    {62, 16, 0, {3, 0, 0}, 0, "READYIN"},    // 2 waiting point by the runway's east end
    {75, 10, 0, {4, 0, 0}, 0, "RUNWAYIN"},   // 3 touch-down and take-off start
    {15, 10, 0, {14, 5, 0}, 0, "RUNWAYOUT"}, // 4 end of the landing run, lift-off
    {6, 24, 0, {6, 0, 0}, 0, "TRACK"},       // 5 off the runway onto the taxiway
    {30, 22, 0, {7, 8, 9}, 3, "CHECKIN"},
    {10, 36, 0, {10, 0, 0}, 0, "BERTH"}, // 7..9
    {30, 36, 0, {11, 0, 0}, 0, "BERTH"},
    {50, 36, 0, {12, 0, 0}, 0, "BERTH"},
    {10, 26, 0, {13, 0, 0}, 0, "TRACK"}, // 10..12 push-back points
    {30, 26, 0, {13, 0, 0}, 0, "TRACK"},
    {50, 26, 0, {13, 0, 0}, 0, "TRACK"},
    {56, 24, 0, {2, 0, 0}, 6, "CHECKOUT"},
    {0, 10, 30, {0, 0, 0}, 0, "LANE"}, // 14 climb-out to the west, end of the route
};

} // namespace

std::string AirportRouteText() {
    std::string text = "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n";
    char line[128];
    const int n = static_cast<int>(sizeof kRoute / sizeof *kRoute);
    std::snprintf(line, sizeof line, "%03d %05d %05d\n", n, 0, 0);
    text += line;
    for (int i = 0; i < n; ++i) {
        const RouteNodeLine& r = kRoute[i];
        std::snprintf(line, sizeof line, "%03d %05d %05d %05d %03d %03d %03d %03d %s\n", i + 1, r.x, r.y, r.z,
                      r.links[0], r.links[1], r.links[2], r.extra, r.keyword);
        text += line;
    }
    return text + "000";
}

bool WriteAirportRoutes(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "Description" / "airport.rut";
    if (WriteFileBytes(path, AirportRouteText()))
        return true;
    std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", path.c_str());
    return false;
}

} // namespace datagen
