// The generated map templates, read back as the game reads them: each loads without a refused record,
// every unit stands in the cells of its area, and the town holds what a player is promised (streets
// and crossings, the avenue's bridge, an expressway with a terminal at each end, a railway with a level
// crossing and a station, buildings of every format in all three zones, trees). Each is drawn at
// zoom 1 into the test output folder.
#include "host/Random.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "simulation/economy/CensusSeries.h"
#include "support/DatagenFolder.h"
#include "support/MapRenderSetup.h"
#include "support/PixelsTestSupport.h"
#include "support/ViewCentre.h"
#include "transport/CityFileWiring.h"
#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/MapSprites.h"
#include "transport/network/RailServices.h"
#include "transport/network/WayDrawing.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/StationFileRecords.h"
#include "world/CensusData.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"
#include "world/units/WayTypeBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Whether the cell names the unit, directly or in its node chain.
bool CellNames(int x, int y, const UnitBaseClass* unit) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == WordOfUnit(unit))
        return true;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (n->held == WordOfUnit(unit))
            return true;
    return false;
}

template <class Unit> std::vector<Unit*> UnitsOf(Pool& pool) {
    std::vector<Unit*> out;
    for (void* p = pool.First(); p; p = pool.Next())
        out.push_back(static_cast<Unit*>(p));
    return out;
}

class MapTemplateTest : public testing::Test {
protected:
    void SetUp() override {
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        buildings_.Load();
        stations_.Load(buildings_.types);
        LoadBridgeTypes();
        InstallCityFileRecords(&buildings_);
        InstallStationFileRecords();
        savedServices_ = TheRailServices;
        TheRailServices.stationEntryAt = StationLayoutEntry;
    }
    void TearDown() override {
        GameFile::ReleaseCity();
        TheRailServices = savedServices_;
        InstallCityFileRecords();
        ReleaseBridgeTypes();
        stations_.Release();
        buildings_.Release();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }

    // Loads a template with a fresh log; the log of the load alone is kept.
    bool Load(const std::string& name) {
        GameFile::ReleaseCity();
        fs::remove(data_.Path() / "error.lst");
        const std::string path = "maps/" + name + ".map";
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        const int ok = TheGameFile.LoadFrom(f, 1, path.c_str());
        std::fclose(f);
        log_ = data_.Log();
        return ok == 1;
    }

    datatest::LinkedDataFolder data_;
    BuildingCatalogue buildings_;
    StationCatalogue stations_;
    RailServices savedServices_;
    std::string log_;
};

const char* const kTemplates[] = {"Lakeside", "Rivermouth"};

TEST_F(MapTemplateTest, EachTemplateLoadsCleanlyWithItsUnitsInTheirCells) {
    const std::regex refusal("refused|not Found|dropped|Error|off the map|outside|past the|cut short|claims|"
                             "cannot|is of family|left out");
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name)) << log_;
        EXPECT_NE(std::string::npos, log_.find("LoadFile OK")) << log_;
        EXPECT_FALSE(std::regex_search(log_, refusal)) << log_;
        // The area the new-city dialog shows is the land the development pass counts.
        int land = 0;
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x)
                land += TheMapView.Cell(x, y)->TerrainKind() != 3;
        EXPECT_GT(land, 0);
        EXPECT_EQ(static_cast<float>(land), Census.values[series::kCounts][series::kCityArea]);

        auto area = [](UnitBaseClass* u, int x1, int y1, int x2, int y2) {
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    if (!CellNames(x, y, u))
                        return testing::AssertionFailure() << "(" << x << ", " << y << ")";
            return testing::AssertionSuccess();
        };
        std::set<int> formats, zones, grades;
        for (BuildingUnitClass* b : UnitsOf<BuildingUnitClass>(BuildingUnitPool)) {
            ASSERT_NE(nullptr, b->buildingType);
            TilePoint16 first, last;
            b->GetArea(&first, &last);
            EXPECT_TRUE(area(b, first.x, first.y, last.x, last.y)) << b->buildingType->kindName;
            formats.insert(static_cast<int>(b->buildingType->kind));
            BuildingInfo info{};
            b->buildingType->GetInfo(&info, kInfoAll);
            if (info.category == 0) {
                zones.insert(info.zone);
                grades.insert(info.grade);
            }
        }
        EXPECT_GE(static_cast<int>(BuildingUnitPool.capacity - BuildingUnitPool.freeCount), 60);
        EXPECT_EQ((std::set<int>{BuildingType::Block, BuildingType::Split, BuildingType::Module}), formats);
        EXPECT_EQ((std::set<int>{1, 2, 3}), zones);
        EXPECT_EQ((std::set<int>{1, 2, 3}), grades);

        int expressways = 0, railways = 0, bridges = 0;
        for (SectionUnitClass* s : UnitsOf<SectionUnitClass>(SectionUnitPool)) {
            ASSERT_NE(nullptr, s->way);
            expressways += s->way->kind == WayTypeBase::kExpressway;
            railways += s->way->kind == WayTypeBase::kRailway;
            bridges += s->way->kind == WayTypeBase::kRoadBridge;
            EXPECT_TRUE(CellNames(s->x, s->y, s) && CellNames(s->x2, s->y2, s)) << s->x << "," << s->y;
        }
        EXPECT_GE(expressways, 1);
        EXPECT_GE(railways, 1);
        EXPECT_EQ(1, bridges);
        int terminals = 0, crossings = 0;
        for (ConnectionUnitClass* c : UnitsOf<ConnectionUnitClass>(ConnectionUnitPool)) {
            terminals += c->KindByte() == ConnectionKindBase::kTerminal;
            crossings += c->KindByte() == ConnectionKindBase::kCrossing;
            EXPECT_TRUE(area(c, c->x, c->y, c->x2, c->y2));
        }
        EXPECT_EQ(2, terminals) << "the expressway comes down at both ends";
        EXPECT_GE(crossings, 1);
        const std::vector<StationUnitClass*> stations = UnitsOf<StationUnitClass>(StationUnitPool);
        ASSERT_EQ(1u, stations.size());
        EXPECT_NE(nullptr, stations[0]->layout);
        EXPECT_TRUE(CellNames(stations[0]->x, stations[0]->y, stations[0]));

        // Streets with crossings, zoned land of the three uses, and trees.
        int roads = 0, roadCrossings = 0, trees = 0, water = 0;
        std::set<int> uses;
        for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
            const _MapUnit& c = TheMapView.cells[i];
            const bool road = (c.unit & 0xC000) == 0x4000 && c.unit < 0x10000;
            roads += road;
            // Axis 0 names no direction: such a road draws nothing.
            if (road) {
                EXPECT_TRUE(((c.unit >> 12) & 3) == 1 || ((c.unit >> 12) & 3) == 2) << i;
            }
            roadCrossings += (c.unit & 0xC000) == 0xC000 && c.unit < 0x10000;
            trees += c.LayerValue() == 3;
            water += c.TerrainKind() == 3;
            if (c.LandUse() >= 1 && c.LandUse() <= 3)
                uses.insert(c.LandUse());
        }
        EXPECT_GE(roads, 200);
        EXPECT_GE(roadCrossings, 20);
        EXPECT_GE(trees, 100);
        const int cells = TheMapView.width * TheMapView.height;
        EXPECT_GT(water, cells / 50);
        EXPECT_LT(water, cells / 2);
        EXPECT_EQ((std::set<int>{1, 2, 3}), uses);
    }
}

// Saved again once loaded, a template keeps its size, and a second round gives the same bytes as the
// first: nothing it holds is lost or changed on the way back (the kind table may list its names in
// another order than the generator's).
TEST_F(MapTemplateTest, ATemplateSavedAgainKeepsEveryRecord) {
    auto save = [](std::vector<uint8_t>* out) {
        std::FILE* f = std::tmpfile();
        if (!f || TheGameFile.SaveTo(f, 1) != 1)
            return false;
        out->resize(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        const bool read = std::fread(out->data(), 1, out->size(), f) == out->size();
        std::fclose(f);
        return read;
    };
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name)) << log_;
        std::vector<uint8_t> first, second;
        ASSERT_TRUE(save(&first));
        EXPECT_EQ(pixtest::ReadAll("maps/" + std::string(name) + ".map").size(), first.size());
        GameFile::ReleaseCity();
        std::FILE* f = std::tmpfile();
        ASSERT_EQ(first.size(), std::fwrite(first.data(), 1, first.size(), f));
        std::rewind(f);
        ASSERT_EQ(1, TheGameFile.LoadFrom(f, 1, "again"));
        std::fclose(f);
        ASSERT_TRUE(save(&second));
        EXPECT_TRUE(first == second);
    }
}

// Each template's town drawn at zoom 1, centred where the new city's view starts, and once at the
// smallest zoom for the whole; no pixel of the frame is left unpainted.
TEST_F(MapTemplateTest, EachTemplateIsDrawnAtZoomOne) {
    LPDIRECTDRAWPALETTE palette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    ASSERT_NE(nullptr, palette);
    auto* master = new ImagePack("Master.ICF", "Collection");
    ASSERT_GT(LoadMapSprites(master), 0);
    InstallWayDrawing();
    std::optional<MapRenderSetup> render(std::in_place, master);
    // The module pictures that module buildings and stations are drawn from.
    TheMapView.LoadSingleUnits();
    ASSERT_GE(TheMapView.loadedCount, 1);
    LPDIRECTDRAWSURFACE lower = render->lower;
    const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "templates";
    fs::remove_all(out);
    fs::create_directories(out);
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name)) << log_;
        // The view the new city starts with, then the same middle cell at the smallest zoom.
        MapView::SetZoomLevel(1);
        const POINT start{TheMapView.centerX, TheMapView.centerY};
        const POINT v1 = MiddleOfFrameOffset();
        const POINT middle{start.x + v1.x, start.y + v1.y};
        EXPECT_EQ(2, TheMapView.Cell(middle.x, middle.y)->TerrainKind()) << "the view starts on the town";
        // Then the pieces a player looks for, each in the middle of the frame at zoom 1.
        struct View {
            std::string label;
            POINT cell;
            int zoom;
        };
        std::vector<View> views{{"start", middle, 1}, {"whole", middle, 3}};
        for (SectionUnitClass* s : UnitsOf<SectionUnitClass>(SectionUnitPool))
            if (s->way->kind == WayTypeBase::kRoadBridge)
                views.push_back({"bridge", {(s->x + s->x2) / 2, s->y}, 1});
        int terminals = 0, crossings = 0;
        for (ConnectionUnitClass* c : UnitsOf<ConnectionUnitClass>(ConnectionUnitPool)) {
            const POINT at{(c->x + c->x2) / 2, (c->y + c->y2) / 2};
            if (c->KindByte() == ConnectionKindBase::kTerminal)
                views.push_back({"terminal" + std::to_string(++terminals), at, 1});
            else if (c->KindByte() == ConnectionKindBase::kCrossing && crossings++ < 2)
                views.push_back({"crossing" + std::to_string(crossings), at, 1});
        }
        for (StationUnitClass* st : UnitsOf<StationUnitClass>(StationUnitPool))
            views.push_back({"station", {st->x + 2, st->y + 5}, 1});
        EXPECT_GE(views.size(), 7u);
        for (const View& view : views) {
            MapView::SetZoomLevel(view.zoom);
            const POINT v = MiddleOfFrameOffset();
            TheMapView.SetViewCenter(view.cell.x - v.x, view.cell.y - v.y);
            ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
            int holes = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    holes += lower->Bits()[y * lower->Pitch() + x] == 0;
            // The whole town at the smallest zoom may show the space beyond the map's edges.
            if (view.zoom == 1) {
                EXPECT_EQ(0, holes) << view.label;
            }
            const std::string file = (out / (std::string(name) + "_" + view.label + ".bmp")).string();
            EXPECT_EQ(1, SaveSurfaceBmp(lower, file.c_str(), palette));
        }
        MapView::SetZoomLevel(1);
    }
    GameFile::ReleaseCity();
    render.reset();
    TheMapView.ReleaseSingleUnits();
    ReleaseMapSprites();
    ReleaseWayDrawing();
    delete master;
    palette->Release();
}

} // namespace
