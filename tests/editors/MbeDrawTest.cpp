// The edit view's picture: its coordinates in every rotation, the dirty rectangle, and what is drawn
// where.
#include "MbeTestSupport.h"

#include "platform/graphics/Draw.h"

namespace {

using V = MbeEditView;
constexpr int kInk = 100;

std::vector<LONG> Sides(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A sprite of one colour, keyed on 0 as the map's are.
FileData* InkSprite(int w, int h) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    FillSurface(s, nullptr, kInk);
    DDSURFACEDESC desc{};
    const RECT all{0, 0, w, h};
    FileData* f = FileData::FileDataFromSurface(s, &all, &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
    s->Release();
    FileData::SetColorKey(f, 0, -1);
    return f;
}

class MbeDrawTest : public MbeTest {
protected:
    void SetUp() override {
        MbeTest::SetUp();
        sprite_ = InkSprite(64, 48);
        for (MbeModuleRecord& r : records_) {
            for (int d = 0; d < 4; ++d) {
                r.Picture[d] = sprite_;
                r.Size[d] = {64, 48};
                r.Shared[d] = 1;
            }
            r.PictureCount = 1;
        }
    }
    void TearDown() override {
        MbeTest::TearDown();
        delete sprite_;
    }
    // A rendered 8 x 8 building of one floor, nothing left to draw.
    MbeEditView& Drawn() {
        MbeEditView& v = View();
        Shape(v, 8, 8, {0});
        v.CenterView();
        v.Render();
        return v;
    }
    static int Ink(MbeEditView& v, const RECT& r) { return Count(v.surface, r, kInk); }
    static RECT All(MbeEditView& v) { return RECT{0, 0, v.Width(), v.Height()}; }

    FileData* sprite_ = nullptr;
};

TEST_F(MbeDrawTest, CoordinatesRoundTripInEveryRotationAndZoom) {
    MbeEditView& v = View();
    Shape(v, 12, 9, {0});
    for (int zoom = 1; zoom <= 2; ++zoom)
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE("rotation " + std::to_string(r) + " zoom " + std::to_string(zoom));
            v.SetZoom(zoom);
            v.EditRotation = r;
            v.CenterView();
            int centred = 0;
            for (int y = 0; y < v.Y; ++y)
                for (int x = 0; x < v.X; ++x) {
                    int vx, vy, bx, by, c, h, sx, sy;
                    v.ModelToView(x, y, &vx, &vy);
                    v.ViewToModel(vx, vy, &bx, &by);
                    ASSERT_EQ(x, bx);
                    ASSERT_EQ(y, by);
                    V::CellToSlot(vx, vy, &c, &h);
                    V::SlotToCell(c, h, &sx, &sy);
                    ASSERT_EQ(vx, sx);
                    ASSERT_EQ(vy, sy);
                    // The middle of the tile, between its top and bottom corners, picks the cell again.
                    const POINT top = v.CellToScreen(x, y, 0, 1), bottom = v.CellToScreen(x, y, 0, 0);
                    int px = -1, py = -1, floor = -1;
                    v.ScreenToCell(top.x, (top.y + bottom.y) / 2, &px, &py, &floor);
                    ASSERT_EQ(x, px) << "cell " << x << "," << y;
                    ASSERT_EQ(y, py) << "cell " << x << "," << y;
                    EXPECT_EQ(v.CurrentFloor, floor);
                    const POINT left = v.CellToScreen(x, y, 0, 3), right = v.CellToScreen(x, y, 0, 2);
                    ASSERT_EQ(64 / zoom, right.x - left.x);
                    ASSERT_EQ(32 / zoom, bottom.y - top.y);
                    centred += left.x >= 0 && right.x <= v.Width() && top.y >= 0 && bottom.y <= v.Height();
                }
            // Centred a little below the middle, for the floors above: most of it is on the screen.
            EXPECT_GT(centred, v.X * v.Y * 9 / 10);
        }
    // Slots of negative view cells too: the half-row's parity never goes negative.
    for (int vx = -5; vx <= 5; ++vx)
        for (int vy = -5; vy <= 5; ++vy) {
            int c, h, sx, sy;
            V::CellToSlot(vx, vy, &c, &h);
            V::SlotToCell(c, h, &sx, &sy);
            EXPECT_EQ(vx, sx);
            EXPECT_EQ(vy, sy);
        }
}

TEST_F(MbeDrawTest, TheDirtyRectangleGrowsOutwardsAndAPlacedModuleRepaintsOnlyItself) {
    MbeEditView& v = Drawn();
    EXPECT_EQ(0, v.DirtyRect.right - v.DirtyRect.left) << "a render leaves nothing dirty";
    const RECT a{10, 20, 50, 60}, b{40, 10, 90, 30}, outside{-30, -30, 5, 8};
    v.Invalidate(V::kDirtyAdd, &a);
    v.Invalidate(V::kDirtyAdd, &b);
    EXPECT_EQ((std::vector<LONG>{10, 10, 90, 60}), Sides(v.DirtyRect));
    v.Invalidate(V::kDirtyAdd, &outside);
    EXPECT_EQ((std::vector<LONG>{0, 0, 90, 60}), Sides(v.DirtyRect))
        << "clipped to the view, each side only outwards";
    v.Invalidate(V::kDirtyAll, nullptr);
    EXPECT_EQ(Sides(All(v)), Sides(v.DirtyRect));
    v.Invalidate(V::kDirtyNone, nullptr);
    EXPECT_EQ(0, v.DirtyRect.right - v.DirtyRect.left);

    // A placed module: its sprite lies inside the marked rectangle, which is a small part of the view.
    v.PlaceModule(3, 4, 0, 2, 0);
    const RECT dirty = v.DirtyRect;
    const RECT sprite = v.ModuleRect(3, 4, 0, v.GetCell(3, 4, 0));
    EXPECT_LE(dirty.left, sprite.left);
    EXPECT_GE(dirty.right, sprite.right);
    EXPECT_LT((dirty.right - dirty.left) * (dirty.bottom - dirty.top), v.Width() * v.Height() / 20);
    // Pixels outside the dirty rectangle are left alone by the repaint.
    FillSurfaceRect(v.surface, 0, 0, 4, 4, 200);
    v.Render();
    EXPECT_EQ(16, Count(v.surface, RECT{0, 0, 4, 4}, 200));
    EXPECT_GT(Ink(v, dirty), 64 * 20);
    // Removing it repaints the same place empty.
    v.PlaceModule(3, 4, 0, -1, 0);
    v.Render();
    EXPECT_EQ(0, Ink(v, All(v)));
    // Turning marks the module too; a cell without one marks nothing.
    v.PlaceModule(3, 4, 0, 2, 0);
    v.Render();
    v.TurnModule(5, 5, 0, 1);
    EXPECT_EQ(0, v.DirtyRect.right - v.DirtyRect.left);
    v.TurnModule(3, 4, 0, 1);
    EXPECT_GT(v.DirtyRect.right - v.DirtyRect.left, 0);
}

TEST_F(MbeDrawTest, FloorsOffsetsAndZoomChangeWhatIsDrawn) {
    MbeEditView& v = Drawn();
    v.SetSize(V::kAxisFloorCount, 2);
    v.FloorTop[0] = 30;
    v.FloorTop[1] = 60;
    v.SetCell(2, 2, 1, V::MakeCell(3, 0, 0));
    v.CurrentFloor = 0;
    v.Render();
    const RECT upper = v.ModuleRect(2, 2, 1, v.GetCell(2, 2, 1));
    const int full = Ink(v, All(v));
    EXPECT_GT(full, 0);
    v.SetShowFullBuilding(0);
    v.Render();
    EXPECT_EQ(0, Ink(v, All(v))) << "floors above the current one are hidden";
    // The current floor is drawn at height 0: floor 1 moves down by floor 0's height when current.
    v.SetShowFullBuilding(1);
    v.CurrentFloor = 1;
    const RECT lowered = v.ModuleRect(2, 2, 1, v.GetCell(2, 2, 1));
    EXPECT_EQ(30, lowered.bottom - upper.bottom);

    // An X offset at rotation 0 moves the module by half a tile and leaves the last column empty.
    MbeEditView& w = Drawn();
    w.SetCell(7, 3, 0, V::MakeCell(1, 0, 0));
    w.Render();
    EXPECT_GT(Ink(w, All(w)), 0);
    w.SetFloorInfo(1, 10, 0);
    w.Render();
    EXPECT_EQ(0, Ink(w, All(w)));
    int dx, dy, sx, sy;
    EXPECT_TRUE(w.FloorOffsetPixels(3, 3, 0, &dx, &dy, &sx, &sy));
    EXPECT_EQ(16, dx);
    EXPECT_EQ(-8, dy);
    w.EditRotation = 1;
    EXPECT_TRUE(w.FloorOffsetPixels(3, 3, 0, &dx, &dy, &sx, &sy));
    EXPECT_EQ(-16, dx);
    EXPECT_EQ(2, sx) << "rotation 1 takes the module of the column before";
    EXPECT_FALSE(w.FloorOffsetPixels(0, 3, 0, &dx, &dy, &sx, &sy));
    w.SetShowOffsets(0);
    EXPECT_TRUE(w.FloorOffsetPixels(0, 3, 0, &dx, &dy, &sx, &sy));
    EXPECT_EQ(0, dx);

    // Zoom 2 halves the sprite.
    MbeEditView& z = Drawn();
    z.SetCell(4, 4, 0, V::MakeCell(1, 0, 0));
    z.Render();
    const int one = Ink(z, All(z));
    z.SetZoom(2);
    z.CenterView();
    z.Render();
    // The frame lines cover a few of the sprite's pixels at either zoom.
    EXPECT_NEAR(one / 4, Ink(z, All(z)), 40);
    EXPECT_GT(one, 64 * 40);
}

TEST_F(MbeDrawTest, AZSwapMarkDrawsTheUpperModuleFirstOnlyInItsRotation) {
    // Two modules on one column of two floors of height 0: the one drawn last covers the other.
    FileData* other = InkSprite(64, 48);
    LPDIRECTDRAWSURFACE s = other->surfaces[0];
    FillSurface(s, nullptr, kInk + 1);
    records_[1].Picture[0] = records_[1].Picture[1] = records_[1].Picture[2] = records_[1].Picture[3] = other;
    MbeEditView& v = Drawn();
    v.SetSize(V::kAxisFloorCount, 2);
    v.SetCell(4, 4, 0, V::MakeCell(1, 2, 0)); // mark 2: swapped at rotation 1
    v.SetCell(4, 4, 1, V::MakeCell(2, 0, 0));
    for (int r = 0; r < 4; ++r) {
        v.EditRotation = r;
        v.CenterView();
        v.Render();
        const RECT box = v.ModuleRect(4, 4, 0, v.GetCell(4, 4, 0));
        const bool lowerOnTop = Ink(v, box) > Count(v.surface, box, kInk + 1);
        EXPECT_EQ(r == 1, lowerOnTop) << "rotation " << r;
    }
    delete other;
}

} // namespace
