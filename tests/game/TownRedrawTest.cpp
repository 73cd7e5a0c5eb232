// The map redraw of the generated town as the game screen draws it (its ways, buildings and zone marks
// from the generated pictures): after edge scrolls in every direction, at every zoom and in every
// rotation, the picture that repainted only its exposed strips equals a whole redraw byte for byte.
#include "support/GrownGame.h"
#include "support/PlayFolder.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

class TownRedrawTest : public GrownGameTest {
protected:
    void TearDown() override {
        GrownGameTest::TearDown();
        delete MasterIFC;
        MasterIFC = nullptr;
    }
    // The screen's pixels of a map surface: the upper layer's column past the screen's right edge is
    // filled by a whole redraw only, and nothing shows it.
    static std::vector<uint8_t> Pixels(LPDIRECTDRAWSURFACE s) {
        int w = 0, h = 0;
        GetSurfaceSize(s, &w, &h);
        w = std::min<int>(w, ScreenClipRect.right);
        std::vector<uint8_t> out;
        for (int y = 0; y < h; ++y)
            out.insert(out.end(), s->Bits() + y * s->Pitch(), s->Bits() + y * s->Pitch() + w);
        return out;
    }
    // The view on the middle of the town's units, so that buildings and ways fill the screen.
    static void CentreOnTheTown() {
        MapView& v = TheMapView;
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if (v.GetCode(x, y, nullptr) == 3)
                    sx += x, sy += y, ++n;
        ASSERT_GT(n, 100);
        POINT middle{};
        v.ScreenToCell(ScreenClipRect.right / 2, ScreenClipRect.bottom / 2, &middle);
        v.MoveViewCenter(static_cast<int>(sx / n) - middle.x, static_cast<int>(sy / n) - middle.y);
    }
};

TEST_F(TownRedrawTest, EveryScrollStepEqualsAWholeRedrawInEveryZoomAndRotation) {
    PlayFolder play("townredraw");
    // The pictures the game screen loads its sprites from.
    MasterIFC = new ImagePack("Master.ICF", "Collection");
    ScreenClipRect = ScreenFullRect = RECT{0, 0, ScreenWidth, ScreenHeight};
    Start(MainApp::kFromTemplate, 0x101, "Rivermouth");
    ASSERT_EQ(1u, game->MapReady);
    ZoneMarkFlag = 1;
    MapView& v = TheMapView;
    for (int zoom = 1; zoom <= 3; ++zoom)
        for (int rotation = 0; rotation < 4; ++rotation) {
            ASSERT_EQ(1, MapView::SetZoomLevel(zoom));
            MapView::SetRotation(rotation);
            CentreOnTheTown();
            ASSERT_EQ(1, v.Redraw(0, 0, nullptr, 0));
            // The whole redraw shows the town's pictures, not bare ground.
            const std::vector<uint8_t> first = Pixels(v.Lower());
            ASSERT_GT(std::set<uint8_t>(first.begin(), first.end()).size(), 40u) << zoom << "/" << rotation;
            for (int direction = 1; direction <= 8; ++direction) {
                v.EdgeScroll(direction, 1 + direction % 2);
                const POINT pending = PendingScroll;
                ASSERT_EQ(1, v.Redraw(pending.x, pending.y, nullptr, 0));
                const std::vector<uint8_t> lower = Pixels(v.Lower()), upper = Pixels(v.Upper());
                ASSERT_EQ(1, v.Redraw(0, 0, nullptr, 0));
                const std::vector<uint8_t> wholeLower = Pixels(v.Lower()), wholeUpper = Pixels(v.Upper());
                size_t differ = 0;
                for (size_t i = 0; i < lower.size(); ++i)
                    differ += lower[i] != wholeLower[i];
                for (size_t i = 0; i < upper.size(); ++i)
                    differ += upper[i] != wholeUpper[i];
                EXPECT_EQ(0u, differ)
                    << "zoom " << zoom << " rotation " << rotation << " direction " << direction;
            }
        }
    MapView::SetRotation(0);
    MapView::SetZoomLevel(1);
}

} // namespace
