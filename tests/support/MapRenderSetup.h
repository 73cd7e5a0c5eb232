// What a render of the whole map needs of the map view: its ground sheets, road, ruin and crossing
// sprites and blank mask loaded keyed from a pack, and two 800 x 600 surfaces, zone marks off. All of
// it is given back, and the redraw seams and zone marks put as they were at start, on destruction.
#pragma once

#include "platform/graphics/Display.h"
#include "support/PackPicture.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"

#include <vector>

class MapRenderSetup {
public:
    explicit MapRenderSetup(ImagePack* pack) {
        auto load = [&](const char* name) {
            FileData* f = LoadKeyedPicture(pack, name);
            owned_.push_back(f);
            return f;
        };
        MapView::Sheets& s = TheMapView.sheets;
        s.land = load("land1.bmp");
        s.field = load("field1.bmp");
        s.water = load("water1.bmp");
        s.green = load("green3.bmp");
        s.stone = load("stone.bmp");
        s.bound = load("bound1.bmp");
        s.roadTrees = load("行道樹3a.bmp");
        s.palms = load("椰子樹.bmp");
        TheMapView.roadSprite = load("road52.bmp");
        TheMapView.roadMask = load("road52(mask).bmp");
        TheMapView.ruinSprite = load("廢墟.bmp");
        TheMapView.crossSprite = load("crossroad.bmp");
        TheMapView.crossMask = load("crossmask.bmp");
        BlankMaskSprite = load("Blank.bmp");
        lower = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower;
        TheMapView.upperSurface = upper;
        ZoneMarkFlag = 0;
        PendingScroll = POINT{kNoScroll, kNoScroll};
    }
    MapRenderSetup(const MapRenderSetup&) = delete;
    MapRenderSetup& operator=(const MapRenderSetup&) = delete;
    ~MapRenderSetup() {
        MapRedrawSeams = RedrawSeams{};
        ZoneMarkFlag = 1;
        TheMapView.sheets = MapView::Sheets{};
        TheMapView.roadSprite = TheMapView.roadMask = TheMapView.ruinSprite = nullptr;
        TheMapView.crossSprite = TheMapView.crossMask = nullptr;
        BlankMaskSprite = nullptr;
        for (FileData* f : owned_)
            delete f;
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        lower->Release();
        upper->Release();
        if (MapClipper) {
            MapClipper->Release();
            MapClipper = nullptr;
        }
    }

    LPDIRECTDRAWSURFACE lower = nullptr;
    LPDIRECTDRAWSURFACE upper = nullptr;

private:
    std::vector<FileData*> owned_;
};
