/*
 * Writes small class lists, module lists and picture packs under relative paths, loads them
 * through TheMapView.LoadSingleUnits and checks which picture each kind and rotation ends up with.
 * No two pictures in WriteAll's packs have the same height, so a height alone tells which picture
 * was taken and whether reading stayed in step with the pack. Further tests feed damaged lists and
 * look for the matching line in error.lst, count the owners of the loaded pictures, and draw codes
 * onto small surfaces. The catalogue, BlankMaskSprite and the log are shared state, and a loaded
 * catalogue is not read again, so ReleaseSingleUnits has to come between two loads.
 */
#include "WorldTestSupport.h"

#include "platform/FileData.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// The folder is made first because an ofstream does not create one. Binary mode writes line ends
// and NUL bytes exactly as the case gives them.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// n images, the i-th (base + i) pixels high so that the tests can tell them apart.
void WritePack(const std::string& path, int n, int base) {
    // The last argument, 1 + i, is the picture's fill and stays non-zero for the pack sizes used
    // here (124 at most), so BadCodesDrawNothing can count drawn pixels as non-zero bytes.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i)
        AddImage(bytes, 4, base + i, static_cast<uint8_t>(1 + i));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pixtest::WriteAll(path, bytes);
}

// After the header and the record count, a record holds its number, index, name, group, sub-group
// and level. Index i becomes kind 1024 + i and takes four pictures of single.dat, so ShopB at
// index 1 gets heights 14 to 17. ShopA and ShopB share level 10, which VariantTable depends on.
const char* const Classes = "ZORVA CLASS LIST 101 X\n4\n"
                            "1 0 ShopA 1 1 10\n"
                            "2 1 ShopB 1 1 10\n"
                            "3 2 ShopC 1 1 40\n"
                            "4 3 HouseA 2 1 5\n";

// The units digit of a rotation code names a rotation, counted from 1: its own number takes the
// next picture of module.dat, an earlier one shares that rotation's sprite. For names ending in
// "*" the tens digit chooses the mask: 9 the blank one, 0 the sprite itself, 1 in Gate's last code
// a new one from mask.dat. So 12 at rotation 3 is the sprite of rotation 1 under a mask of its
// own. Kind 000 closes the list.
const char* const Modules = "ZORVA MODULE LIST 101 END\n"
                            "1 Lawn 1 1 1 1\n"
                            "2 Wall 1 2 1 2\n"
                            "3 Gate* 91 2 1 12\n"
                            "000 END 0 0 0 0\n";

// Only the blank mask belongs to the fixture; the loaded pictures sit in the global TheMapView and
// outlast a test body that does not release them.
class CatalogueTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        blank_ = FileData::FileDataFromBitmap("none.bmp", &desc_, 0, 0);
        // Set before any load, because a code such as Gate's 91 puts this very pointer into the
        // mask table.
        BlankMaskSprite = blank_;
    }
    // Some tests end with the catalogue still loaded and its mask table pointing at blank_. The
    // base tear-down therefore runs first, and the picture is deleted only after the global
    // pointer to it is cleared.
    void TearDown() override {
        MapTest::TearDown();
        BlankMaskSprite = nullptr;
        delete blank_;
    }
    // The pack sizes follow from the lists: 4 classes x 4 rotations = 16, the 1 + 2 + 2 new module
    // sprites = 5, one new mask, and 31 other kinds x 4 = 124. Changing a list or a count alone
    // puts the pictures out of step with the heights the tests expect.
    void WriteAll() {
        WriteText("SingleUnits/SClass.dat", Classes);
        WritePack("SingleUnits/single.dat", 16, 10); // heights 10..25, four per record
        WriteText("Description/Module1.lst", Modules);
        WritePack("SingleUnits/module.dat", 5, 40); // kind 1: 40; kind 2: 41, 42; kind 3: 43, 44
        WritePack("SingleUnits/mask.dat", 1, 60);
        WritePack("SingleUnits/Other.dat", 124, 100);
    }
    // Gives -1 for a missing sprite, a value no pack picture can have, so a lost picture and a
    // wrong one fail differently.
    int Height(int kind, int r) const {
        FileData* f = TheMapView.GetKindSprite(kind, r);
        return f ? f->height : -1;
    }
    // The class and module lists of each case loaded over the other files as WriteAll leaves them: the
    // log names what went wrong, and the check looks at what the catalogue kept.
    struct ListCase {
        const char* name;
        // Held as std::string, not const char*, so that a list can contain a NUL byte and still be
        // written in full.
        std::string classes, modules;
        const char* logged;
        std::function<void()> check;
    };
    // WriteAll runs again for each case so that the previous case's lists do not linger, and
    // error.lst is removed so that the log holds this case's lines only. The check must come
    // before the release, which empties the tables, and without the release the next load would
    // read nothing.
    template <size_t N> void ExpectEachLogged(const ListCase (&cases)[N]) {
        for (const ListCase& c : cases) {
            SCOPED_TRACE(c.name);
            WriteAll();
            WriteText("SingleUnits/SClass.dat", c.classes);
            WriteText("Description/Module1.lst", c.modules);
            std::filesystem::remove("error.lst");
            TheMapView.LoadSingleUnits();
            EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
            c.check();
            TheMapView.ReleaseSingleUnits();
        }
    }
    DDSURFACEDESC desc_{};
    FileData* blank_ = nullptr;
};

TEST_F(CatalogueTest, LoadsKindsModulesAndOtherUnits) {
    WriteAll();
    TheMapView.LoadSingleUnits();
    EXPECT_EQ(3, TheMapView.loadedCount);
    // Classes start at kind 1024 and the other units at 1408. Kind 1438 is the 31st of those, so
    // its pictures start at number 120 of Other.dat, 220 pixels high.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(10 + r, Height(1024, r));
        EXPECT_EQ(22 + r, Height(1027, r));
        EXPECT_EQ(100 + r, Height(1408, r));
        EXPECT_EQ(100 + 120 + r, Height(1438, r));
    }
    // The level sits from bit 8 up, the sub-group from bit 3 and the group in the lowest bits:
    // ShopA with 1 1 10 gives 0x0A00 | 8 | 1.
    EXPECT_EQ(0x0A00 | (1 << 3) | 1, TheMapView.kindFlags[0]);
    EXPECT_EQ(0x0500 | (1 << 3) | 2, TheMapView.kindFlags[3]);
    // Codes 1 1 1 1: one sprite at all four rotations, owned once.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(TheMapView.GetKindSprite(1, 0), TheMapView.GetKindSprite(1, r));
    // Bit 1 of an ownership entry means it owns its sprite, bit 16 that it owns its mask. Rotation
    // 1 shares the sprite of rotation 0 and so owns nothing.
    EXPECT_EQ(1u, TheMapView.ownership[1][0]);
    EXPECT_EQ(0u, TheMapView.ownership[1][1]);
    // Codes 1 2 1 2: two sprites, rotations 2 and 3 reuse them.
    EXPECT_EQ(41, Height(2, 0));
    EXPECT_EQ(42, Height(2, 1));
    EXPECT_EQ(TheMapView.GetKindSprite(2, 0), TheMapView.GetKindSprite(2, 2));
    EXPECT_EQ(TheMapView.GetKindSprite(2, 1), TheMapView.GetKindSprite(2, 3));
    EXPECT_EQ(nullptr, TheMapView.GetKindMask(2, 0)); // no "*": no masks
    // "Gate*" 91 2 1 12: blank mask, own-sprite mask, shared sprite as mask, and one mask of its own.
    EXPECT_EQ(BlankMaskSprite, TheMapView.GetKindMask(3, 0));
    EXPECT_EQ(TheMapView.GetKindSprite(3, 1), TheMapView.GetKindMask(3, 1));
    EXPECT_EQ(TheMapView.GetKindSprite(3, 0), TheMapView.GetKindSprite(3, 2));
    EXPECT_EQ(TheMapView.GetKindSprite(3, 2), TheMapView.GetKindMask(3, 2));
    ASSERT_NE(nullptr, TheMapView.GetKindMask(3, 3));
    EXPECT_EQ(60, TheMapView.GetKindMask(3, 3)->height);
    EXPECT_EQ(16u, TheMapView.ownership[3][3]); // a mask of its own over a shared sprite
    // A kind past the tables and a rotation past 3 must both give null instead of reading outside
    // the arrays.
    EXPECT_EQ(nullptr, TheMapView.GetKindSprite(4095, 0));
    EXPECT_EQ(nullptr, TheMapView.GetKindSprite(5, 4));

    TheMapView.LoadSingleUnits(); // already loaded: nothing read again
    EXPECT_EQ(10, Height(1024, 0));
    TheMapView.ReleaseSingleUnits();
    EXPECT_EQ(0, TheMapView.loadedCount);
    EXPECT_EQ(nullptr, TheMapView.GetKindSprite(1024, 0));
}

TEST_F(CatalogueTest, VariantTable) {
    WriteAll();
    TheMapView.LoadSingleUnits();
    const int16_t* row = TheMapView.variantTable[0];
    // Column 0 holds the row's first kind, and the other columns hold the last kind whose level
    // has been reached. Levels 1 to 9 have none; at 10 both ShopA and ShopB qualify and the later,
    // 1025, wins until ShopC takes over at 40.
    EXPECT_EQ(1024, row[0]);
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(-1, row[level]);
    for (int level = 10; level <= 39; ++level)
        EXPECT_EQ(1025, row[level]);
    for (int level = 40; level <= 255; ++level)
        EXPECT_EQ(1026, row[level]);
    EXPECT_EQ(1027, TheMapView.variantTable[3][5]); // residential row
    EXPECT_EQ(-1, TheMapView.variantTable[3][4]);
    // Level 40 gives 1026 as the last kind and the row starts at 1024, a span of 2. Half of that
    // below 1026 is 1025, so the choice is the two kinds 1025 and 1026.
    _MapUnit cell{};
    cell.bytes[3] = 2; // commercial land
    cell.At(14) = 40;
    int first = 0, count = 0;
    ASSERT_EQ(1, TheMapView.PickBuildingKind(&cell, &first, &count));
    EXPECT_EQ(1025, first); // half the row's span below the last kind
    EXPECT_EQ(2, count);
}

TEST_F(CatalogueTest, MalformedFilesAreRefusedWithALogLine) {
    auto height = [this](int kind, int r) { return Height(kind, r); };
    // How much is lost depends on the damage. A malformed class record ends the class list, so
    // ShopB after it is lost too, while an index outside the catalogue costs that record alone. In
    // the module list a kind outside the catalogue ends the list, and a refused rotation code
    // leaves the rest of its record in use.
    const ListCase cases[] = {
        {"truncated class header", "ZORVA CLASS", Modules, "header incomplete",
         [&] { EXPECT_EQ(-1, height(1024, 0)); }},
        {"malformed class record", "ZORVA CLASS LIST 101 X\n4\n1 0 ShopA 1 x 10\n2 1 ShopB 1 1 10\n", Modules,
         "malformed", [&] { EXPECT_EQ(-1, height(1025, 0)); }},
        {"class index outside", "ZORVA CLASS LIST 101 X\n2\n1 2000 Far 1 1 10\n2 1 Near 1 1 10\n", Modules,
         "outside the catalogue",
         [&] {
             // Index 2000 would be kind 3024, which is 976 when reduced modulo 2048; nothing may
             // turn up there.
             EXPECT_EQ(-1, height(1024 + 2000 - 2048, 0));
             EXPECT_EQ(14, height(1025, 0)); // the pack stayed in step
         }},
        {"module kind outside", Classes, "ZORVA M L 1 E\n9000 Huge 1 1 1 1\n1 Lawn 1 1 1 1\n",
         "outside the catalogue", [&] { EXPECT_EQ(-1, height(1, 0)); }},
        {"rotation code naming another kind", Classes, "ZORVA M L 1 E\n1 Lawn 1 1 1 1\n2 Odd 0 2 4 2\n",
         "refused",
         [&] {
             // Code 0 names no rotation, and code 4 at rotation 2 names a later one, so both are
             // refused. Rotation 1 takes picture 41, the next after Lawn's 40, and rotation 3
             // shares it.
             EXPECT_EQ(-1, height(2, 0));
             EXPECT_EQ(41, height(2, 1));
             EXPECT_EQ(-1, height(2, 2));
             EXPECT_EQ(41, height(2, 3));
         }},
        {"module list ending at once", Classes, "ZORVA M L 1 E\n0 None 1 1 1 1\n1 Lawn 1 1 1 1\n", "",
         [&] {
             // Kind 0 closes the list even as its first record, so the Lawn record behind it is
             // not read.
             EXPECT_EQ(-1, height(1, 0));
             EXPECT_EQ(0, TheMapView.loadedCount);
         }},
        {"truncated module record", Classes, "ZORVA M L 1 E\n1 Lawn 1 1\n", "malformed",
         [&] { EXPECT_EQ(0, TheMapView.loadedCount); }},
    };
    ExpectEachLogged(cases);
}

TEST_F(CatalogueTest, MissingFiles) {
    TheMapView.LoadSingleUnits();
    EXPECT_EQ(0, TheMapView.loadedCount);
    EXPECT_NE(std::string::npos, Log().find("SClass.dat cannot be opened"));
    WriteAll();
    std::filesystem::remove("SingleUnits/module.dat");
    std::filesystem::remove("SingleUnits/Other.dat");
    // The first load left loadedCount at 0, so the load below reads the files without a release in
    // between.
    WritePack("SingleUnits/single.dat", 3, 10); // truncated: the fourth picture is missing
    TheMapView.LoadSingleUnits();
    // loadedCount follows the module list and not the pictures: it is 3 although module.dat is
    // gone.
    EXPECT_EQ(3, TheMapView.loadedCount);
    EXPECT_EQ(-1, Height(1024, 3));
    EXPECT_EQ(-1, Height(1, 0)); // no module.dat and no per-picture bitmap
    EXPECT_EQ(-1, Height(1408, 0));
    EXPECT_NE(std::string::npos, Log().find("Other.dat cannot be opened"));
    EXPECT_NE(std::string::npos, Log().find("Lawn01.bmp missing"));
}

TEST_F(CatalogueTest, BadCodesDrawNothing) {
    WriteAll();
    TheMapView.LoadSingleUnits();
    ASSERT_EQ(1, TheMapView.CreateBlank(4, 4));
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(200, 200, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(200, 200, 0, DDSCAPS_SYSTEMMEMORY);
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    TheMapView.SetViewCenter(1, 1);
    // Counts non-zero pixels of the lower surface, one byte per pixel, stepping by Pitch because a
    // row may be longer than the width.
    auto drawn = [&] {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                n += lower->Bits()[y * lower->Pitch() + x] != 0;
        return n;
    };
    TheMapView.DrawCode(2, 2, 0, 0x0FFF, 0); // kind 4095: past the tables
    TheMapView.DrawCode(2, 2, 0, 0x07FF, 0); // kind 2047: no sprite
    EXPECT_EQ(0, drawn());
    // A view rotation outside 0 to 3 must draw nothing even for a kind that has sprites.
    ViewRotation = 7;
    TheMapView.DrawCode(2, 2, 0, 1024, 0);
    EXPECT_EQ(0, drawn());
    ViewRotation = 0;
    // The same call with a valid rotation draws the full 4 x 10 picture, which shows that the
    // zeros above came from refused codes and not from a cell out of view.
    TheMapView.DrawCode(2, 2, 0, 1024, 0);
    EXPECT_EQ(4 * 10, drawn());
    // The view lets go of the surfaces before they are released, so it is not left with pointers
    // to freed ones.
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
}

} // namespace

namespace {

// Every picture in the tables has exactly one owner: each non-null entry is an owned picture of some
// entry (or the shared blank mask), and no picture is owned twice.
void ExpectOneOwnerEach(const MapView& view) {
    // Keyed by picture, so two entries claiming the same one add up to 2, which would mean freeing
    // it twice. An ownership bit on an empty entry shows up as a null key.
    std::map<const FileData*, int> owners;
    for (int kind = 0; kind < MapView::KindCount; ++kind)
        for (int r = 0; r < 4; ++r) {
            if (view.ownership[kind][r] & 1)
                ++owners[view.sprites[kind][r]];
            if (view.ownership[kind][r] & 16)
                ++owners[view.masks[kind][r]];
        }
    for (const auto& [picture, count] : owners) {
        EXPECT_NE(nullptr, picture);
        EXPECT_EQ(1, count) << "a picture owned by " << count << " entries";
    }
    for (int kind = 0; kind < MapView::KindCount; ++kind)
        for (int r = 0; r < 4; ++r) {
            // This is the opposite check: an entry whose picture has no owner may point at one
            // already freed when a later record replaced it.
            for (const FileData* entry : {view.sprites[kind][r], view.masks[kind][r]}) {
                const bool known = !entry || entry == BlankMaskSprite || owners.count(entry) == 1;
                EXPECT_TRUE(known) << "kind " << kind << " rotation " << r << " holds a picture nobody owns";
            }
        }
}

TEST_F(CatalogueTest, EveryPictureHasOneOwner) {
    struct Case {
        const char* name;
        const char* modules;
        int kind; // drawn after the load, so a freed picture would be read
    };
    const Case cases[] = {
        // A kind the other units replace, whose sprite is its own mask.
        {"module kind among the other units", "ZORVA M L 1 E\n1 Lawn 1 1 1 1\n1410 Tower* 1 1 1 1\n", 1410},
        {"other unit kind with shared rotations", "ZORVA M L 1 E\n1420 Hall* 1 2 1 2\n", 1420},
        // The second record of one kind replaces the sprite that the first record's rotations share;
        // its refused rotation must not keep the old one.
        {"kind listed twice", "ZORVA M L 1 E\n1 Lawn 1 1 1 1\n1 Lawn 1 0 1 1\n", 1},
        {"kind listed twice with masks", "ZORVA M L 1 E\n2 Wall* 1 2 1 2\n2 Wall* 1 0 0 12\n", 2},
        {"module over a catalogue kind", "ZORVA M L 1 E\n1024 Shop* 1 1 1 1\n", 1024},
    };
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(200, 200, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(200, 200, 0, DDSCAPS_SYSTEMMEMORY);
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll();
        WriteText("Description/Module1.lst", c.modules);
        TheMapView.LoadSingleUnits();
        // Shows that the case's module list was accepted; otherwise the ownership check would say
        // nothing about it.
        ASSERT_GE(TheMapView.loadedCount, 1);
        ExpectOneOwnerEach(TheMapView);
        ASSERT_EQ(1, TheMapView.CreateBlank(4, 4));
        TheMapView.SetViewCenter(1, 1);
        // The code carries the rotation from bit 12 up and the kind below it, so all four table
        // entries of the kind are read.
        for (int rotation = 0; rotation < 4; ++rotation)
            TheMapView.DrawCode(2, 2, 0, static_cast<uint32_t>((rotation << 12) | c.kind), 0);
        TheMapView.Release();
        TheMapView.ReleaseSingleUnits();
    }
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
}

} // namespace

TEST_F(CatalogueTest, NumbersBeyondTheIntegerRangeAreRefusedNotWrapped) {
    auto height = [this](int kind, int r) { return Height(kind, r); };
    // Used by the cases where only record 1 is bad: its pictures 10 to 13 are passed over and
    // index 1 still starts at 14.
    auto nearStillLoads = [&] {
        EXPECT_EQ(14, height(1025, 0)); // the pack stayed in step
        EXPECT_EQ(0x0A00 | (1 << 3) | 1, TheMapView.kindFlags[1]);
    };
    // The values sit just where narrowing would hide them: 4294967297 is 2^32 + 1 and becomes 1 in
    // 32 bits, and 2147483647 overflows an int once 1024 is added. A number beyond 64 bits is held
    // at the limit, which is why the last case logs -9223372036854775808.
    const ListCase cases[] = {
        {"index one below the smallest integer",
         "ZORVA CLASS LIST 101 X\n2\n1 -2147483649 Far 1 1 10\n2 1 Near 1 1 10\n", Modules,
         "record 1 index outside the catalogue", nearStillLoads},
        {"index at the largest integer",
         "ZORVA CLASS LIST 101 X\n2\n1 2147483647 Far 1 1 10\n2 1 Near 1 1 10\n", Modules,
         "record 1 index outside the catalogue", nearStillLoads},
        {"index beyond 64 bits",
         "ZORVA CLASS LIST 101 X\n2\n1 99999999999999999999999 Far 1 1 10\n2 1 Near 1 1 10\n", Modules,
         "record 1 index outside the catalogue", nearStillLoads},
        {"group that wraps to 1", "ZORVA CLASS LIST 101 X\n2\n1 0 Far 4294967297 1 10\n2 1 Near 1 1 10\n",
         Modules, "record 1 group, sub-group or level out of range",
         [&] {
             nearStillLoads();
             EXPECT_EQ(-1, height(1024, 0));
         }},
        {"level over 255", "ZORVA CLASS LIST 101 X\n2\n1 0 Far 1 1 256\n2 1 Near 1 1 10\n", Modules,
         "out of range", nearStillLoads},
        {"module kind one past the integers", Classes,
         "ZORVA M L 1 E\n2147483648 Huge 1 1 1 1\n1 Lawn 1 1 1 1\n", "kind 2147483648 outside the catalogue",
         [&] { EXPECT_EQ(0, TheMapView.loadedCount); }},
        {"rotation code wrapping to 1", Classes, "ZORVA M L 1 E\n1 Lawn 4294967297 1 1 1\n",
         "kind 1 rotation 0 code 4294967297 refused",
         [&] {
             // Rotations 1 to 3 name rotation 0, whose code was refused, so the kind has no sprite
             // there to share. The record itself still counts, hence loadedCount 1.
             EXPECT_EQ(-1, height(1, 0));
             EXPECT_EQ(1, TheMapView.loadedCount);
         }},
        {"rotation code beyond 64 bits", Classes, "ZORVA M L 1 E\n1 Lawn 1 1 1 -99999999999999999999\n",
         "kind 1 rotation 3 code -9223372036854775808 refused", [&] { EXPECT_EQ(40, height(1, 0)); }},
    };
    ExpectEachLogged(cases);
}

TEST_F(CatalogueTest, ClassListShorterThanItsHeaderIsLogged) {
    struct Case {
        const char* declared;
        bool shortFile;
    };
    const std::string records = "1 0 ShopA 1 1 10\n2 1 ShopB 1 1 10\n3 2 ShopC 1 1 40\n";
    // The file holds three records throughout. Only a declared count above 3 makes it short; -1
    // and 99999999999 are out of range and are not compared at all.
    for (const Case c : {Case{"3", false}, Case{"2", false}, Case{"4", true}, Case{"300", true},
                         Case{"-1", false}, Case{"99999999999", false}}) {
        SCOPED_TRACE(c.declared);
        WriteAll();
        WriteText("SingleUnits/SClass.dat",
                  std::string("ZORVA CLASS LIST 101 X\n") + c.declared + "\n" + records);
        std::filesystem::remove("error.lst");
        TheMapView.LoadSingleUnits();
        // Index 2 is the third record, with pictures from 10 + 2 x 4 = 18. It loads even when the
        // header declares 2, so the declared count does not limit the reading.
        EXPECT_EQ(18, Height(1026, 0)) << "what the file holds is still loaded";
        const std::string want = std::string("SClass.dat: short file, 3 of ") + c.declared + " records";
        EXPECT_EQ(c.shortFile, Log().find(want) != std::string::npos) << Log();
        // Picks out the two out-of-range counts: a minus sign, or more than the ten digits of the
        // largest 32-bit integer.
        if (c.declared[0] == '-' || std::strlen(c.declared) > 10) {
            EXPECT_NE(std::string::npos, Log().find("record count out of range, not compared")) << Log();
        }
        TheMapView.ReleaseSingleUnits();
    }
}

TEST_F(CatalogueTest, DamageThatWouldLosePicturesSilentlyIsLogged) {
    auto height = [this](int kind, int r) { return Height(kind, r); };
    // In the NUL case the explicit length 62 keeps the text behind the NUL byte, which a plain
    // literal would cut off. In the last case Wall comes first in the file and so takes pictures
    // 40 and 41: module pictures are dealt out in file order, not by kind number.
    const ListCase cases[] = {
        {"class index given twice", "ZORVA CLASS LIST 101 X\n2\n1 0 ShopA 1 1 10\n2 0 ShopB 1 1 10\n",
         Modules, "record 2 gives index 0 again",
         [&] {
             EXPECT_EQ(14, height(1024, 0)); // the later record's pictures
             EXPECT_EQ(-1, height(1025, 0));
         }},
        {"name holding a NUL byte", Classes,
         std::string("ZORVA M L 1 E\n1 Lawn 1 1 1 1\n2 Ga\0te* 91 2 1 12\n000 E 0 0 0 0\n", 62),
         "record after kind 1 malformed", [&] { EXPECT_EQ(1, TheMapView.loadedCount); }},
        {"list without its closing record", Classes, "ZORVA M L 1 E\n1 Lawn 1 1 1 1\n2 Wall 1 2 1 2\n",
         "ends after kind 2 without its closing record",
         [&] {
             // A missing closing record is only reported; both kinds read before the end of the
             // file stay loaded.
             EXPECT_EQ(2, TheMapView.loadedCount);
             EXPECT_EQ(42, height(2, 1));
         }},
        {"kinds out of order", Classes, "ZORVA M L 1 E\n2 Wall 1 2 1 2\n1 Lawn 1 1 1 1\n000 E 0 0 0 0\n",
         "kind 1 after kind 2: the list is out of order", [&] { EXPECT_EQ(40, height(2, 0)); }},
    };
    ExpectEachLogged(cases);
}
