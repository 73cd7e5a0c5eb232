// The build previews and ground roads on a blank map with the network's rules installed: the cost
// tariff, the snapping of a dragged line, the map bound of a way line, the diagonal strip, the radius
// marks, the building preview and the road codes and crossings of the road placement.
#include "WayFixture.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "transport/network/Bridge.h"
#include "transport/network/PreviewSeamsSetup.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/PreviewSeams.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

using namespace waytest;

using Cells = std::set<std::pair<int, int>>;

class PreviewTest : public WayTest {
protected:
    void SetUp() override {
        WayTest::SetUp();
        savedSeams_ = MapPreviewSeams;
        InstallPreviewSeams();
        TheMapView.previewMarks = &marks_;
        ResetBuildCost();
        SelectedRoadKind = 0;
        CommandState = 0;
    }
    void TearDown() override {
        TheMapView.previewMarks = nullptr;
        MapPreviewSeams = savedSeams_;
        SelectedRoadKind = 0;
        CommandState = 0;
        WayTest::TearDown();
    }
    static void SetLandValue(int x, int y, int value) {
        TheMapView.Cell(x, y)->At(16) = static_cast<uint8_t>(value);
    }
    static void SetWater(int x, int y) { TheMapView.Cell(x, y)->SetTerrain(3, 0); }
    // The view placed so that the cell lies in the middle of the screen.
    static void CentreOn(int x, int y) {
        TheMapView.SetViewCenter(0, 0);
        POINT o;
        TheMapView.GetViewOrigin(&o);
        TheMapView.SetViewCenter(x - o.x, y - o.y);
    }
    Cells Marked() const {
        Cells out;
        for (const auto& m : marks_)
            out.emplace(m.x, m.y);
        return out;
    }
    int MarkAt(int x, int y) const {
        for (const auto& m : marks_)
            if (m.x == x && m.y == y)
                return m.mark;
        return -1;
    }
    int CountMark(int mark) const {
        int n = 0;
        for (const auto& m : marks_)
            n += m.mark == mark;
        return n;
    }

    std::vector<MapView::PreviewMark> marks_;
    PreviewSeams savedSeams_;
};

// Every tariff class on dry land, on water and off the map, by road kind, level and tool state.
TEST_F(PreviewTest, CostTable) {
    struct Case {
        const char* name;
        uint32_t roadKind;
        uint16_t state;
        int level;
        int costClass;
        bool rail;
        bool water;
        int landValue;
        uint32_t cost;
    };
    const Case cases[] = {
        {"road kind 0 on land", 0, 0, 0, 0, false, false, 7, 10 + 7},
        {"road kind 0 on water", 0, 0, 0, 0, false, true, 7, 10 + 50},
        {"road kind 0 raised", 0, 0, 3, 1, false, false, 0, 200},
        {"road kind 1 level 2", 1, 0, 2, 0, false, false, 1, 120 + 1},
        {"road kind 2 level 1", 2, 0, 1, 1, false, true, 0, 240 + 1200},
        {"road kind 3 ignores the level", 3, 0, 2, 0, false, false, 0, 60},
        {"road kind 4", 4, 0, 0, 0, false, false, 0, 500},
        {"unknown road kind", 9, 0, 0, 0, false, false, 4, 4},
        {"level past the tariff", 2, 0, 40, 0, false, false, 4, 4},
        {"road joint", 0, 0, 0, 3, false, false, 3, 200 + 3},
        {"rail ramp on water", 0, 0, 0, 3, true, true, 9, 250 + 1250},
        {"ground work state 12", 0, 12, 0, 4, false, false, 5, 50},
        {"ground work state 11", 0, 11, 0, 4, false, false, 5, 10 + 5},
        {"ground work state 9", 0, 9, 0, 4, false, false, 5, 20},
        {"ground work other state", 0, 3, 0, 4, false, false, 5, 0},
        {"ground work on water", 0, 12, 0, 4, false, true, 5, 0},
        {"unknown class", 0, 0, 0, 7, false, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLandValue(20, 20, c.landValue);
        if (c.water)
            SetWater(20, 20);
        else
            TheMapView.Cell(20, 20)->SetTerrain(2, 0);
        SelectedRoadKind = c.roadKind;
        CommandState = c.state;
        ResetBuildCost();
        WayTypeBase* way = c.rail ? static_cast<WayTypeBase*>(&RailwayInstance) : &ExpresswayInstance;
        EXPECT_EQ(c.cost, AddBuildCost(20, 20, 1, c.level, c.costClass, way));
        EXPECT_EQ(c.cost, BuildCost.cost);
        EXPECT_EQ(0u, BuildCost.running);
    }
    // Nothing is added off the map, and the sums run on until reset.
    ResetBuildCost();
    SelectedRoadKind = 0;
    SetLandValue(5, 5, 2);
    AddBuildCost(5, 5, 1, 0, 0, nullptr);
    EXPECT_EQ(12u, AddBuildCost(-1, 5, 1, 0, 0, nullptr));
    EXPECT_EQ(12u, AddBuildCost(5, 64, 1, 0, 0, nullptr));
    EXPECT_EQ(24u, AddBuildCost(5, 5, 1, 0, 1, nullptr));
    // Arguments are taken as 16-bit values: 65536 + 5 is column 5.
    EXPECT_EQ(36u, AddBuildCost(65536 + 5, 5, 1, 0, 0, nullptr));
}

// A bridge lane adds the bridge's two prices only for offsets 1..width: the margins cost nothing.
TEST_F(PreviewTest, BridgeLaneCost) {
    Bridge bridge("no such bridge", WayTypeBase::kRoadBridge);
    bridge.width = 2;
    bridge.prices[0] = 300;
    bridge.prices[1] = 7;
    for (int offset = 0; offset <= 3; ++offset)
        AddBuildCost(10, 10, bridge.width, offset, 2, &bridge);
    EXPECT_EQ(600u, BuildCost.cost);
    EXPECT_EQ(14u, BuildCost.running);
    // A way that is no bridge has no prices.
    ResetBuildCost();
    AddBuildCost(10, 10, 2, 1, 2, &ExpresswayInstance);
    EXPECT_EQ(0u, BuildCost.cost);
}

// The dragged line snaps to a straight line of the tool's width, or to a 45-degree line when
// diagonals are allowed and the drag is steep enough; the outlined cells show which.
TEST_F(PreviewTest, LineSnapping) {
    struct Case {
        const char* name;
        int x2, y2, width, level, diagonal;
        WayTypeBase* way;
        int x1s, y1s, x2s, y2s; // the rectangle outlined, for a straight result
        bool slanted;
    };
    const Case cases[] = {
        {"shallow drag along x", 20, 14, 1, 1, 1, &RailwayInstance, 10, 10, 20, 10, false},
        {"steep drag, diagonals off", 20, 16, 1, 1, 0, &RailwayInstance, 10, 10, 20, 10, false},
        {"steep drag along y", 14, 22, 1, 1, 0, &RailwayInstance, 10, 10, 10, 22, false},
        {"two lanes upwards", 22, 6, 2, 1, 0, &RailwayInstance, 10, 9, 22, 10, false},
        {"two lanes leftwards along y", 7, 24, 2, 1, 0, &RailwayInstance, 9, 10, 10, 24, false},
        {"ground expressway never slants", 20, 16, 1, 0, 1, &ExpresswayInstance, 10, 10, 20, 10, false},
        {"diagonal along x", 20, 16, 1, 1, 1, &RailwayInstance, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks_.clear();
        TheMapView.PreviewLine(10, 10, c.x2, c.y2, c.width, c.level, c.diagonal, c.way);
        const Cells got = Marked();
        if (!c.slanted) {
            const auto want = Rect(c.x1s, c.y1s, c.x2s, c.y2s);
            EXPECT_EQ(Cells(want.begin(), want.end()), got);
            continue;
        }
        // A 45-degree strip from (10, 10) to (16, 16): every cell lies within one of the diagonal.
        ASSERT_FALSE(got.empty());
        for (const auto& [x, y] : got) {
            EXPECT_GE(x, 10);
            EXPECT_LE(x, 16);
            EXPECT_LE(std::abs((y - 10) - (x - 10)), 1) << x << "," << y;
        }
        EXPECT_TRUE(got.count({10, 10}) && got.count({16, 16}));
    }
}

// The diagonal strip: width + 2 rows a step clipped to the rectangle, columns from x1 (or from x2
// for a line running the other way).
TEST_F(PreviewTest, DiagonalStrip) {
    EXPECT_EQ(1, TheMapView.PreviewDiagonalLine(10, 10, 14, 14, 1, 0, 0, 0, &ExpresswayInstance));
    std::vector<std::pair<int, int>> order;
    for (const auto& m : marks_)
        order.emplace_back(m.x, m.y);
    ASSERT_GE(order.size(), 4u);
    using Path = std::vector<std::pair<int, int>>;
    const Path head(order.begin(), order.begin() + 2), tail(order.end() - 2, order.end());
    EXPECT_EQ((Path{{10, 10}, {10, 11}}), head);
    EXPECT_EQ((Path{{14, 13}, {14, 14}}), tail);
    EXPECT_EQ(2u + 3u + 3u + 3u + 2u, order.size());
    // Every cell of the strip is costed as a way piece whatever the check: 13 cells of 10 + 0.
    EXPECT_EQ(130u, BuildCost.cost);

    marks_.clear();
    TheMapView.PreviewDiagonalLine(10, 14, 14, 10, 1, 0, 0, 3, &ExpresswayInstance);
    ASSERT_FALSE(marks_.empty());
    EXPECT_EQ(14, marks_.front().x);
    EXPECT_EQ(10, marks_.back().x);
}

// A way line must share a cell with the map inside its outer ring; where the map lies on the
// screen, and how large the screen is, does not matter.
TEST_F(PreviewTest, WayLineIsBoundedByTheMap) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        int result;
    };
    const Case cases[] = {
        {"wholly in row 0", 5, 0, 20, 0, 0},
        {"wholly in column 0", 0, 5, 0, 20, 0},
        {"wholly in the last column", 63, 5, 63, 20, 0},
        {"wholly in the last row", 5, 63, 20, 63, 0},
        {"from the ring into the map", 5, 0, 5, 20, 1},
        {"to the last column", 40, 30, 63, 30, 1},
        {"along the row inside the ring", 40, 62, 62, 62, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks_.clear();
        EXPECT_EQ(c.result, TheMapView.PreviewWayLine(c.x1, c.y1, c.x2, c.y2, 1, 1, 1, &RailwayInstance));
        if (c.result == 0) {
            EXPECT_EQ(static_cast<int>(marks_.size()), CountMark(236));
        }
    }
}

// On a map larger than the screen in cells, a line far beyond the screen's size is still built.
TEST_F(PreviewTest, LargeMapLineBeyondTheScreenSize) {
    const int32_t savedW = ScreenWidth, savedH = ScreenHeight;
    ScreenWidth = 640;
    ScreenHeight = 480;
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(900, 900));
    for (int x = 690; x <= 899; ++x)
        TheMapView.Cell(x, 700)->SetTerrain(2, 0);
    EXPECT_EQ(1, TheMapView.PreviewWayLine(700, 700, 720, 700, 1, 1, 1, &RailwayInstance));
    EXPECT_EQ(0, CountMark(236));
    marks_.clear();
    EXPECT_EQ(1, TheMapView.PreviewWayLine(870, 700, 898, 700, 1, 1, 1, &RailwayInstance));
    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewWayLine(899, 690, 899, 720, 1, 1, 1, &RailwayInstance));
    ScreenWidth = savedW;
    ScreenHeight = savedH;
}

// The cost of a straight line is its cells' tariff plus their land value; a refused line charges
// every cell as a joint; a single cell (no direction) is refused.
TEST_F(PreviewTest, WayLineCostAndRefusal) {
    for (int x = 10; x <= 14; ++x)
        SetLandValue(x, 20, 3);
    EXPECT_EQ(1, TheMapView.PreviewWayLine(10, 20, 14, 20, 1, 1, 1, &ExpresswayInstance));
    EXPECT_EQ(5u * (100 + 3), BuildCost.cost);
    EXPECT_EQ(5, CountMark(255));

    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewWayLine(10, 0, 12, 0, 1, 1, 1, &ExpresswayInstance));
    EXPECT_EQ(3u * 200, BuildCost.cost);

    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewWayLine(10, 20, 10, 20, 1, 1, 1, &ExpresswayInstance));
    EXPECT_EQ(1, CountMark(236));

    // Without the check, the outline only: every cell keeps the starting mark and costs ground work.
    marks_.clear();
    CommandState = 12;
    EXPECT_EQ(1, TheMapView.PreviewWayLine(10, 20, 14, 22, 1, 0, 0, nullptr));
    EXPECT_EQ(15, CountMark(255));
    EXPECT_EQ(15u * 50, BuildCost.cost);
}

// A line across a building that cannot share its cells is refused where it stands; the preview
// leaves the map as it was.
TEST_F(PreviewTest, PreviewsLeaveTheMapAlone) {
    Road(20, 10, 20, 30, 1);
    Express(30, 10, 2, 30, 30);
    const auto before = Snapshot();
    TheMapView.PreviewLine(10, 20, 40, 22, 1, 0, 0, &ExpresswayInstance);
    TheMapView.PreviewLine(10, 20, 40, 22, 1, 2, 1, &RailwayInstance);
    TheMapView.PreviewDiagonalLine(10, 10, 30, 30, 2, 2, 1, 0, &ExpresswayInstance);
    TheMapView.PreviewRoadLine(30, 20, nullptr);
    TheMapView.PreviewPlacement(18, 18, 22, 22);
    EXPECT_EQ(before, Snapshot()) << DifferentCells(before, Snapshot());
}

// The radius marks: cells nearer than the radius, inner ones 17 and the rest 137, never off the map
// and never off the screen.
TEST_F(PreviewTest, RadiusMarks) {
    const RECT savedFull = ScreenFullRect;
    ScreenFullRect = RECT{0, 0, 800, 600};
    CentreOn(32, 32);
    TheMapView.DrawRadiusMarks(nullptr, 32, 32, 4, 2);
    Cells expected;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (std::sqrt(static_cast<float>(dx * dx + dy * dy)) < 4.0f)
                expected.emplace(32 + dx, 32 + dy);
    EXPECT_EQ(expected, Marked());
    for (const auto& m : marks_) {
        const float d = std::sqrt(static_cast<float>((m.x - 32) * (m.x - 32) + (m.y - 32) * (m.y - 32)));
        EXPECT_EQ(d <= 2.0f ? 17 : 137, m.mark) << m.x << "," << m.y;
    }

    marks_.clear();
    CentreOn(0, 1);
    TheMapView.DrawRadiusMarks(nullptr, 0, 1, 3, 0);
    ASSERT_FALSE(marks_.empty());
    for (const auto& m : marks_) {
        EXPECT_GE(m.x, 0);
        EXPECT_GE(m.y, 0);
        EXPECT_EQ(m.x == 0 && m.y == 1 ? 17 : 137, m.mark);
    }

    // A screen of one tile shows only the few cells around its top-left corner.
    marks_.clear();
    ScreenFullRect = RECT{0, 0, 64, 32};
    TheMapView.DrawRadiusMarks(nullptr, 32, 32, 20, 0);
    EXPECT_LT(marks_.size(), 20u);
    for (const auto& m : marks_) {
        POINT v{m.x, m.y};
        TheMapView.CellToView(&v);
        int d0, d1;
        ViewToDiamond(v.x, v.y, &d0, &d1);
        EXPECT_TRUE(d0 >= 0 && d0 < 2 && d1 >= 0 && d1 < 4) << m.x << "," << m.y;
    }
    ScreenFullRect = savedFull;
}

// The building preview without a footprint: water and cells that cannot be shared refuse it.
TEST_F(PreviewTest, PlacementMarks) {
    EXPECT_EQ(1, TheMapView.PreviewPlacement(12, 12, 10, 10));
    EXPECT_EQ(9, CountMark(255));
    marks_.clear();
    SetWater(11, 11);
    EXPECT_EQ(0, TheMapView.PreviewPlacement(10, 10, 12, 12));
    EXPECT_EQ(236, MarkAt(11, 11));
    EXPECT_EQ(255, MarkAt(10, 10));
    // Without a cursor object, roads are left unmarked.
    marks_.clear();
    Road(10, 10, 12, 10, 2);
    TheMapView.PreviewPlacement(10, 10, 12, 12);
    EXPECT_EQ(-1, MarkAt(10, 10));
    EXPECT_EQ(255, MarkAt(10, 12));
}

// An outline lying wholly inside the part of the screen a scroll kept is not drawn again.
TEST_F(PreviewTest, OutlineInsideTheKeptRectIsSkipped) {
    std::vector<uint8_t> pixels(800 * 600, 0);
    SurfaceBits bits{pixels.data(), 800, 800, 600, 0};
    const RECT savedKept = ScrollKeptRect, savedFull = ScreenFullRect;
    ScreenFullRect = RECT{0, 0, 800, 600};
    CentreOn(32, 32);
    POINT p;
    TheMapView.CellToScreen(32, 32, 0, &p, 0);
    ASSERT_TRUE(p.x > 40 && p.x < 760 && p.y > 40 && p.y < 560);
    ScrollKeptRect = RECT{0, 0, 799, 599};
    TheMapView.DrawCellOutline(&bits, 32, 32, 200);
    EXPECT_EQ(0, std::count(pixels.begin(), pixels.end(), 200));
    ScrollKeptRect = RECT{0, 0, 0, 0};
    TheMapView.DrawCellOutline(&bits, 32, 32, 200);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), 200), 0);
    ScrollKeptRect = savedKept;
    ScreenFullRect = savedFull;
}

uintptr_t Word(int x, int y) {
    return TheMapView.GetUnit(x, y);
}

// Laying ground roads: the road codes across the width, the zoning, water left alone, and what a
// road cell does to each kind of cell content.
TEST_F(PreviewTest, RoadCodes) {
    EXPECT_EQ(1, TheMapView.PlacePiece(10, 20, 15, 21, -1));
    for (int x = 10; x <= 15; ++x)
        for (int y = 20; y <= 21; ++y) {
            const uintptr_t w = Word(x, y);
            ASSERT_EQ(0x4000u, w & 0xC000) << x << "," << y;
            EXPECT_EQ(2u, (w >> 12) & 3);
            EXPECT_EQ(2u, (w >> 6) & 3);
            EXPECT_EQ(static_cast<uintptr_t>(y - 20), (w >> 4) & 3);
            EXPECT_EQ(4, TheMapView.Cell(x, y)->LandUse());
        }
    // An explicit axis along y, three wide.
    TheMapView.PlacePiece(30, 10, 32, 14, 1);
    EXPECT_EQ(1u, (Word(31, 12) >> 12) & 3);
    EXPECT_EQ(3u, (Word(31, 12) >> 6) & 3);
    EXPECT_EQ(1u, (Word(31, 12) >> 4) & 3);

    struct Case {
        const char* name;
        uintptr_t before;
        bool water;
        uint32_t family;
    };
    const Case cases[] = {
        {"empty", 0, false, 0x4000},
        {"single unit", 0x1123, false, 0x4000},
        {"ruin", 0x8F00, false, 0x4000},
        {"road of the same axis and width", RoadCode(2, 1, 0), false, 0x4000},
        {"road of the other axis", RoadCode(1, 1, 0), false, 0xC000},
        {"road of the same axis, wider", RoadCode(2, 2, 1), false, 0xC000},
        {"water", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.water)
            SetWater(40, 40);
        TheMapView.SetUnit(40, 40, c.before);
        TheMapView.PlaceRoadCell(40, 40, 2, 1, 0, 1);
        EXPECT_EQ(c.family, Word(40, 40) & 0xC000);
        if (c.family == 0x4000) {
            EXPECT_EQ(2u, (Word(40, 40) >> 12) & 3);
            EXPECT_EQ(1u, (Word(40, 40) >> 6) & 3);
        }
        if (c.water) {
            EXPECT_EQ(0u, Word(40, 40));
        }
        TheMapView.SetUnit(40, 40, 0);
    }
}

// Two roads crossing make a crossing over exactly the cells both hold, sized by the two widths and
// with each cell's place in it; a road ending against another runs on into it.
TEST_F(PreviewTest, Crossings) {
    TheMapView.PlacePiece(20, 10, 21, 30, 1); // two wide along y
    TheMapView.PlacePiece(10, 15, 30, 17, 2); // three wide along x, across it
    for (int y = 15; y <= 17; ++y)
        for (int x = 20; x <= 21; ++x) {
            const uintptr_t w = Word(x, y);
            ASSERT_EQ(0xC000u, w & 0xC000) << x << "," << y;
            EXPECT_EQ(2u, (w >> 8) & 3);                             // size along x
            EXPECT_EQ(3u, (w >> 6) & 3);                             // size along y
            EXPECT_EQ(static_cast<uintptr_t>(x - 20), (w >> 4) & 3); // position along x
            EXPECT_EQ(static_cast<uintptr_t>(y - 15), (w >> 2) & 3); // position along y
        }
    EXPECT_EQ(0x4000u, Word(19, 16) & 0xC000);
    EXPECT_EQ(0x4000u, Word(22, 16) & 0xC000);
    EXPECT_EQ(0x4000u, Word(20, 14) & 0xC000);
    EXPECT_EQ(0x4000u, Word(20, 18) & 0xC000);

    // A one-lane road stopping one cell short of a road of the other axis meets it.
    TheMapView.PlacePiece(40, 30, 50, 30, 1 + 1);
    TheMapView.PlacePiece(45, 31, 45, 40, 1);
    EXPECT_EQ(0xC000u, Word(45, 30) & 0xC000);
    EXPECT_EQ(0x4000u, Word(45, 31) & 0xC000);
    // A road stopping short of nothing does not grow.
    TheMapView.PlacePiece(10, 40, 14, 40, 2);
    EXPECT_EQ(0u, Word(15, 40));
    EXPECT_EQ(0u, Word(9, 40));
}

// A ground road across a railway at level 0 becomes a level crossing for that line of cells; under
// an expressway the road is chained below it.
TEST_F(PreviewTest, RoadUnderAndAcrossWays) {
    SectionUnitClass* rail = SectionUnitClass::Create(30, 10, 0, 30, 30, &RailwayInstance, 1, 0);
    ASSERT_NE(nullptr, rail);
    SectionUnitClass* high = Express(10, 25, 2, 50, 25);
    ASSERT_NE(nullptr, high);
    TheMapView.PlacePiece(20, 20, 40, 20, 2);
    ConnectionUnitClass* crossing = ConnectionAt(30, 20);
    ASSERT_NE(nullptr, crossing);
    EXPECT_EQ(ConnectionKindBase::kCrossing, crossing->KindByte());
    EXPECT_EQ(0x4000u, Word(29, 20) & 0xC000);
    EXPECT_EQ(0x4000u, Word(31, 20) & 0xC000);

    TheMapView.PlacePiece(45, 20, 45, 30, 1);
    NodeUnitClass* node = NodeOfWord(Word(45, 25));
    ASSERT_NE(nullptr, node);
    bool road = false, section = false;
    for (NodeUnitClass* n = node; n; n = n->next) {
        road = road || (MapView::IsCellCode(n->held) && (n->held & 0xC000) == 0x4000);
        section = section || n->held == WordOfUnit(high);
    }
    EXPECT_TRUE(road && section);
}

} // namespace

namespace {

using namespace waytest;

// The joint preview at the end of an expressway: the terminal's span runs to the road in line, its
// last cell marked as the joint's far end; with nothing to join the preview draws nothing.
TEST_F(PreviewTest, RoadJointAtAWaysEnd) {
    ASSERT_NE(nullptr, Express(10, 20, 1, 10, 30));
    TheMapView.SetUnit(10, 16, RoadCode(1, 1, 0));
    EXPECT_EQ(1, TheMapView.PreviewRoadLine(10, 20, nullptr));
    EXPECT_EQ((Cells{{10, 16}, {10, 17}, {10, 18}, {10, 19}}), Marked());
    EXPECT_EQ(237, MarkAt(10, 16));
    EXPECT_EQ(255, MarkAt(10, 18));
    EXPECT_EQ(4u * 10, BuildCost.cost);

    marks_.clear();
    TheMapView.SetUnit(10, 16, 0);
    EXPECT_EQ(0, TheMapView.PreviewRoadLine(10, 20, nullptr));
    EXPECT_TRUE(marks_.empty());
    // Another kind finds its own joint: a ramp needs a chain, so only the cell asked is refused.
    EXPECT_EQ(0, TheMapView.PreviewRoadLine(40, 40, &RampKindInstance));
    EXPECT_EQ((Cells{{40, 40}}), Marked());
}

// The bridge preview over a river: every cell checked against the span, only the bridge's own lanes
// priced (construction and running price), a span shorter than the bridge's least refused.
TEST_F(PreviewTest, BridgePreview) {
    Bridge b("none", WayTypeBase::kRoadBridge);
    b.width = 1;
    b.columns[Bridge::kSpan] = 2, b.rows[Bridge::kSpan] = 4;
    b.columns[Bridge::kApproach] = 3, b.rows[Bridge::kApproach] = 4;
    b.columns[Bridge::kEnd] = 1, b.rows[Bridge::kEnd] = 4;
    b.endCount = 2;
    b.prices[0] = 90;
    b.prices[1] = 3;
    for (int x = 13; x <= 20; ++x)
        for (int y = 19; y <= 23; ++y)
            SetWater(x, y);
    // 14 along x, three across: a margin, the lane and a margin.
    EXPECT_EQ(1, TheMapView.PreviewArea(10, 20, 23, 22, &b));
    EXPECT_EQ(42u, marks_.size());
    EXPECT_EQ(42, CountMark(255));
    EXPECT_EQ(14u * 90, BuildCost.cost);
    EXPECT_EQ(14u * 3, BuildCost.running);

    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewArea(12, 20, 21, 22, &b));
    EXPECT_EQ(30, CountMark(236));
    // A way that is no bridge is refused outright.
    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewArea(10, 20, 23, 22, &ExpresswayInstance));
    EXPECT_EQ(0u, BuildCost.cost);
}

// The arrow of a side: the diamond shrunk by half with the side's two corners met at their midpoint;
// the view rotation turns which screen side that is.
TEST_F(PreviewTest, CellArrows) {
    const RECT savedFull = ScreenFullRect;
    ScreenFullRect = RECT{0, 0, 800, 600};
    CentreOn(32, 32);
    using Pixels = std::set<std::pair<int, int>>;
    auto arrow = [](int side) {
        std::vector<uint8_t> pixels(800 * 600, 0);
        SurfaceBits bits{pixels.data(), 800, 800, 600, 0};
        TheMapView.DrawCellArrow(&bits, 32, 32, side);
        POINT box;
        TheMapView.CellToScreen(32, 32, 0, &box, -1);
        Pixels out;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (pixels[y * 800 + x] == 255)
                    out.emplace(x - box.x, y - box.y);
        return out;
    };
    std::vector<Pixels> sides;
    for (int side = 0; side < 4; ++side) {
        sides.push_back(arrow(side));
        ASSERT_FALSE(sides.back().empty());
        for (int other = 0; other < side; ++other)
            EXPECT_NE(sides[other], sides[side]) << other << " and " << side;
    }
    // Side 0 at rotation 0 meets the bottom and left corners of the half-size diamond.
    POINT box, bottom, left;
    TheMapView.CellToScreen(32, 32, 0, &box, -1);
    TheMapView.CellToScreen(32, 32, 0, &bottom, 0);
    TheMapView.CellToScreen(32, 32, 0, &left, 3);
    const int mx = (bottom.x + left.x + 16) / 2 - box.x, my = (bottom.y - 8 + left.y) / 2 - box.y;
    EXPECT_TRUE(sides[0].count({mx, my})) << mx << "," << my;
    EXPECT_FALSE(sides[0].count({bottom.x - box.x, bottom.y - 8 - box.y}));

    MapView::SetRotation(1);
    CentreOn(32, 32);
    EXPECT_EQ(sides[1], arrow(0));
    MapView::SetRotation(0);
    ScreenFullRect = savedFull;
}

// The map query: the kind of an empty cell or a cell code, and for a map unit its area outlined.
TEST_F(PreviewTest, DumpNodes) {
    EXPECT_EQ(0, TheMapView.DumpNodes(5, 5));
    TheMapView.SetUnit(5, 5, 0x0123);
    EXPECT_EQ(2, TheMapView.DumpNodes(5, 5));
    EXPECT_TRUE(marks_.empty());
    SectionUnitClass* s = Express(20, 10, 2, 26, 10);
    ASSERT_NE(nullptr, s);
    TheMapView.PlacePiece(23, 5, 23, 15, 1); // under the expressway: its cell holds a chain
    ASSERT_NE(nullptr, NodeOfWord(Word(23, 10)));
    EXPECT_EQ(1, TheMapView.DumpNodes(23, 10));
    const auto area = Rect(20, 10, 26, 10);
    EXPECT_EQ(Cells(area.begin(), area.end()), Marked());
}

} // namespace

namespace {

using namespace waytest;

// A line starting on the end of a way at another level keeps room for the terminal up to it: the
// first cells past the end are marked and costed as the joint, the rest as the way.
TEST_F(PreviewTest, TerminalRoomAtALinesStart) {
    ASSERT_NE(nullptr, Express(5, 20, 2, 12, 20));
    marks_.clear();
    const int result = TheMapView.PreviewWayLine(12, 20, 25, 20, 1, 1, 1, &ExpresswayInstance);
    std::string got;
    for (const auto& m : marks_)
        got += std::to_string(m.x) + ":" + std::to_string(m.mark) + " ";
    EXPECT_EQ(237, MarkAt(12, 20)) << got;
    EXPECT_EQ(1, result) << got;
    // Ramp |2 - 1| + 2 = 3: distances 1 and 2 are the joint.
    EXPECT_EQ(255, MarkAt(13, 20)) << got;
    EXPECT_EQ(12u * 100 + 2u * 200, BuildCost.cost) << got;
}

} // namespace

namespace {

using namespace waytest;

// A building type of a fixed category and grade whose footprint is free only where `free` says.
class FakeType : public BuildingType {
public:
    FakeType(int category, int grade) : BuildingType(Block), category_(category), grade_(grade) {}
    void GetInfo(BuildingInfo* out, int) override {
        out->category = static_cast<uint8_t>(category_);
        out->grade = static_cast<uint8_t>(grade_);
    }
    int IsEmptyAt(int x, int y, int, int) override { return x == 0 && y == 0 ? 1 : 0; }

private:
    int category_, grade_;
};

class PlacementTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        savedFull_ = ScreenFullRect;
        ScreenFullRect = RECT{0, 0, 800, 600};
        CentreOn(30, 30);
    }
    void TearDown() override {
        delete[] TheMapView.cursorMask;
        TheMapView.cursorMask = nullptr;
        TheMapView.cursorMaskSize = 0;
        TheMapView.cursorObject = nullptr;
        ScreenFullRect = savedFull_;
        PreviewTest::TearDown();
    }
    void SetMask(std::initializer_list<uint8_t> bytes) {
        delete[] TheMapView.cursorMask;
        TheMapView.cursorMask = new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), TheMapView.cursorMask);
        TheMapView.cursorMaskSize = static_cast<int32_t>(bytes.size());
    }
    float FarthestOuter() const {
        float far = -1.0f;
        for (const auto& m : marks_)
            if (m.mark == 137)
                far = std::max(
                    far, std::sqrt(static_cast<float>((m.x - 30) * (m.x - 30) + (m.y - 30) * (m.y - 30))));
        return far;
    }
    RECT savedFull_;
};

// The service radius shown around a station being placed comes from the coverage table by its
// category and grade; the option turns it off.
TEST_F(PlacementTest, ServiceRadiusByCategory) {
    struct Case {
        int category, grade, radius;
    } cases[] = {{kCategoryTrainStation, 2, StationCoverageTable[1][0]},
                 {kCategoryTrainStation, 0, StationCoverageTable[0][0]},
                 {kCategoryRapidStation, 3, StationCoverageTable[2][1]},
                 {kCategoryBusStop, 3, StationCoverageTable[2][2]},
                 {kCategoryBusStop, 1, StationCoverageTable[1][2]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category * 10 + c.grade);
        FakeType type(c.category, c.grade);
        TheMapView.cursorObject = &type;
        marks_.clear();
        TheMapView.PreviewPlacement(30, 30, 30, 30);
        EXPECT_LT(FarthestOuter(), static_cast<float>(c.radius));
        EXPECT_GE(FarthestOuter(), static_cast<float>(c.radius) - 1.0f);
    }
    FakeType type(kCategoryTrainStation, 2);
    TheMapView.cursorObject = &type;
    TheMapView.previewRangeFlag = 0;
    marks_.clear();
    TheMapView.PreviewPlacement(30, 30, 30, 30);
    TheMapView.previewRangeFlag = 1;
    EXPECT_EQ(-1.0f, FarthestOuter());
}

// With a footprint mask only the mask's cells are marked: open ground is free except on water and
// the map's outer ring, a road only where the building leaves that cell empty, and a railway only
// where the mask's byte names its direction and level (a station's track).
TEST_F(PlacementTest, FootprintMask) {
    FakeType type(kCategoryOther, 0);
    TheMapView.cursorObject = &type;
    TheMapView.previewRangeFlag = 0;
    SetMask({1, 0, 1, 1});
    EXPECT_EQ(1, TheMapView.PreviewPlacement(10, 10, 11, 11));
    EXPECT_EQ((Cells{{10, 10}, {10, 11}, {11, 11}}), Marked());

    marks_.clear();
    SetWater(11, 11);
    EXPECT_EQ(0, TheMapView.PreviewPlacement(10, 10, 11, 11));
    EXPECT_EQ(236, MarkAt(11, 11));

    marks_.clear();
    EXPECT_EQ(0, TheMapView.PreviewPlacement(0, 10, 1, 11));
    EXPECT_EQ(236, MarkAt(0, 10));

    marks_.clear();
    Road(20, 20, 21, 20, 2);
    SetMask({1, 1});
    EXPECT_EQ(0, TheMapView.PreviewPlacement(20, 20, 21, 20));
    EXPECT_EQ(255, MarkAt(20, 20));
    EXPECT_EQ(236, MarkAt(21, 20));

    // The rail section stands where the building is not empty, at footprint cell (1, 0).
    ASSERT_NE(nullptr, SectionUnitClass::Create(30, 5, 0, 30, 15, &RailwayInstance, 1, 0));
    for (const auto& [byte, mark] : std::vector<std::pair<uint8_t, int>>{{10, 225}, {20, 236}, {11, 236}}) {
        marks_.clear();
        SetMask({1, byte});
        TheMapView.PreviewPlacement(29, 10, 30, 10);
        EXPECT_EQ(mark, MarkAt(30, 10)) << int(byte);
    }
    // A mask shorter than the rectangle is not read past: the cells are checked without it.
    marks_.clear();
    SetMask({1});
    TheMapView.PreviewPlacement(40, 40, 42, 42);
    EXPECT_EQ(9u, marks_.size());
}

} // namespace

namespace {

using namespace waytest;

// A road laid from the end of an expressway above the ground gives up its first cells to the
// terminal that takes it up to the expressway's level.
TEST_F(PreviewTest, RoadFromAnExpresswayEnd) {
    SectionUnitClass* high = Express(5, 20, 2, 20, 20);
    ASSERT_NE(nullptr, high);
    TheMapView.PlacePiece(20, 20, 35, 20, 2);
    std::string row;
    for (int x = 18; x <= 26; ++x)
        row += std::to_string(x) + ":" + std::to_string(Word(x, 20) & 0xFFFF) + " ";
    ConnectionUnitClass* joint = ConnectionAt(21, 20);
    ASSERT_NE(nullptr, joint) << row;
    EXPECT_EQ(ConnectionKindBase::kTerminal, joint->KindByte());
    // Level 2: four cells from the expressway's end cell, the road from the fifth on.
    EXPECT_EQ(20, joint->x);
    EXPECT_EQ(23, joint->x2);
    for (int x = 24; x <= 35; ++x)
        EXPECT_EQ(0x4000u, Word(x, 20) & 0xC000) << row;
}

} // namespace
