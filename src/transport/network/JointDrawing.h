// The drawing of the six connection kinds: the sloping terminal, the expressway junction, the ramp
// down to a ground road, the rail joint, the rail branch and the level crossing. Frame choices are
// plain functions so that they can be checked without a surface.
#pragma once

#include <cstdint>

class ConnectionUnitClass;

// The straight screen axis p of a piece of direction type 1 or 2 (0 or 1).
int ScreenAxis(int dirType, int rotation);

// The sheets of a terminal: the deck, its mask, the shadow and the pillar, and the width across.
struct TerminalSheets {
    int deck, mask, shadow, pillar, width;
};
TerminalSheets TerminalSheetsFor(int slope, int dirType, uint32_t first, uint32_t last);
// The terminal's cell position across the piece, unmirrored.
int TerminalAcross(int x, int y, uint32_t first, int dirType);
// The shadow band of a terminal cell.
int TerminalShadowBand(const TerminalSheets& sheets, int across, int dirType, int rotation);
// The deck frame of a terminal cell. A cell that runs level takes the frame of the end the slope
// climbs to (the last cell of a rising piece, the first of a falling one), which lies flat at the
// deck's height.
int TerminalDeckFrame(int x, int y, uint32_t first, uint32_t last, int dirType, int slope, int rotation,
                      int width, bool runsLevel = false);
// Whether a terminal cell runs level: it is the end the slope climbs to, or the cell beside it on that
// side stands as high (the part of a long span that lies on the deck, or the foot of a falling one).
bool TerminalCellRunsLevel(const ConnectionUnitClass* piece, int x, int y);

// The junction's frame (frame of the one-lane sheets, 2f + k of the two-lane ones).
int JunctionFrame(int shape, int rotation, int width, bool firstCorner);

// Where a ramp cell lies: 0 first slope, 1 crossing, 2 last slope, and the height it is drawn at.
struct RampPlace {
    int part;
    int height;
};
RampPlace RampCellPlace(int n, int i, int level);
// The slope frame of a ramp cell: its screen axis, whether the slope climbs towards the top of the
// screen, its lane across (mirrored), and whether it is the flat foot (height at or below 0).
int RampSlopeFrame(int axis, bool climbsUp, int lane, int height);

int RailJointFrame(int shape, int rotation);
int RailBranchFrame(int shape, int rotation, bool firstCell);
int CrossingFrame(int dirType, int rotation);

// Draws one cell of a connection; 1 when the piece is of one of the six kinds.
int DrawJointCell(ConnectionUnitClass* piece, int x, int y);
