// Where the elevated road that starts at a terminal or ramp comes down again: at another terminal,
// at a ramp, or off the map. The trace stores what it reaches in the piece's road links; traced again
// with an edge number of the transit graph it writes that number into the connect flag of every road
// section on the way. Two-cell junctions are checked against the lanes beside them.
#pragma once

#include <cstdint>

class ConnectionUnitClass;
class UnitBaseClass;

// A road leaving the map at a border cell: bit 30 set, bit 31 clear, the column in bits 2-15, the row
// in bits 16-29. Kept in a link word with bit 63 set, which no unit's address has.
constexpr uintptr_t kMapExitTag = uintptr_t{1} << 63;
uintptr_t MakeMapExitMarker(int column, int row);
bool IsMapExitMarker(uintptr_t link);
int MapExitColumn(uintptr_t link);
int MapExitRow(uintptr_t link);
// The transit graph's edge number of a marker: 1 column 0, 3 the last column, else 2 the last row,
// else 0.
int MapExitEdge(uintptr_t link);

// The piece reached along direction d (0 row - 1, 1 column + 1, 2 row + 1, 3 column - 1) from (x, y)
// at height h, a marker when the walk ends on the map border, or 0; at most 1000 steps. With v > 0
// every road section passed gets connect flag v.
uintptr_t FollowRoad(int d, int x, int y, int h, int v);
// 1, or 0 for a two-cell junction without matching lanes. Edge number 0 rebuilds the links.
int TraceTerminals(ConnectionUnitClass* piece, uint16_t edge);
// 1 when the cell holds, at the piece's level, a two-lane expressway section of the direction type
// whose lane index at the cell is `lane`.
int IsExpresswayLane(const ConnectionUnitClass* piece, int x, int y, int dirType, int lane);
