// The shared description of one kind of building: footprint, pictures for the four directions,
// heights and the information record; the four concrete kinds (block, split, module, shell) draw it
// cell by cell, write it into the map cells and erase it again.
#pragma once

#include "host/DDraw.h"
#include "world/buildings/BuildingInfo.h"

#include <cstdint>
#include <cstdio>

class TextLabel;
class UnitBaseClass;

struct TilePointU16 {
    uint16_t x;
    uint16_t y;
};

class BuildingType {
public:
    enum Kind : uint32_t { Block = 1, Split = 2, Module = 3, Shell = 4 };
    // The largest footprint side any building file may give.
    static constexpr int kMaxSide = 64;

    explicit BuildingType(uint32_t kind);
    virtual ~BuildingType();
    BuildingType(const BuildingType&) = delete;
    BuildingType& operator=(const BuildingType&) = delete;

    // The city file's body of a custom building; 1 when it was read or written whole.
    virtual int Load(std::FILE* file);
    virtual int Save(std::FILE* file);
    // 1 drawn, -1 nothing on this cell, 0 no picture.
    virtual int DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel,
                         int direction, int stage);
    virtual void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit);
    virtual void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble);
    // A new off-screen surface with the whole picture, or none.
    virtual LPDIRECTDRAWSURFACE Draw2Surface(int direction);
    virtual int DrawStretched(LPDIRECTDRAWSURFACE target, const RECT* rect, int direction, DWORD flags);
    virtual int GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel);
    virtual void GetScreenRect(RECT* rect, int x, int y, int direction, int rotation, float scale);
    virtual int GetXSize(int direction);
    virtual int GetYSize(int direction);
    virtual int GetFloorCount();
    virtual int GetCellHeight(int x, int y, int flag);
    virtual int GetTopHeight();
    virtual void GetInfo(BuildingInfo* out, int mask);
    virtual void SetInfo(const BuildingInfo* in, int mask);
    virtual int IsEmptyAt(int x, int y, int height, int direction);
    virtual int IsCustomZone();
    virtual int IsPublic();
    // One byte per footprint cell of the turned footprint, row by row; the caller frees it (delete[]).
    virtual uint8_t* CreateMask(int direction);
    virtual void AddAnchorOffset(TilePointU16* point, int direction);
    virtual int RotatePoint(TilePointU16* out, int x, int y, int direction);
    virtual void ApplySurfaceAt(int x, int y, int anchorX, int anchorY, int direction);
    virtual int IsCustomBuilding();
    // A screen rectangle holding everything DrawCell paints for a finished building's cell in a walk
    // (empty when it paints nothing), from the cell's point at height 0; false when the kind cannot
    // bound it.
    virtual bool CellReach(const POINT& ground, int cellLevel, int unitLevel, int direction, RECT* out);

    uint32_t kind;
    int32_t XSize = 0;
    int32_t YSize = 0;
    int32_t count = 0;
    BuildingInfo info{};
    // The name the catalogue knows the type by (its file's stem, kept apart from other kinds' stems).
    char kindName[64] = {};
    // False when the type's file was missing or refused: such a type draws nothing.
    bool readOk = false;

protected:
    // Picks the construction-site and top kinds from the zone and capacity.
    void ChooseSiteKinds(int32_t* siteKind, int32_t* topKind) const;
    // k + 1 layers of the site kind on a cell under construction (k from the cell height and stage).
    void DrawSiteLayers(int cellX, int cellY, int cellLevel, int siteKind, int cellHeight, int stage);
};

// Where a cell of a footprint lies as the viewer sees it: on the left front edge (from the far left
// end to the front corner), on the right front edge, or behind them.
struct FrontCell {
    bool front = false; // on one of the two edges facing the viewer
    bool right = false; // on the right front edge, past the corner
    int index = 0;      // position along the front edges from the far left end; the corner is hh
    int hh = 0;         // extent of the left front edge - 1
    int ww = 0;         // extent of the right front edge - 1
};
// The footprint of w x h cells (turned extents) starting at (anchorX, anchorY), in the view rotation.
FrontCell FrontCellOf(int anchorX, int anchorY, int w, int h, int cellX, int cellY);

// A public building's cell is zoned as land use 4 with value 0, as the zoning tools write it.
struct _MapUnit;
void MarkPublicCell(_MapUnit* cell);

// The layer count a rising cell shows: the stage when the cell is at least that tall, else its height
// in floors of 39; -1 for a negative height.
int ConstructionLayers(int cellHeight, int stage);
// 1 / (0.5 x 2^level); -1 for the current zoom level.
double GetZoomScale(int level);
// Census bookkeeping of a building, station or port of the type; both answer 0.
int AppendBuilding(BuildingType* type);
int RemoveBuilding(BuildingType* type);
// The building direction of a unit that stands on the map through a building type.
int UnitDirection(UnitBaseClass* unit);

// The game screen's trace label; none until the game screen makes it.
extern TextLabel* DebugInfoLabel;
// Custom buildings made in a running game, kept with the city.
constexpr int kCustomBuildingSlots = 8000;
extern BuildingType* CustomBuildingTable[kCustomBuildingSlots];
