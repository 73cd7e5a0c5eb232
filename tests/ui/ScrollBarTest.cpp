/*
 * Drives scroll bars through direct calls and simulated mouse messages, and checks the position
 * together with the notices that come out. The main behaviour test runs over a table of looks,
 * each built at the same place with the same length and id, so one set of clicks suits them all.
 * Notices() empties what it returns, so a check sees just what happened since the previous call.
 */
#include "support/ControlsFixture.h"

#include "ui/controls/ScrollBar.h"

#include <functional>
#include <memory>

using ScrollBarTest = ControlsTest;

namespace {

// A vertical skin: track 10 x 20, thumb 10 x 16, arrows 10 x 12 (four stacked pictures each).
const int32_t kStyle[28] = {0,  0,  10, 20, 10, 0,  20, 16, 20, 0,  30, 16, 30, 0,
                            40, 48, 40, 0,  50, 48, 10, 6,  20, 10, 20, 6,  30, 10};

struct Look {
    const char* name;
    std::function<std::unique_ptr<ScrollBar>(Control*, LPDIRECTDRAWSURFACE)> make;
};

const Look kLooks[] = {
    {"arrow",
     [](Control* parent, LPDIRECTDRAWSURFACE) {
         RECT r{300, 100, 315, 300};
         return std::unique_ptr<ScrollBar>(new ArrowScrollBar(&r, 51, parent));
     }},
    {"skinned",
     [](Control* parent, LPDIRECTDRAWSURFACE skin) {
         return std::unique_ptr<ScrollBar>(new SkinnedScrollBar(300, 100, 200, skin, kStyle, 51, parent));
     }},
    {"skinned, stretched thumb",
     [](Control* parent, LPDIRECTDRAWSURFACE skin) {
         return std::unique_ptr<ScrollBar>(new SkinnedScrollBarEx(300, 100, 200, skin, kStyle, 51, parent));
     }},
};

// Asks the thumb for its screen origin because mouse messages use screen coordinates, while the
// thumb's own top is relative to the bar.
int32_t ThumbCentreY(ScrollBar& bar) {
    int32_t x = 0, y = 0;
    bar.thumb->GetScreenOrigin(&x, &y);
    return y + bar.thumb->Height() / 2;
}

} // namespace

TEST_F(ScrollBarTest, RangesAndPositionsAreKeptInOrder) {
    RECT r{0, 0, 15, 200};
    ScrollBar bar(&r, 50, screen.get());
    EXPECT_EQ(1, bar.vertical);
    // Reversed ends are swapped, and a page or step of 0 is raised to 1.
    bar.SetRange(10, 0, 0, 0);
    EXPECT_EQ(0, bar.min);
    EXPECT_EQ(10, bar.max);
    EXPECT_EQ(1, bar.page);
    EXPECT_EQ(1, bar.step);
    bar.SetRange(0, 50, 5, 1);
    bar.SetPos(60, 1);
    EXPECT_EQ(50, bar.GetPos());
    bar.SetPos(60, 1);
    bar.SetPos(-5, 0);
    EXPECT_EQ(0, bar.GetPos());
    // Only the first SetPos(60, 1) notifies: the second changes nothing and the last passes 0 for
    // the notify flag. The 50 here is the bar's id, not its position.
    EXPECT_EQ((std::vector<Notice>{{1024, 50, 0}}), Notices());
    bar.SetPos(30, 1);
    bar.SetRange(0, 20, 5, 1); // the position follows the range
    EXPECT_EQ(20, bar.GetPos());
}

TEST_F(ScrollBarTest, AnArrowBarTooShortForTwoButtonsSplitsIt) {
    RECT r{0, 0, 15, 20};
    ArrowScrollBar bar(&r, 52, screen.get());
    // The 20 pixels of height are halved, so the buttons meet at 10 without overlapping.
    EXPECT_EQ(10, bar.firstButton->Height());
    EXPECT_EQ(10, bar.secondButton->Height());
    EXPECT_EQ(10, bar.secondButton->top);
}

TEST_F(ScrollBarTest, PageClicksAndDragsStayInRangeInEveryLook) {
    LPDIRECTDRAWSURFACE skin = CreateOffscreenSurface(50, 48, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, skin);
    FillSurface(skin, nullptr, 40);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        std::unique_ptr<ScrollBar> bar = look.make(screen.get(), skin);
        bar->SetRange(0, 50, 5, 1);
        // A click on the track below the thumb moves a page down.
        Click(305, 270);
        EXPECT_EQ(5, bar->GetPos());
        EXPECT_EQ((std::vector<Notice>{{1024, 51, 0}}), Notices());
        // The bar starts at y 100, so this point lies 3 pixels above the thumb, on the track, and
        // pages back from 5 to 0.
        Click(305, bar->thumb->top + 100 - 3);
        EXPECT_EQ(0, bar->GetPos());
        Notices();

        // Dragging the thumb reports every change with lParam 1 and never leaves the range.
        int32_t y = ThumbCentreY(*bar);
        // The press must land on the thumb; on the track it would page instead of starting a drag.
        Mouse(WM_LBUTTONDOWN, 305, y);
        ASSERT_EQ(1, bar->dragging);
        Mouse(WM_MOUSEMOVE, 305, y + 40);
        int32_t dragged = bar->GetPos();
        EXPECT_GT(dragged, 0);
        Mouse(WM_MOUSEMOVE, 305, y + 5000);
        EXPECT_EQ(50, bar->GetPos());
        Mouse(WM_MOUSEMOVE, 305, 0); // mouse positions are unsigned
        EXPECT_EQ(0, bar->GetPos());
        Mouse(WM_LBUTTONUP, 305, y);
        EXPECT_EQ(0, bar->dragging);
        std::vector<Notice> seen = Notices();
        // One notice for each of the three moves that changed the position; the press and the
        // release add none.
        ASSERT_EQ(3u, seen.size());
        for (const Notice& n : seen)
            EXPECT_EQ(1, n.value);

        // The arrows step; a range longer than the bar has pixels, or none at all, never divides by 0;
        // a short range stretches the thumb of the last look.
        bar->OnCommand(ScrollBar::kSecondButtonId, 10003);
        EXPECT_EQ(1, bar->GetPos());
        for (int32_t max : {0, 5, 100000}) {
            bar->SetRange(0, max, 1, 1);
            // The thumb's place and size depend on the range, so its centre is measured again
            // after SetRange.
            y = ThumbCentreY(*bar);
            // Starts the drag through the thumb's command directly, without a mouse press.
            bar->OnCommand(ScrollBar::kThumbId, 10001);
            bar->OnMouseMove(305, y + 30, 0);
            bar->OnMouseMove(305, y + 3000, 0);
            bar->OnLButtonUp(305, y, 0);
            EXPECT_GE(bar->GetPos(), 0);
            EXPECT_LE(bar->GetPos(), max);
        }
        // The bar must go before the next look is built on the same spot; the notices left over
        // from the loop above are then discarded.
        bar.reset();
        Notices();
    }
    skin->Release();
}

// The offset is divided by the third argument and added to the start: 7 + 10 / 2 = 12, and 7 +
// (-11 / 2) = 7 - 5 = 2. A divisor of 0 or below returns the start unchanged.
TEST(ScrollBarMaths, DragPositionNeverDividesByZero) {
    EXPECT_EQ(7, ScrollBar::DragPosition(7, 100, 0));
    EXPECT_EQ(7, ScrollBar::DragPosition(7, 100, -2));
    EXPECT_EQ(12, ScrollBar::DragPosition(7, 10, 2));
    EXPECT_EQ(2, ScrollBar::DragPosition(7, -11, 2)); // truncated toward the start
}
