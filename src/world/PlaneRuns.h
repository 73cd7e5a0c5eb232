// The run-length forms of the city file's planes, encoded from one byte a cell: what a save writes
// for each plane of MAPDATA and INFODATA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// {count 1..255, value} pairs, appended to out.
void AppendValueRuns(const uint8_t* values, size_t count, std::vector<uint8_t>* out);
// A run of zeros as {0, count 1..255}, any other value as its own byte, appended to out.
void AppendZeroRuns(const uint8_t* values, size_t count, std::vector<uint8_t>* out);
