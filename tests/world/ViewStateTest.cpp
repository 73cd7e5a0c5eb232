// The view state: zoom and rotation steps and the centre moves they make, edge scrolling near and far
// from the border, the saved-value setters, and the small map queries beside them.
#include "RedrawFixture.h"

namespace {

class ViewStateTest : public RedrawFixture {
protected:
    void SetUp() override {
        RedrawFixture::SetUp();
        MakeCity(400);
    }
    // True when the call repainted the whole view (the poisoned picture is gone everywhere).
    template <class F> bool Repaints(F call) {
        Poison(77);
        call();
        for (int y = 0; y < 600; y += 37)
            for (int x = 0; x < 800; x += 41)
                if (At(lower_, x, y) == 77)
                    return false;
        return true;
    }
};

TEST_F(ViewStateTest, ZoomStepsMoveTheCentreAlongTheScreenVertical) {
    struct Case {
        int level, rotation, step;
        int newLevel, dx, dy;
    };
    const Case cases[] = {
        {1, 0, +1, 2, 0, -16}, {2, 0, +1, 3, 0, -32}, {3, 1, -1, 2, 32, 0},
        {2, 2, -1, 1, 0, -16}, {1, 3, +1, 2, 16, 0},  {3, 0, +1, 3, 0, 0},
        {1, 2, -1, 1, 0, 0},   {2, 1, 2, 2, 0, 0},    {2, 1, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SetProjection(c.level, c.rotation);
        TheMapView.SetViewCenter(200, 200);
        const bool changes = c.newLevel != c.level;
        EXPECT_EQ(changes, Repaints([&] { EXPECT_EQ(changes ? 1 : 0, TheMapView.Zoom(c.step)); }))
            << c.level << "/" << c.rotation << "/" << c.step;
        EXPECT_EQ(c.newLevel, ZoomLevel);
        EXPECT_EQ(200 + c.dx, TheMapView.centerX) << c.level << "/" << c.rotation << "/" << c.step;
        EXPECT_EQ(200 + c.dy, TheMapView.centerY) << c.level << "/" << c.rotation << "/" << c.step;
    }
    SetProjection(1, 0);
    TheMapView.Zoom(1);
    EXPECT_EQ(2, ZoomDivisor);
    EXPECT_FLOAT_EQ(0.5f, ZoomScale);
    EXPECT_EQ(32, TileMetrics.width);
    EXPECT_EQ(16, TileMetrics.half);
    EXPECT_EQ(16, TileMetrics.halfWidth);
    EXPECT_EQ(8, TileMetrics.quarter);
}

TEST_F(ViewStateTest, RotationTurnsAboutTheViewOrigin) {
    struct Case {
        int screen, level, rotation, step;
        int newRotation, dx, dy;
    };
    const Case cases[] = {
        {1024, 1, 3, +1, 0, -16, -16}, {1024, 1, 0, -1, 3, 16, 16}, {1024, 2, 3, +1, 0, -32, -32},
        {800, 1, 3, +1, 0, -12, -12},  {800, 2, 0, -1, 3, 25, 25},  {1024, 1, 1, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ScreenFullRect = RECT{0, 0, c.screen, c.screen * 3 / 4};
        SetProjection(c.level, c.rotation);
        TheMapView.SetViewCenter(200, 200);
        const bool turns = c.step == 1 || c.step == -1;
        EXPECT_EQ(turns, Repaints([&] { TheMapView.Rotate(c.step); }));
        EXPECT_EQ(c.newRotation, ViewRotation);
        EXPECT_EQ(200 + c.dx, TheMapView.centerX) << c.screen << "/" << c.level << "/" << c.rotation;
        EXPECT_EQ(200 + c.dy, TheMapView.centerY) << c.screen << "/" << c.level << "/" << c.rotation;
        // The repaint stored the centre again, world point included.
        EXPECT_FLOAT_EQ((TheMapView.centerX - 0.5f) * 20.0f, TheMapView.centerWorldX);
    }
}

// On the 1024-pixel screen every zoom and rotation step keeps the cell the view turns about.
TEST_F(ViewStateTest, ViewOriginKeptOnTheWideScreen) {
    ScreenFullRect = RECT{0, 0, 1024, 768};
    for (int level = 1; level <= 3; ++level)
        for (int rotation = 0; rotation < 4; ++rotation)
            for (int step : {+1, -1}) {
                for (int zoom : {0, 1}) {
                    SetProjection(level, rotation);
                    TheMapView.SetViewCenter(200, 200);
                    POINT before, after;
                    TheMapView.GetViewOrigin(&before);
                    if (zoom ? TheMapView.Zoom(step) == 0 : TheMapView.Rotate(step) == 0)
                        continue;
                    TheMapView.GetViewOrigin(&after);
                    EXPECT_EQ(before.x, after.x) << level << rotation << step << zoom;
                    EXPECT_EQ(before.y, after.y) << level << rotation << step << zoom;
                }
            }
}

TEST_F(ViewStateTest, EdgeScrollTurnsTheDirectionAndScalesTheStep) {
    struct Case {
        int level, rotation, direction, step;
        int pendingX, pendingY, deltaX, deltaY;
    };
    const Case cases[] = {
        {3, 1, 1, 2, -8, 8, -8, -8}, // map direction 3
        {1, 1, 7, 2, -2, -2, 2, -2}, // 7 + 2 = 9 turns to map direction 1
        {1, 0, 6, 1, 1, 0, 1, 0},    {2, 2, 4, 1, 0, -2, 0, 2}, {1, 3, 5, 3, -3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SetProjection(c.level, c.rotation);
        CentreOn(200, 200);
        TheMapView.EdgeScroll(c.direction, c.step);
        EXPECT_EQ(c.pendingX, PendingScroll.x) << c.level << "/" << c.rotation << "/" << c.direction;
        EXPECT_EQ(c.pendingY, PendingScroll.y) << c.level << "/" << c.rotation << "/" << c.direction;
        EXPECT_EQ(c.deltaX, TheMapView.scrollX);
        EXPECT_EQ(c.deltaY, TheMapView.scrollY);
    }
    int32_t dx = 5, dy = 5;
    for (int direction : {0, 9, -1}) {
        TheMapView.EdgeScrollVector(direction, 2, &dx, &dy);
        EXPECT_EQ(0, dx);
        EXPECT_EQ(0, dy);
    }
}

// Near the border each axis is refused on its own; a move of (0, 0) is not "none" and repaints the
// whole view without a shift.
TEST_F(ViewStateTest, EdgeScrollStopsAtTheBorder) {
    SetProjection(1, 0);
    const int m = MapView::ScreenCells() / 2;
    TheMapView.SetViewCenter(0, 0);
    POINT o;
    TheMapView.GetViewOrigin(&o);
    const int ox = o.x, oy = o.y;
    TheMapView.SetViewCenter(m - ox, 200 - oy); // the reference cell sits on the left margin
    TheMapView.EdgeScroll(1, 2);
    EXPECT_EQ(0, PendingScroll.x);
    EXPECT_EQ(-2, PendingScroll.y);
    TheMapView.EdgeScroll(2, 2);
    EXPECT_EQ(0, PendingScroll.x);
    EXPECT_EQ(0, PendingScroll.y);
    EXPECT_TRUE(
        Repaints([&] { EXPECT_EQ(1, TheMapView.Redraw(PendingScroll.x, PendingScroll.y, nullptr, 0)); }));
    EXPECT_EQ(kNoScroll, PendingScroll.x);
    TheMapView.SetViewCenter(400 - m - ox, 400 - m - oy); // bottom-right corner margin
    TheMapView.EdgeScroll(5, 2);
    EXPECT_EQ(0, PendingScroll.x);
    EXPECT_EQ(0, PendingScroll.y);
    TheMapView.SetViewCenter(400 - m - 1 - ox, 400 - m - oy);
    TheMapView.EdgeScroll(5, 2);
    EXPECT_EQ(2, PendingScroll.x);
    EXPECT_EQ(0, PendingScroll.y);
}

// Values from a city file outside the tables are refused before anything divides or indexes, and a
// projection state that went bad anyway makes the view steps and the redraw do nothing.
TEST_F(ViewStateTest, OutOfRangeZoomAndRotationRefused) {
    struct Rot {
        int given, stored;
    };
    for (const Rot& r : {Rot{-1, 3}, Rot{4, 0}, Rot{2, 2}, Rot{5, 2}, Rot{-2, 2}, Rot{1000, 2}}) {
        EXPECT_EQ(r.given >= -1 && r.given <= 4 ? 1 : 0, MapView::SetRotation(r.given));
        EXPECT_EQ(r.stored, ViewRotation) << r.given;
    }
    SetProjection(2, 0);
    for (int level : {0, 4, -1}) {
        EXPECT_EQ(0, MapView::SetZoomLevel(level));
        EXPECT_EQ(2, ZoomLevel);
        EXPECT_EQ(2, ZoomDivisor);
    }
    ZoomLevel = 0; // as a corrupt state would leave it
    ZoomDivisor = 0;
    TheMapView.SetViewCenter(200, 200);
    EXPECT_FALSE(Repaints([&] {
        EXPECT_EQ(0, TheMapView.Zoom(1));
        EXPECT_EQ(0, TheMapView.Rotate(1));
        EXPECT_EQ(0, TheMapView.Redraw(0, 0, nullptr, 0));
    }));
    EXPECT_EQ(200, TheMapView.centerX);
    ViewRotation = 7;
    ZoomLevel = 1;
    ZoomDivisor = 1;
    EXPECT_EQ(0, TheMapView.Rotate(1));
    EXPECT_EQ(7, ViewRotation);
}

TEST_F(ViewStateTest, SmallMapQueries) {
    int32_t a[2] = {1200, 5}, b[2] = {-3, 40};
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(1000, 1000));
    TheMapView.ClipRect(a, b);
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(5, a[1]);
    EXPECT_EQ(999, b[0]);
    EXPECT_EQ(40, b[1]);
    TheMapView.Cell(3, 4)->SetGround(static_cast<uint16_t>(0x0800 | 37));
    EXPECT_EQ(37, TheMapView.GetGroundHeight(3, 4, 9));
    EXPECT_EQ(0, TheMapView.GetGroundHeight(-1, 4, 0));
    EXPECT_EQ(0, TheMapView.GetGroundHeight(3, 1000, 0));
}

TEST_F(ViewStateTest, ObjectScreenPosition) {
    CentreOn(200, 200);
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(64, 80, 0, DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, 64, 80};
    FileData* sprite = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    s->Release();
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            SetProjection(z, r);
            TheMapView.sprites[1030][(2 + r) % 4] = sprite;
            TheMapView.SetUnit(200, 200, 0x2000 | 1030); // kind 1030 turned by 2
            TheMapView.Cell(200, 200)->SetGround(static_cast<uint16_t>(0x0800 | 3));
            RECT out{};
            ASSERT_EQ(1, TheMapView.GetObjectScreenPos(200, 200, &out)) << z << r;
            POINT p;
            TheMapView.CellToScreen(200, 200, 3, &p, -1);
            EXPECT_EQ(p.x, out.left);
            EXPECT_EQ(p.y - static_cast<int>(48 * ZoomScale), out.top);
            EXPECT_EQ(64 / ZoomDivisor, out.right - out.left);
            EXPECT_EQ(80 / ZoomDivisor, out.bottom - out.top);
            TheMapView.sprites[1030][(2 + r) % 4] = nullptr;
        }
    delete sprite;
    RECT untouched{1, 2, 3, 4};
    // A kind beyond the catalogue, a kind without a picture, other code families, a station, an empty
    // cell: none has a place, and the rectangle is left alone.
    for (uintptr_t word :
         {uintptr_t{0x0000 | 3000}, uintptr_t{1031}, uintptr_t{0x4123}, uintptr_t{0x8100}, uintptr_t{0}}) {
        TheMapView.SetUnit(200, 200, word);
        EXPECT_EQ(0, TheMapView.GetObjectScreenPos(200, 200, &untouched)) << word;
    }
    PlaceUnit(UnitBaseClass::Station, 200, 200, 9);
    EXPECT_EQ(0, TheMapView.GetObjectScreenPos(200, 200, &untouched));
    EXPECT_EQ(1, untouched.left);
    PlaceUnit(UnitBaseClass::Building, 201, 200, 9);
    EXPECT_EQ(0, TheMapView.GetObjectScreenPos(201, 200, &untouched));
    MapRedrawSeams.buildingScreenRect = [](UnitBaseClass*, RECT* out) {
        *out = RECT{10, 20, 30, 40};
        return 1;
    };
    EXPECT_EQ(1, TheMapView.GetObjectScreenPos(201, 200, &untouched));
    EXPECT_EQ(20, untouched.top);
}

} // namespace
