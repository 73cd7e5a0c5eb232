// The zone marks of the generated town as the game screen draws them: a zoned block of each kind shows
// on grass and on bare soil at every zoom and in every rotation, its picture far in colour from the
// same ground unzoned and from the other kinds.
#include "support/GrownGame.h"
#include "support/PlayFolder.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class ZoneMarkGameTest : public GrownGameTest {
protected:
    void TearDown() override {
        MapView::SetRotation(0);
        MapView::SetZoomLevel(1);
        GrownGameTest::TearDown();
        delete MasterIFC;
        MasterIFC = nullptr;
    }

    // A 5 x 5 block of empty, level, unlayered, unzoned grass cells whose middle is (x, y), or false.
    static bool OpenBlock(int x, int y) {
        const MapView& v = TheMapView;
        const int h = v.Cell(x, y)->Height();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const _MapUnit* c = v.Cell(x + dx, y + dy);
                if (!c || c->unit != 0 || c->LayerValue() != 0 || c->Height() != h || c->TerrainKind() != 2 ||
                    c->LandUse() != 0)
                    return false;
            }
        return true;
    }

    // The colours of the cell's diamond, as drawn by a redraw of the cell's screen rectangle.
    static std::vector<PALETTEENTRY> Diamond(int x, int y) {
        MapView& v = TheMapView;
        POINT p{};
        v.CellToScreen(x, y, v.Cell(x, y)->Height(), &p, -1);
        const TileMetricsRecord& m = TileMetrics;
        const RECT dirty{p.x - m.width, p.y - m.half, p.x + 2 * m.width, p.y + 2 * m.half};
        v.Redraw(0, 0, &dirty, 0);
        PALETTEENTRY pal[256];
        ScreenPalette->GetEntries(0, 0, 256, pal);
        LPDIRECTDRAWSURFACE s = v.Lower();
        std::vector<PALETTEENTRY> out;
        for (int dy = 0; dy <= m.half; ++dy)
            for (int dx = 0; dx <= m.width; ++dx) {
                // Inside the diamond or on its edge.
                if (std::abs(2 * dx - m.width) * m.half + std::abs(2 * dy - m.half) * m.width >
                    m.width * m.half)
                    continue;
                const int sx = p.x + dx, sy = p.y + dy;
                if (sx < 0 || sy < 0 || sx >= ScreenWidth || sy >= ScreenHeight)
                    return {}; // off the screen: no picture
                out.push_back(pal[s->Bits()[sy * s->Pitch() + sx]]);
            }
        return out;
    }

    // The share of pixels at which two pictures of one diamond differ by a clear colour distance.
    static double Apart(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
        constexpr int kClear = 60; // in RGB units: far more than the neighbouring shades of a ramp
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int dr = a[i].peRed - b[i].peRed, dg = a[i].peGreen - b[i].peGreen,
                      db = a[i].peBlue - b[i].peBlue;
            n += dr * dr + dg * dg + db * db >= kClear * kClear;
        }
        return a.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(a.size());
    }
};

TEST_F(ZoneMarkGameTest, EachZoneKindStandsApartFromBareGroundAndTheOthersAtEveryZoomAndRotation) {
    PlayFolder play("zonemark");
    MasterIFC = new ImagePack("Master.ICF", "Collection");
    ScreenClipRect = ScreenFullRect = RECT{0, 0, ScreenWidth, ScreenHeight};
    Start(MainApp::kFromTemplate, 0x101, "Lakeside");
    ASSERT_EQ(1u, game->MapReady);
    ASSERT_EQ(1, ZoneMarkFlag); // the grid is on in a new city
    MapView& v = TheMapView;
    int cx = -1, cy = -1;
    for (int y = 4; y + 4 < v.height && cx < 0; ++y)
        for (int x = 4; x + 4 < v.width && cx < 0; ++x)
            if (OpenBlock(x, y))
                cx = x, cy = y;
    ASSERT_GE(cx, 0) << "no open grass in the town's map";
    // Land uses: none, residential, commercial, industrial, the reserved site.
    const int uses[5] = {0, 1, 2, 3, 9};
    for (int terrain : {2, 1}) { // the town's grass, then bare soil
        v.SetTerrainRect(terrain, cx - 2, cy - 2, cx + 2, cy + 2, 1);
        for (int zoom = 1; zoom <= 3; ++zoom)
            for (int rotation = 0; rotation < 4; ++rotation) {
                ASSERT_EQ(1, MapView::SetZoomLevel(zoom));
                MapView::SetRotation(rotation);
                POINT middle{};
                v.ScreenToCell(ScreenClipRect.right / 2, ScreenClipRect.bottom / 2, &middle);
                v.MoveViewCenter(cx - middle.x, cy - middle.y);
                std::vector<PALETTEENTRY> pictures[5];
                for (int k = 0; k < 5; ++k) {
                    // Zoning takes only unzoned land: the block is cleared first.
                    v.SetInfoRect(cx - 1, cy - 1, cx + 1, cy + 1, 0, 0);
                    v.SetInfoRect(cx - 1, cy - 1, cx + 1, cy + 1, uses[k], 0);
                    ASSERT_EQ(uses[k], v.Cell(cx, cy)->LandUse());
                    pictures[k] = Diamond(cx, cy);
                    ASSERT_FALSE(pictures[k].empty()) << "the block is off the screen";
                }
                v.SetInfoRect(cx - 1, cy - 1, cx + 1, cy + 1, 0, 0);
                const std::string where = "terrain " + std::to_string(terrain) + " zoom " +
                                          std::to_string(zoom) + " rotation " + std::to_string(rotation);
                // Each kind against bare ground and against every other kind: a fifth of the diamond at
                // least, about what a line along every edge and one inside it take.
                for (int a = 0; a < 5; ++a)
                    for (int b = a + 1; b < 5; ++b)
                        EXPECT_GE(Apart(pictures[a], pictures[b]), 0.2)
                            << "land uses " << uses[a] << " and " << uses[b] << ", " << where;
            }
    }
}

} // namespace
