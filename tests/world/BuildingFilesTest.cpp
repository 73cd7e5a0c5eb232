// The three building file formats read through their readers: sharing rules, information blocks,
// strips, masks and heights, module tokens, and a table of malformed files each refused with a line.
#include "BuildingTestSupport.h"

#include "world/buildings/BlockBuilding.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SplitBuilding.h"

namespace {

// Writes a BMP of w x h pixels that all hold the index fill. Colour i of its palette is the grey
// (i, i, i), so an index and its shade are the same number. The parent folder is made first, so a
// test can write into a folder that does not exist yet.
void WriteBmp(const std::string& path, int w, int h, uint8_t fill) {
    pixtest::BmpSpec spec;
    spec.width = w;
    spec.height = h;
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    spec.rows.assign(h, std::vector<uint8_t>(w, fill));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pixtest::WriteAll(path, pixtest::MakeBmp(spec));
}

class BuildingFilesTest : public MapTest {
protected:
    // The folders are relative to the working directory and are made after the base fixture is set
    // up. The readers take a bare name and find the file themselves: "Shop" is read from
    // buildings/Shop.bbt, "T" as a module building from Description/T.mdl.
    void SetUp() override {
        MapTest::SetUp();
        std::filesystem::create_directories("buildings");
        std::filesystem::create_directories("Description");
    }
};

// The two pictures differ in height, 70 and 50, so a direction that shares the wrong one shows up.
// A (null) entry loads nothing; it points at a picture read before it.
TEST_F(BuildingFilesTest, BlockNullDirectionsShareEarlierPictures) {
    WriteBmp("buildings/a.bmp", 96, 70, 10);
    WriteBmp("buildings/b.bmp", 96, 50, 20);
    bt::WriteText("buildings/Shop.bbt", "ZORVA BLOCK BUILDING 101 X\n1 2 0 0\na.bmp (null) b.bmp (null)\n");
    BlockBuilding type("Shop");
    ASSERT_TRUE(type.readOk);
    EXPECT_EQ(2, type.XSize);
    EXPECT_EQ(1, type.YSize); // YSize is given first
    EXPECT_EQ(2, type.count);
    ASSERT_NE(nullptr, type.pictures[0]);
    EXPECT_EQ(type.pictures[0], type.pictures[1]);
    EXPECT_EQ(50, type.pictures[2]->height);
    // Sharing follows the count of two pictures, not the nearest picture before the entry.
    // Direction 3 therefore ends at a.bmp through direction 1, although b.bmp of direction 2 was
    // read last.
    EXPECT_EQ(type.pictures[0], type.pictures[3]); // 3 mod 2 = 1, the picture stored for direction 1
    // No information block: a record of zeros, which counts nothing.
    BuildingInfo zero{};
    // The whole record is compared byte by byte, so a field left unset by the reader fails here
    // too.
    EXPECT_EQ(0, std::memcmp(&zero, &type.info, sizeof(zero)));
    RECT r{};
    // Direction 2 has the 96 x 50 picture. At zoom 2 both sides are halved to 48 x 25, and the
    // picture rises from its base point, so the top is -25. The 70 high picture would have given
    // -35.
    type.GetSpriteRect(&r, 0, 2, 2);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(-25, r.top);
    EXPECT_EQ(48, r.right);
}

// The first keyword form carries only a capacity after the three names, so cost and upkeep stay 0;
// the infoblock2 form adds both. Leading blanks of the building name are dropped, and a zone name
// that matches nothing, such as Nowhere, gives zone 0 without failing the block.
TEST_F(BuildingFilesTest, InformationBlocksMatchNamesIgnoringCase) {
    struct Case {
        const char* block;
        BuildingInfo want;
    } cases[] = {
        {"infoblock\n3\n  Town School\n學校 住宅 中級 120\n", bt::Info(1, 3, 120, 0, 0, "Town School")},
        {"infoblock2\n1\nMarket Hall\n其它 Nowhere 高級 300 900 25\n",
         bt::Info(0, 0, 300, 900, 25, "Market Hall")},
        {"infoblock2\n2\n警察局\n警察局 商業 初級 40 500 12\n", bt::Info(4, 2, 40, 500, 12, "警察局")},
    };
    for (const Case& c : cases) {
        const std::string path = "Description/i.txt";
        bt::WriteText(path, c.block);
        std::FILE* f = std::fopen(path.c_str(), "r");
        char word[64];
        // The keyword is taken off the stream here because ReadInfoBlock gets it as an argument
        // and reads on from the position after it. The width of 63 leaves room for the terminating
        // zero in word.
        ASSERT_EQ(1, std::fscanf(f, "%63s", word));
        BuildingInfo got{};
        EXPECT_EQ(1, ReadInfoBlock(f, word, &got));
        std::fclose(f);
        EXPECT_STREQ(c.want.name, got.name);
        EXPECT_EQ(c.want.category, got.category) << c.block;
        EXPECT_EQ(c.want.zone, got.zone) << c.block;
        EXPECT_EQ(c.want.capacity, got.capacity);
        EXPECT_EQ(c.want.cost, got.cost);
        EXPECT_EQ(c.want.upkeep, got.upkeep);
    }
    // Another keyword reads nothing.
    BuildingInfo untouched{};
    // No stream is needed for this call: a keyword that opens no information block is answered
    // with 0 before anything is read.
    EXPECT_EQ(0, ReadInfoBlock(nullptr, "surface", &untouched));
}

// One spec is written twice, first with a height table and no masks, then with masks and no
// heights, so each optional section is seen both present and absent.
TEST_F(BuildingFilesTest, SplitStripsMasksAndHeights) {
    bt::SbfSpec s;
    s.xSize = 2;
    s.ySize = 2;
    s.directions = 2;
    s.info = bt::Info(9, 0, 10, 20, 30, "Station");
    s.strips = {bt::Column(3, 40, 10), bt::Column(3, 30, 50)};
    s.strips[0][0] = {}; // no image: the next record starts 4 bytes later
    s.heights = true;
    s.topHeight = 77;
    // The heights are stored row by row: cell (1, 0) of this footprint, two cells wide, has index
    // 1 and height 6, and cell (1, 1) has index 3. The last value is too large for 16 bits on
    // purpose.
    s.cellHeights = {5, 6, 7, 70000};
    pixtest::WriteAll("buildings/Station.sbf", bt::MakeSbf(s));
    SplitBuilding type("Station");
    ASSERT_TRUE(type.readOk) << Log();
    EXPECT_EQ(3, type.stripCount);
    EXPECT_EQ(nullptr, type.strips[0][0].image);
    ASSERT_NE(nullptr, type.strips[0][1].image);
    EXPECT_EQ(40, type.strips[0][1].offset);
    // With two directions in the file, direction d uses the strips of d mod 2. The pointers are
    // compared, not the contents, because the later directions share the arrays and hold no
    // copies.
    EXPECT_EQ(type.strips[0], type.strips[2]);
    EXPECT_EQ(type.strips[1], type.strips[3]);
    EXPECT_EQ(nullptr, type.maskStrips[0]); // 4098 without 4097: no masks
    EXPECT_EQ(77, type.GetTopHeight());
    EXPECT_EQ(6, type.GetCellHeight(1, 0, 0));
    // Only the low 16 bits of a height come back: 70000 - 65536 = 4464.
    EXPECT_EQ(70000 & 0xFFFF, type.GetCellHeight(1, 1, 0));
    EXPECT_STREQ("Station", type.info.name);
    EXPECT_NE(std::string::npos, Log().find("Height Array(77) OK\n"));

    // The spec still has its two directions, so it needs one column of masks for each. Directions
    // 2 and 3 then share the masks just as they share the strips.
    s.masks = {bt::Column(3, 20, 90), bt::Column(3, 20, 95)};
    s.heights = false;
    pixtest::WriteAll("buildings/Masked.sbf", bt::MakeSbf(s));
    SplitBuilding masked("Masked");
    ASSERT_TRUE(masked.readOk);
    ASSERT_NE(nullptr, masked.maskStrips[3]);
    EXPECT_EQ(masked.maskStrips[1], masked.maskStrips[3]);
    // A file without a height table is still valid; its cells answer 0.
    EXPECT_EQ(0, masked.GetCellHeight(0, 0, 0));
    // The whole picture of direction 0: width (strips + 1) x 32, height from the strip heights.
    LPDIRECTDRAWSURFACE picture = masked.Draw2Surface(0);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(128, picture->Width());
    EXPECT_EQ(56, picture->Height()); // 16 + 40 at either end strip
    // Draw2Surface makes a new surface for each call and the caller has to release it.
    picture->Release();
}

// A module token is three decimal digits and one more character. The digits are multiplied by 32
// and the last character fills the bits below: 012 gives 384, to which '3' adds 2 and the byte
// 0xA1 adds 9, while '0' and 0x80 add nothing. The largest number, 999, gives 31968 and still fits
// the 16-bit cell.
TEST_F(BuildingFilesTest, ModuleTokensAndSurfaceNumbers) {
    uint16_t cell = 0;
    ASSERT_TRUE(DecodeModuleToken("0123", &cell));
    EXPECT_EQ(386, cell);
    ASSERT_TRUE(DecodeModuleToken("012\xA1", &cell));
    EXPECT_EQ(393, cell);
    ASSERT_TRUE(DecodeModuleToken("000\x80", &cell));
    EXPECT_EQ(0, cell);
    ASSERT_TRUE(DecodeModuleToken("9990", &cell));
    EXPECT_EQ(999 << 5, cell);
    // Refused are tokens with fewer than four characters and tokens with something other than a
    // digit among the first three. "0x12" has the right length but must not pass as a hexadecimal
    // number.
    for (const char* bad : {"", "01", "012", "a123", "0x12"})
        EXPECT_FALSE(DecodeModuleToken(bad, &cell)) << bad;
    // 6657 is 1 + 2 * 256 + 3 * 2048, so the digits 1, 2 and 3 of 10203 each land in bits of their
    // own. The next line shows the second digit in the bits worth 16.
    EXPECT_EQ(6657, DecodeSurfaceToken(10203));
    EXPECT_EQ(1 + 16 * 2, DecodeSurfaceToken(12000));
    EXPECT_EQ(0, DecodeSurfaceToken(0));
}

// One malformed file of each kind and what makes it wrong.
struct Malformed {
    // Shown by SCOPED_TRACE when a check fails, as many cases write the same path and could not be
    // told apart by it.
    const char* name;
    const char* file; // relative path written
    // Raw bytes, so that text descriptions and binary split building files can stand in the same
    // table.
    std::vector<uint8_t> bytes;
    // A piece of the expected log line. It names the part of the file at fault, which proves that
    // the intended check fired and not an earlier one.
    const char* logged;
};

// Copies the characters without a terminating zero, so the file ends exactly where the text does.
// The truncated cases depend on that.
std::vector<uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// The binary cases all start from one good file, and each changes a single thing in it, so the
// reader gets as far as the check under test. The text cases are written out in full.
std::vector<Malformed> MalformedFiles() {
    bt::SbfSpec good;
    good.info = bt::Info(1, 0, 1, 1, 1);
    good.strips = {bt::Column(2, 20, 10)};
    std::vector<uint8_t> sbf = bt::MakeSbf(good);
    // Changes only the direction count of the good spec. 0 and 5 lie just outside the accepted
    // range of 1 to 4.
    auto withDirections = [&](int32_t n) {
        bt::SbfSpec s = good;
        s.directions = n;
        return bt::MakeSbf(s);
    };
    // Changes only the footprint; the strips stay those of the good spec, so the size has to be
    // refused before the strips are matched against it.
    auto withSize = [&](int32_t x, int32_t y) {
        bt::SbfSpec s = good;
        s.xSize = x;
        s.ySize = y;
        return bt::MakeSbf(s);
    };
    // The strip records of this file start at byte 42 + 16 + 74 = 132. The width is a
    // little-endian 32-bit number at offset 8 of the record; setting its lowest byte to 0xFF and
    // its highest to 0x7F makes it at least 0x7F0000FF. It stays positive, so a test for negative
    // sizes alone would let it through.
    std::vector<uint8_t> hugeStrip = sbf;
    hugeStrip[42 + 16 + 74 + 8] = 0xFF; // width of the first strip image
    hugeStrip[42 + 16 + 74 + 11] = 0x7F;
    // The last 4 bytes are the end marker, as the case without them shows. They are replaced by
    // 4098, which opens the height table, and by two numbers, after which the file ends inside the
    // table.
    std::vector<uint8_t> shortHeights = sbf;
    shortHeights.resize(sbf.size() - 4);
    pixtest::Le32(shortHeights, 4098);
    pixtest::Le32(shortHeights, 10);
    pixtest::Le32(shortHeights, 1);
    const std::string mdlHead = "ZORVA DESCRIPTION 101 MODULE BUILDING\n";
    // Several cases use the same path, so they can only be written, read and removed one at a
    // time. The cut of the header case at 60 bytes falls before byte 132, where the strips begin.
    return {
        {"bbt null first", "buildings/T.bbt", Text("h h h h h\n1 1 0 0\n(null) a.bmp (null) (null)\n"),
         "direction 0"},
        {"bbt short sizes", "buildings/T.bbt", Text("h h h h h\n1 1 0\n"), "sizes"},
        {"bbt zero size", "buildings/T.bbt", Text("h h h h h\n0 1 0 0\na.bmp a.bmp a.bmp a.bmp\n"), "size"},
        {"bbt huge size", "buildings/T.bbt", Text("h h h h h\n1 900 0 0\na.bmp a.bmp a.bmp a.bmp\n"), "size"},
        {"bbt missing direction", "buildings/T.bbt", Text("h h h h h\n1 1 0 0\na.bmp a.bmp\n"),
         "direction 2"},
        {"bbt outside picture", "buildings/T.bbt",
         Text("h h h h h\n1 1 0 0\n../../a.bmp (null) (null) (null)\n"), "picture"},
        {"bbt cut info", "buildings/T.bbt",
         Text("h h h h h\n1 1 0 0\na.bmp (null) (null) (null)\ninfoblock2 1\n"), "information"},
        {"bbt misspelt information keyword", "buildings/T.bbt",
         Text(
             "h h h h h\n1 1 0 0\na.bmp (null) (null) (null)\ninfoblok2\n1\nShop\n其它 商業 初級 10 100 2\n"),
         "\"infoblok2\""},
        {"sbf truncated header", "buildings/T.sbf", std::vector<uint8_t>(sbf.begin(), sbf.begin() + 60),
         "header"},
        {"sbf no directions", "buildings/T.sbf", withDirections(0), "direction count 0"},
        {"sbf five directions", "buildings/T.sbf", withDirections(5), "direction count 5"},
        {"sbf negative size", "buildings/T.sbf", withSize(-1, 1), "size"},
        {"sbf oversized", "buildings/T.sbf", withSize(100000, 1), "size"},
        {"sbf huge image", "buildings/T.sbf", hugeStrip, "strip 0"},
        {"sbf truncated strip", "buildings/T.sbf", std::vector<uint8_t>(sbf.begin(), sbf.end() - 30),
         "strip"},
        {"sbf no marker", "buildings/T.sbf", std::vector<uint8_t>(sbf.begin(), sbf.end() - 4), "marker"},
        {"sbf short heights", "buildings/T.sbf", shortHeights, "height table"},
        {"mdl truncated sizes", "Description/T.mdl", Text(mdlHead + "1 1"), "sizes"},
        {"mdl oversized", "Description/T.mdl", Text(mdlHead + "1000 1000 1 0\n"), "1000 x 1000"},
        {"mdl no floors", "Description/T.mdl", Text(mdlHead + "1 1 0 0\n"), "0 floors"},
        {"mdl short token", "Description/T.mdl", Text(mdlHead + "2 1 1 0\n0011 01\n30 0 0\n"),
         "cell 1 of floor 0"},
        {"mdl truncated cells", "Description/T.mdl", Text(mdlHead + "2 1 1 0\n0011\n"), "cell 1"},
        {"mdl short floor line", "Description/T.mdl", Text(mdlHead + "1 1 1 0\n0011\n30 0\n"),
         "floor 0 line"},
        {"mdl truncated surface", "Description/T.mdl",
         Text(mdlHead + "2 1 1 0\n0011 0011\n30 0 0\nsurface 10000\n"), "surface"},
    };
}

// Sections out of place in a description are skipped with a log line, not refused: a word that
// opens no section leaves the record (and then the ground) empty, words after the surface are not
// read. The building's one module is there.
TEST_F(BuildingFilesTest, DescriptionSectionsOutOfPlaceAreSkippedWithALogLine) {
    const std::string mdlHead = "ZORVA DESCRIPTION 101 MODULE BUILDING\n";
    // A count that is too small shows up one step later. In the case with a row too few, the
    // second 0011 is read as the first number of the floor line, which becomes 0011 30 0, and the
    // left over 0 then stands where a section word is expected. In the case with a floor too few,
    // that word is the 0021 of the second floor.
    const std::vector<Malformed> cases = {
        {"mdl misspelt information keyword", "Description/T.mdl",
         Text(mdlHead + "1 1 1 0\n0011\n30 0 0\ninfoblok2\n9\nNorth\n火車站 其它 初級 10 100 2\n"),
         "\"infoblok2\""},
        {"mdl one floor fewer than written", "Description/T.mdl",
         Text(mdlHead +
              "1 1 1 0\n0011\n30 0 0\n0021\n20 0 0\ninfoblock2\n9\nNorth\n火車站 其它 初級 10 100 2\n"),
         "\"0021\""},
        {"mdl one row fewer than written", "Description/T.mdl",
         Text(mdlHead + "1 1 1 0\n0011\n0011\n30 0 0\ninfoblock2\n9\nNorth\n火車站 其它 初級 10 100 2\n"),
         "\"0\""},
        {"mdl words after the surface", "Description/T.mdl",
         Text(mdlHead + "1 1 1 0\n0011\n30 0 0\nsurface 10000 10000\n"), "after the surface"},
    };
    for (const Malformed& m : cases) {
        SCOPED_TRACE(m.name);
        // The log goes first, so that a line left by an earlier case cannot satisfy the search for
        // this one.
        std::filesystem::remove("error.lst");
        pixtest::WriteAll(m.file, m.bytes);
        auto* type = ModuleBuilding::New("T");
        ASSERT_NE(nullptr, type);
        EXPECT_TRUE(type->readOk) << Log();
        EXPECT_EQ(1, type->GetXSize(0));
        EXPECT_NE(-1, type->GetCellHeight(0, 0, 0));
        EXPECT_NE(std::string::npos, Log().find(m.logged)) << Log();
        delete type;
        std::filesystem::remove(m.file);
    }
}

TEST_F(BuildingFilesTest, MalformedFilesAreRefusedWithALogLine) {
    // The picture named by the block building cases exists and is good, so none of them can be
    // refused merely because a.bmp is missing.
    WriteBmp("buildings/a.bmp", 64, 40, 10);
    for (const Malformed& m : MalformedFiles()) {
        SCOPED_TRACE(m.name);
        std::filesystem::remove("error.lst");
        pixtest::WriteAll(m.file, m.bytes);
        BuildingType* type = nullptr;
        // The extension picks the reader; whatever is neither .bbt nor .sbf in the table is a
        // module description.
        const std::string ext = std::filesystem::path(m.file).extension();
        if (ext == ".bbt")
            type = new BlockBuilding("T");
        else if (ext == ".sbf")
            type = new SplitBuilding("T");
        else
            type = ModuleBuilding::New("T");
        // A malformed file still yields an object, whose readOk is 0. Callers have to look at that
        // field and cannot rely on a null pointer.
        ASSERT_NE(nullptr, type);
        EXPECT_FALSE(type->readOk);
        // A refused type has nothing to draw and no footprint.
        EXPECT_EQ(0, type->GetXSize(0));
        EXPECT_EQ(0, type->DrawCell(0, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(nullptr, type->Draw2Surface(0));
        const std::string log = Log();
        // Two things are wanted in the log: that the file was refused and, below, which part of it
        // was the reason.
        EXPECT_NE(std::string::npos, log.find("refused")) << log;
        EXPECT_NE(std::string::npos, log.find(m.logged)) << log;
        // All three kinds are deleted through the base pointer, which requires the destructor of
        // BuildingType to be virtual.
        delete type;
        std::filesystem::remove(m.file);
    }
}

// Three files share the name Tower. The module building is read first and keeps the plain name,
// and the block and split buildings are found by their name with the extension.
TEST_F(BuildingFilesTest, KindNamesOfTheThreeFormatsStayApart) {
    WriteBmp("buildings/a.bmp", 64, 40, 10);
    bt::WriteText("buildings/Tower.bbt", "h h h h h\n1 1 0 0\na.bmp (null) (null) (null)\n");
    bt::SbfSpec s;
    s.strips = {bt::Column(2, 20, 10)};
    pixtest::WriteAll("buildings/Tower.sbf", bt::MakeSbf(s));
    bt::WriteText("Description/Tower.mdl", "ZORVA DESCRIPTION 101 MODULE BUILDING\n1 1 1 0\n0011\n30 0 0\n");
    bt::WriteText("Description/Park.mdl", "ZORVA DESCRIPTION 101 MODULE BUILDING\n1 1 1 0\n0021\n30 0 0\n");
    bt::WriteText("Description/Broken.mdl", "ZORVA DESCRIPTION 101 MODULE BUILDING\n1 1\n");
    // Five files are on disk but only four are counted: Broken.mdl stops after two of its sizes,
    // is refused and must not stay in the catalogue.
    BuildingCatalogue catalogue;
    EXPECT_EQ(4, catalogue.Load());
    // Module buildings come first, then block, then split buildings.
    const uint32_t order[] = {BuildingType::Module, BuildingType::Module, BuildingType::Block,
                              BuildingType::Split};
    for (size_t i = 0; i < catalogue.types.size(); ++i)
        EXPECT_EQ(order[i], catalogue.types[i]->kind) << i;
    BuildingType* module = catalogue.Find("Tower");
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(uint32_t(BuildingType::Module), module->kind);
    ASSERT_NE(nullptr, catalogue.Find("Tower.sbf"));
    EXPECT_EQ(uint32_t(BuildingType::Split), catalogue.Find("Tower.sbf")->kind);
    ASSERT_NE(nullptr, catalogue.Find("Tower.bbt"));
    EXPECT_EQ(uint32_t(BuildingType::Block), catalogue.Find("Tower.bbt")->kind);
    EXPECT_NE(nullptr, catalogue.Find("Park"));
    EXPECT_EQ(nullptr, catalogue.Find("Broken"));
    std::set<std::string> names;
    for (BuildingType* t : catalogue.types)
        names.insert(t->kindName);
    // A set drops repeats, so equal sizes mean that no two types have the same kind name.
    EXPECT_EQ(catalogue.types.size(), names.size());
    EXPECT_NE(std::string::npos, Log().find("Building Broken.mdl left out"));
}

// The file list has 1000 entries and the last one always ends it: 999 files are read, in kind
// order, and the rest are left out with a log line.
TEST_F(BuildingFilesTest, TheFileListStopsShortOfItsLastEntryWhichEndsIt) {
    WriteBmp("buildings/a.bmp", 64, 40, 10);
    bt::WriteText("Description/Park.mdl", "ZORVA DESCRIPTION 101 MODULE BUILDING\n1 1 1 0\n0021\n30 0 0\n");
    // Together with Park.mdl this makes 1001 files for a list that takes 999. The zero-padded
    // numbers make the order of names the order of numbers.
    for (int i = 0; i < BuildingCatalogue::kFileListSize; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "buildings/b%04d.bbt", i);
        bt::WriteText(name, "h h h h h\n1 1 0 0\na.bmp (null) (null) (null)\n");
    }
    BuildingCatalogue catalogue;
    EXPECT_EQ(BuildingCatalogue::kFileListSize - 1, catalogue.Load());
    ASSERT_FALSE(catalogue.types.empty());
    EXPECT_STREQ("Park", catalogue.types.front()->kindName) << "module buildings are read first";
    // Park takes one of the 999 places, which leaves 998 for the block buildings: b0000 to b0997.
    // b0998 is the first one without a place.
    EXPECT_NE(nullptr, catalogue.Find("b0997"));
    EXPECT_EQ(nullptr, catalogue.Find("b0998"));
    EXPECT_NE(std::string::npos, Log().find("b0998.bbt and those after it are left out"));
}

} // namespace
