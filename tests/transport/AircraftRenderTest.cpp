// The generated airport with its aircraft landing, taxiing and parked, drawn over the generated ground
// through the map's photo render in every rotation into BMP files of the test output folder.
#include "AircraftWorld.h"

#include "platform/Bitmap.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/FileData.h"
#include "platform/ImagePack.h"
#include "platform/Projection.h"
#include "support/DatagenFolder.h"
#include "support/ViewCentre.h"
#include "transport/AirportSeams.h"
#include "transport/DUnitAnimation.h"
#include "transport/PlaneBaseClass.h"
#include "transport/VehicleSurfaces.h"
#include "world/MapView.h"
#include "world/PortUnitClass.h"
#include "world/RedrawSeams.h"
#include "world/StationTypes.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace airtest {
namespace {

namespace fs = std::filesystem;

void DrawAircraft(LPDIRECTDRAWSURFACE target) {
    SetVehicleTarget(target);
    StepAircraft(0);
    SetVehicleTarget(nullptr);
}

class AircraftRender : public AircraftTest {
protected:
    void SetUp() override {
        AircraftTest::SetUp();
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = ScreenFullRect = RECT{0, 0, 800, 600};
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        master_ = new ImagePack("Master.ICF", "Collection");
        MapView::Sheets& s = TheMapView.sheets;
        s.land = Load("land1.bmp");
        s.field = Load("field1.bmp");
        s.water = Load("water1.bmp");
        s.stone = Load("stone.bmp");
        s.bound = Load("bound1.bmp");
        s.green = Load("green3.bmp");
        s.roadTrees = Load("行道樹3a.bmp");
        s.palms = Load("椰子樹.bmp");
        BlankMaskSprite = Load("Blank.bmp");
        InstallAirportSeams();
    }
    void TearDown() override {
        ReleaseAircraft();
        ThePortHooks = PortHooks{nullptr, nullptr, nullptr, nullptr};
        MapRedrawSeams.drawMovingUnits = nullptr;
        MapView::Sheets& s = TheMapView.sheets;
        for (FileData* f : {s.land, s.field, s.water, s.stone, s.bound, s.green, s.roadTrees, s.palms})
            delete f;
        s = MapView::Sheets{};
        delete BlankMaskSprite;
        BlankMaskSprite = nullptr;
        delete master_;
        TheMapView.Release();
        TheMapView.ReleaseSingleUnits();
        ReleaseVehicleScratch();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        TheDUnitAnimationCache.Clear();
        if (palette_)
            palette_->Release();
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        AircraftTest::TearDown();
    }
    FileData* Load(const char* name) {
        DDSURFACEDESC desc{};
        FileData* f = master_->LoadFileData(name, &desc, 0, DDSCAPS_SYSTEMMEMORY);
        FileData::SetColorKey(f, 0, -1);
        return f;
    }
    static POINT CentreFor(int cx, int cy) {
        const POINT v = MiddleOfFrameOffset();
        return POINT{cx - v.x, cy - v.y};
    }
    std::string Out(const std::string& name) const {
        const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "aircraft";
        fs::create_directories(out);
        return (out / name).string();
    }

    datatest::LinkedDataFolder data_;
    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
};

TEST_F(AircraftRender, AirportWithAircraftTaxiingAndParkedInEveryRotation) {
    ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
    TheMapView.LoadSingleUnits();
    StationType airport("airport", nullptr);
    ASSERT_NE(nullptr, airport.GetBuildingType()) << data_.Log();
    auto* port = new PortUnitClass(14, 14, 0, 0, &airport);
    ASSERT_NE(nullptr, port);
    auto* routes = static_cast<RouteList*>(port->routes);
    ASSERT_NE(nullptr, routes);
    ASSERT_EQ(1, routes->routeCount) << data_.Log();
    PlaneBaseClass jet("Airliner");
    ASSERT_NE(nullptr, jet.sheet);
    PlaneKinds[0] = &jet;
    PlaneKindCount = 1;

    // Arrivals until one aircraft is parked and another moves on the ground.
    auto scene = [&] {
        int parked = 0, taxiing = 0;
        for (AirDUnitClass* a : Aircraft()) {
            parked += a->state == kAirWaiting && a->currentNode && a->currentNode->IsBerth();
            taxiing += a->position[2] < 0.1f && a->speed > 0.5f;
        }
        return parked >= 1 && taxiing >= 1;
    };
    int frames = 0;
    for (; frames < 20000 && !scene(); ++frames) {
        if (frames % 250 == 0)
            port->SpawnPlane(0);
        StepAircraft(1);
        ExpectRouteInvariants(*routes, "frame " + std::to_string(frames));
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_TRUE(scene()) << "no aircraft parked and taxiing after " << frames << " frames";

    LPDIRECTDRAWSURFACE photo = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE bare = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, photo);
    ASSERT_NE(nullptr, bare);
    auto changedAround = [&](POINT p, int reach) {
        int n = 0;
        for (int y = std::max(0, int(p.y) - reach); y < std::min(600, int(p.y) + reach); ++y)
            for (int x = std::max(0, int(p.x) - reach); x < std::min(800, int(p.x) + reach); ++x)
                n += GetSurfacePixel(photo, x, y) != GetSurfacePixel(bare, x, y);
        return n;
    };
    for (int r = 0; r < 4; ++r) {
        MapView::SetZoomLevel(1);
        MapView::SetRotation(r);
        const POINT c = CentreFor(16, 16);
        TheMapView.SetViewCenter(c.x, c.y);
        MapRedrawSeams.drawMovingUnits = nullptr;
        ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, bare));
        MapRedrawSeams.drawMovingUnits = DrawAircraft;
        ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, photo));
        const std::string name = "airport_r" + std::to_string(r) + ".bmp";
        EXPECT_EQ(1, SaveSurfaceBmp(photo, Out(name).c_str(), palette_)) << name;
        TheMapView.SetViewCenter(c.x, c.y);
        for (AirDUnitClass* a : Aircraft()) {
            if (a->position[2] >= 0.1f)
                continue;
            POINT p;
            TheMapView.WorldToScreen(a->position[0], a->position[1], 0, &p);
            if (p.x < 0 || p.y < 0 || p.x >= 800 || p.y >= 600)
                continue;
            EXPECT_GT(changedAround(p, 10), 20)
                << name << ": an aircraft on the ground not drawn at " << p.x << "," << p.y;
        }
    }
    bare->Release();
    photo->Release();
    port->Remove(port);
    PlaneKinds[0] = nullptr;
    PlaneKindCount = 0;
}

} // namespace
} // namespace airtest
