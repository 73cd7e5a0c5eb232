// Trains running on a loop past a station platform and a few buildings, and an incident's fire
// between the buildings, drawn over the generated ground through the map's photo render at every
// zoom and rotation into BMP files of the test output folder.
#include "TrainWorld.h"

#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "support/PackPicture.h"
#include "support/PixelsTestSupport.h"
#include "support/ViewCentre.h"
#include "transport/network/MapSprites.h"
#include "transport/network/Railway.h"
#include "transport/network/WayDrawing.h"
#include "transport/network/WayType.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/buildings/FootprintSprite.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitFileIndex.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace traintest {
namespace {

namespace fs = std::filesystem;

// Loop corners, in cells; the trains run round them through the cells' middles.
constexpr int kWest = 14, kNorth = 14, kEast = 30, kSouth = 26;

float Mid(int cell) {
    return static_cast<float>(cell * 20 - 10);
}

// Trains stepped without moving (they only report to the sorter), the effects' share of the frame,
// then the sorter draws everything in depth order.
void DrawMovingUnits(LPDIRECTDRAWSURFACE) {
    TheDUnitSorter.Clear();
    const int saved = TestFlag;
    TestFlag = 1;
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        static_cast<TrainDUnitClass*>(p)->Update();
    TestFlag = saved;
    EffectRect::Flush();
    for (void* p = EffectDUnitPool.First(); p; p = EffectDUnitPool.Next()) {
        auto* e = static_cast<EffectDUnitClass*>(p);
        TheDUnitSorter.Add(e, e->screenRect.right - e->screenRect.left,
                           e->screenRect.bottom - e->screenRect.top);
    }
    TheDUnitSorter.Draw(1, -1, 0);
}

class TrainRender : public TrainRun {
protected:
    void SetUp() override {
        TrainRun::SetUp();
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = ScreenFullRect = RECT{0, 0, 800, 600};
        const fs::path data = ZV_TEST_DATA_DIR;
        for (const char* sub : {"SingleUnits", "Description", "Collection", "DynamicUnit"})
            fs::copy(data / sub, sub, fs::copy_options::recursive);
        fs::copy(data / "Mask.bmp", "Mask.bmp");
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
        fire_ = Load("exptest01.bmp");
        MapRedrawSeams.drawMovingUnits = DrawMovingUnits;
    }
    void TearDown() override {
        MapRedrawSeams.drawMovingUnits = nullptr;
        ReleaseEffectUnits();
        MapView::Sheets& s = TheMapView.sheets;
        for (FileData* f : {s.land, s.field, s.water, s.stone, s.bound, s.green, s.roadTrees, s.palms})
            delete f;
        s = MapView::Sheets{};
        delete BlankMaskSprite;
        BlankMaskSprite = nullptr;
        delete fire_;
        delete master_;
        TheMapView.Release();
        TheMapView.ReleaseSingleUnits();
        SetVehicleTarget(nullptr);
        ReleaseVehicleScratch();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        if (palette_)
            palette_->Release();
        TheTransPathManager.Clear();
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        TrainRun::TearDown();
    }
    FileData* Load(const char* name) { return LoadKeyedPicture(master_, name); }
    void Building(int x, int y, int kind, int rotation = 0) {
        uint32_t code;
        TheMapView.SetFamily0Code(&code, rotation, kind, y * TheMapView.width + x);
    }
    std::string Out(const std::string& name) const {
        const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "trains";
        fs::create_directories(out);
        return (out / name).string();
    }

    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
    FileData* fire_ = nullptr;
};

// The same trains on railway sections laid by the railway code, drawn from the way sheets.
class RailRender : public TrainRender {
protected:
    void SetUp() override {
        TrainRender::SetUp();
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
        UseTrackPoolIndexes();
        CreateTrackEdgeLists();
        ASSERT_GT(LoadMapSprites(master_), 0);
        InstallWayDrawing();
        ZoneMarkFlag = 0;
    }
    void TearDown() override {
        TheTransPathManager.Clear();
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        NodeUnitPool.Reset();
        TheUnitFileIndex = UnitFileIndex{};
        MapRedrawSeams.drawWayPiece = nullptr;
        ZoneMarkFlag = 1;
        ReleaseMapSprites();
        ReleaseWayDrawing();
        TrainRender::TearDown();
    }
    static SectionUnitClass* Rail(int x1, int y1, int x2, int y2) {
        return SectionUnitClass::Create(x1, y1, 0, x2, y2, &RailwayInstance, -1, 0);
    }
    static Track* TrackAt(int x, int y) {
        const uintptr_t word = TheMapView.GetUnit(x, y);
        UnitBaseClass* u = UnitOfWord(word);
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Section)
                u = held;
        return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u)->track : nullptr;
    }
    // Pixels around the point in which the photo with the moving units differs from the one without.
    int Drawn(POINT p, int reach) {
        const POINT c{TheMapView.centerX, TheMapView.centerY};
        MapRedrawSeams.drawMovingUnits = nullptr;
        EXPECT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, bare_));
        MapRedrawSeams.drawMovingUnits = DrawMovingUnits;
        EXPECT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, photo_));
        int n = 0;
        for (int y = std::max(0, int(p.y) - reach); y < std::min(600, int(p.y) + reach); ++y)
            for (int x = std::max(0, int(p.x) - reach); x < std::min(800, int(p.x) + reach); ++x)
                n += GetSurfacePixel(photo_, x, y) != GetSurfacePixel(bare_, x, y);
        return n;
    }
    LPDIRECTDRAWSURFACE photo_ = nullptr;
    LPDIRECTDRAWSURFACE bare_ = nullptr;
};

TEST_F(TrainRender, TrainsOnALoopPastBuildingsAndAFireAtEveryZoomAndRotation) {
    ASSERT_EQ(1, TheMapView.CreateBlank(48, 48));
    TheMapView.LoadSingleUnits();
    ASSERT_GT(TheMapView.loadedCount, 9);
    // Buildings inside the loop and outside it, some standing in front of the track in every view.
    for (auto [x, y, k] :
         {std::tuple{16, kSouth + 1, 1030}, std::tuple{22, kSouth + 1, 1041},
          std::tuple{27, kNorth - 1, 1050}, std::tuple{21, kNorth + 1, 1035}, std::tuple{kEast + 1, 18, 1047},
          std::tuple{kWest - 1, 21, 1056}, std::tuple{kEast - 1, 23, 1044}, std::tuple{24, 18, 1033},
          std::tuple{23, 19, 1038}})
        Building(x, y, k);
    TrainBaseClass commuter("Commuter");
    ASSERT_NE(nullptr, commuter.engineSheet.sheet);
    // The loop, its northern side holding the platform.
    std::vector<Track*> t = Path({{Mid(kWest), Mid(kNorth)},
                                  {Mid(19), Mid(kNorth)},
                                  {Mid(25), Mid(kNorth)},
                                  {Mid(kEast), Mid(kNorth)},
                                  {Mid(kEast), Mid(kSouth)},
                                  {Mid(kWest), Mid(kSouth)}},
                                 true, {{1, kTrackBerth}});
    UnitBaseClass* station = Station({t[1]});
    UnitBaseClass* far = Station({t[4]});
    TransPath* line = Line({station, far}, 3, 4);
    line->kind = &commuter;
    Run(900); // the trains start, spread out and run; every step keeps the train invariants
    ASSERT_GE(Trains().size(), 2u);

    // A fire between the buildings, half way through its loop.
    FootprintSprite sprite;
    sprite.Set(fire_, 1, 1, 10, 1);
    sprite.baseOffset = fire_->height - 32;
    auto* fire = new EffectDUnitClass(23, 18, 1, 1, &sprite, 1, 0);
    fire->frame = 5;

    LPDIRECTDRAWSURFACE photo = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE bare = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE plain = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, photo);
    ASSERT_NE(nullptr, bare);
    // Pixels in which the photo with the moving units differs from the one without, around a point.
    auto changedAround = [&](POINT p, int reach) {
        int n = 0;
        for (int y = std::max(0, int(p.y) - reach); y < std::min(600, int(p.y) + reach); ++y)
            for (int x = std::max(0, int(p.x) - reach); x < std::min(800, int(p.x) + reach); ++x)
                n += GetSurfacePixel(photo, x, y) != GetSurfacePixel(bare, x, y);
        return n;
    };
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(z);
            MapView::SetRotation(r);
            const POINT c = ViewCentreFor((kWest + kEast) / 2, (kNorth + kSouth) / 2);
            TheMapView.SetViewCenter(c.x, c.y);
            MapRedrawSeams.drawMovingUnits = nullptr;
            ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, bare));
            MapRedrawSeams.drawMovingUnits = DrawMovingUnits;
            EffectRect::Add(&ScreenFullRect); // a zoom or a turn paints the whole view again
            ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, photo));
            const std::string name = "loop_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp";
            // The vehicles drawn again by the plain loop give the same pixels, wherever the buildings
            // and the upper layer hide them.
            SetVehicleRowForm(VehicleRowForms().front().rect);
            EffectRect::Add(&ScreenFullRect);
            ASSERT_EQ(1, TheMapView.RenderToSurface(c.x, c.y, plain));
            SetVehicleRowForm(nullptr);
            int differ = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    differ += GetSurfacePixel(photo, x, y) != GetSurfacePixel(plain, x, y);
            EXPECT_EQ(0, differ) << name << ": the fastest vehicle loop against the plain one";
            EXPECT_EQ(1, SaveSurfaceBmp(photo, Out(name).c_str(), palette_)) << name;
            // Every engine and the fire show on the photo.
            TheMapView.SetViewCenter(c.x, c.y);
            for (TrainDUnitClass* train : Trains()) {
                POINT p;
                TheMapView.WorldToScreen(train->position[0], train->position[1], train->position[2], &p);
                EXPECT_GT(changedAround(p, 12 / ZoomDivisor + 2), 0) << name << ": an engine not drawn";
            }
            EXPECT_EQ(1, fire->pictureValid) << "the fire kept a picture of what stands in front of it";
            const RECT& f = fire->screenRect;
            EXPECT_GT(changedAround(POINT{(f.left + f.right) / 2, (f.top + f.bottom) / 2}, 16 / ZoomDivisor),
                      0)
                << name << ": no fire";
        }
    plain->Release();
    bare->Release();
    photo->Release();
    TheTransPathManager.Clear();
}

TEST_F(RailRender, TrainsOnLaidRailsShowInFrontOfBuildingsBehindAndHideBehindBuildingsInFront) {
    TheMapView.LoadSingleUnits();
    ASSERT_GT(TheMapView.loadedCount, 9);
    // An octagon of railway sections, joints cut in at its corners, platforms on its north and south
    // sides.
    ASSERT_NE(nullptr, Rail(24, 18, 34, 18));
    ASSERT_NE(nullptr, Rail(34, 18, 38, 22));
    ASSERT_NE(nullptr, Rail(38, 22, 38, 28));
    ASSERT_NE(nullptr, Rail(38, 28, 34, 32));
    ASSERT_NE(nullptr, Rail(34, 32, 24, 32));
    ASSERT_NE(nullptr, Rail(20, 28, 24, 32));
    ASSERT_NE(nullptr, Rail(20, 22, 20, 28));
    ASSERT_NE(nullptr, Rail(20, 22, 24, 18));
    Track* north = TrackAt(29, 18);
    Track* south = TrackAt(29, 32);
    ASSERT_NE(nullptr, north);
    ASSERT_NE(nullptr, south);
    north->kind = south->kind = kTrackBerth;
    // Buildings off the rails, inside and outside the loop.
    for (auto [x, y, k] : {std::tuple{26, 20, 1030}, std::tuple{31, 16, 1041}, std::tuple{36, 25, 1050},
                           std::tuple{30, 34, 1035}, std::tuple{26, 30, 1047}, std::tuple{18, 25, 1056}})
        Building(x, y, k);
    TrainBaseClass commuter("Commuter");
    ASSERT_NE(nullptr, commuter.engineSheet.sheet);
    TransPath* line = Line({Station({north}), Station({south})}, 3, 4);
    line->kind = &commuter;
    Run(1500);
    ASSERT_GE(Trains().size(), 2u);

    photo_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    bare_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, photo_);
    ASSERT_NE(nullptr, bare_);
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(z);
            MapView::SetRotation(r);
            const POINT c = ViewCentreFor(29, 25);
            TheMapView.SetViewCenter(c.x, c.y);
            const std::string name = "rails_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp";
            for (TrainDUnitClass* train : Trains()) {
                POINT p;
                TheMapView.WorldToScreen(train->position[0], train->position[1], train->position[2], &p);
                EXPECT_GT(Drawn(p, 12 / ZoomDivisor + 2), 0) << name << ": an engine not drawn";
            }
            EXPECT_EQ(1, SaveSurfaceBmp(photo_, Out(name).c_str(), palette_)) << name;
        }

    // One engine on a straight side, between the cell right behind its own on the screen and the cell
    // right in front of it; both are free ground.
    MapView::SetZoomLevel(1);
    TrainDUnitClass* engine = nullptr;
    for (TrainDUnitClass* train : Trains())
        if (!engine && train->track && (train->track == north || train->track == south))
            engine = train;
    ASSERT_NE(nullptr, engine) << "no train on a platform side";
    const int ex = static_cast<int>(engine->position[0] / 20) + 1;
    const int ey = static_cast<int>(engine->position[1] / 20) + 1;
    ASSERT_NE(nullptr, TrackAt(ex, ey)) << "the engine's cell holds no rail";
    for (int r = 0; r < 4; ++r) {
        MapView::SetRotation(r);
        const POINT c = ViewCentreFor(ex, ey);
        TheMapView.SetViewCenter(c.x, c.y);
        // Of the cells next to the engine's, the one highest and the one lowest on the screen.
        POINT at, behind{}, front{};
        TheMapView.CellToScreen(ex, ey, 0, &at, -1);
        int top = at.y, bottom = at.y;
        for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
            POINT q;
            TheMapView.CellToScreen(ex + dx, ey + dy, 0, &q, -1);
            if (q.y < top)
                top = q.y, behind = POINT{ex + dx, ey + dy};
            if (q.y > bottom)
                bottom = q.y, front = POINT{ex + dx, ey + dy};
        }
        ASSERT_EQ(0u, TheMapView.GetUnit(behind.x, behind.y));
        ASSERT_EQ(0u, TheMapView.GetUnit(front.x, front.y));
        POINT p;
        TheMapView.WorldToScreen(engine->position[0], engine->position[1], engine->position[2], &p);
        const int open = Drawn(p, 40);
        ASSERT_GT(open, 0);
        Building(behind.x, behind.y, 1030);
        const int withBehind = Drawn(p, 40);
        const std::string name = "occlusion_r" + std::to_string(r) + ".bmp";
        EXPECT_EQ(1, SaveSurfaceBmp(photo_, Out("behind_" + name).c_str(), palette_));
        TheMapView.SetUnit(behind.x, behind.y, 0);
        Building(front.x, front.y, 1030);
        const int withFront = Drawn(p, 40);
        EXPECT_EQ(1, SaveSurfaceBmp(photo_, Out("front_" + name).c_str(), palette_));
        TheMapView.SetUnit(front.x, front.y, 0);
        // A building behind the rails hides nothing of the train; one in front hides part of it.
        EXPECT_GE(withBehind, open * 95 / 100) << "rotation " << r << ": " << withBehind << " of " << open;
        EXPECT_LT(withFront, open * 90 / 100) << "rotation " << r << ": " << withFront << " of " << open;
    }
    bare_->Release();
    photo_->Release();
}

// The incident strips as the map loads them: every frame holds a picture, and each differs from the
// one before it (the last from the first, so the loop moves on), written out to look at.
TEST_F(TrainRender, EffectStripsAnimateInEveryFrame) {
    struct Strip {
        const char* name;
        int frames;
    };
    int index = 0;
    for (const Strip& strip :
         {Strip{"exptest01.bmp", 10}, Strip{"exptest02.bmp", 10}, Strip{"exptest04.bmp", 10},
          Strip{"exptest07.bmp", 8}, Strip{"車爆炸.bmp", 30}}) {
        FileData* f = Load(strip.name);
        ASSERT_NE(nullptr, f) << strip.name;
        LPDIRECTDRAWSURFACE s = f->surfaces[0];
        const int fw = f->width / strip.frames;
        std::vector<std::vector<uint8_t>> frames;
        for (int k = 0; k < strip.frames; ++k) {
            std::vector<uint8_t> px;
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < fw; ++x)
                    px.push_back(static_cast<uint8_t>(GetSurfacePixel(s, k * fw + x, y)));
            EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != 0; }),
                      fw * f->height / 20)
                << strip.name << " frame " << k << " is nearly empty";
            frames.push_back(std::move(px));
        }
        for (int k = 0; k < strip.frames; ++k)
            EXPECT_NE(frames[k], frames[(k + 1) % strip.frames])
                << strip.name << " frame " << k << " stands still";
        const std::string name = "strip" + std::to_string(index++) + ".bmp";
        EXPECT_EQ(1, SaveSurfaceBmp(s, Out(name).c_str(), palette_));
        delete f;
    }
}

} // namespace
} // namespace traintest
