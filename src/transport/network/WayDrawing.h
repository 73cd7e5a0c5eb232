// The drawing of the expressway, the railway and the high-speed railway: which frames of the way
// sheets make a cell's piece, where their bands lie, the pillar test, and the painting of one part
// onto the two map surfaces (the frame below, its level-coded mask above, the shadow on the ground).
// The frame choices are plain functions of the piece and the view so that they can be checked
// without a surface.
#pragma once

#include "host/DDraw.h"

#include <cstdint>

class SectionUnitClass;
class UnitBaseClass;

// Where frame `frame` of a sheet lies: its top row and its height (the frame ends one row before the
// next band). Sheets without a table of their own are one band of 32 rows. False for a frame past the
// sheet's last band.
bool WayBand(int sheet, int frame, int* top, int* rows);
// The screen direction (1, 2 straight; 3, 4 diagonal) of a piece of direction type 1..4 in a view
// rotation; 0 for a direction type outside 1..4.
int ScreenDirection(int dirType, int rotation);
// Pixels a part at `level` with an extra lift is raised by at the current zoom.
int LiftPixels(int level, int extra);

// The expressway's lane index mirrored for the view rotation (w lanes).
int MirrorLaneIndex(int index, int dirType, int lanes, int rotation);
// The expressway's deck frame for a screen direction, lane count and (mirrored) lane index; -1 when
// the index is not one of the piece's.
int ExpresswayFrame(int screenDir, int lanes, int index);
// The railway's frame for a screen direction and diagonal lane index (-1, 0, 1).
int RailwayFrame(int screenDir, int index);
// The railway's diagonal lane index at a cell, negated for the rotations that mirror it.
int RailLaneIndex(int x, int y, uint32_t first, uint32_t last, int dirType, int rotation);

// The pillar flag of an elevated piece's cell: 0 none, 1 on land, 2 standing in water. `index` is the
// lane index as the frame tables count it, unmirrored (0 on straight pieces); `self` is left out when
// looking for a lower unit in the cell.
int PillarAt(int x, int y, int dirType, int index, int level, const UnitBaseClass* self);

// The shadow an elevated section throws on its cell: the sheet and its 64 x 32 source rectangle;
// kNoMapSprite when it throws none (a piece at ground level, or a way without a shadow sheet).
int WayShadowSprite(const SectionUnitClass* section, int x, int y, RECT* out);

// Paints one part: the frame onto the lower map surface, lifted; its mask frame (or the frame itself
// when `maskSheet` is -1) onto the upper surface, level-coded above level 0; `recolourCap` caps the
// level code. A frame's bottom row is the bottom row of the cell's tile box, lifted.
void DrawWayPart(const POINT& at, int sheet, int maskSheet, int frame, int level, int extraLift,
                 int recolourCap = 127);
// Draws a shadow frame on the ground at the point; on the upper surface too when `upper` is set. When
// `other` (a sprite and rectangle of a second shadow on the cell) is given the two are combined,
// keeping only the pixels they agree on.
void DrawWayShadow(const POINT& at, int sheet, const RECT& rect, bool upper, int otherSheet = -1,
                   const RECT* otherRect = nullptr);
// The second elevated unit's shadow on a cell (other than `self`), for the combination; kNoMapSprite
// when there is none.
int OtherShadowAt(int x, int y, const UnitBaseClass* self, RECT* out);

// The three ways' drawing of a cell of a section at the cell's ground height.
void DrawExpresswayCell(SectionUnitClass* section, int x, int y, int height);
void DrawRailwayCell(SectionUnitClass* section, int x, int y, int height);
// The railway's stack of parts at a screen point (`DrawStack`): ground rail at level 0; above it the
// pillar (when `pillar` is at least 1 and the index 0), the pier cap and the elevated rail.
void DrawRailStack(const POINT& at, int index, int level, int screenDir, int pillar);
// The high-speed railway's stack: straight pieces at level 2 only.
void DrawHighSpeedStack(const POINT& at, int index, int level, int screenDir, int pillar);

// Draws a section or connection standing in a cell from the way sheets; 1 when it did, 0 for a unit
// it leaves to its own way type or kind (bridges, or no way at all).
int DrawWayPiece(UnitBaseClass* piece, int x, int y, int height);
// Sets the map redraw's way seam to DrawWayPiece; the scratch surface is made on first use and let go
// by ReleaseWayDrawing.
void InstallWayDrawing();
void ReleaseWayDrawing();
