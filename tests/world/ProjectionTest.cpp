/*
 * Checks that the map view's conversions between cells, view offsets, screen points and world
 * points agree with one another, at zooms 1 to 3 and, where turning matters, in all four
 * rotations. Some tests compare against fixed pixel numbers or lattice formulas, while others
 * convert a point there and back and expect the starting value. Zoom, rotation and view centre are
 * state shared with the map view, so the fixture centres on cell (500, 400) before each test and
 * returns to zoom 1, rotation 0 after it.
 */
#include "WorldTestSupport.h"

#include <cmath>

namespace {

class ProjectionTest : public testing::Test {
protected:
    void SetUp() override { TheMapView.SetViewCenter(500, 400); }
    // CentreCellCornersAtZoomOne relies on this reset, as it expects zoom 1 pixel numbers without
    // setting a projection itself.
    void TearDown() override { SetProjection(1, 0); }
};

// zoom is the level handed to SetProjection, not the divisor that tile sizes are divided by.
struct View {
    int zoom, rotation;
};

std::vector<View> AllViews() {
    std::vector<View> v;
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r)
            v.push_back({z, r});
    return v;
}

// Corner -1 is the upper left of the tile's box, so half a width and a quarter are added to reach
// the middle of the ground diamond. Height is taken as 0.
POINT TileCentre(int x, int y) {
    POINT p;
    TheMapView.CellToScreen(x, y, 0, &p, -1);
    return POINT{p.x + TileMetrics.halfWidth, p.y + TileMetrics.quarter};
}

TEST_F(ProjectionTest, CentreCellCornersAtZoomOne) {
    POINT p;
    // Screen (0, 0) is the middle of the centre cell's tile. Corner 0 is the diamond's bottom tip,
    // 16 pixels below it; corner -1 lies 32 left and 16 above.
    TheMapView.CellToScreen(500, 400, 0, &p, 0);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(16, p.y);
    TheMapView.CellToScreen(500, 400, 0, &p, -1);
    EXPECT_EQ(-32, p.x);
    EXPECT_EQ(-16, p.y);
    TheMapView.CellToScreen(500, 400, 2, &p, -1);
    EXPECT_EQ(-32, p.y); // two ground steps lift it 16 pixels
}

TEST_F(ProjectionTest, EveryViewOffsetLandsOnTheTileLattice) {
    // Odd half-rows above the centre included: one step in vx is half a tile right and a quarter up,
    // one step in vy half a tile right and a quarter down, in every rotation and zoom.
    for (const View& v : AllViews()) {
        SetProjection(v.zoom, v.rotation);
        const int W = 64 / ZoomDivisor, Q = 16 / ZoomDivisor;
        for (int vy = -7; vy <= 7; ++vy)
            for (int vx = -7; vx <= 7; ++vx) {
                POINT p;
                TheMapView.ViewToScreen(vx, vy, 0, &p, -1);
                // The trailing terms move from the tile's middle to its box corner. Offset (1, 0)
                // at zoom 1 gives x = 32 - 32 = 0 and y = -16 - 16 = -32.
                EXPECT_EQ((vx + vy) * W / 2 - W / 2, p.x) << vx << "," << vy << " zoom " << v.zoom;
                EXPECT_EQ((vy - vx) * Q - Q, p.y) << vx << "," << vy << " zoom " << v.zoom;
            }
    }
}

TEST_F(ProjectionTest, CentreNeighboursInEveryRotation) {
    // The eight neighbours of the centre cell sit one lattice step away; the view offset of (1, 0),
    // an odd half-row above the centre, is to the right, not one tile to the left.
    POINT p;
    TheMapView.ViewToScreen(1, 0, 0, &p, 0);
    EXPECT_EQ(32, p.x);
    EXPECT_EQ(0, p.y);
    for (int r = 0; r < 4; ++r) {
        SetProjection(1, r);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                POINT c{500 + dx, 400 + dy};
                TheMapView.CellToView(&c);
                TheMapView.CellToScreen(500 + dx, 400 + dy, 0, &p, 0);
                EXPECT_EQ((c.x + c.y) * 32, p.x);
                EXPECT_EQ((c.y - c.x) * 16 + 16, p.y);
                // A quarter turn may swap or negate the two offsets but never lengthen their sum.
                // For dx = dy = 0 the bound is 0, so the centre cell must stay at view offset (0,
                // 0) in each rotation.
                EXPECT_LE(std::abs(c.x) + std::abs(c.y), std::abs(dx) + std::abs(dy));
            }
    }
}

TEST_F(ProjectionTest, RoundTripsInEveryRotationAndZoom) {
    for (const View& v : AllViews()) {
        SetProjection(v.zoom, v.rotation);
        // A step of 3 visits odd and even coordinates alike on both sides of the centre, so an
        // error tied to parity shows up.
        for (int y = 380; y <= 420; y += 3)
            for (int x = 480; x <= 520; x += 3) {
                POINT c{x, y};
                TheMapView.CellToView(&c);
                TheMapView.ViewToCell(&c);
                EXPECT_EQ(x, c.x);
                EXPECT_EQ(y, c.y);
                // Picking a tile's centre gives the tile.
                const POINT centre = TileCentre(x, y);
                POINT picked;
                TheMapView.ScreenToCell(centre.x, centre.y, &picked);
                EXPECT_EQ(x, picked.x)
                    << "zoom " << v.zoom << " rot " << v.rotation << " cell " << x << "," << y;
                EXPECT_EQ(y, picked.y)
                    << "zoom " << v.zoom << " rot " << v.rotation << " cell " << x << "," << y;
                // The world centre of the cell is drawn within two pixels of the tile's centre.
                float wx, wy;
                TheMapView.CellToWorld(x, y, &wx, &wy, nullptr);
                POINT s;
                // Cells are 20 world units wide, so adding 10 to the corner from CellToWorld gives
                // the middle, well away from the edges where WorldToCell changes cell.
                TheMapView.WorldToScreen(wx + 10.0f, wy + 10.0f, 0.0f, &s);
                EXPECT_NEAR(centre.x, s.x, 2);
                EXPECT_NEAR(centre.y, s.y, 2);
                int cx, cy;
                TheMapView.WorldToCell(wx + 10.0f, wy + 10.0f, &cx, &cy, nullptr);
                EXPECT_EQ(x, cx);
                EXPECT_EQ(y, cy);
            }
    }
}

TEST_F(ProjectionTest, ScreenToWorldInvertsWorldToScreenUnturned) {
    for (int z = 1; z <= 3; ++z) {
        SetProjection(z, 0);
        for (float wx : {9800.0f, 9990.0f, 10130.0f})
            for (float wy : {7700.0f, 7985.0f, 8100.0f}) {
                POINT s;
                TheMapView.WorldToScreen(wx, wy, 0.0f, &s);
                float bx, by;
                TheMapView.ScreenToWorld(s.x, s.y, &bx, &by);
                // Screen points are whole pixels, and a pixel spans more world as the divisor
                // grows: 2.5 units are allowed at divisor 1 and 5 at divisor 2.
                const float tolerance = 2.5f * ZoomDivisor;
                EXPECT_NEAR(wx, bx, tolerance);
                EXPECT_NEAR(wy, by, tolerance);
            }
    }
}

TEST_F(ProjectionTest, SpanAroundCenterInvertsViewToDiamond) {
    // Negative odd values matter here: integer division rounds -1 / 2 to 0 while a floor gives -1,
    // so the two functions must round in matching ways.
    for (int n = -9; n <= 9; ++n)
        for (int c = -5; c <= 5; ++c) {
            int vx, vy, d0, d1;
            SpanAroundCenter(c, n, &vx, &vy);
            ViewToDiamond(vx, vy, &d0, &d1);
            EXPECT_EQ(c, d0);
            EXPECT_EQ(n, d1);
        }
}

TEST_F(ProjectionTest, WorldCellsAndOrigin) {
    int x, y;
    // Indices start at 1 and round down: -0.5 falls in cell 0, where truncation towards zero would
    // give 1.
    TheMapView.WorldToCell(-0.5f, 19.9f, &x, &y, nullptr);
    EXPECT_EQ(0, x);
    EXPECT_EQ(1, y);
    // A cell's lower edge belongs to it, so exactly 20.0 is already cell 2.
    TheMapView.WorldToCell(0.0f, 20.0f, &x, &y, nullptr);
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    int32_t height = 77;
    TheMapView.WorldToCell(-500.0f, -500.0f, &x, &y, &height); // no map here: height untouched
    EXPECT_EQ(77, height);

    POINT view;
    TheMapView.ScreenToView(0, 0, &view);
    EXPECT_EQ(0, view.x);
    EXPECT_EQ(0, view.y);

    // The screen rectangle is global too and TearDown does not restore it. The checks below are
    // EXPECTs, which carry on after a failure, so the restore at the end is still reached.
    const RECT saved = ScreenFullRect;
    SetProjection(3, 2);
    POINT o;
    // The origin's distance from the centre follows the screen size: 64 cells at 1024 x 768 and 50
    // at 800 x 600, the same ratio.
    ScreenFullRect = RECT{0, 0, 1024, 768};
    TheMapView.GetViewOrigin(&o);
    EXPECT_EQ(500, o.x);
    EXPECT_EQ(400 - 64, o.y);
    ScreenFullRect = RECT{0, 0, 800, 600};
    TheMapView.GetViewOrigin(&o);
    EXPECT_EQ(400 - 50, o.y);
    ScreenFullRect = saved;
}

TEST_F(ProjectionTest, BadZoomAndRotationAreRefused) {
    // Starts from values other than the defaults, so a refused call that reset the projection
    // would be noticed.
    SetProjection(2, 1);
    EXPECT_EQ(0, MapView::SetZoomLevel(0));
    EXPECT_EQ(0, MapView::SetZoomLevel(7));
    EXPECT_EQ(0, MapView::SetRotation(9));
    EXPECT_EQ(2, ZoomLevel);
    EXPECT_EQ(2, ZoomDivisor);
    EXPECT_FLOAT_EQ(0.5f, ZoomScale);
    EXPECT_EQ(1, ViewRotation);
    // One step past either end wraps, 4 to 0 and -1 to 3, whereas 9 above is refused and leaves
    // the rotation alone.
    EXPECT_EQ(1, MapView::SetRotation(4));
    EXPECT_EQ(0, ViewRotation);
    EXPECT_EQ(1, MapView::SetRotation(-1));
    EXPECT_EQ(3, ViewRotation);
    EXPECT_TRUE(MapView::ProjectionValid());
    ViewRotation = 6; // written behind the map view's back: drawing refuses it
    EXPECT_FALSE(MapView::ProjectionValid());
    ViewRotation = 0;
}

} // namespace
