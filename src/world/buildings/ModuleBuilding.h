// A building assembled from floors of module cells (kinds of the terrain object catalogue), read from
// a building description (".mdl" in "Description") or from a custom building of the city file; each
// footprint cell may carry a ground value laid into the map tile beneath it.
#pragma once

#include "platform/memory/Pool.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/ModuleBuildingFile.h"
#include "world/buildings/ModuleEditTarget.h"

#include <cstddef>

class ModuleBuilding : public BuildingType {
public:
    static constexpr int kMaxFloors = 64;
    // A module building is as wide as the editor's grid, wider than the catalogue's other kinds.
    static constexpr int kMaxSide = ModuleBuildingFile::kMaxSide;

    // Reads "<folder>\<name>.mdl" ("Description" when no folder is given); a missing or malformed
    // description leaves a building without arrays that draws nothing.
    ModuleBuilding(const char* name, const char* folder, int custom);
    // The custom-building body of a city file; Load tells whether it was read whole.
    ModuleBuilding(std::FILE* file, int version, int custom);
    static ModuleBuilding* New(const char* name, const char* folder = nullptr, int custom = 0) {
        return new ModuleBuilding(name, folder, custom);
    }
    ~ModuleBuilding() override;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int Load(std::FILE* file) override;
    int Save(std::FILE* file) override;
    int DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel, int direction,
                 int stage) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override;
    LPDIRECTDRAWSURFACE Draw2Surface(int direction) override;
    int GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel) override;
    int GetFloorCount() override;
    int GetCellHeight(int x, int y, int flag) override;
    int GetTopHeight() override;
    int IsEmptyAt(int x, int y, int height, int direction) override;
    uint8_t* CreateMask(int direction) override;
    void AddAnchorOffset(TilePointU16* point, int direction) override;
    void ApplySurfaceAt(int x, int y, int anchorX, int anchorY, int direction) override;
    int IsCustomBuilding() override;

    int GetConstructingHeight(int x, int y, int stage);
    // Opens the building in the editor: floor count, each floor's height and offsets, every module cell
    // and ground cell, and the base height. The view's X and Y are the caller's (the site it edits).
    void ExportToEditView(ModuleEditTarget* view, int xOffset = 0, int yOffset = 0) const;
    // The first module cell found at (x, y) on any floor, bottom floor first, shifted floors included.
    uint16_t ModuleAt(int x, int y) const;
    // Whether floor `floor` draws a module on building cell (bx, by) in view direction r, which cell it
    // names and its pixel offset at the zoom scale.
    int FloorShift(int bx, int by, int floor, int r, double scale, int* index, int* dx, int* dy) const;
    uint16_t CellAt(int floor, int x, int y) const { return cells[floor * cellsPerFloor + y * XSize + x]; }
    uint16_t GroundAt(int x, int y) const { return ground[y * XSize + x]; }

    // The sinking animation of a removed building over a screen rectangle.
    void PrimeSinkGrid(int x, int y, int w, int h, int direction);
    // Steps the grid until it has sunk; one frame (redraw, present, device poll) each step. Answers the
    // number of steps.
    static int PlaySinkAnimation(const RECT& screen);

    uint16_t* cells = nullptr;
    uint16_t* ground = nullptr;
    uint16_t* floorBase = nullptr;
    uint16_t* floorShift = nullptr;
    uint16_t anchor[2] = {0, 0};
    int16_t topCell[2] = {-1, -1};
    int16_t topNeighbour[2] = {-1, -1};
    int32_t floors = 0;
    int32_t cellsPerFloor = 0;
    int32_t baseHeight = 0;
    int32_t siteKind = 0;
    int32_t topKind = 0;
    int32_t topSide = 0;
    int32_t custom = 0;

private:
    bool ReadDescription(std::FILE* file, const char* path);
    bool Allocate();
    void FreeArrays();
    void Finish();
    void FindAnchor();
    int FindTopCell();
    void DrawTopKind(int cellX, int cellY, int cellLevel, int bx, int by, int stage, int direction);
    bool HasContent(int bx, int by) const;
};

// One frame of the sinking animation: redraws the rectangle of the map, shows it and polls the devices.
// Set by the game screen; none draws nothing (the grid still sinks).
extern void (*SinkFrameHook)(const RECT& screen, int step);
// Steps the sinking grid moves per frame, in pixels at the current zoom.
constexpr int kSinkPixelsPerStep = 6;

// Writes a ground value into a map tile: terrain and variant when bits 0-3 are set, the layer byte
// always, the unit word cleared with the clear flag.
void SetTileSurface(int x, int y, uint16_t value, int clear);
// One word of a description's cells: the module id and its hint and rotation; false for a word that
// is not one.
bool DecodeModuleToken(const char* word, uint16_t* cell);
// One number of a description's "surface" section.
uint16_t DecodeSurfaceToken(long number);

// Made on first use, so that whatever asked for it first (a building catalogue, say) is destroyed before
// it at exit; a catalogue made before the world's globals would otherwise reach freed slots.
Pool& ModuleBuildingPoolOf();
extern Pool& ModuleBuildingPool;
