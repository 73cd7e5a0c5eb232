// The overview panel over a small city: a click moves the main view to the clicked cell in every
// rotation, the outline follows the main view, the frame takes its clicks, the incident signs, and
// the slide.
#include "support/ControlsFixture.h"

#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "transport/transit/AccidentBase.h"
#include "transport/vehicles/DUnitSign.h"
#include "world/mapview/MapView.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class PanelMapTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ScreenFullRect = ScreenClipRect = RECT{0, 0, 800, 600};
        InterfaceIFC =
            new ImagePack("Interface86.ICF", (std::string(ZV_TEST_DATA_DIR) + "/Collection").c_str());
        ASSERT_EQ(1, TheMapView.CreateBlank(300, 300));
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        TheMapView.SetViewCenter(150, 150);
        panel = std::make_unique<PanelMap>(nullptr, PanelMap::kId, screen.get());
        Host().AdvanceClock(1000);
        Deliver();
    }
    void TearDown() override {
        panel.reset();
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        TheMapView.Release();
        MapView::SetRotation(0);
        ScreenFullRect = ScreenClipRect = RECT{0, 0, 0, 0};
        ControlsTest::TearDown();
    }
    // A quick click at a screen point, with the game cursor there as the window procedure puts it.
    void ClickAt(int x, int y) {
        TheCursor.SetPos(x, y);
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y);
        Host().AdvanceClock(50);
        Mouse(WM_LBUTTONUP, x, y);
        Deliver();
    }
    // The overview cell under a screen point.
    POINT CellAt(int x, int y) const {
        const ZoomMap& m = *panel->map;
        const int lx = x - panel->left - panel->mapRect.left, ly = y - panel->top - panel->mapRect.top;
        return POINT{static_cast<int>(lx / m.GetScale()) + m.viewLeft,
                     static_cast<int>(ly / m.GetScale()) + m.viewTop};
    }
    std::unique_ptr<PanelMap> panel;
};

} // namespace

TEST_F(PanelMapTest, StandsInTheBottomLeftCornerWithTheWholeCityFitted) {
    EXPECT_EQ(0, panel->left);
    EXPECT_EQ(600, panel->bottom);
    EXPECT_EQ((RECT{26, 26, 199, 199}).right, panel->mapRect.right);
    EXPECT_EQ(0, panel->map->level); // 300 cells in 173 pixels
    EXPECT_EQ(0, panel->map->viewLeft);
    EXPECT_EQ(300, panel->map->viewRight);
}

TEST_F(PanelMapTest, AClickMovesTheMainViewToTheClickedCellInEveryRotation) {
    // k = (800 / 64 - 1) / zoom scale 1 = 11 cells along the rotation's axis.
    const POINT offsets[4] = {{0, -11}, {-11, 0}, {0, 11}, {11, 0}};
    for (int rotation = 0; rotation < 4; ++rotation) {
        MapView::SetRotation(rotation);
        const int x = panel->left + panel->mapRect.left + 60 + 10 * rotation;
        const int y = panel->top + panel->mapRect.top + 90;
        const POINT cell = CellAt(x, y);
        ClickAt(x, y);
        EXPECT_EQ(cell.x + offsets[rotation].x, TheMapView.centerX) << rotation;
        EXPECT_EQ(cell.y + offsets[rotation].y, TheMapView.centerY) << rotation;
        // The map's own middle of the screen is then the clicked cell, a cell short along the axis.
        POINT middle;
        TheMapView.GetViewOrigin(&middle);
        EXPECT_LE(std::abs(middle.x - cell.x) + std::abs(middle.y - cell.y), 1) << rotation;
        // The outline drawn around the main view stands around the clicked point: its middle is two
        // cells further along the axis (the outline spans one cell more each way than the click's k).
        int32_t c[8];
        panel->OutlineCorners(c);
        const int ox = (c[0] + c[4]) / 2 + panel->left, oy = (c[1] + c[5]) / 2 + panel->top;
        const POINT back = CellAt(ox, oy);
        EXPECT_LE(std::abs(back.x - cell.x), 3) << rotation;
        EXPECT_LE(std::abs(back.y - cell.y), 3) << rotation;
    }
}

TEST_F(PanelMapTest, TheOutlineTurnsWithTheView) {
    const int n = static_cast<int>((800 / 64 + 1) / (300.0f / 173));
    const int dx[4][3] = {{1, 0, -1}, {1, 2, 1}, {-1, 0, 1}, {-1, -2, -1}};
    const int dy[4][3] = {{1, 2, 1}, {-1, 0, 1}, {-1, -2, -1}, {1, 0, -1}};
    for (int rotation = 0; rotation < 4; ++rotation) {
        MapView::SetRotation(rotation);
        int32_t c[8];
        panel->OutlineCorners(c);
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(n * dx[rotation][k - 1], c[2 * k] - c[0]) << rotation << " corner " << k;
            EXPECT_EQ(n * dy[rotation][k - 1], c[2 * k + 1] - c[1]) << rotation << " corner " << k;
        }
    }
    // The outline is drawn in 236 inside the map rectangle only.
    panel->DrawFrame();
    int32_t c[8];
    panel->OutlineCorners(c);
    EXPECT_EQ(PanelMap::kOutlineColour, GetSurfacePixel(panel->surface, c[0], c[1]));
}

TEST_F(PanelMapTest, AClickOnTheFrameChangesNothing) {
    const int left = panel->left, top = panel->top;
    ClickAt(panel->left + 5, panel->top + 5);
    Mouse(WM_MOUSEMOVE, panel->left + 40, panel->top + 40);
    EXPECT_EQ(150, TheMapView.centerX);
    EXPECT_EQ(150, TheMapView.centerY);
    EXPECT_EQ(left, panel->left);
    EXPECT_EQ(top, panel->top);
}

TEST_F(PanelMapTest, ARightClickFitsTheCityAgain) {
    panel->map->SetView(3, 100, 100);
    const int x = panel->left + panel->mapRect.left + 50, y = panel->top + panel->mapRect.top + 50;
    Mouse(WM_RBUTTONDOWN, x, y);
    Mouse(WM_RBUTTONUP, x, y);
    Deliver();
    EXPECT_EQ(0, panel->map->level);
    EXPECT_EQ(1u, panel->redrawRequest);
    panel->Refresh();
    EXPECT_EQ(0u, panel->redrawRequest);
}

TEST_F(PanelMapTest, HidingSlidesItOutToTheLeftInFiveSteps) {
    const int step = panel->Width() / 5;
    panel->Hide();
    for (int i = 1; i <= 5; ++i) {
        panel->Refresh();
        EXPECT_EQ(-i * step, panel->left);
    }
    EXPECT_EQ(1, panel->IsVisible());
    panel->Refresh();
    EXPECT_EQ(0, panel->IsVisible());
    panel->Show();
    for (int i = 0; i < 6; ++i)
        panel->Refresh();
    EXPECT_EQ(0, panel->left);
    EXPECT_EQ(PanelMap::kShown, panel->slide);
}

// Fires, crimes and epidemics that are still running get their sign on the overview, centred on
// their cell and cut to the map's rectangle; other incidents, and handled ones, get none.
TEST_F(PanelMapTest, RunningIncidentsGetTheirSignsOnTheOverviewCutToTheMap) {
    // One plain 20 x 20 frame a sign, each in its own colour.
    auto sheet = [](int colour) {
        LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(20, 20, 0, DDSCAPS_SYSTEMMEMORY);
        ColorFill(s, colour, nullptr);
        return s;
    };
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kPolice, sheet(101), 20));
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kFire, sheet(102), 20));
    ASSERT_TRUE(TheDUnitSign.SetSheet(DUnitSign::kAid, sheet(103), 20));
    struct Case {
        int x, y;
        uint8_t type, finished;
        int colour; // 0: no sign
    };
    const Case cases[] = {
        {60, 60, kFireAccident, 0, 102},      {150, 90, kCrimeAccident, 0, 101},
        {90, 200, kEpidemicAccident, 0, 103}, {200, 200, kCarAccident, 0, 0},
        {240, 60, kEarthquake, 0, 0},         {60, 240, kFireAccident, 1, 0},
        {120, 150, kFireDrill, 0, 0},
    };
    std::vector<std::unique_ptr<AccidentBase>> incidents;
    for (const Case& c : cases) {
        incidents.push_back(std::make_unique<AccidentBase>(c.x, c.y, c.type));
        incidents.back()->finished = c.finished;
    }
    // A fire on the map's first cell: its sign reaches out of the map rectangle and is cut there.
    incidents.push_back(std::make_unique<AccidentBase>(0, 0, kFireAccident));
    FillSurface(BackBuffer, nullptr, 7);
    const RECT clipBefore = ScreenClipRect;
    panel->DrawIncidentSigns();
    EXPECT_EQ(clipBefore.right, ScreenClipRect.right); // the screen's clip comes back
    const int ox = panel->left + panel->mapRect.left, oy = panel->top + panel->mapRect.top;
    for (const Case& c : cases) {
        int px = 0, py = 0;
        panel->map->CellToScreen(c.x, c.y, &px, &py);
        EXPECT_EQ(c.colour ? c.colour : 7, Pixel(ox + px, oy + py)) << c.x << "," << c.y;
        EXPECT_EQ(c.colour ? c.colour : 7, Pixel(ox + px - 10, oy + py - 10)) << c.x << "," << c.y;
        EXPECT_EQ(7, Pixel(ox + px + 10, oy + py + 10)) << c.x << "," << c.y;
    }
    int px = 0, py = 0;
    panel->map->CellToScreen(0, 0, &px, &py);
    EXPECT_EQ(102, Pixel(ox + px + 5, oy + py + 5));
    EXPECT_EQ(7, Pixel(ox - 1, oy + py + 5));
    EXPECT_EQ(7, Pixel(ox + px + 5, oy - 1));
    // Once handled, a fire loses its sign.
    incidents[0]->finished = 1;
    FillSurface(BackBuffer, nullptr, 7);
    panel->DrawIncidentSigns();
    panel->map->CellToScreen(60, 60, &px, &py);
    EXPECT_EQ(7, Pixel(ox + px, oy + py));
    incidents.clear();
    TheDUnitSign.Release();
}
