// Traffic on a road grid with signalled junctions, run for a while and drawn with the generated car
// kinds at every zoom and rotation into BMP files of the test output folder.
#include "CarWorld.h"

#include "host/Random.h"
#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "support/DisplayFixture.h"
#include "support/PackPicture.h"
#include "support/ViewCentre.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/MapSprites.h"
#include "transport/network/WayDrawing.h"
#include "transport/transit/BusPath.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace cartest {
namespace {

namespace fs = std::filesystem;

// Draws traffic over a map in memory and checks that the cars leave pixels of their own, saving
// each view as a BMP. The fixture sets up a display, loads the road pictures and nine vehicle
// kinds, and directs both map and cars to the same lower surface. Each test lets traffic run to a
// wanted moment, draws the scene without cars, keeps a copy of the pixels, then draws the cars and
// counts the bytes that changed. Zoom, rotation and the map's picture pointers are shared state,
// so TearDown puts them back before the next test.
class CarRenderTest : public CarWorld {
protected:
    void SetUp() override {
        // The backend has to be in place before the display is opened on it. TearDown puts a
        // headless one back after the display is released.
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        CarWorld::SetUp();
        const fs::path data = ZV_TEST_DATA_DIR;
        for (const char* sub : {"Collection", "DynamicUnit"})
            fs::copy(data / sub, sub, fs::copy_options::recursive);
        fs::copy(data / "Mask.bmp", "Mask.bmp");
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        master_ = new ImagePack("Master.ICF", "Collection");
        auto load = [&](const char* name) { return LoadKeyedPicture(master_, name); };
        field_ = load("field1.bmp");
        // The map only points at these four pictures. The fixture owns them and deletes them in
        // TearDown.
        TheMapView.roadSprite = load("road52.bmp");
        TheMapView.roadMask = load("road52(mask).bmp");
        TheMapView.crossSprite = load("crossroad.bmp");
        TheMapView.crossMask = load("crossmask.bmp");
        // The surfaces are kept in system memory, and the tests read their pixels straight through
        // Bits.
        lower_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower_;
        TheMapView.upperSurface = upper_;
        SetVehicleTarget(lower_);
        // The order matters: the bus stop test takes CityBus as kinds_[5].
        for (const char* name : {"CarRed", "CarBlue", "CarSilver", "CarGreen", "TaxiYellow", "CityBus",
                                 "PoliceCar", "FireEngine", "Ambulance"})
            kinds_.push_back(new CarBaseClass(name));
    }
    void TearDown() override {
        // Cars point at their kinds, so they have to go before the kinds are deleted.
        ClearCars();
        for (CarBaseClass* k : kinds_)
            delete k;
        SetVehicleTarget(nullptr);
        ReleaseVehicleScratch();
        // Walks over the addresses of the map's pointers, so each one can be set to null after its
        // picture is deleted.
        for (FileData** f :
             {&TheMapView.roadSprite, &TheMapView.roadMask, &TheMapView.crossSprite, &TheMapView.crossMask}) {
            delete *f;
            *f = nullptr;
        }
        // The map must let go of the surfaces before they are released.
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        lower_->Release();
        upper_->Release();
        delete field_;
        delete master_;
        if (palette_)
            palette_->Release();
        CarWorld::TearDown();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }
    void CentreOn(int cx, int cy) {
        // The view is set by a corner cell, so the offset of the frame's middle is taken off to
        // bring the wanted cell to the centre.
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(cx - v.x, cy - v.y);
    }
    // The ground and its roads, then the cars from the back of the view to the front.
    int Paint(bool cars) {
        ColorFill(lower_, 0, nullptr);
        ColorFill(upper_, 0, nullptr);
        // A tile is 64 by 32 pixels and each row is shifted down by half a tile, so 600 / 32 = 18
        // tiles need 36 rows, and 2 more cover the edge. That gives 38 rows and 13 columns at a
        // scale of 1.
        const int cols = 800 / 64 + 1, rows = (600 / 32) * 2 + 2;
        // A smaller scale shows more cells, so the counts are divided by it. The 50 extra rows go
        // past the bottom of the frame.
        for (int r = 0; r <= rows / ZoomScale + 50; ++r)
            for (int c = -1; c <= cols / ZoomScale; ++c) {
                int x, y;
                TheMapView.SlotToCell(c, r, &x, &y);
                const _MapUnit* cell = TheMapView.Cell(x, y);
                // Slots beyond the edge of the map have no cell and stay black.
                if (!cell)
                    continue;
                POINT pt;
                TheMapView.CellToScreen(x, y, 0, &pt, -1);
                const RECT src{0, 0, 64, 32};
                DrawFileData(lower_, pt.x, pt.y, &ScreenClipRect, field_, &src, DDBLT_KEYSRC | DDBLT_WAIT);
                if (cell->unit)
                    TheMapView.DrawCode(x, y, 0, cell->unit, 0);
            }
        // Ground only, for the picture the cars are later compared with.
        if (!cars)
            return 0;
        std::vector<std::pair<long, CarDUnitClass*>> order;
        for (CarDUnitClass* car : Cars()) {
            POINT p;
            TheMapView.WorldToScreen(car->position[0], car->position[1], car->position[2], &p);
            // The margin of 40 pixels keeps cars whose centre is just outside the frame but whose
            // body may reach into it.
            if (p.x > -40 && p.y > -40 && p.x < 840 && p.y < 640)
                order.emplace_back(p.y, car);
        }
        // Sorts by screen height first, so a car lower on the screen is drawn later and covers the
        // ones behind it.
        std::sort(order.begin(), order.end());
        for (auto& o : order)
            o.second->Draw();
        return static_cast<int>(order.size());
    }
    std::string Out(const std::string& name) const {
        const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "cars";
        fs::create_directories(out);
        return (out / name).string();
    }

    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
    FileData* field_ = nullptr;
    LPDIRECTDRAWSURFACE lower_ = nullptr, upper_ = nullptr;
    std::vector<CarBaseClass*> kinds_;
};

TEST_F(CarRenderTest, TrafficOnARoadGridAtEveryZoomAndRotation) {
    ASSERT_NE(nullptr, field_);
    ASSERT_NE(nullptr, TheMapView.roadSprite);
    for (CarBaseClass* k : kinds_)
        ASSERT_NE(nullptr, k->sheet) << k->name;
    TwoLaneGrid(8, 56, 8);
    // A fixed seed gives the same choice of starts and destinations on every run.
    host::srand(5);
    std::vector<std::pair<int, int>> roads;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (TheMapView.GetCode(x, y, nullptr) == 3)
                roads.emplace_back(x, y);
    // A try may find its place taken, so there are up to 500 tries for 220 cars.
    for (int i = 0; i < 500 && Cars().size() < 220; ++i) {
        const auto& s = roads[static_cast<size_t>(host::rand()) % roads.size()];
        const auto& d = roads[static_cast<size_t>(host::rand()) % roads.size()];
        // A start is used only if the cell and its four neighbours are empty, so no car is set
        // down on top of another.
        if (TheMapView.GetMovers(s.first, s.second) || TheMapView.GetMovers(s.first, s.second + 1) ||
            TheMapView.GetMovers(s.first + 1, s.second) || TheMapView.GetMovers(s.first, s.second - 1) ||
            TheMapView.GetMovers(s.first - 1, s.second))
            continue;
        // The pointer is not kept: the car is found again through Cars and deleted by ClearCars.
        // The kind follows the try number, so the kinds are mixed over the traffic.
        new CarDUnitClass(s.first, s.second, d.first, d.second, kNoBusRoute,
                          kinds_[static_cast<size_t>(i) % kinds_.size()]);
    }
    // Run until the x axis has just turned red, so queues stand at the junctions.
    int frames = 0;
    // The first 400 frames spread the cars over the grid before the signal phase is looked at. The
    // limit of 3000 ends the loop if the phase does not come.
    while (frames < 3000 && !(frames > 400 && TrafficSignalPhase == 1)) {
        TickTrafficSignals();
        StepCars();
        ++frames;
    }
    for (int i = 0; i < 40; ++i) {
        TickTrafficSignals();
        StepCars();
    }
    // Cars leave when they arrive, so this makes sure enough are still there to draw.
    ASSERT_GT(Cars().size(), 100u);
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(z);
            MapView::SetRotation(r);
            CentreOn(32, 32);
            // The scene is painted twice from the same state, first without cars and then with
            // them, so any byte that differs comes from a car.
            Paint(false);
            std::vector<uint8_t> ground(lower_->Bits(), lower_->Bits() + lower_->Pitch() * 600);
            const int drawn = Paint(true);
            EXPECT_GT(drawn, 20) << z << "/" << r;
            // The number expected shrinks with the square of the zoom level, as both sides of a
            // car get shorter: 90 cars need more than 3600 changed pixels at level 1 and more than
            // 400 at level 3.
            int changed = 0;
            for (size_t i = 0; i < ground.size(); ++i)
                changed += ground[i] != lower_->Bits()[i];
            // Each car covers some pixels of its own at every zoom.
            EXPECT_GT(changed, drawn * 40 / (z * z)) << z << "/" << r;
            const std::string name = Out("traffic_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp");
            EXPECT_EQ(1, SaveSurfaceBmp(lower_, name.c_str(), palette_)) << name;
        }
}

// The same traffic on an expressway that comes down a ramp to a road it crosses, drawn over the map
// redraw with the way sheets.
class CarRampRender : public CarRenderTest {
protected:
    void SetUp() override {
        CarRenderTest::SetUp();
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
        ASSERT_EQ(kMapSpriteCount, LoadMapSprites(master_));
        // Pictures loaded here are noted in owned_ for TearDown. A failed load is returned as null
        // and not noted.
        auto load = [&](const char* name) {
            FileData* f = LoadKeyedPicture(master_, name);
            if (f)
                owned_.push_back(f);
            return f;
        };
        MapView::Sheets& sh = TheMapView.sheets;
        sh.land = load("land1.bmp");
        // Borrowed from the base fixture, which deletes it. It is therefore not in owned_, or it
        // would be deleted twice.
        sh.field = field_;
        sh.water = load("water1.bmp");
        sh.green = load("green3.bmp");
        sh.stone = load("stone.bmp");
        sh.bound = load("bound1.bmp");
        BlankMaskSprite = load("Blank.bmp");
        for (int i = 0; i < 64 * 64; ++i)
            TheMapView.cells[i].SetTerrain(2, i % 8);
        ZoneMarkFlag = 0;
        PendingScroll = POINT{kNoScroll, kNoScroll};
        InstallWayDrawing();
    }
    void TearDown() override {
        ClearCars();
        // The ramp was made from a section, so connections are destroyed before sections, and the
        // node pool is emptied after both.
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        NodeUnitPool.Reset();
        // The redraw hooks are emptied so that later redraws no longer call into the way drawing
        // released below.
        MapRedrawSeams = RedrawSeams{};
        ZoneMarkFlag = 1;
        // The sheets are cleared before the pictures they point at are deleted.
        TheMapView.sheets = MapView::Sheets{};
        BlankMaskSprite = nullptr;
        for (FileData* f : owned_)
            delete f;
        // The clipper may not exist, for instance when a test ended before any redraw.
        if (MapClipper) {
            MapClipper->Release();
            MapClipper = nullptr;
        }
        ReleaseMapSprites();
        ReleaseWayDrawing();
        CarRenderTest::TearDown();
    }
    std::vector<FileData*> owned_;
};

TEST_F(CarRampRender, TrafficOnAnExpresswayRampAtEveryZoomAndRotation) {
    NarrowGrid(6, 54, 8);
    // An expressway at level 1 along column 28 from row 12 to row 48, climbing from short roads at
    // its ends, with a ramp down to the road on row 30.
    for (int y = 7; y <= 12; ++y)
        TheMapView.SetUnit(28, y, Road(1, 1, 0));
    for (int y = 48; y <= 53; ++y)
        TheMapView.SetUnit(28, y, Road(1, 1, 0));
    // Column 28 is not one of the grid's columns, so these two junctions are what join its short
    // end roads to the grid's roads on rows 6 and 54.
    TheMapView.SetUnit(28, 6, Junction(1, 1, 0, 0));
    TheMapView.SetUnit(28, 54, Junction(1, 1, 0, 0));
    ASSERT_NE(nullptr, SectionUnitClass::Create(28, 12, 1, 28, 48, &ExpresswayInstance, 1, 0));
    uint32_t first = 0, last = 0;
    // Looks for the part of the expressway the ramp can take at this cell. The two ends come back
    // packed in one number each, which TileX and TileY take apart.
    auto* upper = static_cast<SectionUnitClass*>(RampKindInstance.FindJoint(28, 30, &first, &last));
    ASSERT_NE(nullptr, upper);
    // The section has to be split over these cells before the ramp is created between the same two
    // ends.
    ASSERT_NE(nullptr, upper->Split(first, last));
    ConnectionUnitClass* ramp = ConnectionUnitClass::Create(TileX(first), TileY(first), TileX(last),
                                                            TileY(last), upper, nullptr, &RampKindInstance);
    ASSERT_NE(nullptr, ramp);
    host::srand(9);
    // Cars on the deck heading for the road under the ramp or for places along the expressway, and
    // cars on the roads.
    for (int i = 0; i < 120 && Cars().size() < 70; ++i) {
        int x = 28, y = 13 + host::rand() % 35;
        // Rows 13 to 47 lie on the deck. Those of the ramp and one more at each end are left out,
        // so every car on the slope has driven there.
        if (y >= ramp->y - 1 && y <= ramp->y2 + 1)
            continue;
        // Odd tries start on a grid column instead, x = 6, 14 and so on up to 54. Junction cells
        // are passed over, as their code is not 3.
        if (i % 2) {
            x = 6 + 8 * (host::rand() % 7);
            y = 7 + host::rand() % 47;
            if (TheMapView.GetCode(x, y, nullptr) != 3)
                continue;
        }
        // Every start here is on a road along y, so only the cells ahead and behind are checked.
        if (TheMapView.GetMovers(x, y) || TheMapView.GetMovers(x, y - 1) || TheMapView.GetMovers(x, y + 1))
            continue;
        // Every fourth try sends a deck car to row 30, the road the ramp leads to. The rest aim at
        // column 28 beyond one end of the expressway, so their way is mostly straight on.
        const int destX = i % 4 == 0 ? 6 + host::rand() % 49 : 28;
        const int destY = i % 4 == 0 ? 30 : (host::rand() % 2 ? 60 : 2);
        new CarDUnitClass(x, y, destX, destY, kNoBusRoute, kinds_[static_cast<size_t>(i) % kinds_.size()]);
    }
    // Run until a car stands on a slope of the ramp.
    auto onRamp = [&] {
        // Counts a car only if it stands inside the ramp's rectangle and its height is strictly
        // between 0.5 and 19.5, so cars on the road below and at the top of the ramp are left out.
        int n = 0;
        for (CarDUnitClass* c : Cars()) {
            const int x = CellOf(c->position[0]), y = CellOf(c->position[1]);
            n += x >= ramp->x && x <= ramp->x2 && y >= ramp->y && y <= ramp->y2 && c->position[2] > 0.5f &&
                 c->position[2] < 19.5f;
        }
        return n;
    };
    int frames = 0;
    // At least 101 frames are run, then the loop ends as soon as one car is on the slope, so that
    // the pictures show it there.
    while (frames < 3000 && !(frames > 100 && onRamp() >= 1)) {
        TickTrafficSignals();
        StepCars();
        ASSERT_EQ("", CheckInvariants()) << "frame " << frames;
        ++frames;
    }
    ASSERT_GE(onRamp(), 1) << "no car on the ramp's slopes after " << frames << " frames";
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(z);
            MapView::SetRotation(r);
            CentreOn(28, 30);
            // Here the ground comes from the map's own redraw, which draws the ways at their
            // levels. The cars are then drawn straight over it, without a second redraw.
            ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
            std::vector<uint8_t> ground(lower_->Bits(), lower_->Bits() + lower_->Pitch() * 600);
            std::vector<std::pair<long, CarDUnitClass*>> order;
            for (CarDUnitClass* car : Cars()) {
                POINT p;
                TheMapView.WorldToScreen(car->position[0], car->position[1], car->position[2], &p);
                if (p.x > -40 && p.y > -40 && p.x < 840 && p.y < 640)
                    order.emplace_back(p.y, car);
            }
            std::sort(order.begin(), order.end());
            for (auto& o : order)
                o.second->Draw();
            // The measure is half that of the grid test: ten cars at level 2 need more than 10 *
            // 20 / 4 = 50 changed pixels.
            int changed = 0;
            for (size_t i = 0; i < ground.size(); ++i)
                changed += ground[i] != lower_->Bits()[i];
            EXPECT_GT(static_cast<int>(order.size()), 5) << z << "/" << r;
            EXPECT_GT(changed, static_cast<int>(order.size()) * 20 / (z * z)) << z << "/" << r;
            const std::string name = Out("ramp_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp");
            EXPECT_EQ(1, SaveSurfaceBmp(lower_, name.c_str(), palette_)) << name;
        }
}

TEST_F(CarRenderTest, ABusAtItsStop) {
    CarBaseClass* cityBus = kinds_[5];
    ASSERT_NE(nullptr, cityBus->sheet);
    TwoLaneGrid(8, 56, 8);
    InstallBusServices();
    // The stops stand on the generated bus-stop building, its shelter, as a plain stop: the grade-3
    // entry the catalogue makes of it would turn the through road in front into a stub.
    const fs::path data = ZV_TEST_DATA_DIR;
    for (const char* sub : {"SingleUnits", "Description", "buildings"})
        fs::copy(data / sub, sub, fs::copy_options::recursive);
    TheMapView.LoadSingleUnits();
    BuildingCatalogue buildings;
    ASSERT_GT(buildings.Load(), 0);
    BuildingType* shelter = buildings.Find("BusStop1");
    ASSERT_NE(nullptr, shelter);
    BuildingInfo info{};
    shelter->GetInfo(&info, kInfoAll);
    EXPECT_STREQ("公車站", info.name);
    // Made directly from the shelter, so the stations get its picture without the catalogue's own
    // stop entry. It must outlive both stations, which are deleted at the end of the test.
    StopType2 plainStop(shelter);
    StopType2* stopKind = &plainStop;
    // Mid-block on the east side of a road along y, facing it: the kerb lane is the one the buses
    // take back north.
    auto* a = new StationUnitClass(34, 28, 0, 0, stopKind);
    // The cross roads lie on multiples of 8, so y = 28 and y = 44 are both halfway between two of
    // them, away from the junctions.
    auto* b = new StationUnitClass(34, 44, 0, 0, stopKind);
    BusPath* route = TheBusPathManager.NewPath();
    route->kind = cityBus;
    ASSERT_EQ(1, route->AddStop(a));
    ASSERT_EQ(1, route->AddStop(b));
    route->busCount = 1;
    CarDUnitClass* bus = route->UpdateBuses(0, 1);
    ASSERT_NE(nullptr, bus);
    // Run until the bus, back from the second stop, crawls off the first.
    int frames = 0;
    // A new bus already has index 1, but it is driving. Index 1 together with the leaving state
    // comes only after it has served b and come back to a.
    while (frames < 3000 && !(bus->stopIndex == 1 && bus->state == kCarLeavingStop)) {
        ASSERT_EQ(0, bus->Update());
        ++frames;
    }
    ASSERT_EQ(kCarLeavingStop, bus->state);
    EXPECT_TRUE(BusAtStop(a, CellOf(bus->position[0]), CellOf(bus->position[1])));
    // It pulls off within the stop's reach, short of the shelter; it is drawn as it passes the
    // shelter in the kerb lane.
    while (frames < 3000 && CellOf(bus->position[1]) > a->y) {
        // The bus drives north here, towards smaller y, until it is level with the shelter. The
        // frame limit is shared with the loop above.
        ASSERT_EQ(0, bus->Update());
        ++frames;
    }
    EXPECT_EQ(a->y, CellOf(bus->position[1]));
    EXPECT_EQ(a->x - 1, CellOf(bus->position[0])) << "in the lane beside the shelter";
    MapView::SetZoomLevel(1);
    CentreOn(CellOf(bus->position[0]), CellOf(bus->position[1]));
    // Paint draws ground and roads but no stations, so the stops are added by this after each
    // painting.
    auto drawStops = [&] {
        for (StationUnitClass* s : {a, b})
            EXPECT_EQ(1, s->Draw(s->x, s->y, 0)) << "the shelter draws, not the outline of a bare stop";
    };
    Paint(false);
    drawStops();
    std::vector<uint8_t> ground(lower_->Bits(), lower_->Bits() + lower_->Pitch() * 600);
    // The same ground and stops are drawn again before the bus, so the shelters cancel out in the
    // comparison and only the bus is counted.
    Paint(false);
    drawStops();
    for (CarDUnitClass* car : Cars())
        car->Draw();
    int changed = 0;
    for (size_t i = 0; i < ground.size(); ++i)
        changed += ground[i] != lower_->Bits()[i];
    EXPECT_GT(changed, 100) << "the bus covers pixels of its own";
    const std::string name = Out("bus_at_stop.bmp");
    EXPECT_EQ(1, SaveSurfaceBmp(lower_, name.c_str(), palette_)) << name;
    // Taken down from the users to the used: the route, then the bus, then the stops, and the
    // building pictures after them.
    TheBusPathManager.Clear();
    ClearCars();
    delete a;
    delete b;
    buildings.Release();
    TheMapView.ReleaseSingleUnits();
    // Gives back the bus services installed at the start, so later tests run without them.
    TheCarServices = CarServices{};
}

} // namespace
} // namespace cartest
