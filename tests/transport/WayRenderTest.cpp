// A generated 256 x 256 city with every kind of way and joint, drawn by the map redraw from the
// generated master pack at every zoom and rotation into BMP files of the test output folder: roads, a
// one- and a two-lane expressway with a junction, a terminal and a ramp over a road, a railway with a
// level crossing, a joint and a branch, an elevated railway, a high-speed line over a lake, and the
// catalogue's buildings, with building units of every format in a town block.
#include "WayFixture.h"

#include "host/Random.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "support/MapRenderSetup.h"
#include "support/PackPicture.h"
#include "support/PixelsTestSupport.h"
#include "support/ViewCentre.h"
#include "transport/network/MapSprites.h"
#include "transport/network/WayDrawing.h"
#include "transport/network/WayDrawingBands.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ShellBuilding.h"
#include "world/mapview/RedrawSeams.h"
#include "world/mapview/TileByMask.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using waytest::WayTest;

class WayRenderTest : public WayTest {
protected:
    void SetUp() override {
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        WayTest::SetUp();
        const fs::path data = ZV_TEST_DATA_DIR;
        for (const char* sub : {"SingleUnits", "Description", "Collection", "buildings"})
            fs::copy(data / sub, sub, fs::copy_options::recursive);
        fs::copy(data / "Mask.bmp", "Mask.bmp");
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        master_ = new ImagePack("Master.ICF", "Collection");
        loaded_ = LoadMapSprites(master_);
        render_ = std::make_unique<MapRenderSetup>(master_);
        InstallWayDrawing();
    }
    void TearDown() override {
        DestroyUnits<BuildingUnitClass>(BuildingUnitPool);
        delete shell_;
        catalogue_.Release();
        render_.reset();
        ReleaseMapSprites();
        ReleaseWayDrawing();
        delete master_;
        if (palette_)
            palette_->Release();
        WayTest::TearDown();
        TheMapView.ReleaseSingleUnits();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }

    static SectionUnitClass* Rail(int x1, int y1, int level, int x2, int y2, int dir = 0) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, &RailwayInstance, -1, dir);
    }

    void MakeCity() {
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(256, 256));
        host::srand(11);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int dx = x - 150, dy = y - 152;
                TheMapView.Cell(x, y)->SetTerrain(dx * dx + dy * dy < 14 * 14 ? 3 : 2, host::rand() % 8);
            }
        // Ground roads: two lanes along x and along y.
        Road(30, 99, 200, 100, 2);
        Road(100, 30, 101, 98, 1);
        Road(100, 101, 101, 200, 1);

        // The one-lane expressway at level 2 turning onto a diagonal: the placement cuts in the junction.
        ASSERT_NE(nullptr, Express(70, 80, 2, 111, 80));
        ASSERT_NE(nullptr, Express(111, 80, 2, 122, 91, 1, 4));
        // A two-lane expressway over the road along x.
        ASSERT_NE(nullptr, Express(130, 60, 1, 131, 125, 2));
        // A one-lane expressway that comes down a ramp to cross the road at grade.
        SectionUnitClass* north = Express(90, 60, 1, 90, 95);
        SectionUnitClass* south = Express(90, 104, 1, 90, 125);
        ASSERT_NE(nullptr, north);
        ASSERT_NE(nullptr, south);
        EXPECT_NE(nullptr, ConnectionUnitClass::Create(90, 96, 90, 103, north, south, &RampKindInstance));
        // A terminal from level 2 down to level 1.
        SectionUnitClass* upper = Express(150, 40, 2, 170, 40);
        SectionUnitClass* lower = Express(135, 40, 1, 148, 40);
        ASSERT_NE(nullptr, upper);
        ASSERT_NE(nullptr, lower);
        EXPECT_NE(nullptr,
                  ConnectionUnitClass::Create(146, 40, 149, 40, upper, nullptr, &TerminalKindInstance));

        // The railway: along y across the road with a level crossing, a branch and a joint.
        SectionUnitClass* line = Rail(60, 40, 0, 60, 130);
        ASSERT_NE(nullptr, line);
        EXPECT_NE(nullptr,
                  ConnectionUnitClass::Create(60, 99, 60, 100, line, nullptr, &CrossingKindInstance));
        SectionUnitClass* before = Rail(60, 140, 0, 69, 140);
        SectionUnitClass* after = Rail(72, 140, 0, 80, 140);
        SectionUnitClass* spur = Rail(71, 140, 0, 77, 146, 4);
        ASSERT_NE(nullptr, before);
        ASSERT_NE(nullptr, after);
        ASSERT_NE(nullptr, spur);
        EXPECT_NE(nullptr, ConnectionUnitClass::Create(70, 140, 71, 140, before, after,
                                                       &RailBranchKindInstance, spur));
        SectionUnitClass* toJoint = Rail(40, 152, 0, 40, 159);
        SectionUnitClass* fromJoint = Rail(41, 161, 0, 46, 166, 4);
        ASSERT_NE(nullptr, toJoint);
        ASSERT_NE(nullptr, fromJoint);
        EXPECT_NE(nullptr,
                  ConnectionUnitClass::Create(40, 160, 40, 160, toJoint, fromJoint, &RailJointKindInstance));
        // An elevated railway, and the high-speed line over the lake.
        ASSERT_NE(nullptr, Rail(150, 120, 1, 200, 120));
        ASSERT_NE(nullptr, SectionUnitClass::Create(120, 150, 2, 190, 150, &HighSpeedRailwayInstance, 1, 0));

        // A town block of building units of every format: block, split and module types from the data
        // folder, and a shell type wrapping one of them.
        TheMapView.LoadSingleUnits();
        ASSERT_GT(catalogue_.Load(), 0);
        BuildingType* inner = catalogue_.Find("Office1");
        ASSERT_NE(nullptr, inner);
        shell_ = new ShellBuilding(inner, 1, 1);
        std::vector<BuildingType*> town;
        for (const char* name : {"House1", "Flats1", "Tower1", "Shop1", "Office2", "Highrise1", "Highrise3",
                                 "Factory1", "Plant1", "School", "Hospital", "Temple", "Park", "Library"})
            if (BuildingType* type = catalogue_.Find(name))
                town.push_back(type);
        town.push_back(shell_);
        std::set<int> formats;
        int bx = 142, by = 62, rowDepth = 0;
        for (size_t i = 0; i < town.size(); ++i) {
            BuildingType* type = town[i];
            const int d = static_cast<int>(i % 4);
            if (bx + type->GetXSize(d) > 176) {
                bx = 142;
                by += rowDepth + 1;
                rowDepth = 0;
            }
            ASSERT_NE(nullptr, new BuildingUnitClass(bx, by, 0, d, type, 0)) << i;
            formats.insert(static_cast<int>(type->kind));
            bx += type->GetXSize(d) + 1;
            rowDepth = std::max(rowDepth, type->GetYSize(d));
        }
        ASSERT_LT(by + rowDepth, 96); // clear of the road along x
        EXPECT_EQ((std::set<int>{BuildingType::Block, BuildingType::Split, BuildingType::Module,
                                 BuildingType::Shell}),
                  formats);

        // The catalogue's buildings on free ground: single units, modules and the other kinds.
        ASSERT_GE(TheMapView.loadedCount, 1);
        for (int y = 30; y < 200; ++y)
            for (int x = 30; x < 200; ++x) {
                _MapUnit& c = *TheMapView.Cell(x, y);
                if (c.unit != 0 || c.TerrainKind() != 2 || host::rand() % 5 != 0)
                    continue;
                bool nearWay = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        nearWay = nearWay || TheMapView.GetUnit(x + dx, y + dy) != 0;
                if (nearWay)
                    continue;
                const int pick = host::rand() % 10;
                const int kind = pick < 6 ? 1024 + host::rand() % 36
                                          : (pick < 8 ? 1 + host::rand() % 9 : 1408 + host::rand() % 31);
                uint32_t code;
                TheMapView.SetFamily0Code(&code, host::rand() % 4, kind, y * 256 + x);
            }
    }

    // Puts a cell in the middle of the 800 x 600 view.
    static void CentreOn(int x, int y) {
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(x - v.x, y - v.y);
    }

    int Transparent() const {
        int holes = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                holes += render_->lower->Bits()[y * render_->lower->Pitch() + x] == 0;
        return holes;
    }

    pixtest::TempFolder folder_;
    BuildingCatalogue catalogue_;
    ShellBuilding* shell_ = nullptr;
    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
    int loaded_ = 0;
    std::unique_ptr<MapRenderSetup> render_;
};

TEST_F(WayRenderTest, EveryWayAndJointAtEveryZoomAndRotation) {
    EXPECT_EQ(kMapSpriteCount, loaded_);
    MakeCity();
    const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "ways";
    fs::create_directories(out);
    struct View {
        const char* name;
        int x, y, zoom;
    };
    const View views[] = {{"city", 100, 100, 3},    {"city", 100, 100, 2},    {"ramp", 92, 98, 1},
                          {"junction", 111, 82, 1}, {"terminal", 147, 41, 1}, {"rails", 64, 138, 1},
                          {"lake", 150, 148, 1},    {"twolane", 131, 100, 1}, {"crossing", 60, 100, 1},
                          {"joint", 41, 160, 1},    {"town", 150, 66, 1},     {"town", 158, 72, 2}};
    for (const View& v : views)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(v.zoom);
            MapView::SetRotation(r);
            CentreOn(v.x, v.y);
            ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
            EXPECT_EQ(0, Transparent()) << v.name << " zoom " << v.zoom << " rotation " << r;
            const std::string name = (out / (std::string(v.name) + "_z" + std::to_string(v.zoom) + "_r" +
                                             std::to_string(r) + ".bmp"))
                                         .string();
            EXPECT_EQ(1, SaveSurfaceBmp(render_->lower, name.c_str(), palette_)) << name;
        }
}

// The generated way sheets are cut the way the drawing reads them: 64 wide, as tall as their band
// tables, every frame the drawing uses holding a picture, and the masks nothing but the level code.
TEST_F(WayRenderTest, EveryWaySheetHoldsTheBandsTheDrawingCuts) {
    auto pixels = [](FileData* f, int top, int rows, std::set<int>* values) {
        int count = 0;
        LPDIRECTDRAWSURFACE s = f->surfaces[0];
        for (int y = top; y < top + rows; ++y)
            for (int x = 0; x < 64; ++x)
                if (const uint8_t v = s->Bits()[y * s->Pitch() + x]) {
                    ++count;
                    if (values)
                        values->insert(v);
                }
        return count;
    };
    for (int slot = 13; slot < kMapSpriteCount; ++slot) {
        if (slot > 52 && slot < 66)
            continue;
        SCOPED_TRACE(slot);
        FileData* f = GetMapSprite(slot);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(64, f->width);
        EXPECT_EQ(waybands::SheetHeight(slot), f->height);
        const bool mask = (slot >= 36 && slot <= 52) || slot == 74 || slot == 76;
        if (!mask)
            continue;
        std::set<int> values;
        pixels(f, 0, f->height, &values);
        EXPECT_EQ(std::set<int>{4}, values);
    }
    // The frames of the frame tables: one-lane pieces 0..7, two-lane ones 0..11.
    for (const auto& [slot, frames] : std::vector<std::pair<int, int>>{
             {16, 8}, {20, 8}, {24, 8}, {45, 8}, {28, 12}, {47, 12}, {66, 8}, {69, 12}, {17, 8}, {27, 8}}) {
        for (int frame = 0; frame < frames; ++frame) {
            int top = 0, rows = 0;
            ASSERT_TRUE(WayBand(slot, frame, &top, &rows));
            EXPECT_GT(pixels(GetMapSprite(slot), top, rows, nullptr), 8)
                << "sheet " << slot << " frame " << frame;
        }
    }
}

// A water tile whose two upper edges and top corner face land (a shore running across the grid): its
// waterline is one straight row across the tile, not a tooth pointing at the corner, so that a row of
// such tiles shows a straight shore.
TEST_F(WayRenderTest, AShoreAcrossTheGridHasAStraightWaterline) {
    PALETTEENTRY e[256];
    ASSERT_EQ(DD_OK, palette_->GetEntries(0, 0, 256, e));
    auto isWater = [&](uint8_t i) {
        return i != 0 && e[i].peBlue > e[i].peRed + 30 && e[i].peBlue > e[i].peGreen;
    };
    const int mask = 255 & ~((1 << 1) | (1 << 2) | (1 << 4));
    const int t = TileByMask[mask];
    ASSERT_NE(0, t);
    LPDIRECTDRAWSURFACE s = TheMapView.sheets.water->surfaces[0];
    const int left = (t / 8 + 1) * 64, top = (t % 8) * 32;
    int lowest = 32, highest = -1;
    for (int px = 12; px < 52; ++px) {
        int first = -1;
        for (int py = 0; py < 32 && first < 0; ++py)
            if (isWater(s->Bits()[(top + py) * s->Pitch() + left + px]))
                first = py;
        ASSERT_GE(first, 0) << "column " << px;
        lowest = std::min(lowest, first);
        highest = std::max(highest, first);
    }
    EXPECT_LE(highest - lowest, 3) << "the waterline runs from row " << lowest << " to row " << highest;
}

} // namespace
