// The building editor's view and the owner of the building being edited: a grid of module cells floor
// by floor with one ground layer under it, the height and offsets of each floor, the building's
// information record, a rectangular selection and a clipboard. Every editing command of the editor ends
// in one of its operations; building descriptions are read and written here too.
#pragma once

#include "ui/SurfaceWindow.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/ModuleEditTarget.h"

#include <cstdint>
#include <vector>

class ScrollBar;
struct MbeModuleRecord;
struct ModuleBuildingFile;

class MbeEditView : public SurfaceWindow, public ModuleEditTarget {
public:
    enum ViewFlag : uint16_t { kFloorBar = 1, kKeepsInfo = 2, kPassMoves = 4, kSiteMode = 8 };
    static constexpr uint16_t kFloorBarId = 11002;
    enum Axis { kAxisX = 1, kAxisY = 2, kAxisFloors = 4, kAxisFloorCount = 8 };
    enum Dirty { kDirtyAll = 10000, kDirtyNone = 10001, kDirtyAdd = 10002 };

    MbeEditView(int32_t left, int32_t top, int32_t right, int32_t bottom, int tileWidth, int tileHeight,
                int xCap, int yCap, int floorCap, uint16_t flags, uint32_t colour, Control* parent = nullptr,
                uint16_t id = 0);
    ~MbeEditView() override;

    // Cell fields.
    static int ModuleNumber(uint16_t cell) { return cell >> 5; }
    static int ZSwapMark(uint16_t cell) { return (cell >> 2) & 7; }
    static int Direction(uint16_t cell) { return cell & 3; }
    static uint16_t MakeCell(int number, int mark, int direction) {
        return static_cast<uint16_t>((number << 5) | ((mark & 7) << 2) | (direction & 3));
    }

    // Sizes and tables; a negative floor means CurrentFloor unless said otherwise.
    int GetSize(int axis) const;
    void SetSize(int axis, int n) override;
    // A negative floor addresses the ground layer.
    void SetCell(int x, int y, int floor, uint16_t value) override;
    // 0 outside the grid or the floors.
    uint16_t GetCell(int x, int y, int floor) const;
    uint16_t GetGround(int x, int y) const;
    void SetFloorInfo(int which, int value, int floor) override;
    void GetFloorOffsets(int* x, int* y, int floor) const;
    void SetFloorHeight(int height, int floor) override;
    int GetFloorHeight(int floor) const;
    void SetBaseHeight(int32_t b) override;
    void Clear(int keepFloors);

    // Editing.
    void PlaceModule(int x, int y, int floor, int module, int direction);
    void TurnModule(int x, int y, int floor, int n);
    void ShiftModuleNumbers(int d);
    void ToggleZSwap(int x, int y, int floor, int r);
    void PaintGround(int baseList, uint32_t value, int x, int y);
    void SetSelection(int left, int top, int right, int bottom);
    bool HasSelection() const { return Selection.left <= Selection.right; }
    void ClearSelection();
    int DeleteSelection(int firstFloor, int lastFloor);
    int CopySelection(int firstFloor, int lastFloor);
    int StartPaste(int flag);
    int Paste(int x, int y);
    int PasteFloorsNeeded();
    int InsertFloor(int k);
    void RemoveEmptyFloors();
    void TrimClipboard();
    void Shrink(int* x, int* y, int* floors);
    // 1 and the first column and row holding a module or ground; 0 for an empty building.
    int Measure(int* x, int* y) const;
    int IsEmpty() const;
    void ComputeSiteInfo(const char* name, int siteKind);

    // View state.
    void Rotate(int n, int redraw);
    void ResetRotation();
    int GetRotation(int which) const;
    void SetShowFullBuilding(int flag);
    void SetShowOffsets(int flag);
    void SetShowGround(int flag);
    void SetZoom(int z);
    void CenterView();
    void ModelToView(int x, int y, int* vx, int* vy) const;
    void ViewToModel(int vx, int vy, int* x, int* y) const;
    // 1 when the cell under the screen point lies in the grid; the floor is CurrentFloor.
    int ScreenToCell(int sx, int sy, int* x, int* y, int* floor);
    void BeginSelection(int sx, int sy);
    void TrackMouse(int sx, int sy);
    void EndSelection();
    void ScrollX(int n);
    void ScrollY(int n);
    int VisibleColumns() const;
    int VisibleHalfRows() const;
    void Invalidate(int kind, const RECT* rect);

    // Drawing. Screen points are in the view's own pixels; heights in pixels at zoom 1.
    static void CellToSlot(int vx, int vy, int* column, int* halfRow);
    static void SlotToCell(int column, int halfRow, int* vx, int* vy);
    // Corner 0 bottom, 1 top, 2 right, 3 left of the model cell's tile raised by the height.
    POINT CellToScreen(int x, int y, int height, int corner) const;
    // The pixel shift of the floor's offsets at the cell and the cell whose module shows there; false
    // when the offset leaves nothing to draw at the cell.
    bool FloorOffsetPixels(int x, int y, int floor, int* dx, int* dy, int* sourceX, int* sourceY) const;
    // Where the module of the cell is drawn, widened for the floor offsets; empty for no module.
    RECT ModuleRect(int x, int y, int floor, uint16_t cell) const;
    void Render();
    void DrawCells();
    void DrawModule(int x, int y, int floor, uint16_t cell, int dx, int dy);
    void DrawGroundCell(int x, int y, uint16_t cell);
    // A negative floor draws the frame at height 0.
    void DrawCellFrame(int x, int y, int floor, int colour);

    // Building descriptions. Save's floor range must lie in the floors when a selection is written; a
    // failed write leaves the old file and its errno in SaveError (0 for a range refused).
    int Save(const char* path, int selectionOnly, int firstFloor, int lastFloor);
    int SaveError = 0;
    int Load(const char* path, int* x, int* y, int* floors);
    int Import(const char* path);

    int OnCommand(WORD id, LPARAM value) override;
    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;

    bool InGrid(int x, int y) const;
    uint16_t FloorTopOf(int floor) const { return floor >= 0 && floor < Floors ? FloorTop[floor] : 0; }
    bool FloorHasModule(int floor) const;

    const int XCap, YCap, FloorCap;
    int X, Y, Floors;
    // FloorCap + 1 layers of XCap x YCap cells, the last the ground.
    std::vector<uint16_t> Cells;
    std::vector<uint16_t> FloorTop, OffsetX, OffsetY;
    int TileWidth, TileHeight;
    uint16_t Flags;
    uint32_t Colour;
    int EditRotation = 0;
    const MbeModuleRecord* Modules = nullptr;
    int ModuleCount = 0;
    int CurrentFloor = 0;
    int OriginX = 0, OriginY = 0;
    int Zoom = 1, ZoomDivisor = 1;
    int32_t BaseHeight = 0;
    BuildingInfo Info{};
    RECT Selection{};
    bool Dragging = false;
    int DragStartX = 0, DragStartY = 0, DragX = 0, DragY = 0;
    int HoverX = -1, HoverY = -1;
    int PasteArmed = 0;
    int ShowFullBuilding = 1, ShowOffsets = 1, ShowGround = 0;
    RECT DirtyRect{};
    RECT Clip{};
    // The floor bar's range and position.
    int FloorBarMax = 0, FloorBarPos = 0;
    // With flag 1: the bar that picks the current floor, the top floor at its top.
    ScrollBar* FloorBar = nullptr;
    // Site mode: 100 x 100 bytes, bit 0x10 marks the cells of the site.
    const uint8_t* SiteMask = nullptr;

    // The clipboard, in the orientation it was copied or imported in.
    bool HasClip = false;
    int ClipWidth = 0, ClipDepth = 0, ClipFloors = 0;
    std::vector<uint16_t> ClipCells; // ClipFloors + 1 layers, the last the ground
    std::vector<uint16_t> ClipTop, ClipOffsetX, ClipOffsetY;
    uint16_t& ClipCell(int layer, int i, int j) {
        return ClipCells[(static_cast<size_t>(layer) * ClipDepth + j) * ClipWidth + i];
    }

private:
    // Where output cell (i, j) of a w x h range written at rotation r reads from; sx, sy shift an
    // offset floor by one cell. False when that lies outside the range.
    static bool SourceOf(int r, int i, int j, int w, int h, int sx, int sy, int* x, int* y);
    uint16_t& At(int layer, int x, int y) {
        return Cells[(static_cast<size_t>(layer) * YCap + y) * XCap + x];
    }
    uint16_t At(int layer, int x, int y) const {
        return Cells[(static_cast<size_t>(layer) * YCap + y) * XCap + x];
    }
    int OwnHeight(int floor) const;
    // The top of the floor below, 0 for floor 0.
    int FloorBottom(int floor) const;
    void InvalidateModule(int x, int y, int floor, uint16_t before, uint16_t after);
    int GroundNeighbours(int x, int y, int (*value)(uint16_t)) const;
    bool ColumnHasModule(int x, int y) const;
    int ResolveFloor(int floor) const { return floor < 0 ? CurrentFloor : floor; }
    void ClearLayerRect(int layer, int x0, int y0, int x1, int y1);
    // Moves floors [k, Floors) one up; floor k is left empty with own height 0 and `ox`, `oy`.
    bool OpenFloor(int k, uint16_t ox, uint16_t oy);
    // Removes floor k; with `belowTakesTop` the floor below takes over its top, else the floors above
    // keep their own heights.
    void CloseFloor(int k, bool belowTakesTop);
    void FollowFloorCount();
    void SendFloorHeight();
    // The floor matching of a paste; with `cells` the clipboard floors are written too. Answers the floor
    // count reached, or -1 when the floor capacity stopped it.
    int PlacePasteFloors(int x, int y, bool cells);
    void PasteFloor(int clipFloor, int floor, int x, int y);
    // Reads the cells of the range into `out` turned to rotation r (the writer's traversal).
    void ReadRange(const RECT& range, int f0, int f1, int r, ModuleBuildingFile* out) const;
    void DropUnknownModules(ModuleBuildingFile* file, const char* path) const;
};
