#include "MbeTestSupport.h"

#include "support/Mutator.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"

namespace {

using V = MbeEditView;
using mbetest::ReadBytes;
using mbetest::WriteBytes;

using mbetest::kHeader;

using mbetest::Cell;

} // namespace

// The whole building, written as the format gives it byte for byte: the module token's byte, the
// signed base height, the floor line, the information words and a packed ground cell.
TEST_F(MbeTest, WholeBuildingWritesTheGoldenFile) {
    MbeEditView& v = View();
    Shape(v, 2, 1, {30});
    v.SetBaseHeight(-5);
    v.SetCell(0, 0, 0, Cell(7, 0, 2));
    v.SetCell(1, 0, -1, static_cast<uint16_t>(2 | 5 << 4 | 1 << 8 | 12 << 11));
    v.Info = BuildingInfo{};
    v.Info.type = 3;
    std::snprintf(v.Info.name, sizeof(v.Info.name), "公園");
    v.Info.category = 6;
    v.Info.zone = 4;
    v.Info.grade = 1;
    v.Info.capacity = 10;
    v.Info.cost = 20;
    v.Info.upkeep = 30;
    ASSERT_EQ(1, v.Save("Description\\Park.mdl", 0, 0, 0));
    const std::string golden = kHeader + "0002 0001 0001 -005\n" + "007\x82 000\x80 \n" + "030 000 000\n" +
                               "infoblock2\n3\n公園\n休閒\n自定\n初級\n10\n20\n30\n" + "surface\n" +
                               "00000 25112 \n";
    EXPECT_EQ(golden, ReadBytes("Description/Park.mdl"));

    // A Z-swap mark of 2 is the byte 0xA2; an empty name is written, and kept, as "(null)".
    v.SetCell(0, 0, 0, Cell(7, 2, 2));
    v.Info.name[0] = 0;
    ASSERT_EQ(1, v.Save("Description\\Park.mdl", 0, 0, 0));
    const std::string text = ReadBytes("Description/Park.mdl");
    EXPECT_NE(std::string::npos, text.find("007\xA2 000\x80 \n"));
    EXPECT_NE(std::string::npos, text.find("infoblock2\n3\n(null)\n"));
    EXPECT_STREQ("(null)", v.Info.name);
}

// A selection of 3 x 2 cells on a floor with an X offset, written at each view rotation: the size line
// and the floor's offsets turn with the view, and the offset floor takes its cells one further back.
TEST_F(MbeTest, TurnedSelectionsWriteTheGoldenFiles) {
    const std::string e = "000\x80 ";
    const std::string golden[4] = {
        kHeader + "0003 0002 0001 0000\n" + "001\x80 002\x81 003\x82 \n" + "004\x83 005\x90 006\x81 \n" +
            "020 010 000\n" + "surface\n10000 00000 00000 \n00000 00000 30000 \n",
        kHeader + "0002 0003 0001 0000\n" + "001\x81 " + e + "\n" + "002\x82 " + e + "\n" + "003\x83 " + e +
            "\n" + "020 000 010\n" + "surface\n00000 10000 \n00000 00000 \n30000 00000 \n",
        kHeader + "0003 0002 0001 0000\n" + "002\x83 001\x82 " + e + "\n" + e + e + e + "\n" +
            "020 010 000\n" + "surface\n30000 00000 00000 \n00000 00000 10000 \n",
        kHeader + "0002 0003 0001 0000\n" + "002\x80 005\x93 \n" + "001\x83 004\x82 \n" + e + e + "\n" +
            "020 000 010\n" + "surface\n00000 30000 \n00000 00000 \n10000 00000 \n",
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        MbeEditView& v = View(MbeEditView::kPassMoves); // no information record: no block
        Shape(v, 5, 4, {20});
        v.OffsetX[0] = 10;
        // The selection starts at (1, 1) so that the one-cell shift reads inside the building.
        const int m[2][3][2] = {{{1, 0}, {2, 1}, {3, 2}}, {{4, 3}, {5, 0}, {6, 1}}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                v.SetCell(1 + x, 1 + y, 0, Cell(m[y][x][0], y == 1 && x == 1 ? 1 : 0, m[y][x][1]));
        v.SetCell(1, 1, -1, 1);
        v.SetCell(3, 2, -1, 3);
        v.SetCell(0, 0, 0, Cell(9, 0, 0)); // outside the selection: never written
        v.Rotate(r, 1);
        v.SetSelection(1, 1, 3, 2);
        ASSERT_EQ(1, v.Save("sel.mdl", 1, 0, 0));
        EXPECT_EQ(golden[r], ReadBytes("sel.mdl"));
    }
}

// Heights are written as steps from the floor below: tops 30, 30, 55 give 030, 000, 025.
TEST_F(MbeTest, FloorLinesHoldHeightSteps) {
    MbeEditView& v = View(0);
    Shape(v, 1, 1, {30, 30, 55});
    ASSERT_EQ(1, v.Save("steps.mdl", 0, 0, 0));
    EXPECT_EQ(
        kHeader +
            "0001 0001 0003 0000\n000\x80 \n030 000 000\n000\x80 \n000 000 000\n000\x80 \n025 000 000\n" +
            "surface\n00000 \n",
        ReadBytes("steps.mdl"));
}

// Version 1: digit tokens (0 and 1 direction 0, then 2, 3, 4), floor lines of one number, the old block
// without costs; an unknown zone word is the custom zone.
TEST_F(MbeTest, VersionOneDescriptionsRead) {
    MbeEditView& v = View();
    WriteBytes("old.mdl",
               "ZORVA DESCRIPTION 101 MODULE BUILDING\n0002 0001 0002 0007\n0124 0011\n030\n"
               "0003 0000\n025\ninfoblock\n2\nOld Hall\n學校\n工業區\n初級\n50\nsurface\n21300 00000 \n");
    int x = 0, y = 0, f = 0;
    ASSERT_EQ(1, v.Load("old.mdl", &x, &y, &f)) << Log();
    EXPECT_EQ(2, x);
    EXPECT_EQ(1, y);
    EXPECT_EQ(2, f);
    EXPECT_EQ(7, v.BaseHeight);
    EXPECT_EQ(Cell(12, 0, 3), v.GetCell(0, 0, 0));
    EXPECT_EQ(Cell(1, 0, 0), v.GetCell(1, 0, 0));
    EXPECT_EQ(0, v.GetCell(0, 0, 1)); // module 0 is empty whatever its fourth character
    EXPECT_EQ((std::vector<int>{30, 55}), Tops(v));
    EXPECT_EQ(0, v.OffsetX[0] + v.OffsetY[0] + v.OffsetX[1] + v.OffsetY[1]);
    EXPECT_STREQ("Old Hall", v.Info.name);
    EXPECT_EQ(1, v.Info.category);
    EXPECT_EQ(4, v.Info.zone);
    EXPECT_EQ(1, v.Info.grade);
    EXPECT_EQ(50, v.Info.capacity);
    EXPECT_EQ(0, v.Info.cost);
    EXPECT_EQ(2 | 1 << 4 | 3 << 8, v.GetGround(0, 0));
    EXPECT_EQ("", Log());
}

// Whatever the model writes it reads back as written: saving what was loaded gives the same bytes.
TEST_F(MbeTest, WriteReadWriteGivesTheSameBytes) {
    MbeEditView& v = View();
    Shape(v, 4, 3, {30, 30, 52, 90});
    v.SetBaseHeight(12);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if ((x + y + f) % 3 != 0)
                    v.SetCell(x, y, f, Cell(1 + (x * 7 + y * 3 + f) % kModules, (x + f) % 5, (x + y) % 4));
    v.OffsetX[1] = 10;
    v.OffsetY[2] = 10;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            v.SetCell(
                x, y, -1,
                static_cast<uint16_t>((x % 4) | (y * 2) << 4 | (x % 2 ? 1 : 3) << 8 | (x + 5 * y) << 11));
    v.ComputeSiteInfo("雙塔大樓", 13);
    ASSERT_EQ(1, v.Save("a.mdl", 0, 0, 0));
    MbeEditView& w = View();
    ASSERT_EQ(1, w.Load("a.mdl", nullptr, nullptr, nullptr));
    ASSERT_EQ(1, w.Save("b.mdl", 0, 0, 0));
    EXPECT_EQ(ReadBytes("a.mdl"), ReadBytes("b.mdl"));
    EXPECT_EQ(v.Cells, w.Cells);
    EXPECT_EQ(Tops(v), Tops(w));
    EXPECT_EQ("", Log());

    // The clipboard reads the same file: its floors, tops, offsets and ground.
    ASSERT_EQ(1, w.Import("a.mdl"));
    EXPECT_EQ(4, w.ClipFloors);
    EXPECT_EQ((std::vector<uint16_t>{30, 30, 52, 90}), w.ClipTop);
    EXPECT_EQ(10, w.ClipOffsetX[1]);
    EXPECT_EQ(v.GetCell(2, 1, 3), w.ClipCell(3, 2, 1));
    EXPECT_EQ(v.GetGround(3, 2), w.ClipCell(4, 3, 2));
}

// Writing a selection needs floors of the building: the tool bar's -1 range writes nothing.
TEST_F(MbeTest, SavingASelectionChecksItsFloors) {
    MbeEditView& v = View();
    Shape(v, 3, 3, {30, 60});
    v.SetCell(1, 1, 1, Cell(1, 0, 0));
    v.SetSelection(0, 0, 2, 2);
    EXPECT_EQ(0, v.Save("x.mdl", 1, -1, -1));
    EXPECT_EQ(0, v.Save("x.mdl", 1, 1, 2));
    EXPECT_EQ(0, v.Save("x.mdl", 1, 1, 0));
    EXPECT_FALSE(std::filesystem::exists("x.mdl"));
    EXPECT_NE(std::string::npos, Log().find("are not floors of the building"));
    EXPECT_EQ(1, v.Save("x.mdl", 1, 1, 1));
    EXPECT_NE(std::string::npos, ReadBytes("x.mdl").find("0003 0003 0001 0000\n"));
    // A file that cannot be made answers 0 and leaves nothing behind.
    EXPECT_EQ(0, v.Save("no\\such\\folder\\x.mdl", 0, 0, 0));
}

// Each bad description is refused with a log line and leaves the view as it was; one that ends early,
// or whose sections are not where they belong, keeps what it held, the rest empty, with a log line.
TEST_F(MbeTest, MalformedDescriptionsAreRefusedWithALogLine) {
    const std::string h = kHeader;
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
        int loads;
    };
    const std::vector<Case> cases = {
        {"no header", "ZORVA DESCRIPTION", "header cut short", 0},
        {"sizes cut short", h + "0001 0001", "sizes cut short", 0},
        {"size not a number", h + "0001 abc 0001 0000\n", "sizes cut short", 0},
        {"size beyond 32 bits", h + "99999999999 0001 0001 0000\n", "sizes cut short", 0},
        {"wider than the grid", h + "0101 0001 0001 0000\n", "101 x 1 cells", 0},
        {"deeper than the grid", h + "0001 0101 0001 0000\n", "1 x 101 cells", 0},
        {"more floors than the grid", h + "0001 0001 0051 0000\n", "51 floors", 0},
        {"no floors", h + "0001 0001 0000 0000\n", "0 floors", 0},
        {"negative width", h + "-001 0001 0001 0000\n", "-1 x 1 cells", 0},
        {"token not digits", h + "0001 0001 0001 0000\n0x1\x80 \n030 000 000\n", "cell 0 of floor 0", 0},
        {"token too long", h + "0001 0001 0001 0000\n001\x80\x80\x80\x80\x80 \n030 000 000\n",
         "cell 0 of floor 0", 0},
        {"token too short", h + "0001 0001 0001 0000\n01 \n030 000 000\n", "cell 0 of floor 0", 0},
        {"floor line not numbers", h + "0001 0001 0001 0000\n001\x80 \nabc 000 000\n", "floor 0 line", 0},
        {"floor height beyond 16 bits", h + "0001 0001 0001 0000\n001\x80 \n70000 000 000\n", "floor 0 line",
         0},
        {"stray word after the floors", h + "0001 0001 0001 0000\n001\x80 \n030 000 000\nbogus\n",
         "\"bogus\" is no information block", 1},
        {"block cut short", h + "0001 0001 0001 0000\n001\x80 \n030 000 000\ninfoblock2\n3\n",
         "information block cut short", 1},
        {"ground not a number", h + "0001 0001 0001 0000\n001\x80 \n030 000 000\nsurface\nxyz\n",
         "surface token 0", 0},
        {"words after the ground", h + "0001 0001 0001 0000\n001\x80 \n030 000 000\nsurface\n10000 10000\n",
         "after the surface is not read", 1},
        {"ends in the cells", h + "0002 0001 0001 0000\n001\x80 ", "cells of floor 0 cut short", 1},
        {"ends in a floor line", h + "0001 0001 0002 0000\n001\x80 \n030 000 000\n002\x80 \n045",
         "floor 1 line cut short", 1},
        {"ends in the ground", h + "0002 0001 0001 0000\n001\x80 000\x80 \n030 000 000\nsurface\n10000 ",
         "surface ends at 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("error.lst");
        WriteBytes("bad.mdl", c.text);
        MbeEditView& v = View();
        Shape(v, 3, 3, {40});
        v.SetCell(2, 2, 0, Cell(9, 0, 0));
        int x = -1, y = -1, f = -1;
        EXPECT_EQ(c.loads, v.Load("bad.mdl", &x, &y, &f));
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
        if (c.loads) {
            EXPECT_EQ(Cell(1, 0, 0), v.GetCell(0, 0, 0));
            EXPECT_EQ(0, v.GetCell(1, 0, 0));
            EXPECT_EQ(0, v.GetCell(2, 2, 0));
        } else {
            EXPECT_EQ(3, v.X);
            EXPECT_EQ(Cell(9, 0, 0), v.GetCell(2, 2, 0));
            EXPECT_EQ(-1, x);
            EXPECT_EQ(0, v.Import("bad.mdl"));
            EXPECT_FALSE(v.HasClip);
        }
    }
}

// A module number past the module list has no record to draw: the cell is left empty, with a line.
TEST_F(MbeTest, ModulesBeyondTheListAreLeftEmpty) {
    MbeEditView& v = View();
    WriteBytes("far.mdl", kHeader + "0002 0001 0001 0000\n021\x80 020\x81 \n030 000 000\n");
    ASSERT_EQ(1, v.Load("far.mdl", nullptr, nullptr, nullptr));
    EXPECT_EQ(0, v.GetCell(0, 0, 0));
    EXPECT_EQ(Cell(20, 0, 1), v.GetCell(1, 0, 0));
    EXPECT_NE(std::string::npos, Log().find("1 cells name modules beyond the 20 of the list"));
}

// A name longer than the record keeps whole characters only: never the first byte of a Big5 pair.
TEST_F(MbeTest, LongNamesAreCutBetweenCharacters) {
    MbeEditView& v = View();
    const std::string name = std::string(62, 'A') + "館館";
    WriteBytes("long.mdl", kHeader + "0001 0001 0001 0000\n001\x80 \n030 000 000\ninfoblock2\n1\n" + name +
                               "\n其它\n其它\n其它\n1\n2\n3\n");
    ASSERT_EQ(1, v.Load("long.mdl", nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string(62, 'A'), std::string(v.Info.name));
    EXPECT_EQ(3, v.Info.upkeep);
}

// Fixed-seed damage to a small description: every reading either refuses it or gives a building that
// writes and reads back unchanged; the game's reader takes the same bytes.
TEST_F(MbeTest, DamagedDescriptionsNeverBreakTheReaders) {
    MbeEditView& source = View();
    Shape(source, 3, 2, {30, 30, 45});
    source.SetCell(0, 0, 0, Cell(3, 0, 1));
    source.SetCell(0, 0, 1, Cell(4, 2, 2));
    source.SetCell(2, 1, 2, Cell(5, 0, 3));
    source.OffsetY[2] = 10;
    source.SetCell(1, 1, -1, 0x1234 & 0x3F7F);
    source.ComputeSiteInfo("小站", 9);
    ASSERT_EQ(1, source.Save("Description\\Seed.mdl", 0, 0, 0));
    const std::string original = ReadBytes("Description/Seed.mdl");
    ModuleBuildingPool.Reset();
    mutate::Mutator m(42);
    for (int i = 0; i < 400; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 64, true, &what);
        SCOPED_TRACE(what);
        WriteBytes("Description/Seed.mdl", bytes);
        // Small capacities keep each of the many views cheap; the limits are checked against them.
        MbeEditView& v = View(MbeEditView::kKeepsInfo, 20, 20, 10);
        if (v.Load("Description\\Seed.mdl", nullptr, nullptr, nullptr)) {
            EXPECT_GE(v.X, 1);
            EXPECT_LE(v.X, 20);
            EXPECT_LE(v.Y, 20);
            EXPECT_GE(v.Floors, 1);
            EXPECT_LE(v.Floors, 10);
            ASSERT_EQ(1, v.Save("again.mdl", 0, 0, 0));
            MbeEditView& w = View(MbeEditView::kKeepsInfo, 20, 20, 10);
            ASSERT_EQ(1, w.Load("again.mdl", nullptr, nullptr, nullptr));
            ASSERT_EQ(1, w.Save("again2.mdl", 0, 0, 0));
            EXPECT_EQ(ReadBytes("again.mdl"), ReadBytes("again2.mdl"));
            EXPECT_EQ(1, v.Import("Description\\Seed.mdl"));
        }
        ModuleBuilding* game = ModuleBuilding::New("Seed");
        ASSERT_NE(nullptr, game);
        if (game->readOk) {
            EXPECT_GE(game->GetXSize(0), 1);
        }
        delete game;
        views_.clear();
    }
}
