// Bridges: reading bridge files (the generated ones and damaged ones), the length rule and the cell
// checks, the parts along a span, placing over a river and over a railway, removing, and drawing at
// every zoom and rotation.
#include "WayFixture.h"

#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "support/PixelsTestSupport.h"
#include "support/ViewCentre.h"
#include "transport/network/Bridge.h"

#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;
using waytest::CellNames;
using waytest::CellsNaming;

// The parts of a small bridge file, with everything a damaged file could get wrong in reach.
struct BsfSpec {
    // The defaults form a file that loads, so a test changes one field and any refusal comes from
    // that field alone.
    std::string header = "BRIDGE road 101 deck std";
    int kind = 6, width = 2, deck = 1, limit = 0, ends = 2;
    // Rows and columns are indexed by part: 0 the span, 1 the approach, 2 the end. With width 2
    // these defaults call for 4 * (2 + 1) = 12 strips in the span and 4 * (1 + 1) = 8 in each
    // other part, 28 in all.
    int rows[3] = {4, 4, 4};
    int columns[3] = {2, 1, 1};
    int offset = 12, imageW = 32, imageH = 12;
    bool name = true;
};

// Appends the value lowest byte first whatever the host's byte order, so 12 becomes 0c 00 00 00.
// The cast to unsigned comes before the shift, so a negative value such as -1 is written as four
// ff bytes.
void Le32(std::string& s, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Builds the bytes of one bridge file in reading order: header line, two single bytes, four
// numbers, four filler bytes, the three parts, then the 64-byte name. It writes whatever the spec
// holds without checking it, which lets the damaged cases reach the loader unchanged.
std::string Bsf(const BsfSpec& b) {
    std::string s = b.header + "\n";
    s.push_back(static_cast<char>(b.kind));
    s.push_back(1);
    for (int v : {b.width, b.deck, b.limit, b.ends})
        Le32(s, v);
    s += std::string(4, '\x05');
    for (int p = 0; p < 3; ++p) {
        Le32(s, b.rows[p]);
        // A row count of 1 stands for a part that is not there: neither a column count nor strips
        // follow it.
        if (b.rows[p] == 1)
            continue;
        Le32(s, b.columns[p]);
        // A segment of columns by width tiles has a strip only for the cells on its two front
        // edges, which share a corner: 2 x 2 tiles give 2 + 2 - 1 = 3 strips per row.
        const long n = static_cast<long>(b.rows[p]) * (b.columns[p] + b.width - 1);
        // At most 64 strips are written, so a spec that claims 100000 rows or 2^30 columns still
        // gives a small file. A negative or zero count writes none.
        for (long i = 0; i < n && i < 64; ++i) {
            Le32(s, 1);
            Le32(s, b.offset);
            Le32(s, b.imageW);
            Le32(s, b.imageH);
            Le32(s, 1);
            // One byte per pixel, 32 * 12 = 384 for the defaults. The clamp to 0 keeps a negative
            // size from turning into a huge string length.
            s += std::string(static_cast<size_t>(std::max(0, b.imageW * b.imageH)), '\x50');
            Le32(s, 0);
            Le32(s, 0); // no mask
        }
    }
    if (b.name)
        s += std::string(64, 'n');
    return s;
}

// Adds a recording display, bridge files on disk and water to the way fixture. The bridge types,
// the zoom and the rotation are shared by the whole program, so each test has to hand them back as
// it found them.
class BridgeTest : public waytest::WayTest {
protected:
    void SetUp() override {
        // The backend has to be in place before DirectDraw starts, and the clip rectangles follow
        // the 800 x 600 mode that was just set.
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        waytest::WayTest::SetUp();
    }
    void TearDown() override {
        // Undoes the set-up from the inside out: the map's contents first, then the bridge types,
        // and DirectDraw last because the strips of those types hold its surfaces.
        waytest::WayTest::TearDown();
        ReleaseBridgeTypes();
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ReleaseDirectDraw();
    }
    // Writes into the folder the loader reads, relative to the current directory. An existing file
    // of the same name is replaced, which the cutting loop relies on.
    static void WriteFile(const std::string& name, const std::string& bytes) {
        fs::create_directories("SplitBuildings");
        std::FILE* f = std::fopen(("SplitBuildings/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::string Log() { return pixtest::ReadText("error.lst"); }
    static void CopyGenerated() {
        fs::copy(fs::path(ZV_TEST_DATA_DIR) / "SplitBuildings", "SplitBuildings",
                 fs::copy_options::recursive);
    }
    // Returns the first loaded type of that kind, or null when none was loaded; the list keeps
    // ownership. It finds nothing before LoadBridgeTypes has run.
    static Bridge* Generated(int kind) {
        for (Bridge* b : BridgeTypes)
            if (b->kind == kind)
                return b;
        return nullptr;
    }
    // Water across the map between two columns (along y) or rows.
    static void River(int from, int to, bool columns) {
        // Both bounds are included: River(13, 16, true) turns x 13 to 16 into terrain 3 for each y
        // from 0 to 63. A second call with the other direction adds a crossing river.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if ((columns ? x : y) >= from && (columns ? x : y) <= to)
                    TheMapView.Cell(x, y)->SetTerrain(3, 0);
    }

    pixtest::TempFolder folder_;
};

TEST_F(BridgeTest, GeneratedBridgesLoadWithEveryStripAndAreOffered) {
    CopyGenerated();
    // The result is the number of types offered, here one road bridge and one rail bridge.
    ASSERT_EQ(2, LoadBridgeTypes()) << Log();
    Bridge* road = Generated(WayTypeBase::kRoadBridge);
    Bridge* rail = Generated(WayTypeBase::kRailBridge);
    ASSERT_TRUE(road && rail);
    EXPECT_EQ(1, road->IsRoad());
    EXPECT_EQ(0, road->IsRail());
    EXPECT_EQ(2, road->LaneCount(0, 0, 0, 0, 2));
    EXPECT_EQ(1, rail->IsRail());
    EXPECT_EQ(1, rail->LaneCount(0, 0, 0, 0, 2));
    EXPECT_NE(0, road->extraByte);
    for (Bridge* b : {road, rail})
        for (int p = 0; p < 3; ++p) {
            // More than one row means the part is really there, as a count of 1 marks an absent
            // part.
            ASSERT_GT(b->rows[p], 1);
            ASSERT_EQ(static_cast<size_t>(b->rows[p] * (b->columns[p] + b->width - 1)), b->strips[p].size());
            for (const Bridge::Strip& s : b->strips[p])
                EXPECT_TRUE(s.image && s.image->surfaces[0]) << b->Name() << " part " << p;
        }
    EXPECT_EQ(std::string::npos, Log().find("refused"));
}

TEST_F(BridgeTest, DamagedFilesAreRefusedWithALogLineAndNotOffered) {
    const std::vector<std::pair<const char*, std::function<void(BsfSpec&)>>> cases = {
        {"no header", [](BsfSpec& b) { b.header = "BRIDGE"; }},
        {"kind 5", [](BsfSpec& b) { b.kind = 5; }},
        {"width 0", [](BsfSpec& b) { b.width = 0; }},
        {"width 9999", [](BsfSpec& b) { b.width = 9999; }},
        {"negative deck", [](BsfSpec& b) { b.deck = -1; }},
        {"end count 1000", [](BsfSpec& b) { b.ends = 1000; }},
        {"rows 0", [](BsfSpec& b) { b.rows[0] = 0; }},
        {"rows -1", [](BsfSpec& b) { b.rows[1] = -1; }},
        {"rows 100000", [](BsfSpec& b) { b.rows[2] = 100000; }},
        {"columns 0", [](BsfSpec& b) { b.columns[0] = 0; }},
        {"columns 2^30", [](BsfSpec& b) { b.columns[1] = 1 << 30; }},
        {"strip offset huge", [](BsfSpec& b) { b.offset = 1 << 20; }},
        {"picture 0 wide", [](BsfSpec& b) { b.imageW = 0; }},
        {"no name", [](BsfSpec& b) { b.name = false; }},
    };
    for (const auto& [what, mutate] : cases) {
        // Folder and log are both cleared for each case; otherwise an earlier case's file could
        // still be counted, or its "refused" line could satisfy this one.
        fs::remove_all("SplitBuildings");
        fs::remove("error.lst");
        BsfSpec spec;
        mutate(spec);
        WriteFile("bad.bsf", Bsf(spec));
        EXPECT_EQ(0, LoadBridgeTypes()) << what;
        EXPECT_NE(std::string::npos, Log().find("refused")) << what;
    }
    // The same file undamaged is offered; cut short anywhere it is not.
    const std::string good = Bsf(BsfSpec{});
    fs::remove_all("SplitBuildings");
    WriteFile("good.bsf", good);
    ASSERT_EQ(1, LoadBridgeTypes());
    // The default file is 11671 bytes long, so the steps of 37 give 316 cuts, from an empty file
    // to 11655 bytes. The strips end at 11607, so the last two cuts fall inside the name, and even
    // those have to be refused. Each load is also expected to drop the type offered by the one
    // before.
    for (size_t n = 0; n < good.size(); n += 37) {
        WriteFile("good.bsf", good.substr(0, n));
        EXPECT_EQ(0, LoadBridgeTypes()) << "cut at " << n;
    }
}

TEST_F(BridgeTest, AnEndCountOfZeroCountsAsTwo) {
    BsfSpec spec;
    spec.ends = 0;
    WriteFile("b.bsf", Bsf(spec));
    // The constructor takes the bare file name, without folder or extension, and the kind; 6 is a
    // road bridge and 7 a rail bridge throughout these tests.
    Bridge b("b", 6);
    ASSERT_TRUE(b.Offered());
    EXPECT_EQ(2, b.endCount);
    // A missing file gives a bridge without parts that draws nothing and is not offered.
    Bridge missing("none", 7);
    EXPECT_FALSE(missing.Offered());
    EXPECT_EQ(2, missing.endCount);
    EXPECT_EQ(0, missing.Draw(5, 5, 0, PackTile(5, 5), PackTile(12, 5), 0, 2, 0));
}

TEST_F(BridgeTest, TheLengthRule) {
    Bridge b("none", 6);
    // The parts are filled in by hand, as no file called "none" exists, so the rule is tested
    // without pictures.
    b.width = 1;
    b.columns[Bridge::kSpan] = 2, b.rows[Bridge::kSpan] = 4;
    b.columns[Bridge::kApproach] = 3, b.rows[Bridge::kApproach] = 4;
    b.columns[Bridge::kEnd] = 1, b.rows[Bridge::kEnd] = 4;
    b.endCount = 2;
    // Twelve is the shortest span accepted, which is why the table tests 11 and 12 on either side
    // of it.
    EXPECT_EQ(12, b.MinimumSpan());
    struct Case {
        int span, limit, expected;
    } cases[] = {{0, 0, 236},
                 {11, 0, 236},
                 {12, 0, 255},
                 {13, 0, 255},
                 {40, 0, 255},
                 // r = (span - 6) mod 4, raised by 4 when below the end count: 12 -> 2, 13 -> 3, 14 -> 4.
                 {12, 2, 255},
                 {13, 2, 236},
                 {14, 2, 236},
                 {16, 2, 255}};
    // 255 means the cell may be built on and 236 that it may not. A limit of 0 switches the
    // remainder rule off, so 13 passes there but fails with limit 2, where its remainder is 3. A
    // span of 16 gives (16 - 6) mod 4 = 2 and passes again.
    for (const Case& c : cases) {
        b.spanLimit = c.limit;
        EXPECT_EQ(c.expected, b.CheckBuild(30, 30, c.span, 1, 2, 1, 0)) << c.span << " limit " << c.limit;
    }
    // A bridge without a span part never divides by its period.
    b.columns[Bridge::kSpan] = 0, b.rows[Bridge::kSpan] = 1;
    b.spanLimit = 0;
    EXPECT_EQ(255, b.CheckBuild(30, 30, 20, 1, 2, 1, 0));
}

TEST_F(BridgeTest, WhatACellMayHoldUnderABridge) {
    Bridge road("none", 6), rail("none", 7);
    for (Bridge* b : {&road, &rail}) {
        b->width = 1;
        b->columns[0] = 2, b->rows[0] = 4;
        b->columns[1] = 1, b->rows[1] = 4;
        b->columns[2] = 1, b->rows[2] = 4;
    }
    Road(10, 10, 20, 11, 2); // a two-lane ground road along x
    EXPECT_EQ(255, road.CheckBuild(12, 10, 8, 2, 2, 1, 0));
    EXPECT_EQ(255, road.CheckBuild(12, 11, 8, 2, 2, 2, 0));
    EXPECT_EQ(236, road.CheckBuild(12, 10, 8, 2, 1, 1, 0)) << "a road of another axis";
    EXPECT_EQ(236, road.CheckBuild(12, 10, 8, 1, 2, 1, 0)) << "another width";
    EXPECT_EQ(236, rail.CheckBuild(12, 10, 8, 1, 2, 1, 0)) << "a rail bridge over a road";
    SectionUnitClass* railway = SectionUnitClass::Create(5, 30, 0, 30, 30, &RailwayInstance, 1, 2);
    ASSERT_TRUE(railway);
    EXPECT_EQ(255, rail.CheckBuild(12, 30, 8, 1, 2, 1, 0));
    EXPECT_EQ(236, rail.CheckBuild(12, 30, 8, 1, 1, 1, 0)) << "crossing the railway";
    EXPECT_EQ(236, road.CheckBuild(12, 30, 8, 1, 2, 1, 0)) << "a road bridge over a railway";
    // The same span of 8 passes on open ground, which shows that the refusals above come from what
    // the cell holds and not from the length.
    EXPECT_EQ(255, road.CheckBuild(40, 40, 8, 1, 2, 1, 0)) << "open ground";
}

TEST_F(BridgeTest, PartsAlongASpan) {
    Bridge b("none", 6);
    b.width = 1;
    b.columns[0] = 2, b.rows[0] = 4;
    b.columns[1] = 1, b.rows[1] = 4;
    b.columns[2] = 1, b.rows[2] = 4;
    // A span from 1 to 6: the ends outside, one approach tile at each end, two span segments.
    struct Case {
        // Start is the first position of the run a part belongs to, not of its segment: positions
        // 2 to 5 all give 2, though they form segments 2-3 and 4-5. Those two segments use
        // different rows, 3 and 1. At rotation 0 axis 2 takes odd rows and axis 1 even ones; a
        // quarter turn swaps this, as the last two cases show.
        int position, rotation, axis, part, row, start;
    } cases[] = {
        {0, 0, 2, 2, 3, 1}, {1, 0, 2, 1, 3, 1}, {2, 0, 2, 0, 3, 2}, {3, 0, 2, 0, 3, 2},
        {4, 0, 2, 0, 1, 2}, {5, 0, 2, 0, 1, 2}, {6, 0, 2, 1, 1, 6}, {7, 0, 2, 2, 3, 1},
        {1, 0, 1, 1, 0, 1}, {6, 0, 1, 1, 2, 6}, {4, 1, 1, 0, 3, 2}, {1, 3, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        MapView::SetRotation(c.rotation);
        // The row starts at -1, which no case expects, so a call that leaves it unset fails.
        int row = -1, start = 1;
        EXPECT_EQ(c.part, b.LocatePart(&row, &start, 6, c.position, c.axis)) << c.position;
        EXPECT_EQ(c.row, row) << "position " << c.position << " rotation " << c.rotation;
        EXPECT_EQ(c.start, start) << c.position;
    }
}

TEST_F(BridgeTest, LaneSidesAcrossABridge) {
    Bridge b("none", 6);
    SectionUnitClass s(10, 10, 0);
    s.x2 = 12, s.y2 = 20;
    b.width = 2;
    // For a direction along y the side is told by x alone: the section's low edge x = 10 is side
    // 0, its high edge x2 = 12 is side 1, and the tile between belongs to neither.
    EXPECT_EQ(0, b.EndIndexOf(10, 15, 1, &s));
    EXPECT_EQ(1, b.EndIndexOf(12, 15, 1, &s));
    EXPECT_EQ(-1, b.EndIndexOf(11, 15, 1, &s));
    b.width = 3; // the outermost tiles carry no lane
    // With the outer tiles left out, x = 11 is one in from both edges of this section, and side 0
    // is the expected answer.
    EXPECT_EQ(0, b.EndIndexOf(11, 15, 1, &s));
    EXPECT_EQ(-1, b.EndIndexOf(10, 15, 1, &s));
    // Direction 4 does not run along the bridge, so the result is -1 as for a tile without a lane,
    // but this time with a log line.
    EXPECT_EQ(-1, b.EndIndexOf(10, 15, 4, &s));
    EXPECT_NE(std::string::npos, Log().find("Direction is Impassable"));
}

TEST_F(BridgeTest, ARoadBridgeOverARiverTurnsItsMiddleToWaterAndLeavesNothingWhenRemoved) {
    CopyGenerated();
    ASSERT_EQ(2, LoadBridgeTypes()) << Log();
    Bridge* road = Generated(WayTypeBase::kRoadBridge);
    River(13, 16, true);
    for (int x = 10; x <= 19; ++x)
        for (int y = 20; y <= 21; ++y)
            ASSERT_EQ(255, road->CheckBuild(x, y, 10, 2, 2, y - 19, 0));
    SectionUnitClass* s = SectionUnitClass::Create(10, 20, 0, 19, 21, road, 2, 2);
    ASSERT_TRUE(s);
    for (auto [x, y] : waytest::Rect(10, 20, 19, 21)) {
        EXPECT_TRUE(CellNames(x, y, s)) << x << "," << y;
        EXPECT_EQ(4, TheMapView.Cell(x, y)->LandUse());
    }
    // The water reaches one row beyond each side of the bridge and every column but the two end
    // ones, so it also covers x = 11, 12, 17 and 18, which were land before the river of 13 to 16
    // was bridged.
    for (auto [x, y] : waytest::Rect(11, 19, 18, 22))
        EXPECT_EQ(3, TheMapView.Cell(x, y)->TerrainKind()) << x << "," << y;
    EXPECT_EQ(2, TheMapView.Cell(10, 20)->TerrainKind()) << "the ends stay on land";
    // The address is kept as a number, because the pointer must not be used after the delete,
    // while cells still naming it have to be found.
    const uintptr_t address = reinterpret_cast<uintptr_t>(s);
    delete s;
    EXPECT_TRUE(waytest::CellsNamingAddress(address).empty());
    EXPECT_EQ(0, Used(SectionUnitPool));
}

TEST_F(BridgeTest, ARailBridgeCutsTheRailwayAndJoinsBothEnds) {
    CopyGenerated();
    ASSERT_EQ(2, LoadBridgeTypes()) << Log();
    Bridge* rail = Generated(WayTypeBase::kRailBridge);
    SectionUnitClass* railway = SectionUnitClass::Create(5, 30, 0, 30, 30, &RailwayInstance, 1, 2);
    ASSERT_TRUE(railway);
    River(14, 18, true);
    SectionUnitClass* bridge = SectionUnitClass::Create(12, 30, 0, 20, 30, rail, 1, 2);
    ASSERT_TRUE(bridge && bridge->track);
    SectionUnitClass* west = nullptr;
    SectionUnitClass* east = nullptr;
    for (int x = 12; x <= 20; ++x)
        EXPECT_TRUE(CellNames(x, 30, bridge)) << x;
    // The two halves are read back from the cells beside the bridge, as placing it splits the
    // railway of 5 to 30 into 5 to 11 and 21 to 30.
    west = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(11, 30)));
    east = static_cast<SectionUnitClass*>(UnitOfWord(TheMapView.GetUnit(21, 30)));
    ASSERT_TRUE(west && east && west != east);
    EXPECT_EQ(11, west->x2);
    EXPECT_EQ(21, east->x);
    // Links are stored on both tracks, so each joint is checked from either side.
    EXPECT_TRUE(bridge->track->IsLinkedTo(west->track, 0));
    EXPECT_TRUE(bridge->track->IsLinkedTo(east->track, 0));
    EXPECT_TRUE(west->track->IsLinkedTo(bridge->track, 0));
    EXPECT_TRUE(east->track->IsLinkedTo(bridge->track, 0));
    // Removed, it leaves no track linked to its freed one.
    const Track* gone = bridge->track;
    delete bridge;
    for (const SectionUnitClass* s : {west, east})
        for (int end = 0; end < 2; ++end)
            for (int i = 0; i < 2; ++i)
                EXPECT_NE(gone, s->track->LinksAt(end)[i]);
    // The bridge's cells end up empty: removing it does not close the gap in the railway.
    for (int x = 12; x <= 20; ++x)
        EXPECT_EQ(0u, TheMapView.GetUnit(x, 30)) << x;
}

// Bridges over a river, drawn with the ground under them at every zoom and rotation: every view shows
// the bridge, and a cell inside a segment that is on neither front edge draws nothing.
TEST_F(BridgeTest, BridgesOverARiverAtEveryZoomAndRotation) {
    CopyGenerated();
    const fs::path data = ZV_TEST_DATA_DIR;
    fs::copy(data / "Collection", "Collection", fs::copy_options::recursive);
    fs::copy(data / "Mask.bmp", "Mask.bmp");
    LPDIRECTDRAWPALETTE palette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    auto* master = new ImagePack("Master.ICF", "Collection");
    DDSURFACEDESC desc{};
    FileData* field = master->LoadFileData("field1.bmp", &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData* water = master->LoadFileData("water1.bmp", &desc, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_TRUE(field && water);
    FileData::SetColorKey(field, 0, -1);
    FileData::SetColorKey(water, 0, -1);
    ASSERT_EQ(2, LoadBridgeTypes()) << Log();
    // The two calls make a cross of water, columns 26 to 37 and rows 26 to 37, so a bridge along x
    // and one along y both have water under them.
    River(26, 37, true);
    River(26, 37, false);
    SectionUnitClass* road = SectionUnitClass::Create(22, 28, 0, 41, 29, Generated(6), 2, 2);
    SectionUnitClass* rail = SectionUnitClass::Create(30, 31, 0, 30, 44, Generated(7), 1, 1);
    ASSERT_TRUE(road && rail);
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "bridges";
    fs::create_directories(out);
    // Clears both surfaces and draws the view slot by slot, ground first and then the unit on that
    // cell, so what comes later covers what came before. Without units it gives the bare ground to
    // compare with.
    auto paint = [&](bool units) {
        ColorFill(lower, 0, nullptr);
        ColorFill(upper, 0, nullptr);
        // Slot rows lie half a tile apart, hence twice 600 / 32 = 18 rows plus 2, which is 38.
        // Columns start at -1 to cover the part of the view left of the first full tile.
        const int cols = 800 / 64 + 1, rows = (600 / 32) * 2 + 2;
        for (int r = 0; r <= rows / ZoomScale + 50; ++r)
            for (int c = -1; c <= cols / ZoomScale; ++c) {
                int x, y;
                TheMapView.SlotToCell(c, r, &x, &y);
                _MapUnit* cell = TheMapView.Cell(x, y);
                if (!cell)
                    continue;
                POINT pt;
                TheMapView.CellToScreen(x, y, 0, &pt, -1);
                // Tile 0 is the picture's top left corner; the others stand in columns of eight
                // starting one tile to the right. Tile 9 is at x = (9 / 8 + 1) * 64 = 128 and y =
                // (9 % 8) * 32 = 32.
                const int t = TheMapView.GetTerrainTile(x, y, 0);
                const RECT src =
                    t == 0 ? RECT{0, 0, 64, 32}
                           : RECT{(t / 8 + 1) * 64, (t % 8) * 32, (t / 8 + 2) * 64, (t % 8) * 32 + 32};
                DrawFileData(lower, pt.x, pt.y, &ScreenClipRect, cell->TerrainKind() == 3 ? water : field,
                             &src, DDBLT_KEYSRC | DDBLT_WAIT);
                if (units)
                    if (UnitBaseClass* u = UnitOfWord(cell->unit))
                        u->Draw(x, y, 0);
            }
    };
    // Counts the pixels of the lower surface that differ from a packed 800 x 600 copy. The surface
    // is walked by its pitch, which may be wider than 800.
    auto differing = [&](const std::vector<uint8_t>& a) {
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                n += a[y * 800 + x] != lower->Bits()[y * lower->Pitch() + x];
        return n;
    };
    // Copies row by row to leave out any padding at the end of a surface row, giving the layout
    // that differing expects.
    auto grab = [&] {
        std::vector<uint8_t> v(800 * 600);
        for (int y = 0; y < 600; ++y)
            std::memcpy(&v[y * 800], lower->Bits() + y * lower->Pitch(), 800);
        return v;
    };
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            MapView::SetZoomLevel(z);
            MapView::SetRotation(r);
            // Map cell (32, 32) near the middle of the view.
            const POINT v = MiddleOfFrameOffset();
            TheMapView.SetViewCenter(32 - v.x, 32 - v.y);
            // Ground alone, then ground with units: the bridges are the only difference. The
            // number of pixels required shrinks with the area of a tile: 2000, 500 and 222 for
            // zoom 1, 2 and 3.
            paint(false);
            const auto ground = grab();
            paint(true);
            EXPECT_GT(differing(ground), 2000 / (z * z)) << "zoom " << z << " rotation " << r;
            const std::string name =
                (out / ("bridges_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp")).string();
            EXPECT_EQ(1, SaveSurfaceBmp(lower, name.c_str(), palette));
            // The road bridge's segments are 2 x 2: one cell of each is on neither front edge.
            int silent = 0, drawing = 0;
            // Ten columns of two rows are 20 cells. With one silent cell in each 2 x 2 segment,
            // that makes 5 silent and 15 drawing, whichever column a segment starts at.
            for (int x = 27; x <= 36; ++x)
                for (int y = 28; y <= 29; ++y) {
                    // The surface is cleared for each cell, so a pixel other than 0 was drawn by
                    // this cell alone.
                    ColorFill(lower, 0, nullptr);
                    road->Draw(x, y, 0);
                    (differing(std::vector<uint8_t>(800 * 600, 0)) == 0 ? silent : drawing)++;
                }
            EXPECT_GT(drawing, silent) << "zoom " << z << " rotation " << r;
            // The end pieces lie on the ground: what a cell draws ends at its own lowest corner.
            for (int x : {22, 41})
                for (int y = 28; y <= 29; ++y) {
                    ColorFill(lower, 0, nullptr);
                    road->Draw(x, y, 0);
                    int bottom = -1;
                    // A row is left at its first drawn pixel, but the rows go on to the end, so
                    // bottom holds the lowest one drawn.
                    for (int row = 0; row < 600; ++row)
                        for (int col = 0; col < 800 && bottom != row; ++col)
                            if (lower->Bits()[row * lower->Pitch() + col] != 0)
                                bottom = row;
                    // A cell on neither front edge draws nothing and has no lowest row to compare.
                    if (bottom < 0)
                        continue;
                    POINT p;
                    TheMapView.CellToScreen(x, y, 0, &p, -1);
                    const int corner = p.y + TileMetrics.half - 1;
                    // The tolerance follows the zoom: a divisor of 2 allows 2 * (4 / 2) + 1 = 5
                    // pixels either way.
                    EXPECT_LE(std::abs(bottom - corner), 2 * (4 / ZoomDivisor) + 1)
                        << x << "," << y << " zoom " << z << " rotation " << r;
                }
            EXPECT_GT(silent, 0) << "zoom " << z << " rotation " << r;
        }
    // The map outlives this test, so it lets go of both surfaces before they are released.
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
    delete field;
    delete water;
    delete master;
    if (palette)
        palette->Release();
}

} // namespace
