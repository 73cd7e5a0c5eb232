// A vehicle's picture drawn in one pass gives the pixels of the copy to a scratch surface, the
// silhouette of the upper map layer and the keyed blit it replaces, at every edge and for every mask.
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "support/DisplayFixture.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

LPDIRECTDRAWSURFACE Surface(int w, int h, int seed, int zeroEvery) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * 7 + y * 13 + seed) % 23;
            // Runs of zeros and a spread of small values, so that keys and layers meet every block edge.
            s->Bits()[y * s->Pitch() + x] =
                static_cast<uint8_t>((x / 5 + y / 3 + seed) % zeroEvery == 0 ? 0 : v);
        }
    return s;
}

// The drawing this pass replaces: the picture copied to a scratch surface, the silhouette of the upper
// layer punched into it as index 0, and the rest blitted keyed on 0.
void ThreePass(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const RECT& rect, int dx, int dy,
               bool masked, int low, int high) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    LPDIRECTDRAWSURFACE work =
        CreateOffscreenSurface(std::max(w, 128), std::max(h, 128), 0, DDSCAPS_SYSTEMMEMORY);
    const RECT whole{0, 0, w, h};
    BltSurface(work, 0, 0, &whole, src, &rect, DDBLT_WAIT, nullptr);
    if (LPDIRECTDRAWSURFACE upper = masked ? TheMapView.Upper() : nullptr) {
        const POINT origin{dx, dy};
        DrawSilhouette(work, upper, &whole, &origin, nullptr, 0, low, high, kUpperClearIndex);
    }
    SetColorKey(work, 0, -1);
    BltSurface(dest, dx, dy, &ScreenClipRect, work, &whole, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    work->Release();
}

struct Case {
    const char* name;
    RECT rect; // of the 200 x 90 picture
    int dx, dy;
    bool masked;
    int low, high;
    RECT clip;     // ScreenClipRect
    bool clipList; // the destination carries a clip list of two pieces
};

class VehicleDrawTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        picture_ = Surface(200, 90, 3, 4);
        // The upper layer is smaller than the destination, so that a vehicle can stand beyond it.
        upper_ = Surface(170, 100, 11, 3);
        TheMapView.upperSurface = upper_;
    }
    void TearDown() override {
        TheMapView.upperSurface = nullptr;
        SetVehicleRowForm(nullptr);
        upper_->Release();
        picture_->Release();
        DisplayTest::TearDown();
    }
    LPDIRECTDRAWSURFACE picture_ = nullptr, upper_ = nullptr;
};

} // namespace

TEST_F(VehicleDrawTest, OnePassGivesTheThreePassPixels) {
    const RECT screen{0, 0, 240, 130};
    const Case cases[] = {
        {"inside, unmasked", {10, 5, 60, 40}, 30, 20, false, 0, 1, screen, false},
        {"inside, masked", {10, 5, 60, 40}, 30, 20, true, 0, 1, screen, false},
        {"wide, masked by layers 2..9", {0, 0, 200, 70}, 5, 10, true, 2, 9, screen, false},
        {"empty layer range hides all but open ground", {20, 10, 150, 50}, 7, 3, true, 5, 4, screen, false},
        {"range past the bytes hides nothing", {20, 10, 150, 50}, 7, 3, true, -4, 300, screen, false},
        {"cut at the left and top", {0, 0, 100, 60}, -37, -21, true, 0, 1, screen, false},
        {"cut at the right and bottom", {0, 0, 130, 60}, 190, 100, true, 0, 1, screen, false},
        {"beyond the upper layer on the right and below",
         {0, 0, 120, 60},
         110,
         60,
         true,
         0,
         1,
         screen,
         false},
        {"cut to an inner clip", {0, 0, 200, 90}, 0, 0, true, 1, 3, RECT{17, 9, 201, 77}, false},
        {"clip wider than the surface: nothing",
         {0, 0, 50, 30},
         220,
         50,
         false,
         0,
         1,
         RECT{0, 0, 300, 130},
         false},
        {"clip list", {0, 0, 200, 90}, -5, 8, true, 0, 1, RECT{0, 0, 300, 200}, true},
        {"wholly outside the clip", {0, 0, 50, 30}, 240, 10, true, 0, 1, screen, false},
        {"one pixel", {3, 3, 4, 4}, 239, 129, true, 0, 1, screen, false},
    };
    // The same picture again with wholly transparent rows and a transparent band wider than a
    // vector block, which the vector forms pass over without reading the layer above.
    LPDIRECTDRAWSURFACE holed = Surface(200, 90, 3, 4);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 200; ++x)
            if (y % 4 == 1 || (x >= 60 && x < 140))
                holed->Bits()[y * holed->Pitch() + x] = 0;
    for (LPDIRECTDRAWSURFACE picture : {picture_, holed})
        for (const VehicleRowForm& form : VehicleRowForms()) {
            SetVehicleRowForm(form.rect);
            for (const Case& c : cases) {
                LPDIRECTDRAWSURFACE want = Surface(240, 130, 5, 1000);
                LPDIRECTDRAWSURFACE got = Surface(240, 130, 5, 1000);
                LPDIRECTDRAWCLIPPER clipper = nullptr;
                if (c.clipList) {
                    ASSERT_EQ(DD_OK, DirectDrawObject->CreateClipper(0, &clipper, nullptr));
                    struct {
                        RGNDATAHEADER rdh;
                        RECT rects[2];
                    } list{{sizeof(RGNDATAHEADER), 1, 2, 2 * sizeof(RECT), {0, 0, 240, 130}},
                           {RECT{0, 0, 100, 50}, RECT{130, 60, 240, 130}}};
                    ASSERT_EQ(DD_OK, clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0));
                    want->SetClipper(clipper);
                    got->SetClipper(clipper);
                }
                ScreenClipRect = c.clip;
                ThreePass(want, picture, c.rect, c.dx, c.dy, c.masked, c.low, c.high);
                BlitVehiclePicture(got, picture, c.rect, c.dx, c.dy, c.masked, c.low, c.high);
                int differ = 0, drawn = 0;
                for (int y = 0; y < 130; ++y)
                    for (int x = 0; x < 240; ++x) {
                        differ += At(want, x, y) != At(got, x, y);
                        drawn += At(want, x, y) != static_cast<uint8_t>((x * 7 + y * 13 + 5) % 23);
                    }
                EXPECT_EQ(0, differ) << form.name << ": " << c.name << (picture == holed ? ", holed" : "")
                                     << " (" << drawn << " pixels drawn)";
                if (clipper)
                    clipper->Release();
                want->Release();
                got->Release();
            }
        }
    holed->Release();
}

// A rect that reaches outside the picture drew whatever the scratch surface held from the vehicle
// before; now it draws nothing.
TEST_F(VehicleDrawTest, ARectOutsideThePictureDrawsNothing) {
    ScreenClipRect = RECT{0, 0, 240, 130};
    LPDIRECTDRAWSURFACE dest = Surface(240, 130, 5, 1000);
    BlitVehiclePicture(dest, picture_, RECT{0, 0, 40, 30}, 10, 10, false, 0, 1);
    LPDIRECTDRAWSURFACE before = Surface(240, 130, 5, 1000);
    BltSurface(before, 0, 0, nullptr, dest, nullptr, DDBLT_WAIT, nullptr);
    BlitVehiclePicture(dest, picture_, RECT{180, 70, 220, 100}, 100, 60, false, 0, 1);
    EXPECT_EQ(0, std::memcmp(before->Bits(), dest->Bits(), static_cast<size_t>(dest->Pitch()) * 130));
    before->Release();
    dest->Release();
}

// A sheet's pictures drawn cut to their boxes give the pixels of the whole pictures, at every level,
// for pictures with margins on all sides, none at all and nothing to draw, at the screen's edges and
// behind the upper layer; a divisor the boxes were not made for, or the primary, keeps the whole rect.
TEST_F(VehicleDrawTest, PictureBoxesDrawTheWholePicturesPixels) {
    // Five 60 x 30 pictures stacked, each with its own transparent margins.
    const int16_t starts[] = {0, 30, 60, 90, 120, 150};
    const RECT inner[] = {{7, 5, 41, 22}, {0, 0, 60, 30}, {0, 0, 0, 0}, {59, 29, 60, 30}, {13, 0, 14, 30}};
    LPDIRECTDRAWSURFACE source = Surface(60, 150, 7, 3);
    for (int i = 0; i < 5; ++i)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                const RECT& r = inner[i];
                uint8_t& px = source->Bits()[(starts[i] + y) * source->Pitch() + x];
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
                    px = 0;
                else if ((x == r.left || y == r.bottom - 1) && px == 0)
                    px = 5; // the box's own edges are drawn
            }
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, 60, 150};
    FileData* sheet = FileData::FileDataFromSurface(source, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, sheet->surfaces[2]);
    RECT* boxes = MakePictureBoxes(sheet, starts, 5, 60);
    ASSERT_NE(nullptr, boxes);
    const RECT screen{0, 0, 240, 130};
    const POINT places[] = {{30, 20}, {-25, -12}, {200, 110}, {150, 80}, {0, 0}};
    int cut = 0;
    for (int zoom = 0; zoom < 3; ++zoom)
        for (int divisor : {1 << zoom, zoom == 0 ? 2 : 1})
            for (int i = 0; i < 5; ++i)
                for (const POINT& at : places)
                    for (bool masked : {false, true}) {
                        const RECT rect{0, starts[i] / divisor, 60 / divisor, starts[i + 1] / divisor};
                        RECT box = rect;
                        int dx = at.x, dy = at.y;
                        LPDIRECTDRAWSURFACE want = Surface(240, 130, 5, 1000);
                        LPDIRECTDRAWSURFACE got = Surface(240, 130, 5, 1000);
                        CutToPictureBox(boxes, 5, zoom, divisor, i, got, &box, &dx, &dy);
                        const bool moved = box.left != rect.left || box.top != rect.top ||
                                           box.right != rect.right || box.bottom != rect.bottom;
                        EXPECT_TRUE(divisor == 1 << zoom || !moved);
                        cut += moved;
                        ScreenClipRect = screen;
                        BlitVehiclePicture(want, sheet->surfaces[zoom], rect, at.x, at.y, masked, 2, 9);
                        BlitVehiclePicture(got, sheet->surfaces[zoom], box, dx, dy, masked, 2, 9);
                        EXPECT_EQ(0, std::memcmp(want->Bits(), got->Bits(),
                                                 static_cast<size_t>(want->Pitch()) * 130))
                            << "level " << zoom << ", divisor " << divisor << ", picture " << i << " at "
                            << at.x << "," << at.y << (masked ? ", masked" : "");
                        want->Release();
                        got->Release();
                    }
    // The pictures with margins were cut at every level, at every place.
    EXPECT_GE(cut, 2 * 3 * 5 * 2);
    RECT rect{0, 0, 60, 30};
    int dx = 3, dy = 4;
    CutToPictureBox(boxes, 5, 0, 1, 0, PrimarySurface, &rect, &dx, &dy);
    EXPECT_EQ(60, rect.right);
    EXPECT_EQ(3, dx);
    delete[] boxes;
    delete sheet;
    source->Release();
}
