// Module buildings: floor and cell geometry, the sprite rectangle, placing and removing with shared
// cells, the sinking animation, the custom-building record, and shell buildings over another type.
#include "BuildingTestSupport.h"

#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"
#include "world/mapview/ConstructGrid.h"

namespace {

const std::string kHead = "ZORVA DESCRIPTION 101 MODULE BUILDING\n";

// A description: sizes, then per floor its cell tokens and "height xshift yshift".
std::string Mdl(int x, int y, const std::vector<std::pair<std::string, std::string>>& floors, int base = 0,
                const std::string& tail = "") {
    std::string s = kHead + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(floors.size()) + " " + std::to_string(base) + "\n";
    for (const auto& f : floors)
        s += f.first + "\n" + f.second + "\n";
    return s + tail;
}

class ModuleBuildingTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        std::filesystem::create_directories("Description");
        Census.Reset();
        ModuleBuildingPool.Reset();
        BuildingUnitPool.Reset();
    }
    void TearDown() override {
        bt::ClearKindSprites();
        for (FileData* f : sprites_)
            delete f;
        SinkFrameHook = nullptr;
        ConstructGrid::Clear();
        TheGameFile.EndRecordTables();
        MapTest::TearDown();
    }
    ModuleBuilding* Load(const std::string& name, const std::string& text) {
        bt::WriteText("Description/" + name + ".mdl", text);
        ModuleBuilding* m = ModuleBuilding::New(name.c_str());
        EXPECT_NE(nullptr, m);
        EXPECT_TRUE(m && m->readOk) << Log();
        return m;
    }
    FileData* Sprite(int kind, int w, int h, uint8_t fill) {
        FileData* f = bt::MakeSprite(w, h, fill);
        sprites_.push_back(f);
        bt::SetKindSprite(kind, f);
        return f;
    }
    std::vector<FileData*> sprites_;
};

TEST_F(ModuleBuildingTest, FloorsCellsAndTheTopCell) {
    // 3 x 2, two floors; floor 1 shifted along x, ground values on the empty front row.
    ModuleBuilding* m =
        Load("Hall", Mdl(3, 2,
                         {{"0011 0021 000\x80 000\x80 000\x80 000\x80", "30 0 0"},
                          {"000\x80 0031 000\x80 000\x80 000\x80 000\x80", "25 1 0"}},
                         5, "infoblock2\n1\nHall\n休閒 其它 初級 10 100 2\nsurface\n0 0 0 10203 1 0\n"));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2, m->GetFloorCount());
    EXPECT_EQ(30, m->GetTopHeight()); // the top floor's base
    EXPECT_EQ(5, m->baseHeight);
    EXPECT_EQ(0, m->GetCellHeight(0, 0, 0));
    EXPECT_EQ(30, m->GetCellHeight(1, 0, 0));
    EXPECT_EQ(-1, m->GetCellHeight(2, 0, 0));
    EXPECT_EQ(0, m->GetCellHeight(0, 1, 1)); // ground only, with flag 1
    EXPECT_EQ(-1, m->GetCellHeight(0, 1, 0));
    // The shifted floor's module is found from the cell beside it.
    EXPECT_EQ(3 << 5, m->ModuleAt(2, 0));
    EXPECT_EQ(6657, m->GroundAt(0, 1));
    EXPECT_EQ(0, m->anchor[0]);
    EXPECT_EQ(0, m->anchor[1]);
    EXPECT_EQ(1, m->topCell[0]);
    EXPECT_EQ(0, m->topCell[1]);
    EXPECT_EQ(2, m->topNeighbour[0]);
    EXPECT_EQ(2, m->topSide);
    EXPECT_STREQ("Hall", m->info.name);
    EXPECT_EQ(6, m->info.category);
    // Heights: ground blocks every height at or above 0; a negative height asks every floor.
    EXPECT_EQ(0, m->IsEmptyAt(0, 1, 0, 0));
    EXPECT_EQ(1, m->IsEmptyAt(2, 1, 0, 0));
    EXPECT_EQ(0, m->IsEmptyAt(0, 0, 0, 0));
    EXPECT_EQ(1, m->IsEmptyAt(5, 5, -1, 0));
    // A mask of the turned footprint.
    uint8_t* mask = m->CreateMask(1);
    const std::vector<uint8_t> want = {1, 1, 1, 1, 0, 0}; // 2 x 3, row by row
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(want[i], mask[i]) << i;
    delete[] mask;
    delete m;

    // One column, two rows, the only module in the last row: its neighbour is above it (side 1).
    ModuleBuilding* column = Load("Column", Mdl(1, 2, {{"000\x80 0011", "40 0 0"}}));
    EXPECT_EQ(0, column->topCell[0]);
    EXPECT_EQ(1, column->topCell[1]);
    EXPECT_EQ(0, column->topNeighbour[1]);
    EXPECT_EQ(1, column->topSide);
    delete column;

    // Floor bases gate IsEmptyAt: height 0 sees only floors standing at 0.
    ModuleBuilding* bridge = Load("Arch", Mdl(1, 1, {{"000\x80", "30 0 0"}, {"0011", "20 0 0"}}));
    EXPECT_EQ(1, bridge->IsEmptyAt(0, 0, 0, 0));
    EXPECT_EQ(0, bridge->IsEmptyAt(0, 0, 30, 0));
    EXPECT_EQ(0, bridge->IsEmptyAt(0, 0, -1, 0));
    delete bridge;
}

TEST_F(ModuleBuildingTest, SpriteRectanglesAndConstructingHeight) {
    Sprite(1, 64, 80, 40);
    ModuleBuilding* one = Load("One", Mdl(1, 1, {{"0011", "30 0 0"}}));
    RECT r;
    one->GetSpriteRect(&r, 0, 0, 1);
    EXPECT_EQ((RECT{0, -80, 64, 0}), r);
    one->GetSpriteRect(&r, 0, 0, 2);
    EXPECT_EQ((RECT{0, -40, 32, 0}), r);
    delete one;
    ModuleBuilding* lawn = Load("Lawn", Mdl(1, 1, {{"000\x80", "30 0 0"}}, 0, "surface\n1\n"));
    lawn->GetSpriteRect(&r, 0, 0, 1);
    EXPECT_EQ((RECT{0, -60, 64, 0}), r);
    delete lawn;
    ModuleBuilding* none = Load("None", Mdl(2, 2, {{"000\x80 000\x80 000\x80 000\x80", "30 0 0"}}));
    none->GetSpriteRect(&r, 0, 0, 1);
    EXPECT_GE(r.left, r.right); // empty
    EXPECT_EQ(nullptr, none->Draw2Surface(0));
    delete none;

    // Cell (0, 0) stands 100 high; the top cell is (1, 0) on the third floor.
    ModuleBuilding* tower =
        Load("Tower",
             Mdl(2, 1, {{"0011 0011", "100 0 0"}, {"0011 000\x80", "50 0 0"}, {"000\x80 0011", "30 0 0"}}));
    EXPECT_EQ(1410, tower->siteKind); // zone 0
    EXPECT_EQ(1, tower->topCell[0]);
    EXPECT_EQ(39 * 2 - 38, tower->GetConstructingHeight(0, 0, 2)); // no site sprite yet: taken as 0, logged
    EXPECT_NE(std::string::npos, Log().find("Error GetConstructingHeight[0:0:2]\n"));
    Sprite(1410, 64, 40, 50);
    EXPECT_EQ(39 * 2 + 40 - 38, tower->GetConstructingHeight(0, 0, 2));
    EXPECT_EQ(39 * 2 + 40 - 38, tower->GetConstructingHeight(0, 0, 5));
    EXPECT_EQ(40 + 39 * 1 - 38 + 150, tower->GetConstructingHeight(1, 0, 1)); // top kind 1412 adds 150
    delete tower;
}

// The whole picture lays each cell's ground first from the map's sheets: terrain, then the stone of
// layer 1, then the module standing on it.
TEST_F(ModuleBuildingTest, TheWholePictureDrawsTheGroundUnderTheModules) {
    FileData* land = bt::MakeSprite(64, 32 * 16, 100);
    FileData* stone = bt::MakeSprite(64, 32 * 8, 120);
    sprites_.push_back(land);
    sprites_.push_back(stone);
    const MapView::Sheets saved = TheMapView.sheets;
    TheMapView.sheets.land = land;
    TheMapView.sheets.stone = stone;
    Sprite(1, 16, 40, 40);
    // Two cells along x: grass under nothing, and stone (layer 1) under a narrow module 40 high.
    ModuleBuilding* m = Load("Yard", Mdl(2, 1, {{"000\x80 0011", "30 0 0"}}, 0, "surface\n10000 100\n"));
    LPDIRECTDRAWSURFACE picture = m->Draw2Surface(0);
    ASSERT_NE(nullptr, picture);
    RECT r;
    m->GetSpriteRect(&r, 0, 0, 1);
    auto at = [&](int x, int y) { return picture->Bits()[(y - r.top) * picture->Pitch() + (x - r.left)]; };
    // Cell x at (X, B) = (32 x, -16 x): its tile box spans x = X .. X + 63, y = B - 32 .. B - 1; the
    // first cell is drawn last, in front.
    EXPECT_EQ(100, at(16, -8)) << "the grass of the first cell";
    EXPECT_EQ(120, at(80, -30)) << "the stone beside the module";
    EXPECT_EQ(40, at(40, -40)) << "the module over its ground";
    EXPECT_EQ(237, at(r.left, r.top)) << "the picture's background";
    picture->Release();
    delete m;
    TheMapView.sheets = saved;
}

TEST_F(ModuleBuildingTest, PlacingSharesCellsAndRemovingGivesThemBack) {
    ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
    // Row 0: a module on the ground, a module on a floor at 30 only (the ground stays free), ground only.
    ModuleBuilding* m =
        Load("Gate", Mdl(3, 1, {{"0011 000\x80 000\x80", "30 0 0"}, {"000\x80 0021 000\x80", "20 0 0"}}, 0,
                         "surface\n0 0 10203\n"));
    const uintptr_t way = 0x4123;
    TheMapView.SetUnit(5, 4, way);
    TheMapView.SetUnit(6, 4, way);
    auto* unit = new BuildingUnitClass(4, 4, 0, 0, m, 0);
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(4, 4));
    NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(5, 4));
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ(2, NodeUnitClass::CountChain(chain));
    EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(6, 4)); // ground blocks sharing: the unit takes the cell
    EXPECT_EQ(1, TheMapView.Cell(6, 4)->TerrainKind());
    EXPECT_EQ(2, TheMapView.Cell(6, 4)->LayerValue());
    EXPECT_EQ(3, TheMapView.Cell(6, 4)->LayerSub());
    EXPECT_EQ(0u, TheMapView.GetUnit(7, 4));

    unit->state = 1; // no sinking animation
    unit->Remove(unit);
    EXPECT_EQ(0u, TheMapView.GetUnit(4, 4));
    EXPECT_EQ(way, TheMapView.GetUnit(5, 4)); // the chain collapses to what was there
    EXPECT_EQ(0u, TheMapView.GetUnit(6, 4));
    EXPECT_EQ(NodeUnitPool.capacity, NodeUnitPool.freeCount); // every node went back

    // With the rubble flag the building's own cells get ruin codes.
    auto* again = new BuildingUnitClass(4, 4, 0, 0, m, 0);
    again->state = 1;
    again->RemoveFlagged(again);
    for (int x : {4, 6}) {
        const uintptr_t w = TheMapView.GetUnit(x, 4);
        EXPECT_TRUE(MapView::IsCellCode(w) && (w & 0xC000) == 0x8000) << x << ": " << w;
    }
    EXPECT_EQ(way, TheMapView.GetUnit(5, 4));
    EXPECT_EQ(0, BuildingUnitPool.capacity - BuildingUnitPool.freeCount);
    delete m;
}

TEST_F(ModuleBuildingTest, SinkingAnimationStepsUntilEveryCellHasSunk) {
    ASSERT_EQ(1, TheMapView.CreateBlank(32, 32));
    TheMapView.SetViewCenter(16, 16);
    Sprite(1, 64, 70, 40);
    ModuleBuilding* m = Load("Block", Mdl(2, 1, {{"0011 0011", "30 0 0"}, {"0011 000\x80", "30 0 0"}}));
    auto* unit = new BuildingUnitClass(16, 16, 0, 0, m, 0);
    struct Frame {
        int step;
        int depth[2];
    };
    static std::vector<Frame> frames;
    frames.clear();
    SinkFrameHook = [](const RECT& screen, int step) {
        EXPECT_LT(screen.left, screen.right);
        Frame f{step, {-1, -1}};
        for (int i = 0; i < 2; ++i)
            if (ConstructCell* c = ConstructGrid::Lookup(16 + i, 16))
                f.depth[i] = c->depth;
        frames.push_back(f);
    };
    unit->Remove(unit);
    ASSERT_FALSE(frames.empty());
    // Cell 0 sinks its two floors (30 + 70), cell 1 its one module (70), a few pixels a step.
    EXPECT_EQ(100, frames.back().depth[0]);
    EXPECT_EQ(70, frames.back().depth[1]);
    EXPECT_GE(int(frames.size()), 100 / kSinkPixelsPerStep);
    EXPECT_LE(int(frames.size()), 100 / kSinkPixelsPerStep + 1);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(int(i) + 1, frames[i].step);
        EXPECT_GE(frames[i].depth[0], frames[i - 1].depth[0]);
        EXPECT_LE(frames[i].depth[0] - frames[i - 1].depth[0], kSinkPixelsPerStep);
    }
    EXPECT_EQ(nullptr, ConstructGrid::Lookup(16, 16)); // the grid ends with the animation
    EXPECT_EQ(0u, TheMapView.GetUnit(16, 16));

    // A building that gives way (state 1) goes without the animation; so does one off the screen.
    frames.clear();
    auto* quiet = new BuildingUnitClass(16, 16, 0, 0, m, 0);
    quiet->state = 1;
    quiet->Remove(quiet);
    auto* far = new BuildingUnitClass(0, 31, 0, 0, m, 0);
    TheMapView.SetViewCenter(31, 0);
    far->Remove(far);
    EXPECT_TRUE(frames.empty());
    delete m;
}

TEST_F(ModuleBuildingTest, CustomBuildingRecordRoundTrip) {
    ModuleBuilding* m =
        Load("Own",
             Mdl(2, 2, {{"0011 0023 000\x80 000\x80", "30 1 0"}, {"0012 000\x80 000\x80 000\x80", "45 0 1"}},
                 7, "infoblock2\n4\n我的大樓\n警察局 自定 高級 40 500 12\nsurface\n0 0 10203 1\n"));
    ASSERT_NE(nullptr, m);
    m->count = 3;
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(1, m->Save(f));
    const long size = std::ftell(f);
    EXPECT_EQ(24 + 74 + 2 * (2 * 4 + 4 + 3 + 2 * 3), size);
    std::rewind(f);
    auto* back = new ModuleBuilding(f, 101, 1);
    ASSERT_TRUE(back->readOk);
    EXPECT_EQ(1, back->IsCustomBuilding());
    EXPECT_EQ(3, back->count);
    EXPECT_EQ(7, back->baseHeight);
    EXPECT_STREQ("我的大樓", back->info.name);
    EXPECT_EQ(m->topCell[0], back->topCell[0]);
    EXPECT_EQ(m->siteKind, back->siteKind);
    std::FILE* g = std::tmpfile();
    ASSERT_EQ(1, back->Save(g));
    std::vector<uint8_t> a(size), b(size);
    std::rewind(f);
    std::rewind(g);
    ASSERT_EQ(size_t(size), std::fread(a.data(), 1, size, f));
    ASSERT_EQ(size_t(size), std::fread(b.data(), 1, size, g));
    EXPECT_EQ(a, b);
    // A record whose cell count disagrees with its sizes, or that is cut short, is refused.
    for (int cut : {0, 1}) {
        std::vector<uint8_t> bad = a;
        if (cut)
            bad.resize(bad.size() - 3);
        else
            bad[12] = 9; // cells per floor
        std::FILE* h = std::tmpfile();
        std::fwrite(bad.data(), 1, bad.size(), h);
        std::rewind(h);
        auto* refused = new ModuleBuilding(h, 101, 1);
        EXPECT_FALSE(refused->readOk);
        EXPECT_EQ(nullptr, refused->cells);
        EXPECT_EQ(0, refused->DrawCell(0, 0, 0, 0, 0, 0, 0, 0));
        delete refused;
        std::fclose(h);
    }
    std::fclose(f);
    std::fclose(g);
    delete back;
    delete m;
}

// A 2 x 2 inner type with given cell heights.
class HeightType : public BuildingType {
public:
    HeightType() : BuildingType(Split) {
        XSize = YSize = 2;
        info = bt::Info(3, 2, 50, 600, 9, "inner");
    }
    int GetCellHeight(int x, int y, int) override { return (y * 2 + x) * 30; }
};

TEST_F(ModuleBuildingTest, ShellRecordsFromTheAreaType) {
    HeightType inner;
    ShellBuilding university(&inner, 7, 0);
    EXPECT_EQ(2, university.XSize);
    EXPECT_EQ(1 + 30 + 60 + 90, university.info.capacity);
    EXPECT_EQ(1810, university.info.cost);
    EXPECT_EQ(181, university.info.upkeep);
    EXPECT_EQ(0, university.info.grade);
    EXPECT_EQ(4, university.info.zone);
    EXPECT_EQ(12, university.info.category);
    EXPECT_STREQ("大學建築", university.info.name);
    EXPECT_EQ(1, university.IsCustomBuilding());
    struct Case {
        int area;
        const char* name;
        int category;
    } cases[] = {{8, "醫學中心建築", 13},  {9, "休閒建築", 6},       {10, "休閒建築", 6}, {11, "休閒建築", 6},
                 {12, "首都特區建築", 15}, {13, "市政中心建築", 14}, {3, "", 0}};
    for (const Case& c : cases) {
        ShellBuilding s(&inner, c.area, 0);
        EXPECT_STREQ(c.name, s.info.name) << c.area;
        EXPECT_EQ(c.category, s.info.category) << c.area;
    }
    ShellBuilding copy(&inner, 7, 1);
    EXPECT_STREQ("", copy.info.name);
    EXPECT_EQ(600, copy.info.cost);
    EXPECT_EQ(3, copy.info.category);

    // The record: i32 -1, the information, the inner type's kind-table index.
    TheGameFile.UseRecordTables({nullptr, &inner}, {"", "Inner"}, {});
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(1, university.Save(f));
    EXPECT_EQ(4 + 74 + 2, std::ftell(f));
    std::rewind(f);
    ShellBuilding back(f, 101, 0);
    EXPECT_EQ(&inner, back.inner);
    EXPECT_EQ(1, back.innerIndex);
    EXPECT_EQ(2, back.YSize);
    EXPECT_EQ(1810, back.info.cost);
    EXPECT_EQ(30, back.GetCellHeight(1, 0, 0));
    std::fclose(f);
    // A leading word other than -1 is logged and read on.
    std::FILE* g = std::tmpfile();
    university.Save(g);
    std::rewind(g);
    std::fputc(0, g);
    std::rewind(g);
    ShellBuilding odd(g, 101, 1);
    EXPECT_EQ(nullptr, odd.inner);
    EXPECT_NE(std::string::npos, Log().find("LoadShellBuilding error!!\n"));
    std::fclose(g);
    // Without an inner type every forwarded query answers 0 or nothing.
    ShellBuilding empty(static_cast<BuildingType*>(nullptr), 7, 0);
    EXPECT_EQ(0, empty.DrawCell(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(0, empty.GetCellHeight(0, 0, 0));
    EXPECT_EQ(0, empty.IsEmptyAt(0, 0, 0, 0));
    EXPECT_EQ(nullptr, empty.Draw2Surface(0));
}

} // namespace
