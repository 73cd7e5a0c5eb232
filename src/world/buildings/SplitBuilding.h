// A building whose picture comes cut into strips, one per front cell, from a binary ".sbf" file in
// "buildings": optional mask strips for the upper map layer and an optional table of cell heights.
#pragma once

#include "world/buildings/BuildingType.h"

class FileData;

struct SplitStrip {
    int32_t offset = 0; // image top above the strip's base point at zoom 1; 0 = no image
    int32_t height = 0; // height above the base point, for the picture bounds
    FileData* image = nullptr;
    // The image's size, kept beside it so that a hidden strip is passed over without reading it.
    int32_t imageWidth = 0, imageHeight = 0;
};

class SplitBuilding : public BuildingType {
public:
    static constexpr int32_t kMaskMarker = 4097;
    static constexpr int32_t kHeightMarker = 4098;
    static constexpr int kMaxImageSide = 2048;

    explicit SplitBuilding(const char* name, const char* folder = "buildings");
    static SplitBuilding* New(const char* name) { return new SplitBuilding(name); }
    ~SplitBuilding() override;

    int DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel, int direction,
                 int stage) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override;
    LPDIRECTDRAWSURFACE Draw2Surface(int direction) override;
    int GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel) override;
    int GetCellHeight(int x, int y, int flag) override;
    int GetTopHeight() override;
    bool CellReach(const POINT& ground, int cellLevel, int unitLevel, int direction, RECT* out) override;

    int32_t stripCount = 0;
    SplitStrip* strips[4] = {};
    SplitStrip* maskStrips[4] = {};
    int32_t topHeight = 0;
    int32_t siteKind = 0;
    int32_t topKind = 0;
    uint16_t* heights = nullptr;

private:
    // How far the strips of a direction and their masks reach above and below their base points at
    // zoom 1, found when first asked.
    struct Reach {
        bool known = false;
        int up = 0, down = 0;
    };
    Reach reach_[4];
    bool Read(std::FILE* file, long size, const char* path);
    bool ReadStrips(std::FILE* file, long size, SplitStrip* (&sets)[4], const char* path);
    int PictureHeight(int direction) const;
    void ReleaseAll();
};
