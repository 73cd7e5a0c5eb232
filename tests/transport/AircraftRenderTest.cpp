// The generated airport with its aircraft landing, taxiing and parked, drawn over the generated ground
// through the map's photo render at every zoom and rotation into BMP files of the test output folder.
#include "AircraftWorld.h"

#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "support/DatagenFolder.h"
#include "support/PackPicture.h"
#include "support/ViewCentre.h"
#include "transport/transit/AirportSeams.h"
#include "transport/vehicles/DUnitAnimation.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace airtest {
namespace {

namespace fs = std::filesystem;

// Hook for MapRedrawSeams.drawMovingUnits, called during a photo render. The target is set only
// for this call, so the later StepAircraft(1) calls and renders find none left over from a surface
// that has since been released.
void DrawAircraft(LPDIRECTDRAWSURFACE target) {
    SetVehicleTarget(target);
    StepAircraft(0);
    SetVehicleTarget(nullptr);
}

class AircraftRender : public AircraftTest {
protected:
    void SetUp() override {
        AircraftTest::SetUp();
        // The backend goes in before InitDirectDraw, and TearDown swaps it out only after
        // ReleaseDirectDraw, so the display is set up and released on the same backend.
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = ScreenFullRect = RECT{0, 0, 800, 600};
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        master_ = new ImagePack("Master.ICF", "Collection");
        // A reference into the map view itself: the loads below fill the view's own sheet
        // pointers, while the fixture keeps the duty of deleting them in TearDown.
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
        // The pointers just deleted still stand in the map view, since s refers to it; overwriting
        // them keeps the view from reaching freed sheets.
        s = MapView::Sheets{};
        delete BlankMaskSprite;
        BlankMaskSprite = nullptr;
        delete master_;
        TheMapView.Release();
        TheMapView.ReleaseSingleUnits();
        ReleaseVehicleScratch();
        // Zoom and rotation are static state that outlives the test, and the view loops end at
        // zoom 3, rotation 3. Without this reset the next test would start there.
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        TheDUnitAnimationCache.Clear();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the palette may never
        // have been loaded.
        if (palette_)
            palette_->Release();
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        AircraftTest::TearDown();
    }
    FileData* Load(const char* name) { return LoadKeyedPicture(master_, name); }
    // The module kind the generated module list gives a piece name ("Apron" for "Apron*").
    int ModuleKind(const std::string& piece) const {
        std::ifstream in(data_.Path() / "Description" / "Module1.lst");
        std::string line;
        // The first line is not a module entry and is skipped.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int kind = 0;
            std::string name;
            // The search ends at the first line that does not begin with a number of at least 1
            // and a name; entries after it are not seen. The caller then gets 0, which the test
            // refuses.
            if (!(fields >> kind >> name) || kind < 1)
                break;
            if (name == piece || name == piece + "*")
                return kind;
        }
        return 0;
    }
    // The 800 x 600 pixels of a photo render of the map around a cell.
    std::vector<uint8_t> Photo(POINT centre, bool aircraft) {
        // Sets the hook for one render and clears it again, so a photo without aircraft can follow
        // one with them. The render overwrites surface_, which the test must have created; the
        // returned pixels are a copy and survive the next call.
        MapRedrawSeams.drawMovingUnits = aircraft ? DrawAircraft : nullptr;
        EXPECT_EQ(1, TheMapView.RenderToSurface(centre.x, centre.y, surface_));
        MapRedrawSeams.drawMovingUnits = nullptr;
        return Pixels();
    }
    std::vector<uint8_t> Pixels() const {
        // Starts as 800 x 600 zeros, which are returned unchanged if the surface can't be locked
        // or is too small. The test then finds no aircraft pixel and fails on its shown count.
        std::vector<uint8_t> v(800 * 600);
        SurfaceBits bits;
        if (!LockSurfaceBits(surface_, &bits) || bits.width < 800 || bits.height < 600)
            return v;
        // Copied row by row because the surface's pitch may be larger than 800; one block copy
        // would shift the rows against each other.
        for (int y = 0; y < 600; ++y)
            std::copy_n(bits.bits + y * bits.pitch, 800, v.begin() + y * 800);
        return v;
    }
    std::string Out(const std::string& name) const {
        const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "aircraft";
        fs::create_directories(out);
        return (out / name).string();
    }

    // As a member it exists before SetUp loads from it and until TearDown has finished.
    datatest::LinkedDataFolder data_;
    // Used by Photo and Pixels. A test that calls them creates and releases it itself; TearDown
    // does not.
    LPDIRECTDRAWSURFACE surface_ = nullptr;
    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
};

TEST_F(AircraftRender, AirportWithAircraftTaxiingAndParkedAtEveryZoomAndRotation) {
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
        // A waiting aircraft counts as parked only if its node is a berth, so one held up
        // elsewhere does not. Taxiing means below height 0.1 and faster than 0.5, which leaves out
        // aircraft in the air.
        int parked = 0, taxiing = 0;
        for (AirDUnitClass* a : Aircraft()) {
            parked += a->state == kAirWaiting && a->currentNode && a->currentNode->IsBerth();
            taxiing += a->position[2] < 0.1f && a->speed > 0.5f;
        }
        return parked >= 1 && taxiing >= 1;
    };
    int frames = 0;
    // The scene is tested before each step, so the loop stops on the very frame that shows it and
    // the photos below are taken of that state. Spawns are asked for at frames 0, 250, 500 and so
    // on, at most 80 times.
    for (; frames < 20000 && !scene(); ++frames) {
        if (frames % 250 == 0)
            port->SpawnPlane(0);
        StepAircraft(1);
        ExpectRouteInvariants(*routes, "frame " + std::to_string(frames));
        // Stops at the first frame with a broken route invariant, instead of reporting the same
        // fault for thousands of frames.
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_TRUE(scene()) << "no aircraft parked and taxiing after " << frames << " frames";

    LPDIRECTDRAWSURFACE photo = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE bare = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, photo);
    ASSERT_NE(nullptr, bare);
    // Counts the pixels that differ between the two renders in a square around p, cut off at the
    // frame's edges: a reach of 40 covers up to 80 x 80 pixels.
    auto changedAround = [&](POINT p, int reach) {
        int n = 0;
        for (int y = std::max(0, int(p.y) - reach); y < std::min(600, int(p.y) + reach); ++y)
            for (int x = std::max(0, int(p.x) - reach); x < std::min(800, int(p.x) + reach); ++x)
                n += GetSurfacePixel(photo, x, y) != GetSurfacePixel(bare, x, y);
        return n;
    };
    for (int view = 0; view < 12; ++view) {
        // Four rotations to each zoom: view 6 is zoom 2, rotation 2.
        const int zoom = view / 4 + 1, r = view % 4;
        MapView::SetZoomLevel(zoom);
        MapView::SetRotation(r);
        // Must come after the zoom and rotation are set, because ViewCentreFor measures the
        // frame's middle with the current ones.
        const POINT c = ViewCentreFor(16, 16);
        TheMapView.SetViewCenter(c.x, c.y);
        // Both renders use the same centre and differ only in this hook, so a pixel that changes
        // between them comes from drawing the aircraft.
        MapRedrawSeams.drawMovingUnits = nullptr;
        ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, bare));
        MapRedrawSeams.drawMovingUnits = DrawAircraft;
        ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, photo));
        const std::string name =
            (zoom == 1 ? "" : "z" + std::to_string(zoom) + "_") + "airport_r" + std::to_string(r) + ".bmp";
        EXPECT_EQ(1, SaveSurfaceBmp(photo, Out(name).c_str(), palette_)) << name;
        // WorldToScreen works from the current view, so the centre is set once more to the one the
        // photo was taken with.
        TheMapView.SetViewCenter(c.x, c.y);
        for (AirDUnitClass* a : Aircraft()) {
            // The point below is projected at height 0, so it would miss an aircraft in the air.
            if (a->position[2] >= 0.1f)
                continue;
            POINT p;
            TheMapView.WorldToScreen(a->position[0], a->position[1], 0, &p);
            if (p.x < 0 || p.y < 0 || p.x >= 800 || p.y >= 600)
                continue;
            // A building in front may hide the aircraft's middle, never the whole of it.
            EXPECT_GT(changedAround(p, 40 / ZoomDivisor), 20 / (ZoomDivisor * ZoomDivisor))
                << name << ": an aircraft on the ground not drawn at " << p.x << "," << p.y;
        }
    }
    bare->Release();
    photo->Release();
    port->Remove(port);
    // The global table points at the local jet, which ends with this test.
    PlaneKinds[0] = nullptr;
    PlaneKindCount = 0;
}

} // namespace
} // namespace airtest

namespace airtest {
namespace {

// A parked aircraft on an apron, nose in at a row of terminal cells, at every zoom and rotation: with
// the terminal behind it, it shows whole; with the terminal in front, exactly the part of it that the
// terminal covers is hidden. Once on its route, once off it: both are drawn alike on the ground.
TEST_F(AircraftRender, AParkedAircraftIsHiddenOnlyByTheTerminalInFrontOfIt) {
    ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
    TheMapView.LoadSingleUnits();
    const int apron = ModuleKind("Apron"), terminal = ModuleKind("Terminal");
    ASSERT_GT(apron, 0);
    ASSERT_GT(terminal, 0);
    // The expected picture below lets only the terminal cover the aircraft, which holds only if
    // the paving masks nothing.
    ASSERT_EQ(BlankMaskSprite, TheMapView.GetKindMask(apron, 0)) << "the apron is open ground";
    PlaneBaseClass jet("Airliner");
    ASSERT_NE(nullptr, jet.sheet);
    surface_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, surface_);

    // Cell c covers world units 20 (c - 1) to 20 c. The apron: cells 18..22 x 18..21; the terminal
    // row at y = 22. The aircraft's point is in cell (20, 21), its nose over the paving before the hall.
    auto lay = [&](bool withApron, bool withTerminal) {
        // Rewrites all 25 cells on every call, with 0 for a piece left out, so nothing remains
        // from the layout before.
        for (int x = 18; x <= 22; ++x) {
            for (int y = 18; y <= 21; ++y)
                TheMapView.SetUnit(x, y, withApron ? apron : 0);
            TheMapView.SetUnit(x, 22, withTerminal ? terminal : 0);
        }
    };
    auto* berth = new RouteNode;
    ASSERT_NE(nullptr, berth);
    berth->Set(390, 430, 0, kNodeBerth);

    for (bool onRoute : {true, false}) {
        auto* a = new AirDUnitClass(390, 414, 0, nullptr, &jet, 0);
        ASSERT_NE(nullptr, a);
        // x 390 lies in 380 to 400, cell 20, and y 414 in 400 to 420, cell 21. The reference point
        // is 10 units lower in y, so the line from it to the position runs towards the terminal
        // row.
        a->position[0] = 390, a->position[1] = 414, a->position[2] = 0;
        a->reference[0] = 390, a->reference[1] = 404, a->reference[2] = 0;
        a->state = kAirWaiting;
        a->speed = 0;
        // Node and aircraft point at each other, so both sides are set together. In the second
        // pass neither is, and the same picture is expected.
        if (onRoute) {
            a->currentNode = berth;
            berth->holder = a;
        }
        for (int zoom = 1; zoom <= 3; ++zoom)
            for (int r = 0; r < 4; ++r) {
                SCOPED_TRACE(std::string(onRoute ? "on its route" : "off its route") + ", zoom " +
                             std::to_string(zoom) + ", rotation " + std::to_string(r));
                MapView::SetZoomLevel(zoom);
                MapView::SetRotation(r);
                const POINT c = ViewCentreFor(20, 20);
                TheMapView.SetViewCenter(c.x, c.y);
                POINT apronAt, terminalAt;
                TheMapView.CellToScreen(20, 21, 0, &apronAt, -1);
                TheMapView.CellToScreen(20, 22, 0, &terminalAt, -1);
                // Screen y grows downwards and the lower cell is nearer the viewer, so a greater y
                // puts the terminal in front.
                const bool terminalInFront = terminalAt.y > apronAt.y;

                // The aircraft alone, unmasked, and the terminal's cover on the same ground.
                ColorFill(surface_, 0, nullptr);
                SetVehicleTarget(surface_);
                a->Draw();
                SetVehicleTarget(nullptr);
                const std::vector<uint8_t> alone = Pixels();
                // Empty ground against the terminal alone gives the terminal's outline. The apron
                // is left out of both, or its paving would count as cover.
                lay(false, false);
                const std::vector<uint8_t> empty = Photo(c, false);
                lay(false, true);
                const std::vector<uint8_t> terminalOnly = Photo(c, false);
                lay(true, true);
                const std::vector<uint8_t> bare = Photo(c, false);
                // Taken last, on the same layout as bare, so that surface_ still holds it when it
                // is saved below.
                const std::vector<uint8_t> photo = Photo(c, true);

                int shown = 0, hidden = 0, wrong = 0;
                for (size_t i = 0; i < photo.size(); ++i) {
                    if (!alone[i])
                        continue;
                    // With alone 7, empty 30, terminalOnly 52 and bare 52, a terminal in front
                    // makes the pixel covered and 52 is expected; with the terminal behind, 7 is
                    // expected.
                    const bool covered = terminalInFront && terminalOnly[i] != empty[i];
                    const uint8_t expected = covered ? bare[i] : alone[i];
                    shown += !covered;
                    hidden += covered;
                    wrong += photo[i] != expected;
                }
                EXPECT_GT(shown, 0);
                // Without a hidden pixel in these views, the comparison would pass without having
                // tested the masking.
                if (terminalInFront) {
                    EXPECT_GT(hidden, 0) << "the terminal in front covers none of the aircraft";
                }
                EXPECT_EQ(0, wrong) << "of " << shown + hidden << " aircraft pixels, " << hidden
                                    << " behind the terminal";
                if (zoom == 1 && onRoute)
                    SaveSurfaceBmp(surface_, Out("apron_r" + std::to_string(r) + ".bmp").c_str(), palette_);
            }
        // The aircraft goes before the berth, since a node deleted while it holds an aircraft
        // deletes that aircraft too. Its going also frees the berth for the next pass.
        delete a;
    }
    delete berth;
    surface_->Release();
    surface_ = nullptr;
}

} // namespace
} // namespace airtest
