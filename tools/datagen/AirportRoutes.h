// The route list of the airport ("Description\\airport.rut"): one route over the airport's 4 x 4
// footprint (runway along its first row, apron and terminal below) with an approach from the east,
// a check-in serving three berths, its check-out and the climb-out to the west.
#pragma once

#include <filesystem>
#include <string>

namespace datagen {

std::string AirportRouteText();
bool WriteAirportRoutes(const std::filesystem::path& folder);

} // namespace datagen
