// The world map: the grid of cells, the view centre, the kind x rotation sprite catalogue and the
// projection between cells, view offsets, screen pixels and world units.
#pragma once

#include "host/DDraw.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "world/buildings/FootprintSprite.h"
#include "world/units/MapUnit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

class FileData;
class WayTypeBase;
class ConnectionKindBase;
class GeneralSlot;
class UnitBaseClass;
class DUnitBaseClass;

// The clipper of the scrolling redraw's clip lists; made by the front end.
extern LPDIRECTDRAWCLIPPER MapClipper;
// The shared blank mask of the catalogue (mask code 9), "Blank.bmp" loaded by the front end.
extern FileData* BlankMaskSprite;

// A move of the view centre in cells waiting for the next frame's map step; kNoScroll on both axes
// for none. The frame hands it to MapView::Redraw, which applies it and sets it back.
constexpr int32_t kNoScroll = -1000;
extern POINT PendingScroll;
// 1: every cell is outlined in its land-use colour.
extern int32_t ZoneMarkFlag;
// What stands above the ground is kept in the upper surface up to this zoom level.
constexpr int32_t UpperLayerLimit = 3;
// The index the upper surface is cleared to. The occlusion test of moving units takes it as "nothing
// stands here", so a car on open ground is never hidden by the clear colour; every pixel of a sprite
// drawn onto the upper surface is a keyed blit, so this index never comes from a picture.
constexpr uint8_t kUpperClearIndex = 0;

// The view offset from the diamond column d0 and half-row d1, and back; the column is taken so that
// the half-row's parity is never negative, so tiles of odd rows above the centre sit on the lattice.
inline void ViewToDiamond(int vx, int vy, int* d0, int* d1) {
    *d1 = vy - vx;
    *d0 = (vx + vy - (*d1 & 1)) / 2;
}
void SpanAroundCenter(int column, int halfRow, int* vx, int* vy);
// The four-way heading (0 +x, 1 +y, 2 -x, 3 -y) from one world point to another, -1 for none: the
// sector rule of the direction table for four directions, whose one border tangent is tan(pi / 4).
// Stands in for DirTanTable::QuantizeDirection until the direction geometry is in. The float
// differences are zero, of a sign or not a number just as the exact ones are. The ratio is taken, in
// double, only near the border: a side at most half or at least twice the other (both exact scalings)
// puts the rounded quotient on the same side of it as the exact one. Which way a car steps is spread
// evenly over the pool and known only late in its step, so the signs are joined as numbers rather
// than branched on.
inline int QuarterHeading(float x1, float y1, float x2, float y2) {
    static const double border = std::tan(3.1415926535 / 4);
    const float fx = x2 - x1, fe = y1 - y2;
    const double dx = static_cast<double>(x2) - x1, e = static_cast<double>(y1) - y2;
    const double adx = std::fabs(dx), ae = std::fabs(e);
    // The sides are compared only while finite: infinite ones are left to the quotient. Without the
    // guard the compiler puts back a branch on the smaller side.
    const int finite = ae < HUGE_VAL;
    const int small = finite & (adx <= 0.5 * ae), large = finite & (adx >= 2.0 * ae);
    int k = large;
    if (__builtin_expect(!(small | large), 0))
        k = std::fabs(dx / e) <= border ? 0 : 1;
    const int still = fx == 0.0f, ahead = fx > 0.0f;
    const int level = -still + (1 - still) * 2 * (1 - ahead);
    const int forward = fx >= 0.0f;
    const int turn = (forward & (fe > 0.0f)) | ((1 - forward) & (fe < 0.0f));
    const int i = 2 * (1 - forward) + (2 - k) + turn * (2 * k - 2);
    const int sloped = (i + 3) & 3;
    const int flat = fe == 0.0f;
    return sloped + flat * (level - sloped);
}
// The cell step of each QuarterHeading.
inline constexpr int kQuarterStep[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
void ViewOffsetToScreen(int vx, int vy, POINT* out);
// Neighbour masks and auto-tile indexes over the eight neighbours of a cell in ring order.
int NeighbourMask(int centre, const int* values);
int NeighbourTile(int centre, const int* values);
// The offset of the k-th neighbour (0..7) of the ring in the order of a view rotation.
void NeighbourRingOffset(int rotation, int k, int* dx, int* dy);
// 0 for any argument: the plot-size sub-group of a cell.
int ReturnZeroOneArg(int unused);

class MapView {
public:
    static constexpr int MaxSize = 1000;
    static constexpr int KindCount = 2048;
    static constexpr int FirstCatalogueKind = 1024;
    static constexpr int FirstOtherKind = 1408;
    static constexpr int OtherKindCount = 31;

    MapView();
    virtual ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Life cycle. Each builder refuses to run while cells exist and answers 1 when it made a map.
    int CreateFromPicture(const char* name);
    int CreateBlank(int width, int height);
    void Release();

    // Cells. Reads outside answer 0; SetUnit and SetMovers leave the check to their callers.
    _MapUnit* Cell(int x, int y) const {
        return cells && x >= 0 && y >= 0 && x < width && y < height ? &cells[y * width + x] : nullptr;
    }
    uintptr_t GetUnit(int x, int y) const {
        const _MapUnit* c = Cell(x, y);
        return c ? c->unit : 0;
    }
    uintptr_t QueryUnit(int x, int y) const { return GetUnit(x, y); }
    void SetUnit(int x, int y, uintptr_t word) {
        const int index = y * width + x;
        cells[index].unit = word;
        unitClasses[static_cast<size_t>(index)] = ClassOfUnit(word);
    }
    // The kind of each cell's unit word, one byte a cell by index y * width + x, so that a walk over
    // many cells (the overview at its free scale) finds the roads and the objects without reading the
    // cells. Whoever writes a unit word other than through SetUnit calls NoteUnit with the cell's index.
    enum UnitClass : uint8_t { kNoUnit = 0, kRoadCode = 1, kOtherCode = 2, kUnitObject = 3 };
    static uint8_t ClassOfUnit(uintptr_t word) {
        return word == 0          ? kNoUnit
               : IsCellCode(word) ? ((word & 0x4000) ? kRoadCode : kOtherCode)
                                  : kUnitObject;
    }
    void NoteUnit(int index) { unitClasses[static_cast<size_t>(index)] = ClassOfUnit(cells[index].unit); }
    void NoteUnitAt(const _MapUnit* cell) { NoteUnit(static_cast<int>(cell - cells)); }
    const uint8_t* UnitClasses() const { return unitClasses.data(); }
    // Takes every class from its cell again, after writers that went round NoteUnit (a whole map read).
    void NoteAllUnits();
    // Whether every cell's class is that of its word.
    bool UnitClassesHold() const;
    DUnitBaseClass* GetMovers(int x, int y) const {
        const _MapUnit* c = Cell(x, y);
        return c ? c->movers : nullptr;
    }
    void SetMovers(int x, int y, DUnitBaseClass* mover) { cells[y * width + x].movers = mover; }
    void AddMover(int x, int y, DUnitBaseClass* mover);
    void RemoveMover(int x, int y, DUnitBaseClass* mover);
    // 1 when another mover on the cell, or on the next cell in the mover's heading towards (a, b),
    // blocks it from reaching (a, b, c).
    int CheckCollision(int x, int y, DUnitBaseClass* mover, float a, float b, float c) const;
    void SetDevelopState(int x, int y, int state, int wait);
    int HasAccidentInRect(uint32_t corner1, uint32_t corner2) const;

    // Kinds of a unit word.
    static bool IsCellCode(uintptr_t word) { return word < 0x10000; }
    static int UnitKind(uintptr_t word);
    int GetUnitKind(int x, int y) const;
    static int UnitKindEx(uintptr_t word) {
        return word == 0 ? 0 : (!IsCellCode(word) ? 1 : ((word & 0x4000) ? 3 : 2));
    }
    int GetUnitKindEx(int x, int y) const { return UnitKindEx(GetUnit(x, y)); }
    static int UnitCode(uintptr_t word, uint32_t* code);
    // UnitCode of a word that is a cell code: 3 a way code, 4 a crossing, else 0.
    static int CellCodeKind(uintptr_t word, uint32_t* code) {
        const uint32_t family = word & 0xC000;
        if (family != 0x4000 && family != 0xC000)
            return 0;
        if (code)
            *code = static_cast<uint32_t>(word);
        return family == 0x4000 ? 3 : 4;
    }
    // A cell code is answered here; the vehicles ask it of every cell they scan.
    int GetCode(int x, int y, uint32_t* code) const {
        const uintptr_t word = GetUnit(x, y);
        return IsCellCode(word) ? CellCodeKind(word, code) : UnitCode(word, code);
    }
    int FindUnitAtLevel(int x, int y, int level, uintptr_t* out) const;
    // 1 when the road cell at (x, y) (a way code, or the first entry a node holds) is open toward
    // direction 0..3 (0 -y, 1 +x, 2 +y, 3 -x) by its open-end flags.
    int PieceConnects(int x, int y, int direction) const;
    static bool NeedsObjectPass(uintptr_t word, int landUse, int terrainKind);

    // Cell-code writers: the code goes to the buffer and to the cell of the index when it is a cell.
    void SetFamily0Code(uint32_t* buffer, int rotation, int kind, int index);
    void SetFamily4000Code(uint32_t* buffer, int axis, int variantFactor, int roadWidth, int position,
                           int index);
    void SetFamilyC000Code(uint32_t* buffer, int rotation, int codeClass, int size1, int size2, int pos1,
                           int pos2, int index);
    void SetFamily8000Code(uint32_t* buffer, int variant, int index);
    void SetRandom8000Code(int x, int y, int variant);

    // Repair after a city is loaded.
    void ReviseMapError();
    void ReviseCell(int index);
    int PickBuildingKind(const _MapUnit* cell, int* firstKind, int* count) const;

    // Projection.
    void CellToView(POINT* point) const;
    void ViewToCell(POINT* point) const;
    void SlotToCell(int column, int halfRow, int* x, int* y) const;
    void ViewToScreen(int vx, int vy, int height, POINT* out, int corner) const;
    void CellToScreen(int x, int y, int height, POINT* out, int corner) const;
    void GetViewOrigin(POINT* out) const;
    void ScreenToView(int sx, int sy, POINT* out) const;
    void ScreenToCell(int sx, int sy, POINT* out) const;
    void CellToWorld(int x, int y, float* wx, float* wy, int32_t* height) const;
    void WorldToCell(float wx, float wy, int* x, int* y, int32_t* height) const;
    void ScreenToWorld(int sx, int sy, float* wx, float* wy) const;
    void WorldToScreen(float wx, float wy, float height, POINT* out) const;
    void WorldToView(float wx, float wy, float* a, float* b) const;

    // View state used by the projection; bad values from a file are refused with a log line.
    void SetViewCenter(int x, int y);
    static int SetZoomLevel(int level);
    static int SetRotation(int rotation);
    // True while ZoomLevel, ZoomDivisor and ViewRotation are values the tables are made for.
    static bool ProjectionValid();
    // The build cursor: a building type (BuildingType) placed in direction `mode` 0..3, or for mode 4 and
    // above a station entry with track layouts (StationTypeBase) in direction mode - 4, whose building
    // type the previews then show. Answers the new mask, or for a station the building type shown;
    // none without an object.
    void* SetCursorObject(void* object, int mode);

    // Rectangle tools. A rectangle comes as two corner cells in any order; ClipRect orders them so
    // the first holds the minima and clamps both to the map.
    void ClipRect(POINT* first, POINT* second) const;
    void SetTerrainRect(int kind, int x1, int y1, int x2, int y2, int force);
    void SetLayerRect(int kind, int x1, int y1, int x2, int y2, int sub, int extra);
    // Zones one cell; land use 0 clears it and 4 claims it for a way.
    void SetCellInfo(int x, int y, int landUse, int zoneValue);
    void SetInfoRect(int x1, int y1, int x2, int y2, int landUse, int zoneValue);
    void ClearCellInfo(int x, int y, int all);
    void ClearInfoFootprint(UnitBaseClass* unit);
    // The connected area of a special zone (land use 5 and above) around a cell, as a new 100 x 100
    // mask the caller frees with delete[]: bit 0x10 marks the area's cells, the area's top-left cell
    // at column 0, row 0. Fills TheAreaSelection. None for a cell outside or of land use 4 or less.
    uint8_t* SelectConnectedArea(int x, int y);
    // Where a bridge of `width` lanes over the water at (x, y) would start and end; both are (x, y)
    // on land, or when no direction reaches ground inside the map.
    void FindBridgeSpan(int x, int y, int width, POINT* start, POINT* end) const;

    // Area removal. A removal mode is {class mask, level}: mask bits kRemove*; level kEveryLevel takes
    // ways of every level, another value only ways of that level (and for buildings selects by state).
    struct RemovalMode {
        uint8_t mask = 0;
        uint8_t level = 0;
    };
    static constexpr uint8_t kRemoveBuildings = 1; // buildings, stations, ports and single-unit codes
    static constexpr uint8_t kRemoveOneLane = 2;   // ground roads, crossings, one-lane expressways
    static constexpr uint8_t kRemoveRail = 4;      // railway sections, rail bridges, rail joints
    static constexpr uint8_t kRemoveTwoLane = 8;   // two-lane ways
    static constexpr uint8_t kRemoveBridges = 16;
    static constexpr uint8_t kEveryLevel = 4;
    // Sides of a cell as RepairCrossing takes them.
    static constexpr int kSideWest = 0;  // towards smaller x
    static constexpr int kSideEast = 1;  // towards larger x
    static constexpr int kSideNorth = 2; // towards smaller y
    static constexpr int kSideSouth = 3; // towards larger y
    // The mode of a tool class 0..4, or for class 5 of whatever stands at (x, y); 0 when there is none.
    int PieceClassKind(int pieceClass, int x, int y, RemovalMode* mode) const;
    // The mode that removes what a cell word holds (the last entry of a node chain); 0 for nothing or a
    // ruin.
    static int ClassifyPieceChain(uintptr_t word, RemovalMode* mode);
    // Removes the single unit, ruin, road or crossing code at (x, y) over the road's whole width or the
    // crossing's whole rectangle, then repairs crossings beyond the cut ends at the rectangle's edges.
    void RemovePieceFootprint(int x, int y, RemovalMode mode, int ruin, POINT low, POINT high);
    // 1 when the crossing at (x, y) still joins something on `side`; otherwise its cells become the
    // road of the other axis and 0 is answered (0 also when there is no crossing).
    int RepairCrossing(int x, int y, int side);
    // Removes or cuts one map unit met in the rectangle low..high (corners ordered).
    void RebuildSectionsAfterRemove(UnitBaseClass* unit, RemovalMode mode, POINT low, POINT high, int ruin);
    // 1 when the connection's height at either end of its area is the level.
    static int ObjectEndMatches(class ConnectionUnitClass* connection, int level);

    // Terrain object catalogue.
    void LoadSingleUnits();
    int LoadUnitSprites(std::FILE* pack, int kind, int rotation, int count);
    int LoadModules();
    int LoadOtherUnits();
    void ReleaseSingleUnits();
    void BuildVariantTable(int count);
    // The sprite of a kind and rotation; none for a kind or rotation outside the tables.
    FileData* GetKindSprite(int kind, int rotation) const;
    FileData* GetKindMask(int kind, int rotation) const;

    // Drawing of cell codes and auto-tiles.
    void DrawCode(int x, int y, int height, uintptr_t word, int lift);
    int DrawSingleUnit(int x, int y, int height, int kind, int rotation, int lift, int dx, int dy);
    void DrawFamily4000Code(int x, int y, int height, uint32_t code);
    void DrawFamily8000Code(int x, int y, int height, uint32_t code, int lift);
    void DrawFamilyC000Code(int x, int y, int height, uint32_t code);
    int GetTerrainTile(int x, int y, int mode) const;
    int GetLayerTile(int x, int y) const;
    int GetLayerNeighbourMask(int x, int y) const;
    bool IsLayerSolid(int x, int y) const;
    // View: centre, scrolling, zoom and rotation. Steps other than +1 and -1 are ignored, as is any
    // step while the projection state is not one the tables are made for.
    void MoveViewCenter(int dx, int dy);
    void EdgeScroll(int direction, int step);
    void EdgeScrollVector(int direction, int step, int32_t* dx, int32_t* dy) const;
    // The edge-scroll and rotation distance in cells for the screen width and zoom.
    static int ScreenCells();
    int Zoom(int step);
    int Rotate(int step);
    int GetGroundHeight(int x, int y, int unused) const;
    // Writes a cell's ground height (0..63) and keeps HeightBound; every height is written here, so the
    // redraw knows how far raised cells below the screen can reach up into it.
    void SetGroundHeight(int x, int y, int height);
    // The slot rows below the screen the walk visits: enough for a cell at HeightBound holding the
    // tallest object to reach up into the screen. A slot row is 16 pixels at zoom 1, and pictures
    // shrink with the rows, so the count holds at every zoom.
    int ExtraSlotRows() const;
    void ClipRect(int32_t* first, int32_t* second) const;
    int GetObjectScreenPos(int x, int y, RECT* out) const;

    // The map redraw: the whole view, a dirty rectangle, or after a scroll only the exposed strips.
    int Redraw(int dx, int dy, const RECT* dirty, int notify);
    // Repaints the cells in front of the cell rectangle inside the screen rectangle (after an effect).
    int RedrawRect(const RECT* screen, const RECT* cells);
    // The whole view centred on a cell, rendered into the target (photos).
    int RenderToSurface(int x, int y, LPDIRECTDRAWSURFACE target);
    void DrawTerrainTile(int x, int y, int index, int sx, int sy);
    void DrawOverlaySprite(int kind, int tile, int sx, int sy);
    // The zone mark of a cell whose point at its own height is already known.
    void DrawZoneOutline(int x, int y, const POINT& point);
    void DrawCellOutline(SurfaceBits* bits, int x, int y, int colour);
    // The same outline from the cell's point at its height, as CellToScreen gives it: the corners are
    // that point plus the tile's offsets wherever the view's origin falls on whole pixels.
    void DrawCellOutlineAt(SurfaceBits* bits, int x, int y, const POINT& point, int colour);
    // The screen corners (bottom, left, top, right as x, y pairs) of a cell's diamond at its height,
    // worked out whole or from its point as the two outlines above take them.
    void CellCorners(int x, int y, int32_t* points);
    void CellCornersAt(int x, int y, const POINT& point, int32_t* points);
    void DrawMarkers(int x, int y, int height, int value);
    void DrawUnitNames(const class GeneralSlot& units);
    // The value an information mode shows for a cell of the given vitality (its byte in the plane);
    // signedByte15 reads mode 5 as RedrawRect does.
    static int InfoValue(const _MapUnit& cell, uint8_t vitality, int mode, bool signedByte15);

    // Build previews: each marks the cells a tool would take on the back buffer, adds up what it
    // would cost into BuildCost and answers 1 when the tool may build, 0 when a cell was refused
    // (mark 236). Previews never change the map. A way type or connection kind left out is the
    // expressway or the terminal kind.
    void DrawCellArrow(SurfaceBits* bits, int x, int y, int side);
    void DrawAreaOutline(int x1, int y1, int x2, int y2, int side);
    void DrawRadiusMarks(SurfaceBits* bits, int cx, int cy, int radius, int innerRadius);
    int PreviewLine(int x1, int y1, int x2, int y2, int width, int level, int diagonal, WayTypeBase* way);
    int PreviewWayLine(int x1, int y1, int x2, int y2, int width, int level, int check,
                       WayTypeBase* way = nullptr);
    int PreviewDiagonalLine(int x1, int y1, int x2, int y2, int width, int level, int check, int dirType,
                            WayTypeBase* way = nullptr);
    int PreviewRoadLine(int x, int y, ConnectionKindBase* kind);
    int PreviewPlacement(int x1, int y1, int x2, int y2);
    int PreviewArea(int x1, int y1, int x2, int y2, WayTypeBase* bridge);
    // The map query of the game screen: the cell's node list on the debug label, the unit's area and
    // its service radius. Answers UnitKind of the cell's word.
    int DumpNodes(int x, int y);
    int ShowBuildingRadius(UnitBaseClass* unit);
    int ShowStationRadius(UnitBaseClass* unit);
    int ShowTerminalRadius(UnitBaseClass* unit);
    // Ground roads: a road of the rectangle along x (axis 2) or y (axis 1), -1 for the rectangle's
    // own direction; one road cell; a crossing of two road codes meeting at a cell.
    int PlacePiece(int x1, int y1, int x2, int y2, int axis);
    void PlaceRoadCell(int x, int y, int axis, int roadWidth, int position, int variantFactor);
    void MakeCrossing(int x, int y, uint32_t codeA, uint32_t codeB);
    void WriteRoadCode(int x, int y, uint32_t code);
    // Every cell a preview outlines, with its mark, while set (the game screen's counts, the tests).
    struct PreviewMark {
        int16_t x;
        int16_t y;
        uint8_t mark;
    };
    std::vector<PreviewMark>* previewMarks = nullptr;
    // Bytes of cursorMask, which the previews never read past.
    int32_t cursorMaskSize = 0;
    // 1: the building preview shows the service radius of what is placed (the PreRangeFlag option).
    int32_t previewRangeFlag = 1;

    void SetScrollClipList(int dx, int dy);
    void SetClipRect(const RECT* rect);
    void GetPreservedRect(RECT* out, int dx, int dy) const;

    int32_t width = 0;
    int32_t height = 0;
    int32_t originX = -32;
    int32_t originY = -16;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t RedrawMode = 0;
    // The highest ground height of any cell: 0 for a new map, raised by SetGroundHeight.
    int32_t HeightBound = 0;
    // How far above its cell's point a cell's drawing may reach at zoom 1: the tallest building picture
    // (352 rows) less its ground diamond, with room to spare.
    static constexpr int kObjectReach = 400;
    float centerWorldX = 0.0f;
    float centerWorldY = 0.0f;
    float worldWidth = 0.0f;
    float worldHeight = 0.0f;
    RECT mapRect{0, 0, 0, 0};
    _MapUnit* cells = nullptr;
    // The cells' vitality (cell byte 15, a signed byte), indexed as cells and sized, made and freed with
    // them: the matching's fills change nothing else of a tile, and in a plane of its own a sweep's
    // writes stay off the 32-byte records.
    uint8_t* vitality = nullptr;
    uint8_t& Vitality(const _MapUnit* cell) const { return vitality[cell - cells]; }
    std::vector<uint8_t> unitClasses; // see NoteUnit
    SurfaceBits lowerBits;
    FileData* sprites[KindCount][4] = {};
    FileData* masks[KindCount][4] = {};
    uint32_t ownership[KindCount][4] = {};
    uint16_t kindFlags[KindCount - FirstCatalogueKind] = {};
    int16_t variantTable[9][256] = {};
    LPDIRECTDRAWSURFACE thumbnail = nullptr;
    int32_t loadedCount = 0;
    int32_t cursorMode = 0;
    uint8_t* cursorMask = nullptr;
    void* cursorObject = nullptr;
    int32_t InfoViewMode = 0; // 0, or 1..15: an information value of each cell shown as a pillar
    // The name tags over stations, airports and custom buildings; the game screen sets it with the
    // option of the same name.
    int32_t UnitNameFlag = 0;
    // The font of name tags below zoom level 1 (the front end's tip font); the interface font when none.
    HFONT tagFont = nullptr;

    // The map sheets of the redraw (master pack entries), loaded by the game screen.
    struct Sheets {
        FileData* land = nullptr;      // "land1.bmp": terrain kind 1
        FileData* field = nullptr;     // "field1.bmp": terrain kind 2
        FileData* water = nullptr;     // "water1.bmp": terrain kind 3, layer 7
        FileData* green = nullptr;     // "green3.bmp": layer 3
        FileData* stone = nullptr;     // "stone.bmp": layers 1 and 2, base
        FileData* bound = nullptr;     // "bound1.bmp": layer 1, edges
        FileData* roadTrees = nullptr; // "行道樹3a.bmp": layer 4, overlay kind 1
        FileData* palms = nullptr;     // "椰子樹.bmp": overlay kind 2
        FileData* pillar = nullptr;    // "小圓柱01.bmp": information pillar
        FileData* pillarCap = nullptr; // "小圓柱Mask.bmp": its cap, keyed on 236
    } sheets;

    // The surfaces the cell codes are drawn on; the game screen's map surfaces by default.
    LPDIRECTDRAWSURFACE lowerSurface = nullptr;
    LPDIRECTDRAWSURFACE upperSurface = nullptr;
    // The way, ruin and crossing sheets ("road52.bmp", "road52(mask).bmp", "廢墟.bmp", "crossroad.bmp",
    // "crossmask.bmp"), loaded by the game screen.
    FileData* roadSprite = nullptr;
    FileData* roadMask = nullptr;
    FileData* ruinSprite = nullptr;
    FileData* crossSprite = nullptr;
    FileData* crossMask = nullptr;

    // The surfaces drawing goes to: the ones set above, else the game screen's map surfaces.
    LPDIRECTDRAWSURFACE Lower() const;
    LPDIRECTDRAWSURFACE Upper() const;

private:
    enum class Walk { Full, Front, Photo };
    void PaintWalk(Walk walk, const RECT* cellRect, int c0, int c1, int r0, int r1, class GeneralSlot* named);
    // groundFar: the cell's ground, layers and outline cannot reach a writable pixel. sinking: a
    // sinking building's grid runs, whose cells add drawing of their own.
    void PaintCell(Walk walk, int x, int y, class GeneralSlot* named, bool groundFar, bool sinking);
    void PaintGround(Walk walk, int x, int y, const POINT& pt, class UnitBaseClass* unit);
    void AddNamed(class GeneralSlot* named, uintptr_t word);
    // True when AddNamed could list the unit in this walk's tags.
    bool MayBeNamed(const class GeneralSlot* named, class UnitBaseClass* unit) const;
    // An outline through the corners bottom, left, top and right, clipped as the redraw clips.
    void DrawOutlinePoints(SurfaceBits* bits, const int32_t* points, int colour);
    LPDIRECTDRAWSURFACE markerScratch = nullptr;

    int AllocateCells(int w, int h);
    void FinishBuild();
    void ClearCursor();
    void SetCodeAt(uint32_t* buffer, uint32_t code, int index);
    int RingTile(int x, int y, int rotation, int (*value)(const _MapUnit&)) const;
    void SetClipList(const RECT* rects, int count);
};

// The projection's inner steps, inline: the redraw asks them for every cell it paints.
inline void MapView::CellToView(POINT* p) const {
    const int x = p->x, y = p->y, cx = centerX, cy = centerY;
    switch (ViewRotation) {
    case 0:
        *p = POINT{x - cx, y - cy};
        break;
    case 1:
        *p = POINT{cy - y, x - cx};
        break;
    case 2:
        *p = POINT{cx - x, cy - y};
        break;
    case 3:
        *p = POINT{y - cy, cx - x};
        break;
    default:
        break;
    }
}

inline void MapView::ViewToScreen(int vx, int vy, int h, POINT* out, int corner) const {
    int d0, d1;
    ViewToDiamond(vx, vy, &d0, &d1);
    const TileMetricsRecord& m = TileMetrics;
    int ox = 0, oy = 0;
    switch (corner) {
    case 0:
        ox = m.halfWidth, oy = m.half;
        break;
    case 1:
        ox = m.halfWidth, oy = 0;
        break;
    case 2:
        ox = m.width, oy = m.quarter;
        break;
    case 3:
        ox = 0, oy = m.quarter;
        break;
    default:
        break;
    }
    const int x = static_cast<int>(d0 * m.width + (d1 & 1) * m.half + originX * ZoomScale + ox);
    int y = static_cast<int>(d1 * m.quarter + originY * ZoomScale + oy);
    y = static_cast<int>(y - 8 * h * ZoomScale);
    *out = POINT{x, y};
}

inline void MapView::CellToScreen(int x, int y, int h, POINT* out, int corner) const {
    POINT p{x, y};
    CellToView(&p);
    ViewToScreen(p.x, p.y, h, out, corner);
}

extern MapView TheMapView;

// Takes the class of a cell's unit word again when it goes out of scope, for a function of the map
// that writes the word on many paths.
struct UnitClassNote {
    _MapUnit* cell;
    ~UnitClassNote() { TheMapView.NoteUnitAt(cell); }
};

// The construction cost of the last preview and the running cost of what it places.
struct BuildCostRecord {
    uint32_t cost = 0;
    uint32_t running = 0;
};
extern BuildCostRecord BuildCost;
// The game screen's tool state and the road kind (0 to 4) of its road tool; the cost reads both.
extern uint16_t CommandState;
extern uint32_t SelectedRoadKind;
// The tariff: way pieces by road kind and level (1..14), ramps and joints (15 road, 16 rail), the
// water multiplier (17) and the ground work of the tools (18..20).
inline constexpr uint16_t kBuildTariff[21] = {0,   10,  100, 150, 200, 20,  80, 120, 160, 120, 240,
                                              360, 480, 60,  500, 200, 250, 5,  50,  10,  20};
void ResetBuildCost();
// Adds one cell by cost class (0 and 1 way pieces, 2 bridge lanes, 3 ramps and joints, 4 ground
// work) and answers the construction cost so far; nothing for a cell outside the map.
uint32_t AddBuildCost(int x, int y, int width, int level, int costClass, const WayTypeBase* object);

// The last area SelectConnectedArea chose: its size and where its start cell lies in the mask.
struct AreaSelection {
    int32_t width;
    int32_t height;
    int32_t column;
    int32_t row;
};
extern AreaSelection TheAreaSelection;

// The two dust overlays of the construction grid, one cell each with ten frames in a row; the game
// screen gives them their sheets ("exptest05.bmp" and "exptest06.bmp") through SetConstructOverlays.
extern FootprintSprite ConstructOverlays[2];
void SetConstructOverlays(FileData* first, FileData* second);
// The dust frame over a cell of the construction grid, on the lower map surface; nothing for a cell
// outside the grid or one whose animation does not play. Drawn after the cell's own picture.
void DrawConstructCell(int x, int y);

// Clears one class of things (the piece class of PieceClassKind) from a rectangle of cells, cutting
// the ways that reach out of it and leaving ruins with `ruin` 1. Cells under an incident are skipped.
// Charges BuildCost afresh: only bridges cost anything to demolish.
void RemoveNode(int x1, int y1, int x2, int y2, int pieceClass, int ruin);

class WayTypeBase;
// What area removal asks of the network and the development, which the map cannot reach. Each seam
// is empty until its owner sets it; an empty seam does nothing.
struct RemovalSeams {
    // Filled by the railways: lays a ground railway over x1..x2, y1..y2 (a removed level crossing).
    void (*layRailway)(int x1, int y1, int x2, int y2, int dirType) = nullptr;
    // Filled by the bridges: the construction and running prices per cell and the width of a bridge
    // way; 0 when the way is no bridge.
    int (*bridgePrices)(WayTypeBase* way, int* build, int* running, int* width) = nullptr;
    // Filled by the development: the road proximity over a rectangle after roads went.
    void (*calcRoadProximity)(int x1, int y1, int x2, int y2) = nullptr;
};
extern RemovalSeams TheRemovalSeams;
