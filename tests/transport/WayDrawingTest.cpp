// The drawing of ways and joints: the frame and band tables, the pillar test, and what a piece paints
// onto the two map surfaces, seen through way sheets filled with one colour per sheet.
#include "WayFixture.h"

#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "support/PixelsTestSupport.h"
#include "support/ViewCentre.h"
#include "transport/network/JointDrawing.h"
#include "transport/network/MapSprites.h"
#include "transport/network/WayDrawing.h"
#include "transport/network/WayDrawingBands.h"
#include "world/mapview/RedrawSeams.h"

#include "host/headless/HeadlessBackend.h"

#include <set>

namespace {

using waytest::WayTest;

// A sheet's colour on the lower surface, in a column of its own; mask sheets are all level code 4.
constexpr int kSheetColour = 100;
bool IsMaskSheet(int s) {
    return (s >= 36 && s <= 52) || s == 74 || s == 76 || s == 11;
}
uint8_t ColourOf(int sheet) {
    return static_cast<uint8_t>(kSheetColour + sheet);
}

class WayDrawingTest : public WayTest {
protected:
    void SetUp() override {
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        WayTest::SetUp();
        for (int s = 10; s < kMapSpriteCount; ++s) {
            if (s >= 53 && s <= 65)
                continue;
            const int w = s == 10 || s == 11 ? 128 : 64,
                      h = s == 10 || s == 11 ? 256 : waybands::SheetHeight(s);
            LPDIRECTDRAWSURFACE src = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
            // One column per sheet, so that parts drawn over each other all stay in sight.
            ColorFill(src, 0, nullptr);
            const RECT column{(s - 10) % 64, 0, (s - 10) % 64 + 1, h};
            ColorFill(src, IsMaskSheet(s) ? 4 : ColourOf(s), &column);
            DDSURFACEDESC desc{};
            const RECT all{0, 0, w, h};
            MapSprites[s] = FileData::FileDataFromSurface(src, &all, &desc, 0, DDSCAPS_SYSTEMMEMORY);
            FileData::SetColorKey(MapSprites[s], 0);
            src->Release();
        }
        lower_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower_;
        TheMapView.upperSurface = upper_;
        TheMapView.SetViewCenter(32, 32);
    }
    void TearDown() override {
        MapRedrawSeams.drawWayPiece = nullptr;
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        lower_->Release();
        upper_->Release();
        ReleaseMapSprites();
        ReleaseWayDrawing();
        WayTest::TearDown();
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }

    static std::set<int> Colours(LPDIRECTDRAWSURFACE s) {
        std::set<int> out;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (const uint8_t v = s->Bits()[y * s->Pitch() + x])
                    out.insert(v);
        return out;
    }
    // Clears both surfaces and draws one cell of a piece.
    void DrawCell(UnitBaseClass* piece, int x, int y) {
        CentreOn(x, y);
        ColorFill(lower_, 0, nullptr);
        ColorFill(upper_, 0, nullptr);
        ASSERT_EQ(1, DrawWayPiece(piece, x, y, 0));
    }
    // Puts the cell well inside the screen, room above it for its stack.
    static void CentreOn(int x, int y) {
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(x - v.x, y - v.y);
        POINT p;
        TheMapView.CellToScreen(x, y, 0, &p, -1);
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, 736);
        ASSERT_GE(p.y, 150);
        ASSERT_LE(p.y, 500);
    }
    static std::set<int> Sheets(std::initializer_list<int> sheets) {
        std::set<int> out;
        for (int s : sheets)
            out.insert(ColourOf(s));
        return out;
    }

    LPDIRECTDRAWSURFACE lower_ = nullptr;
    LPDIRECTDRAWSURFACE upper_ = nullptr;
};

TEST(WayFrameTables, ScreenDirectionFollowsTheRotation) {
    struct Case {
        int dirType, rotation, expected;
    };
    const Case cases[] = {{1, 0, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 3, 1}, {3, 0, 3},
                          {3, 1, 4}, {4, 1, 3}, {4, 2, 4}, {0, 0, 0}, {5, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScreenDirection(c.dirType, c.rotation)) << c.dirType << " r" << c.rotation;
}

TEST(WayFrameTables, ExpresswayFramesAndMirroredLaneIndexes) {
    struct Case {
        int screenDir, lanes, index, frame;
    };
    const Case frames[] = {{1, 1, 0, 1},  {2, 1, 0, 0},   {1, 2, 0, 3},   {1, 2, 1, 2},  {2, 2, 1, 1},
                           {3, 1, 0, 5},  {3, 1, 1, 6},   {3, 1, -1, 7},  {4, 1, 0, 2},  {4, 1, 1, 3},
                           {4, 1, -1, 4}, {3, 2, -2, 11}, {3, 2, -1, 10}, {3, 2, 0, 8},  {3, 2, 1, 9},
                           {4, 2, -2, 7}, {4, 2, 0, 4},   {1, 1, 1, -1},  {4, 1, 2, -1}, {0, 1, 0, -1}};
    for (const Case& c : frames)
        EXPECT_EQ(c.frame, ExpresswayFrame(c.screenDir, c.lanes, c.index))
            << "direction " << c.screenDir << " lanes " << c.lanes << " index " << c.index;
    struct Mirror {
        int index, dirType, lanes, rotation, expected;
    };
    const Mirror mirrors[] = {{0, 2, 2, 1, 1}, {0, 1, 2, 1, 0},  {1, 3, 2, 1, -2}, {1, 4, 2, 1, 1},
                              {0, 1, 2, 2, 1}, {-2, 4, 2, 2, 1}, {0, 1, 2, 3, 1},  {1, 4, 1, 3, -1},
                              {1, 3, 1, 3, 1}, {1, 2, 2, 0, 1}};
    for (const Mirror& m : mirrors)
        EXPECT_EQ(m.expected, MirrorLaneIndex(m.index, m.dirType, m.lanes, m.rotation))
            << "index " << m.index << " type " << m.dirType << " r" << m.rotation;
}

TEST(WayFrameTables, RailwayAndJointFrames) {
    EXPECT_EQ(1, RailwayFrame(1, 0));
    EXPECT_EQ(0, RailwayFrame(2, 0));
    const int dir3[] = {7, 5, 6}, dir4[] = {4, 2, 3};
    for (int i = -1; i <= 1; ++i) {
        EXPECT_EQ(dir3[i + 1], RailwayFrame(3, i));
        EXPECT_EQ(dir4[i + 1], RailwayFrame(4, i));
    }
    EXPECT_EQ(-1, RailwayFrame(3, 2));
    // The diagonal index is negated where the view mirrors it.
    const uint32_t first = PackTile(10, 10), last = PackTile(14, 14);
    EXPECT_EQ(RailLaneIndex(12, 11, first, last, 4, 0), -RailLaneIndex(12, 11, first, last, 4, 2));
    EXPECT_EQ(RailLaneIndex(12, 11, first, last, 4, 0), RailLaneIndex(12, 11, first, last, 4, 1));

    EXPECT_EQ(1, RailJointFrame(0, 0));
    EXPECT_EQ(0, RailJointFrame(7, 0));
    EXPECT_EQ(3, RailJointFrame(0, 1));
    EXPECT_EQ(2, JunctionFrame(1, 0, 1, true));
    EXPECT_EQ(2 * 2 + 1, JunctionFrame(1, 0, 2, true));
    EXPECT_EQ(2 * 2 + 0, JunctionFrame(1, 0, 2, false));
    EXPECT_EQ(2 * 6 + 0, JunctionFrame(5, 0, 2, true));
    EXPECT_EQ(2 * 6 + 1, JunctionFrame(5, 0, 2, false));
    struct Branch {
        int shape, rotation;
        bool firstCell;
        int frame;
    };
    const Branch branches[] = {{0, 0, true, 0},   {0, 0, false, 1}, {1, 0, true, 9},  {1, 0, false, 8},
                               {3, 0, false, 15}, {6, 0, true, 13}, {7, 3, false, 1}, {2, 2, false, 14}};
    for (const Branch& b : branches)
        EXPECT_EQ(b.frame, RailBranchFrame(b.shape, b.rotation, b.firstCell))
            << b.shape << " r" << b.rotation;
    EXPECT_EQ(1, CrossingFrame(1, 0));
    EXPECT_EQ(0, CrossingFrame(2, 0));
    EXPECT_EQ(0, CrossingFrame(1, 1));
}

TEST(WayFrameTables, RampCellsFallToTheCrossingAndRiseAgain) {
    const int level = 3;
    std::vector<std::pair<int, int>> five, six;
    for (int i = 1; i <= 5; ++i)
        five.emplace_back(RampCellPlace(5, i, level).part, RampCellPlace(5, i, level).height);
    for (int i = 1; i <= 6; ++i)
        six.emplace_back(RampCellPlace(6, i, level).part, RampCellPlace(6, i, level).height);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {1, 0}, {2, 2}, {2, 3}}), five);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {1, 0}, {1, 0}, {2, 2}, {2, 3}}), six);
    // A ramp over a ground road made for level 1 (n = 7) reaches -1 beside the crossing.
    EXPECT_EQ(-1, RampCellPlace(7, 3, 1).height);
    EXPECT_EQ(8, RampSlopeFrame(0, true, 0, -1));
    EXPECT_EQ(4 + 2 + 1, RampSlopeFrame(1, true, 1, 2));
}

TEST(WayFrameTables, TerminalSheetsAndFrames) {
    const uint32_t first = PackTile(10, 20), last = PackTile(12, 21);
    EXPECT_EQ(15, TerminalSheetsFor(1, 2, first, last).deck);
    EXPECT_EQ(14, TerminalSheetsFor(1, 2, first, PackTile(12, 20)).deck);
    EXPECT_EQ(13, TerminalSheetsFor(-2, 2, first, last).deck);
    EXPECT_EQ(42, TerminalSheetsFor(2, 2, first, last).mask);
    // Along x (type 2): first, middle and last cell; a negative slope adds 3; width 2 doubles.
    EXPECT_EQ(0, TerminalDeckFrame(10, 20, first, last, 2, 1, 0, 2));
    EXPECT_EQ(3, TerminalDeckFrame(11, 21, first, last, 2, 1, 0, 2));
    EXPECT_EQ(2 * 5 + 0, TerminalDeckFrame(12, 20, first, last, 2, -1, 0, 2));
    // Rotation 1 turns the along-x frames into the along-y ones and shifts the across position.
    EXPECT_EQ(2 * 6 + 1, TerminalDeckFrame(10, 20, first, last, 2, 1, 1, 2));
    EXPECT_EQ(2 * ((17 - 0) % 12) + 1, TerminalDeckFrame(10, 20, first, last, 2, 1, 2, 2));
    const TerminalSheets wide = TerminalSheetsFor(1, 2, first, last);
    EXPECT_EQ(3 - 1, TerminalShadowBand(wide, 0, 2, 1)); // screen axis 0, across position mirrored to 1
    EXPECT_EQ(1, TerminalShadowBand(wide, 1, 2, 0));     // screen axis 1: band c
}

TEST(WayFrameTables, BandRowsOfTheSheets) {
    struct Case {
        int sheet, frame, top, rows;
    };
    const Case cases[] = {{16, 0, 64, 32},  {36, 0, 84, 42},  {36, 2, 168, 36}, {20, 1, 38, 38},
                          {40, 2, 92, 40},  {24, 1, 44, 38},  {45, 7, 276, 36}, {28, 12, 428, 32},
                          {29, 7, 229, 37}, {30, 7, 224, 42}, {47, 0, 0, 42},   {21, 4, 128, 32},
                          {22, 2, 64, 32},  {73, 1, 66, 66},  {76, 1, 69, 69},  {75, 0, 0, 69},
                          {66, 5, 160, 32}, {8, 0, 0, 32}};
    for (const Case& c : cases) {
        int top = -1, rows = -1;
        ASSERT_TRUE(WayBand(c.sheet, c.frame, &top, &rows)) << c.sheet;
        EXPECT_EQ(c.top, top) << "sheet " << c.sheet << " frame " << c.frame;
        EXPECT_EQ(c.rows, rows) << "sheet " << c.sheet << " frame " << c.frame;
    }
    int top = 0, rows = 0;
    EXPECT_FALSE(WayBand(73, 2, &top, &rows));
    EXPECT_FALSE(WayBand(8, 1, &top, &rows));
    EXPECT_FALSE(WayBand(24, -1, &top, &rows));
    EXPECT_EQ(132, waybands::SheetHeight(73));
    EXPECT_EQ(138, waybands::SheetHeight(75));
}

TEST_F(WayDrawingTest, PillarsStandOnEvenCellsOfStraightPiecesAndNotAtDiagonalIndexOne) {
    SectionUnitClass* along = Express(20, 10, 2, 20, 20);
    ASSERT_NE(nullptr, along);
    ASSERT_EQ(1, along->GetDirType());
    for (int y = 10; y <= 20; ++y)
        EXPECT_EQ(y % 2 == 0 ? 1 : 0, PillarAt(20, y, 1, 0, 2, along)) << "y " << y;
    EXPECT_EQ(0, PillarAt(30, 30, 3, 1, 2, nullptr));
    EXPECT_EQ(0, PillarAt(30, 30, 4, -1, 2, nullptr));
    EXPECT_EQ(1, PillarAt(30, 30, 4, 0, 2, nullptr));
    EXPECT_EQ(1, PillarAt(30, 30, 3, -2, 2, nullptr));
    EXPECT_EQ(0, PillarAt(30, 30, 3, 0, 0, nullptr)); // nothing stands under a ground piece
    // Open water takes the water foot.
    TheMapView.Cell(30, 30)->SetTerrain(3, 0);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            TheMapView.Cell(30 + dx, 30 + dy)->SetTerrain(3, 0);
    EXPECT_EQ(2, PillarAt(30, 30, 4, 0, 2, nullptr));
    // Drawn: the pillar sheet appears on even cells only.
    DrawCell(along, 20, 12);
    EXPECT_TRUE(Colours(lower_).count(ColourOf(26)));
    DrawCell(along, 20, 13);
    EXPECT_FALSE(Colours(lower_).count(ColourOf(26)));
    EXPECT_TRUE(Colours(lower_).count(ColourOf(24)));
}

// Every cell of a diagonal band carries its part of the deck in every rotation: the band's own count
// of its cells starts at its far edge, the frame tables count from its centre line.
TEST_F(WayDrawingTest, EveryCellOfADiagonalDeckDrawsInEveryRotation) {
    for (int lanes = 1; lanes <= 2; ++lanes) {
        SectionUnitClass* diagonal = Express(20, 20, 2, 30, 30, lanes, 4);
        ASSERT_NE(nullptr, diagonal);
        const int deck = lanes == 1 ? 24 : 28;
        const auto cells = waytest::CellsNaming(diagonal);
        ASSERT_GE(static_cast<int>(cells.size()), 11 * (lanes + 1));
        for (int r = 0; r < 4; ++r) {
            MapView::SetRotation(r);
            for (const auto& [x, y] : cells) {
                DrawCell(diagonal, x, y);
                EXPECT_TRUE(Colours(lower_).count(ColourOf(deck)))
                    << lanes << " lanes, rotation " << r << ", cell " << x << "," << y;
            }
        }
        MapView::SetRotation(0);
        diagonal->way->RemoveFromMap(diagonal->First(), diagonal->Last(), diagonal, 0);
    }
}

TEST_F(WayDrawingTest, AnElevatedPieceOverAGroundRoadKeepsTheRoadAndStandsNoPillarOnIt) {
    Road(10, 20, 30, 20, 2);
    SectionUnitClass* over = Express(20, 14, 1, 20, 26);
    ASSERT_NE(nullptr, over);
    NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(20, 20));
    ASSERT_NE(nullptr, chain);
    bool road = false;
    for (NodeUnitClass* n = chain; n; n = n->next)
        road = road || (MapView::IsCellCode(n->held) && (n->held & 0xC000) == 0x4000);
    EXPECT_TRUE(road);
    EXPECT_EQ(0, PillarAt(20, 20, 1, 0, 1, over));
    EXPECT_EQ(1, PillarAt(20, 22, 1, 0, 1, over));
    DrawCell(over, 20, 20);
    const std::set<int> drawn = Colours(lower_);
    EXPECT_FALSE(drawn.count(ColourOf(26)));
    EXPECT_FALSE(drawn.count(ColourOf(25)));
    EXPECT_TRUE(drawn.count(ColourOf(24)));
    EXPECT_TRUE(drawn.count(ColourOf(71)));
}

TEST_F(WayDrawingTest, RailwayStacksByLevelAndTheMaskCarriesTheLevelCode) {
    SectionUnitClass* ground = SectionUnitClass::Create(10, 10, 0, 10, 16, &RailwayInstance, 1, 0);
    ASSERT_NE(nullptr, ground);
    InstallWayDrawing();
    CentreOn(10, 12);
    ColorFill(lower_, 0, nullptr);
    ColorFill(upper_, 0, nullptr);
    ground->Draw(10, 12, 0); // through the redraw's seam
    EXPECT_EQ(Sheets({16}), Colours(lower_));
    EXPECT_EQ(std::set<int>{4}, Colours(upper_));

    SectionUnitClass* high = SectionUnitClass::Create(40, 10, 1, 40, 16, &RailwayInstance, 1, 0);
    ASSERT_NE(nullptr, high);
    DrawCell(high, 40, 12);
    EXPECT_EQ(Sheets({66, 22, 21, 20}), Colours(lower_));
    const std::set<int> upper = Colours(upper_);
    EXPECT_TRUE(upper.count(5)) << "level 1 is coded 5";
    EXPECT_FALSE(upper.count(4));
    EXPECT_FALSE(upper.count(ColourOf(66))) << "the shadow stays on the ground surface";
}

TEST_F(WayDrawingTest, TwoElevatedPiecesOnACellKeepOnlyTheShadowTheyAgreeOn) {
    SectionUnitClass* alone = Express(20, 30, 3, 28, 30);
    ASSERT_NE(nullptr, alone);
    DrawCell(alone, 24, 30);
    EXPECT_TRUE(Colours(lower_).count(ColourOf(71)));
    // Over an elevated railway the two shadow pictures (one column each here) share no pixel.
    SectionUnitClass* rail = SectionUnitClass::Create(40, 8, 1, 40, 16, &RailwayInstance, 1, 0);
    SectionUnitClass* over = Express(36, 12, 3, 44, 12);
    ASSERT_NE(nullptr, rail);
    ASSERT_NE(nullptr, over);
    ASSERT_NE(nullptr, NodeOfWord(TheMapView.GetUnit(40, 12)));
    DrawCell(over, 40, 12);
    EXPECT_FALSE(Colours(lower_).count(ColourOf(71)));
    EXPECT_FALSE(Colours(lower_).count(ColourOf(66)));
    EXPECT_TRUE(Colours(lower_).count(ColourOf(24)));
}

TEST_F(WayDrawingTest, HighSpeedRailwayIsDrawnOnlyStraightAtLevelTwo) {
    SectionUnitClass* straight = SectionUnitClass::Create(10, 10, 2, 10, 16, &HighSpeedRailwayInstance, 1, 0);
    ASSERT_NE(nullptr, straight);
    DrawCell(straight, 10, 12);
    EXPECT_TRUE(Colours(lower_).count(ColourOf(73)));
    DrawCell(straight, 10, 13);
    EXPECT_TRUE(Colours(lower_).count(ColourOf(75)));
    EXPECT_FALSE(Colours(lower_).count(ColourOf(73)));

    SectionUnitClass* low = SectionUnitClass::Create(30, 10, 1, 30, 16, &HighSpeedRailwayInstance, 1, 0);
    ASSERT_NE(nullptr, low);
    DrawCell(low, 30, 12);
    EXPECT_FALSE(Colours(lower_).count(ColourOf(73)));
    EXPECT_FALSE(Colours(lower_).count(ColourOf(75)));

    SectionUnitClass* diagonal = SectionUnitClass::Create(40, 40, 2, 44, 44, &HighSpeedRailwayInstance, 1, 4);
    ASSERT_NE(nullptr, diagonal);
    ASSERT_EQ(4, diagonal->GetDirType());
    DrawCell(diagonal, 42, 42);
    const std::set<int> drawn = Colours(lower_);
    EXPECT_FALSE(drawn.count(ColourOf(73)) || drawn.count(ColourOf(75)));
}

TEST_F(WayDrawingTest, ASingleCellJunctionUsesTheOneLaneSheetsAndATerminalCapsItsCode) {
    ConnectionUnitClass junction(20, 20, 2);
    junction.kind = &ExpresswayJunctionKindInstance;
    junction.x2 = 20;
    junction.y2 = 20;
    junction.slope = 3;
    DrawCell(&junction, 20, 20);
    EXPECT_EQ(Sheets({72, 27}), Colours(lower_));
    EXPECT_TRUE(Colours(upper_).count(ColourOf(72))) << "the junction's shadow reaches both surfaces";
    EXPECT_TRUE(Colours(upper_).count(6));

    ConnectionUnitClass terminal(30, 20, 6);
    terminal.kind = &TerminalKindInstance;
    terminal.x2 = 34;
    terminal.y2 = 20;
    terminal.dirType = 2;
    terminal.slope = 1;
    DrawCell(&terminal, 34, 20);
    EXPECT_EQ(Sheets({71, 26, 14}), Colours(lower_));
    EXPECT_TRUE(Colours(upper_).count(8)) << "the terminal's level code stops at 4 + 4";
    EXPECT_FALSE(Colours(upper_).count(4 + terminal.GetHeightAt(34, 20, 1)));
}

// A terminal's cells that run level take the flat frame of the end its slope climbs to, so no slope
// frame rises past the deck it meets: a rising span longer than its rise lies level on the upper deck,
// a falling one starts level at its joined deck and lies level at the foot once it is down. The rest
// keep the frames of their place along the piece, in every rotation.
TEST_F(WayDrawingTest, TerminalCellsThatRunLevelTakeTheFlatFrameOfTheTopEnd) {
    SectionUnitClass* upper = Express(20, 10, 2, 30, 10);
    ASSERT_NE(nullptr, upper);
    ASSERT_NE(nullptr, Express(10, 10, 1, 18, 10));
    ConnectionUnitClass* rising =
        ConnectionUnitClass::Create(16, 10, 19, 10, upper, nullptr, &TerminalKindInstance);
    ASSERT_NE(nullptr, rising);
    ASSERT_EQ(17, rising->x);
    ConnectionUnitClass falling(40, 5, 3);
    falling.kind = &TerminalKindInstance;
    falling.x2 = 43, falling.y2 = 5;
    falling.slope = -1;
    falling.dirType = 2;
    struct Case {
        const ConnectionUnitClass* piece;
        int x, y, height;
        bool level;
        int frames[4]; // by rotation, width 1
    };
    const Case cases[] = {
        {rising, 17, 10, 1, false, {0, 6, 5, 11}},  // the foot climbs from the lower deck
        {rising, 18, 10, 2, true, {2, 8, 3, 9}},    // already up: level, not a second climb
        {rising, 19, 10, 2, true, {2, 8, 3, 9}},    // the top end on the upper deck
        {&falling, 40, 5, 3, true, {3, 9, 2, 8}},   // a falling piece's top end is its first cell
        {&falling, 41, 5, 2, false, {4, 10, 1, 7}}, // a middle cell slopes
        {&falling, 43, 5, 0, false, {5, 11, 0, 6}}, // the last cell comes down to the level beyond
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.height, c.piece->GetHeightAt(c.x, c.y, 1)) << c.x;
        EXPECT_EQ(c.level, TerminalCellRunsLevel(c.piece, c.x, c.y)) << c.x;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(c.frames[r],
                      TerminalDeckFrame(c.x, c.y, c.piece->First(), c.piece->Last(), 2, c.piece->slope, r, 1,
                                        TerminalCellRunsLevel(c.piece, c.x, c.y)))
                << c.x << " rotation " << r;
    }
}

// The redraw hands a connection its level as the height; the deck still stands on the cell's ground,
// lifted by its level only, as the decks of the sections it joins do.
TEST_F(WayDrawingTest, AJointsDeckStandsOnTheGroundOfItsCell) {
    ConnectionUnitClass junction(20, 20, 2);
    junction.kind = &ExpresswayJunctionKindInstance;
    junction.x2 = 20;
    junction.y2 = 20;
    CentreOn(20, 20);
    InstallWayDrawing();
    ColorFill(lower_, 0, nullptr);
    ColorFill(upper_, 0, nullptr);
    junction.Draw(20, 20, junction.level);
    POINT ground;
    TheMapView.CellToScreen(20, 20, 0, &ground, -1);
    int bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (lower_->Bits()[y * lower_->Pitch() + x] == ColourOf(27))
                bottom = y;
    EXPECT_EQ(ground.y + 32 - (10 * 2 + 5) - 1, bottom);
}

// A terminal's deck frames stand 5 pixels above their height, as the expressway's deck does, so that a
// slope climbs from one deck's height to the next; the foot of one from the ground (height -1) starts
// at the ground road, 5 below the ground's point.
TEST_F(WayDrawingTest, TerminalDecksStandFiveAboveTheirHeightAndTheFootAtTheGroundRoad) {
    ConnectionUnitClass terminal(20, 20, 0);
    terminal.kind = &TerminalKindInstance;
    terminal.x2 = 23;
    terminal.y2 = 20;
    terminal.dirType = 2;
    terminal.slope = 1;
    CentreOn(20, 20);
    InstallWayDrawing();
    for (int x = 20; x <= 23; ++x) {
        const int raw = terminal.GetHeightAt(x, 20, 1);
        ASSERT_EQ(x - 21, raw);
        ColorFill(lower_, 0, nullptr);
        ColorFill(upper_, 0, nullptr);
        terminal.Draw(x, 20, raw);
        POINT ground;
        TheMapView.CellToScreen(x, 20, 0, &ground, -1);
        int bottom = -1;
        for (int y = 0; y < 600; ++y)
            for (int i = 0; i < 800; ++i)
                if (lower_->Bits()[y * lower_->Pitch() + i] == ColourOf(14))
                    bottom = y;
        EXPECT_EQ(ground.y + 32 - (10 * raw + 5) - 1, bottom) << x;
    }
}

TEST_F(WayDrawingTest, RampCrossingCellDrawsTheGroundCrossroad) {
    ConnectionUnitClass ramp(20, 20, 1);
    ramp.kind = &RampKindInstance;
    ramp.x2 = 26;
    ramp.y2 = 20;
    ramp.dirType = 2;
    DrawCell(&ramp, 23, 20);
    EXPECT_EQ(Sheets({10}), Colours(lower_));
    EXPECT_EQ(std::set<int>{4}, Colours(upper_));
    DrawCell(&ramp, 20, 20);
    EXPECT_EQ(Sheets({71, 32}), Colours(lower_));
    DrawCell(&ramp, 22, 20); // height -1 beside the crossing: the flat foot
    EXPECT_EQ(Sheets({33}), Colours(lower_));
}

TEST_F(WayDrawingTest, MissingSheetsDrawNothing) {
    SectionUnitClass* high = SectionUnitClass::Create(40, 10, 3, 40, 16, &RailwayInstance, 1, 0);
    SectionUnitClass* deck = Express(20, 10, 3, 20, 20, 2);
    ASSERT_NE(nullptr, high);
    ASSERT_NE(nullptr, deck);
    delete MapSprites[22];
    MapSprites[22] = nullptr;
    delete MapSprites[30];
    MapSprites[30] = nullptr;
    DrawCell(high, 40, 12);
    EXPECT_EQ(Sheets({66, 21, 20}), Colours(lower_));
    ReleaseMapSprites();
    DrawCell(high, 40, 12);
    DrawCell(deck, 20, 12);
    EXPECT_TRUE(Colours(lower_).empty());
    EXPECT_TRUE(Colours(upper_).empty());
}

} // namespace
