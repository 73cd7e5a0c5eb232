// The editor's descriptions and the game's building types: what one writes the other reads.
#include "MbeTestSupport.h"

#include "editors/MBEApp.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <cstdio>
#include <sstream>

namespace {

using V = MbeEditView;
using mbetest::ReadBytes;
using mbetest::WriteBytes;

using mbetest::Cell;

// The modules of the generated module list: its lines between the header and the "000" line.
int GeneratedModuleCount() {
    std::istringstream in(ReadBytes(std::string(ZV_TEST_DATA_DIR) + "/Description/Module1.lst"));
    std::string line;
    std::getline(in, line);
    int n = 0;
    while (std::getline(in, line) && line.compare(0, 3, "000") != 0)
        ++n;
    return n;
}

} // namespace

class MbeGameTest : public MbeTest {
protected:
    void SetUp() override {
        MbeTest::SetUp();
        std::filesystem::create_directories("Description");
        Census.Reset();
        ModuleBuildingPool.Reset();
        BuildingUnitPool.Reset();
    }
    void TearDown() override {
        TheMapView.Release();
        BuildingUnitPool.Reset();
        Census.Reset();
        MbeTest::TearDown();
    }
};

// Every description of the generated catalogue loads into the editor without a log line, within the
// module list, and saving it again gives the generator's bytes.
TEST_F(MbeGameTest, EveryGeneratedDescriptionReadsCleanly) {
    const int modules = GeneratedModuleCount();
    ASSERT_GT(modules, 0);
    records_.resize(modules);
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZV_TEST_DATA_DIR) + "/Description")) {
        if (entry.path().extension() != ".mdl")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        const std::string bytes = ReadBytes(entry.path().string());
        WriteBytes("Description/g.mdl", bytes);
        MbeEditView& v = View();
        v.Modules = records_.data();
        v.ModuleCount = modules;
        ASSERT_EQ(1, v.Load("Description\\g.mdl", nullptr, nullptr, nullptr));
        EXPECT_EQ(0, v.IsEmpty());
        EXPECT_NE(0, v.Info.name[0]);
        ASSERT_EQ(1, v.Save("Description\\again.mdl", 0, 0, 0));
        EXPECT_EQ(bytes, ReadBytes("Description/again.mdl"));
        views_.clear();
    }
    EXPECT_GT(files, 5);
    EXPECT_EQ("", Log());
}

// A building made in the editor is a building type of the game's catalogue, and it stands on the map
// when a building of that type is put there; opened again in the editor it is the same building.
TEST_F(MbeGameTest, ABuildingSavedByTheEditorIsLoadedAndPlacedByTheGame) {
    MbeEditView& v = View();
    Shape(v, 3, 2, {0, 30, 50});
    v.SetCell(0, 0, 0, Cell(2, 3, 1));
    v.SetCell(0, 0, 1, Cell(3, 0, 0));
    v.SetCell(1, 0, 1, Cell(4, 0, 2));
    v.SetCell(2, 1, 2, Cell(5, 0, 3));
    v.OffsetX[2] = 10;
    v.SetCell(1, 1, -1, static_cast<uint16_t>(2 | 3 << 4));
    v.SetBaseHeight(-4);
    v.ComputeSiteInfo("河濱公園", 9);
    ASSERT_EQ(1, v.Save("Description\\River.mdl", 0, 0, 0));

    BuildingCatalogue catalogue;
    ASSERT_EQ(1, catalogue.Load()) << Log();
    BuildingType* type = catalogue.Find("River");
    ASSERT_NE(nullptr, type);
    ASSERT_TRUE(type->readOk) << Log();
    EXPECT_EQ(uint32_t(BuildingType::Module), type->kind);
    EXPECT_EQ(3, type->GetXSize(0));
    EXPECT_EQ(2, type->GetYSize(0));
    BuildingInfo info{};
    type->GetInfo(&info, kInfoAll);
    EXPECT_STREQ("河濱公園", info.name);
    EXPECT_EQ(v.Info.cost, info.cost);
    EXPECT_EQ(6, info.category);

    ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
    auto* unit = new BuildingUnitClass(4, 5, 0, 0, type, 0);
    EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(4, 5));
    EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(6, 6));
    EXPECT_EQ(0u, TheMapView.GetUnit(4, 6));               // nothing stands on that cell of the footprint
    EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(5, 6)); // the ground cell

    // Opened in the editor: every floor, height, offset, cell and ground cell comes back.
    MbeEditView& w = View();
    Shape(w, 3, 2, {0});
    static_cast<ModuleBuilding*>(type)->ExportToEditView(&w);
    EXPECT_EQ(3, w.Floors);
    EXPECT_EQ(Tops(v), Tops(w));
    EXPECT_EQ(v.OffsetX, w.OffsetX);
    EXPECT_EQ(v.Cells, w.Cells);
    EXPECT_EQ(-4, w.BaseHeight);
}

// The module list: its header, its "000" end, names without their asterisk, shared pictures.
TEST_F(MbeTest, ModuleListReadsItsRecords) {
    FileData* sprite[2] = {mbetest::MakeSprite(64, 40), mbetest::MakeSprite(64, 52)};
    for (int kind = 1; kind <= 2; ++kind)
        for (int r = 0; r < 4; ++r)
            TheMapView.sprites[kind][r] = sprite[r % 2];
    // The second name fills its 78-character line: 64 bytes of Big5, kept whole.
    std::string longName;
    for (int i = 0; i < 16; ++i)
        longName += "公園";
    mbetest::WriteBytes("description/module1.lst", "ZORVA MODULE LIST\n1 Lawn* 1 2 1 2\n2 " + longName +
                                                       " 11 11 11 11\n000 END 0 0 0 0\n3 Never 1 1 1 1\n");
    MBEApp app(1, 0, 0);
    MbeModuleRecord* records = nullptr;
    ASSERT_EQ(2, app.LoadModuleList("description\\module1.lst", "singleunits\\module\\", &records)) << Log();
    EXPECT_EQ(2, app.ModuleNames.count);
    EXPECT_STREQ("Lawn", app.ModuleNames.At(0));
    EXPECT_EQ(longName, app.ModuleNames.At(1));
    EXPECT_EQ(2, records[0].PictureCount);
    EXPECT_EQ(sprite[0], records[0].Picture[0]);
    EXPECT_EQ(sprite[1], records[0].Picture[1]);
    EXPECT_EQ(records[0].Picture[0], records[0].Picture[2]);
    EXPECT_EQ(records[0].Picture[1], records[0].Picture[3]);
    EXPECT_EQ(52, records[0].Size[3].height);
    EXPECT_EQ(1, records[1].PictureCount);
    EXPECT_EQ(2, records[1].Kind);
    app.ModuleRecords = records;
    app.ModuleCount = 2;
    app.ReleaseModules(); // the map's pictures stay the map's
    EXPECT_EQ(64, sprite[1]->width);
    for (auto& kind : TheMapView.sprites)
        for (FileData*& s : kind)
            s = nullptr;
    delete sprite[0];
    delete sprite[1];
}

// A bad module list fails whole, with its line: a line left out would shift every later module's name
// and number against its record.
TEST_F(MbeTest, MalformedModuleListsFailWithALogLine) {
    FileData* sprite = mbetest::MakeSprite(8, 8);
    for (int kind = 1; kind <= 3; ++kind)
        TheMapView.sprites[kind][0] = sprite;
    struct Case {
        const char* name;
        const char* text; // null: no file
        const char* logged;
    };
    const std::string longName = "1 " + std::string(80, 'W') + " 1 1 1 1\n";
    const std::string longLine = "ZORVA\n" + longName + "000\n";
    const std::vector<Case> cases = {
        {"no file", nullptr, "Can't open file."},
        {"empty file", "", "fget error."},
        {"another header", "HELLO WORLD\n1 A 1 1 1 1\n000\n", "Not description file."},
        {"no modules", "ZORVA LIST\n000 END 0 0 0 0\n", "No module list."},
        {"kind 0 before the end", "ZORVA\n1 A 1 1 1 1\n0 B 1 1 1 1\n2 C 1 1 1 1\n000\n", "line 3 refused"},
        {"not numbers", "ZORVA\n1 A 1 1 1 1\nabc def\n000\n", "line 3 refused"},
        {"too few pictures", "ZORVA\n1 A 1 1 1\n000\n", "line 2 refused"},
        {"words after the pictures", "ZORVA\n1 A 1 1 1 1 9\n000\n", "line 2 refused"},
        {"a picture the map does not have", "ZORVA\n1 A 1 1 1 1\n2 B 1 2 1 2\n000\n", "line 3 refused"},
        {"a line longer than 79 characters", longLine.c_str(), "line 2 refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("error.lst");
        std::filesystem::remove("list.lst");
        if (c.text)
            mbetest::WriteBytes("list.lst", c.text);
        MBEApp app(1, 0, 0);
        MbeModuleRecord* records = reinterpret_cast<MbeModuleRecord*>(1);
        EXPECT_EQ(-1, app.LoadModuleList("list.lst", "", &records));
        EXPECT_EQ(nullptr, records);
        EXPECT_EQ(0, app.ModuleNames.count);
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
    }
    for (auto& kind : TheMapView.sprites)
        for (FileData*& s : kind)
            s = nullptr;
    delete sprite;
}

// Written by hand from the file layout: a word that opens no section after the floors leaves the
// record empty and the surface is still read; words after the surface are not read. The editor and
// the game read the same building from it.
TEST_F(MbeGameTest, SectionsOutOfPlaceAreSkippedByTheEditorAndTheGame) {
    WriteBytes("Description/Odd.mdl", "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B\n"
                                      "0002 0001 0001 0000\n"
                                      "002\x81 000\x80 \n"
                                      "030 000 000\n"
                                      "infoblok2\n"
                                      "surface\n"
                                      "00000 00200 \n"
                                      "trailing words\n");
    auto* type = ModuleBuilding::New("Odd", "Description", 0);
    ASSERT_TRUE(type->readOk) << Log();
    EXPECT_EQ(2, type->GetXSize(0));
    MbeEditView& v = View();
    Shape(v, 4, 4, {0});
    ASSERT_EQ(1, v.Load("Description\\Odd.mdl", nullptr, nullptr, nullptr)) << Log();
    EXPECT_EQ(2, v.X);
    EXPECT_EQ(Cell(2, 0, 1), v.GetCell(0, 0, 0));
    EXPECT_EQ(0x200, v.GetGround(1, 0)) << "the surface after the unknown word";
    EXPECT_STREQ("(null)", v.Info.name);
    MbeEditView& w = View();
    Shape(w, 2, 1, {0});
    type->ExportToEditView(&w);
    EXPECT_EQ(v.Cells, w.Cells) << "the game's building is the editor's";
    EXPECT_NE(std::string::npos, Log().find("\"infoblok2\" is no information block"));
    EXPECT_NE(std::string::npos, Log().find("\"trailing\" after the surface is not read"));
    delete type;
}
