// The overview map on small maps: its window arithmetic at every level, the mouse on the driven
// clock, and the colours it paints per layer.
#include "support/ControlsFixture.h"

#include "game/overview/ZoomMap.h"
#include "host/Release.h"
#include "simulation/economy/MapAction.h"
#include "world/mapview/MapView.h"

namespace {

class ZoomMapTest : public ControlsTest {
protected:
    void TearDown() override {
        map.reset();
        SafeRelease(target);
        TheMapView.Release();
        ControlsTest::TearDown();
    }
    // A map of side cells and an overview of w x h pixels standing at (100, 100) on the screen.
    void Make(int side, int w, int h) {
        map.reset();
        SafeRelease(target);
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(side, side));
        target = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
        const RECT place{100, 100, 100 + w, 100 + h};
        map = std::make_unique<ZoomMap>(target, &place, 21015, screen.get(), nullptr);
        Host().AdvanceClock(1000); // a press at tick 0 would read as no press
    }
    int Centre() const { return map->viewLeft + (map->viewRight - map->viewLeft) / 2; }
    int At(int x, int y) const { return GetSurfacePixel(target, x, y); }
    std::vector<LPARAM> Events() {
        std::vector<LPARAM> out;
        for (const Notice& n : Notices())
            if (n.id == 21015)
                out.push_back(n.value);
        return out;
    }
    std::unique_ptr<ZoomMap> map;
    LPDIRECTDRAWSURFACE target = nullptr;
};

} // namespace

TEST_F(ZoomMapTest, TheWindowIsClampedToTheMapAndCentresAMapNarrowerThanItself) {
    struct Case {
        int side, level, cx, cy, left, top, right, bottom;
    };
    const Case cases[] = {
        {500, 1, 250, 250, 200, 200, 300, 300}, {500, 1, 10, 20, 0, 0, 100, 100},
        {500, 1, 490, 480, 400, 400, 500, 500}, {500, 4, 250, 250, 244, 244, 257, 257},
        {500, 2, 0, 499, 0, 450, 50, 500},      {60, 1, 30, 30, -20, -20, 80, 80},
        {60, 3, 59, 0, 35, 0, 60, 25},          {500, 0, 250, 250, 0, 0, 500, 500},
    };
    for (const Case& c : cases) {
        Make(c.side, 100, 100);
        map->SetView(c.level, 0, 0);
        map->SetCenter(c.cx, c.cy);
        EXPECT_EQ((std::vector<int>{c.left, c.top, c.right, c.bottom}),
                  (std::vector<int>{map->viewLeft, map->viewTop, map->viewRight, map->viewBottom}))
            << c.side << " level " << c.level << " at " << c.cx << "," << c.cy;
    }
}

TEST_F(ZoomMapTest, ZoomingInAndOutKeepsTheCentreAndFitShowsTheWholeMap) {
    Make(500, 100, 100);
    map->SetCenter(250, 250);
    for (int level = 2; level <= 4; ++level) {
        map->ZoomIn(0);
        EXPECT_EQ(level, map->level);
        EXPECT_NEAR(250, Centre(), 1) << level; // integer halves of odd windows
    }
    map->ZoomIn(0);
    EXPECT_EQ(4, map->level);
    for (int level = 3; level >= 1; --level) {
        map->ZoomOut(0);
        EXPECT_EQ(level, map->level);
        EXPECT_NEAR(250, Centre(), 1) << level; // integer halves of odd windows
    }
    map->ZoomOut(0);
    EXPECT_EQ(1, map->level);
    map->ZoomToFit();
    EXPECT_EQ(0, map->level);
    EXPECT_FLOAT_EQ(0.2f, map->GetScale());
    EXPECT_EQ((std::vector<int>{0, 0, 500, 500}),
              (std::vector<int>{map->viewLeft, map->viewTop, map->viewRight, map->viewBottom}));
    Make(40, 100, 100);
    map->ZoomToFit();
    EXPECT_EQ(1, map->level); // a small map is shown a pixel a cell, centred
    EXPECT_EQ(-30, map->viewLeft);
}

TEST_F(ZoomMapTest, PointsAndCellsConvertBothWaysAtEveryLevel) {
    Make(500, 100, 100);
    map->SetCenter(250, 250);
    for (int level = 1; level <= 4; ++level) {
        map->SetView(level, 230, 240);
        for (int cx : {230, 237, 250})
            for (int cy : {240, 251}) {
                int x = 0, y = 0, bx = 0, by = 0;
                map->CellToScreen(cx, cy, &x, &y);
                map->ScreenToCell(x + map->GetScale() - 1, y, &bx, &by);
                EXPECT_EQ(cx, bx) << level;
                EXPECT_EQ(cy, by) << level;
            }
    }
    map->ZoomToFit();
    for (int px : {0, 7, 50, 99}) {
        int cx = 0, cy = 0, x = 0, y = 0;
        map->ScreenToCell(px, px, &cx, &cy);
        map->CellToScreen(cx, cy, &x, &y);
        EXPECT_NEAR(px, x, 1) << px;
    }
}

TEST_F(ZoomMapTest, AQuickPressIsAClickAndAHeldOneZoomsInOnItsCell) {
    Make(500, 100, 100);
    map->SetCenter(250, 250);
    map->OnLButtonDown(150, 150, 0);
    Host().AdvanceClock(300);
    map->OnLButtonUp(150, 150, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kLeftClick}, Events());
    EXPECT_EQ(1, map->level);
    map->OnLButtonDown(110, 120, 0);
    Host().AdvanceClock(301);
    map->UpdateCursor();
    map->OnLButtonUp(110, 120, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kZoomed}, Events());
    EXPECT_EQ(2, map->level);
    EXPECT_EQ(210, Centre()); // the cell under the press: 200 + 10
    EXPECT_EQ(220, map->viewTop + (map->viewBottom - map->viewTop) / 2);
    // At the largest level a long press only puts the cursor back.
    map->SetView(4, 100, 100);
    map->OnLButtonDown(150, 150, 0);
    Host().AdvanceClock(500);
    map->OnLButtonUp(150, 150, 0);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(4, map->level);
    EXPECT_EQ(ZoomMap::kIdle, map->drag);
}

TEST_F(ZoomMapTest, OnlyAMoveOfMoreThanThreePixelsDragsAndNotAtTheFreeScale) {
    Make(500, 100, 100);
    map->SetCenter(250, 250);
    map->OnLButtonDown(150, 150, 0);
    map->OnMouseMove(152, 151, 0); // three pixels
    EXPECT_EQ(ZoomMap::kLeftHeld, map->drag);
    map->OnLButtonUp(152, 151, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kLeftClick}, Events());
    map->OnLButtonDown(150, 150, 0);
    map->OnMouseMove(152, 152, 0); // four: a drag of 2 x 2 cells
    EXPECT_EQ(ZoomMap::kDragging, map->drag);
    EXPECT_EQ(0u, map->pressTime);
    EXPECT_EQ(248, Centre());
    map->OnMouseMove(140, 152, 0);
    EXPECT_EQ(260, Centre());
    Host().AdvanceClock(50);
    map->OnLButtonUp(140, 152, 0);
    EXPECT_EQ((std::vector<LPARAM>{ZoomMap::kDragged, ZoomMap::kDragged}), Events());
    EXPECT_EQ(1, map->level); // a drag is no click and no long press
    map->ZoomToFit();
    const int left = map->viewLeft;
    map->OnLButtonDown(150, 150, 0);
    map->OnMouseMove(180, 150, 0);
    map->OnLButtonUp(180, 150, 0);
    EXPECT_EQ(left, map->viewLeft);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ZoomMapTest, TheRightButtonFitsOrZoomsOut) {
    Make(500, 100, 100);
    map->SetCenter(250, 250);
    map->OnRButtonDown(150, 150, 0);
    map->OnRButtonUp(150, 150, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kRightClick}, Events());
    map->SetView(3, 200, 200);
    map->OnRButtonDown(120, 120, 0);
    Host().AdvanceClock(400);
    map->OnRButtonUp(120, 120, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kZoomed}, Events());
    EXPECT_EQ(2, map->level);
    EXPECT_EQ(205, Centre());
    map->SetView(1, 200, 200);
    map->OnRButtonDown(120, 120, 0);
    Host().AdvanceClock(400);
    map->OnRButtonUp(120, 120, 0);
    EXPECT_EQ(std::vector<LPARAM>{ZoomMap::kZoomed}, Events());
    EXPECT_EQ(0, map->level); // the map is larger than the control
    map->OnRButtonDown(120, 120, 0);
    Host().AdvanceClock(400);
    map->OnRButtonUp(120, 120, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ZoomMapTest, EachCellTakesTheColourOfItsLayer) {
    Make(12, 12, 12);
    auto cell = [](int x, int y) -> _MapUnit& { return *TheMapView.Cell(x, y); };
    cell(1, 1).SetTerrain(1, 0);
    cell(2, 1).SetTerrain(2, 0);
    cell(3, 1).SetTerrain(3, 0);
    cell(4, 1).SetTerrain(2, 0);
    cell(4, 1).SetZoning(1, 0);
    cell(5, 1).SetTerrain(3, 0);
    cell(5, 1).SetZoning(1, 0); // water shows no land use
    cell(6, 1).SetTerrain(2, 0);
    TheMapView.SetUnit(6, 1, 0x4000); // a ground road
    cell(7, 1).SetTerrain(2, 0);
    TheMapView.SetUnit(7, 1, 0x8000); // a single piece: the ground shows
    cell(8, 1).SetTerrain(1, 0);
    cell(8, 1).SetZoning(7, 0);
    cell(9, 1).SetTerrain(1, 0);
    cell(9, 1).SetZoning(13, 0);
    cell(10, 1).SetTerrain(1, 0);
    cell(10, 1).SetZoning(5, 0);
    map->SetView(1, 0, 0);
    map->Render(1);
    const int expected[12] = {237, 162, 179, 240, 194, 240, 255, 179, 196, 17, 18, 237};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(expected[x], At(x, 1)) << x;
    EXPECT_EQ(237, At(5, 0));  // the border ring
    EXPECT_EQ(237, At(5, 11)); // and the last row
    // Level 2 paints blocks of 2 x 2 pixels.
    map->SetView(2, 0, 0);
    map->Render(1);
    EXPECT_EQ(162, At(2, 2));
    EXPECT_EQ(162, At(3, 3));
    EXPECT_EQ(179, At(4, 3));
}

TEST_F(ZoomMapTest, TheDataViewsReadTheirFieldsThroughTheRamp) {
    Make(12, 12, 12);
    _MapUnit& c = *TheMapView.Cell(3, 3);
    c.SetTerrain(2, 0);
    struct Case {
        int mode, offset;
        uint16_t value;
        int colour;
    };
    const Case cases[] = {
        {2, 12, 0x0002, 37},  // proximity 2 of 4: ramp 5
        {3, 12, 0x0080, 37},  // access 32 of 64: ramp 5
        {4, 14, 0x00FF, 1},   // density 255: the top
        {6, 16, 0x0040, 83},  // land value 64 of 256: ramp 2
        {7, 16, 0x0800, 37},  // bits 8-11 of 16: 8 -> ramp 5
        {8, 16, 0x3000, 51},  // bits 12-15 used directly
        {8, 16, 0xC000, 1},   // 12: past the ramp
        {2, 12, 0x0000, 179}, // no value: the ground
    };
    for (const Case& k : cases) {
        c.SetWord(12, 0);
        c.At(14) = 0; // byte 15, the vitality, lives in the map's plane
        c.SetWord(16, 0);
        if (k.offset == 14)
            c.At(14) = static_cast<uint8_t>(k.value);
        else
            c.SetWord(k.offset, k.value);
        map->SetView(1, 0, 0);
        map->SetDataView(k.mode, 0);
        map->Render(1);
        EXPECT_EQ(k.colour, At(3, 3)) << "mode " << k.mode << " value " << k.value;
    }
    c.SetWord(16, 0);
    c.At(21) = 0x04;
    map->SetDataView(9, 0x06);
    map->Render(1);
    EXPECT_EQ(196, At(3, 3));
    map->SetDataView(9, 0);
    EXPECT_EQ(0x06, map->dataParameter); // a zero parameter keeps the last one
    c.At(21) = 0x01;
    map->Render(1);
    EXPECT_EQ(179, At(3, 3));
}

TEST_F(ZoomMapTest, RoadsSurviveTheShrinkingOfTheFreeScale) {
    Make(40, 10, 10);
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 39; ++x)
            TheMapView.Cell(x, y)->SetTerrain(2, 0);
    map->ZoomToFit();
    ASSERT_EQ(0, map->level);
    map->Render(1);
    EXPECT_EQ(179, At(1, 2));
    // Cell (5, 9) shares pixel (1, 2) with cell (4, 8), which paints it first.
    TheMapView.SetUnit(5, 9, 0x4000);
    map->Render(1);
    EXPECT_EQ(255, At(1, 2));
}

TEST_F(ZoomMapTest, AfterADragOnlyTheUncoveredCellsArePaintedAgain) {
    Make(60, 20, 20);
    for (int y = 1; y < 59; ++y)
        for (int x = 1; x < 59; ++x)
            TheMapView.Cell(x, y)->SetTerrain((x + y) % 2 ? 1 : 2, 0);
    map->SetView(1, 10, 10);
    map->Render(1);
    // The cells change under the picture; the kept part keeps its old colours.
    for (int y = 1; y < 59; ++y)
        for (int x = 1; x < 59; ++x)
            TheMapView.Cell(x, y)->SetTerrain(3, 0);
    map->SetView(1, 12, 9);
    map->Render(0);
    // Cells 12..28 across and 10..28 down were on the picture before and are only moved.
    EXPECT_EQ(179, At(0, 3));  // cell (12, 12), moved from pixel (2, 2)
    EXPECT_EQ(162, At(8, 8));  // cell (20, 17)
    EXPECT_EQ(179, At(16, 5)); // cell (28, 14)
    // The last kept column is painted again because the window moved right; then the new ones.
    EXPECT_EQ(240, At(17, 5));
    EXPECT_EQ(240, At(18, 5));
    EXPECT_EQ(240, At(19, 5));
    EXPECT_EQ(240, At(5, 0)); // the row that came into view at the top
}

TEST_F(ZoomMapTest, DemandMarksShowPlusAndMinusInTheirRamps) {
    Make(100, 100, 100);
    TheMapAction.CopyMapSize();
    map->SetView(1, 0, 0);
    FillSurface(target, nullptr, 9);
    TheMapAction.Cell(1, 1)->Average[0] = 1000.0f; // (1000 - 100) / 800: ramp 1
    TheMapAction.Cell(3, 1)->Average[2] = -30.0f;  // (30 - 5) / 10: ramp 2
    map->DrawLayers(nullptr, nullptr, 4 | 16);
    EXPECT_EQ(48, At(15, 15));
    EXPECT_EQ(48, At(14, 15));
    EXPECT_EQ(48, At(15, 14)); // a plus sign
    EXPECT_EQ(225, At(35, 15));
    EXPECT_EQ(225, At(34, 15));
    EXPECT_EQ(9, At(35, 14)); // a minus sign
    EXPECT_EQ(9, At(55, 15));
    TheMapAction.Cell(1, 1)->Average[0] = 0.0f;
    TheMapAction.Cell(3, 1)->Average[2] = 0.0f;
}

TEST_F(ZoomMapTest, ASlowDragAtTheLargestLevelStillMovesTheView) {
    // At eight pixels a cell, moves of a few pixels each add up to whole cells instead of being
    // dropped one by one.
    Make(500, 100, 100);
    map->SetView(4, 200, 200);
    const int left = map->viewLeft;
    map->OnLButtonDown(150, 150, 0);
    for (int x = 154; x <= 166; x += 4)
        map->OnMouseMove(x, 150, 0);
    EXPECT_EQ(left - 2, map->viewLeft); // 16 pixels: two cells
    map->OnLButtonUp(166, 150, 0);
}

// At the free scale each pixel shows the first cell that falls on it, or a road when any of its
// cells is one; checked pixel by pixel against the cells' own colours at level 1 on a mixed map.
TEST_F(ZoomMapTest, TheFreeScaleShowsTheFirstCellOfEachPixelOrARoad) {
    const int side = 97;
    // Random terrain and zones with roads of both families, single pieces that are no road, and
    // empty cells; the same map each time.
    auto fill = [side] {
        uint32_t seed = 7;
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                _MapUnit& c = *TheMapView.Cell(x, y);
                c.SetTerrain(1 + static_cast<int>(next() % 3), 0);
                c.SetZoning(static_cast<int>(next() % 6), 0);
                const uint32_t r = next() % 60;
                TheMapView.SetUnit(x, y, r == 0 ? 0x4040 : r == 1 ? 0xC000 : r == 2 ? 0x8001 : 0);
            }
    };
    Make(side, side + 2, side + 2);
    fill();
    map->SetView(1, 0, 0);
    map->Render(1);
    std::vector<int> own(static_cast<size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            own[static_cast<size_t>(y * side + x)] = At(x, y);
    // A 23-pixel overview: about four cells to a pixel, unevenly.
    Make(side, 23, 23);
    fill();
    map->ZoomToFit();
    ASSERT_EQ(0, map->level);
    ASSERT_EQ(0, map->viewLeft);
    map->Render(1);
    const float s = map->GetScale();
    std::vector<int> expected(23 * 23, -1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int px = static_cast<int>(x * s), py = static_cast<int>(y * s);
            if (px >= 23 || py >= 23)
                continue;
            int& e = expected[static_cast<size_t>(py * 23 + px)];
            const uintptr_t word = TheMapView.Cell(x, y)->unit;
            const bool inner = x > 0 && y > 0 && x < side - 1 && y < side - 1;
            if (e == -1)
                e = own[static_cast<size_t>(y * side + x)];
            else if (inner && (word & 0x4000) != 0)
                e = 255;
        }
    int checked = 0, roads = 0;
    for (int py = 0; py < 23; ++py)
        for (int px = 0; px < 23; ++px) {
            const int e = expected[static_cast<size_t>(py * 23 + px)];
            if (e == -1)
                continue;
            ASSERT_EQ(e, At(px, py)) << px << "," << py;
            ++checked;
            roads += e == 255;
        }
    EXPECT_GT(checked, 400);
    EXPECT_GT(roads, 100);
    EXPECT_LT(roads, checked - 100);
}
