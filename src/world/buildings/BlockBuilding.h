// A building drawn from one ready-made bitmap per direction, named by a small text file (".bbt" in
// "buildings") and cut into cell-wide columns when drawn.
#pragma once

#include "world/buildings/BuildingType.h"

class FileData;

class BlockBuilding : public BuildingType {
public:
    // Reads "buildings\<name>.bbt"; a missing or malformed file leaves a type without pictures.
    explicit BlockBuilding(const char* name, const char* folder = "buildings");
    static BlockBuilding* New(const char* name) { return new BlockBuilding(name); }
    ~BlockBuilding() override;

    int DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int unitLevel, int direction,
                 int stage) override;
    void PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) override;
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override;
    LPDIRECTDRAWSURFACE Draw2Surface(int direction) override;
    int GetSpriteRect(RECT* rect, int stage, int viewDirection, int zoomLevel) override;
    bool CellReach(const POINT& ground, int cellLevel, int unitLevel, int direction, RECT* out) override;

    FileData* pictures[4] = {};

private:
    // What DrawCell reads of a picture, kept beside it: a cell whose columns a scroll kept, or that
    // lies off the screen, is passed over without reading the picture.
    struct PictureSize {
        const FileData* picture = nullptr;
        int32_t width = 0, height = 0;
        bool drawable = false;
    };

    bool Read(std::FILE* file, const char* folder, const char* path);
    void ReleasePictures();
    const PictureSize& SizeOf(int index);

    PictureSize sizes_[4];
};
