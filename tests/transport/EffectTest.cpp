// Incident effects: the frame logic of their updates, the order in which a footprint's cells are
// painted in each rotation, whether the picture of what stands in front survives a flush, the cut of
// that picture at the screen's edge, and the pending redraw rectangle.
#include "support/ViewCentre.h"
#include "world/WorldTestSupport.h"

#include "host/Random.h"
#include "platform/FileData.h"
#include "platform/graphics/Draw.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/buildings/FootprintSprite.h"
#include "world/mapview/RedrawSeams.h"

#include <algorithm>
#include <vector>

namespace {

class EffectTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_EQ(1, TheMapView.CreateBlank(32, 32));
        CentreOn(16, 16);
        // A sheet of 10 frames of 64 x 64 in one row, frame k filled with k + 1.
        sheetSurface_ = CreateOffscreenSurface(640, 64, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, sheetSurface_);
        for (int k = 0; k < 10; ++k) {
            const RECT r{64 * k, 0, 64 * k + 64, 64};
            ColorFill(sheetSurface_, k + 1, &r);
        }
        DDSURFACEDESC desc{};
        const RECT whole{0, 0, 640, 64};
        sheet_ = FileData::FileDataFromSurface(sheetSurface_, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, sheet_);
        sprite_.Set(sheet_, 1, 1, 10, 1);
        sprite_.baseOffset = 32;
        EffectRect::pending = RECT{0, 0, 0, 0};
    }
    void TearDown() override {
        ReleaseEffectUnits();
        EffectRect::pending = RECT{0, 0, 0, 0};
        TheDUnitSorter.Clear();
        delete sheet_;
        sheetSurface_->Release();
        MapTest::TearDown();
    }
    // Puts a map cell near the middle of the 800 x 600 view.
    static void CentreOn(int cx, int cy) {
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(cx - v.x, cy - v.y);
    }
    EffectDUnitClass* Effect(int x, int y, uint8_t tag = 1, uint8_t delay = 0, int w = 1, int h = 1) {
        auto* e =
            new EffectDUnitClass(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint8_t>(w),
                                 static_cast<uint8_t>(h), &sprite_, tag, delay);
        return e;
    }
    // Runs updates until the effect has started; answers how many it took.
    static int Start(EffectDUnitClass* e) {
        int n = 0;
        while (e->frame < 0 && n < 50) {
            EXPECT_EQ(0, e->Update());
            ++n;
        }
        return n;
    }

    LPDIRECTDRAWSURFACE sheetSurface_ = nullptr;
    FileData* sheet_ = nullptr;
    FootprintSprite sprite_;
};

TEST_F(EffectTest, FramesStartLateAdvanceWithTheDelayAndEndByState) {
    // The start falls 1 to 10 updates after creation, over a spread of seeds.
    std::vector<int> starts;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        host::srand(seed);
        EffectDUnitClass* e = Effect(5, 5);
        const int n = Start(e);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 10);
        starts.push_back(n);
        EXPECT_EQ(0, e->frame);
        delete e;
    }
    EXPECT_NE(*std::min_element(starts.begin(), starts.end()),
              *std::max_element(starts.begin(), starts.end()))
        << "the effects of one incident should not all start together";

    // Frame delay 2: one step every third update, looping from the first frame to the last.
    EffectDUnitClass* e = Effect(5, 5, 1, 2);
    e->SetAnimation(0, 21, 26);
    e->frame = 21;
    std::vector<int> seen;
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(0, e->Update());
        seen.push_back(e->frame);
    }
    const std::vector<int> expected = {21, 21, 22, 22, 22, 23, 23, 23, 24, 24, 24, 25,
                                       25, 25, 26, 26, 26, 21, 21, 21, 22, 22, 22, 23};
    EXPECT_EQ(expected, seen);

    // Played to the end: 10 frames of one row, at frame 7, three more updates and it is removed.
    e->state = kEffectPlayOut;
    e->frame = 7;
    EXPECT_EQ(0, e->Update());
    EXPECT_EQ(8, e->frame);
    EXPECT_EQ(0, e->Update());
    EXPECT_EQ(0, e->Update());
    EXPECT_EQ(kEffectEnded, e->frame);
    EXPECT_EQ(3, e->Update());

    // Stopped at once; and one without a sprite removes itself at its first update.
    e->state = kEffectStop;
    e->frame = 4;
    EXPECT_EQ(3, e->Update());
    EXPECT_EQ(kEffectEnded, e->frame);
    delete e;
    auto* bare = new EffectDUnitClass(3, 3, 1, 1, nullptr, 1, 0);
    EXPECT_EQ(3, bare->Update());
    delete bare;
}

// Of two neighbouring cells the one standing farther back on the screen is painted first, so that
// a nearer cell's flames cover a farther one's and not the other way round.
TEST_F(EffectTest, FootprintCellsArePaintedFarToNearInEveryRotation) {
    POINT order[16];
    for (int rotation = 0; rotation < 4; ++rotation) {
        SetProjection(1, rotation);
        for (auto [w, h] : {std::pair{2, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 3}}) {
            ASSERT_EQ(w * h, EffectDUnitClass::PaintOrder(rotation, w, h, order, 16)) << rotation;
            std::vector<int> rank(static_cast<size_t>(w * h), -1);
            for (int k = 0; k < w * h; ++k)
                rank[static_cast<size_t>(order[k].y * w + order[k].x)] = k;
            ASSERT_EQ(rank.end(), std::find(rank.begin(), rank.end(), -1)) << "every cell once";
            auto screenY = [](int i, int j) {
                POINT p;
                TheMapView.CellToScreen(10 + i, 10 + j, 0, &p, -1);
                return p.y;
            };
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    for (auto [di, dj] : {std::pair{1, 0}, std::pair{0, 1}}) {
                        if (i + di >= w || j + dj >= h)
                            continue;
                        const int a = rank[static_cast<size_t>(j * w + i)];
                        const int b = rank[static_cast<size_t>((j + dj) * w + i + di)];
                        const bool aFarther = screenY(i, j) < screenY(i + di, j + dj);
                        EXPECT_EQ(aFarther, a < b)
                            << "rotation " << rotation << " " << w << "x" << h << " cell " << i << "," << j
                            << " and its neighbour " << di << "," << dj;
                    }
        }
    }
}

TEST_F(EffectTest, PendingRectangleGrowsAndIsEmptiedByAFlush) {
    InstallEffectSeams();
    ASSERT_NE(nullptr, MapRedrawSeams.addEffectRect);
    const RECT a{10, 20, 30, 40}, b{25, 5, 60, 35};
    MapRedrawSeams.addEffectRect(&a);
    EXPECT_EQ(10, EffectRect::pending.left);
    EXPECT_EQ(40, EffectRect::pending.bottom);
    EffectRect::Add(&b);
    EXPECT_EQ(10, EffectRect::pending.left);
    EXPECT_EQ(5, EffectRect::pending.top);
    EXPECT_EQ(60, EffectRect::pending.right);
    EXPECT_EQ(40, EffectRect::pending.bottom);
    EffectRect::Flush();
    EXPECT_EQ(0, EffectRect::pending.right);
    MapRedrawSeams.addEffectRect = nullptr;
}

TEST_F(EffectTest, PictureSurvivesScrollsOnScreenAndIsMadeAgainWhenTouchedOrMovingAtTheEdge) {
    EffectDUnitClass* e = Effect(16, 16);
    int pw, ph;
    e->GetPixelSize(&pw, &ph);
    EXPECT_EQ(64, pw);
    EXPECT_EQ(64, ph);
    // Not started yet, but measured and given a surface at the first flush.
    EffectRect::Flush();
    ASSERT_NE(nullptr, e->surface);
    EXPECT_EQ(0, e->pictureValid);
    EXPECT_EQ(64, e->screenRect.right - e->screenRect.left);
    EXPECT_EQ(1, e->Draw()); // makes the picture
    EXPECT_EQ(1, e->pictureValid);

    CentreOn(17, 16); // one cell: still wholly on the screen
    EffectRect::Flush();
    EXPECT_EQ(1, e->pictureValid);
    const RECT far{0, 0, 10, 10};
    EffectRect::Add(&far); // a redraw elsewhere keeps it
    EffectRect::Flush();
    EXPECT_EQ(1, e->pictureValid);
    EffectRect::Add(&e->screenRect); // a redraw over it does not
    EffectRect::Flush();
    EXPECT_EQ(0, e->pictureValid);
    e->Draw();

    // Half off the left edge: a new picture whenever the rectangle moves, none while it stands.
    // Scroll the view until the effect stands across the left edge.
    auto across = [&] { return e->screenRect.left < 0 && e->screenRect.right > 0; };
    int k = 0;
    for (; k < 20 && !across(); ++k) {
        CentreOn(16 + k, 16 + k);
        EffectRect::Flush();
    }
    ASSERT_TRUE(across());
    EXPECT_EQ(0, e->pictureValid) << "first flush partly off the screen after being wholly on it";
    e->Draw();
    EffectRect::Flush();
    EXPECT_EQ(1, e->pictureValid) << "the same rectangle keeps the picture";
    CentreOn(16 + k, 16 + k - 2); // down along the edge
    EffectRect::Flush();
    ASSERT_TRUE(across());
    EXPECT_EQ(0, e->pictureValid) << "partly off and moved";
    e->Draw();
    CentreOn(16, 16); // back wholly on the screen: the picture made at the edge is not whole
    EffectRect::Flush();
    EXPECT_EQ(0, e->pictureValid) << "wholly on the screen again after standing at the edge";
    // Wholly off: the surface goes.
    ScreenFullRect = RECT{2000, 2000, 2800, 2600};
    EffectRect::Flush();
    EXPECT_EQ(nullptr, e->surface);
    EXPECT_EQ(0, e->Draw());
    ScreenFullRect = RECT{0, 0, 800, 600};
}

// The kept picture is laid over the back buffer with its key; at the screen's left edge source and
// destination are cut by the same amount.
TEST_F(EffectTest, PictureIsCutWithTheScreenEdgeAndTagTwoDrawsOnlyTheSprite) {
    LPDIRECTDRAWSURFACE back = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, back);
    LPDIRECTDRAWSURFACE savedBack = BackBuffer;
    BackBuffer = back;
    EffectDUnitClass* e = Effect(16, 16);
    EffectRect::Flush();
    e->Draw();
    ASSERT_EQ(1, e->pictureValid);
    // Column c of the picture holds 100 + c, so the pixel drawn names its source column.
    SurfaceBits bits;
    ASSERT_NE(nullptr, LockSurfaceBits(e->surface, &bits));
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x)
            bits.bits[y * bits.pitch + x] = static_cast<uint8_t>(100 + x);
    e->surface->Unlock(nullptr);
    // Move the screen so that the effect starts 20 pixels left of it, and keep its picture.
    const int shift = e->screenRect.left + 20;
    ScreenFullRect = RECT{shift, 0, shift + 800, 600};
    e->screenRect.left -= 0;
    ColorFill(back, 0, nullptr);
    e->frame = -1; // no sprite over it, only the picture
    e->pictureValid = 1;
    EXPECT_EQ(1, e->Draw());
    const int y = e->screenRect.top + 40;
    EXPECT_EQ(100 + 20, GetSurfacePixel(back, shift, y)) << "the source cut by as much as the destination";
    EXPECT_EQ(0, GetSurfacePixel(back, shift - 1, y)) << "nothing left of the screen";
    EXPECT_EQ(100 + 63, GetSurfacePixel(back, e->screenRect.left + 63, y));
    ScreenFullRect = RECT{0, 0, 800, 600};

    // Tag 2: the sprite alone, the picture never made.
    EffectDUnitClass* plain = Effect(10, 12, 2);
    EffectRect::Flush();
    Start(plain);
    ColorFill(back, 0, nullptr);
    EXPECT_EQ(1, plain->Draw());
    EXPECT_EQ(0, plain->pictureValid);
    int sprite = 0;
    for (int yy = plain->screenRect.top; yy < plain->screenRect.bottom; ++yy)
        for (int xx = plain->screenRect.left; xx < plain->screenRect.right; ++xx)
            sprite += GetSurfacePixel(back, xx, yy) == 1; // frame 0 holds 1
    EXPECT_GT(sprite, 0);
    BackBuffer = savedBack;
    back->Release();
}

TEST_F(EffectTest, FrameStepDeletesEndedEffectsAndSortsTheRest) {
    EffectDUnitClass* a = Effect(10, 10);
    EffectDUnitClass* b = Effect(12, 10);
    auto* marker = new NullEffectDUnitClass(11, 10, 1, 1, nullptr);
    EXPECT_EQ(0, marker->tag);
    EXPECT_EQ(11.0f, marker->reference[0]);
    EffectRect::Flush();
    b->state = kEffectStop;
    b->frame = 0;
    TheDUnitSorter.Clear();
    EXPECT_EQ(1, UpdateEffectUnits());
    EXPECT_EQ(EffectDUnitPool.capacity - 1, EffectDUnitPool.freeCount);
    ASSERT_EQ(1u, TheDUnitSorter.Count());
    EXPECT_EQ(a, TheDUnitSorter.Box(0).unit);
    ReleaseEffectUnits();
    EXPECT_EQ(EffectDUnitPool.capacity, EffectDUnitPool.freeCount);
    EXPECT_EQ(NullEffectDUnitPool.capacity, NullEffectDUnitPool.freeCount);
}

} // namespace
