/*
 * Checks how an image-map button turns the cursor position into a rectangle index, and how a
 * scroll list reads its row texts as pairs of numbers. The button test places the cursor, clicks
 * and compares the notice sent to the screen. The list test installs a recording view in the
 * global ScrollListKinds, which the list calls while drawing. The row parser is then tested alone
 * at the limits of 32-bit numbers.
 */
#include "support/ControlsFixture.h"

#include "platform/graphics/Cursor.h"
#include "ui/controls/ImageMapButton.h"
#include "ui/controls/ScrollList.h"

using ImageMapButtonTest = ControlsTest;

TEST_F(ImageMapButtonTest, AClickReportsTheLastHotRectangleUnderTheCursor) {
    // Four numbers per rectangle: left, top, right and bottom, relative to the button. Rectangle 0
    // covers the whole button, and its height of 20 puts the bottom at 100 + 20.
    const int32_t rects[] = {0, 0, 100, 20, 0, 0, 50, 20, 50, 0, 100, 20, 90, 0, 100, 5};
    ImageMapButton button(200, 100, nullptr, rects, 3, 2, 91, screen.get());
    EXPECT_EQ(200, button.left);
    EXPECT_EQ(120, button.bottom);
    struct Case {
        int x, y, index;
    };
    // Right and bottom edges lie outside: x = 50 misses rectangle 1 and hits 2, while x = 100 or y
    // = 20 hits nothing. A miss still sends a notice, with index -1.
    const Case cases[] = {{10, 5, 1}, {60, 5, 2}, {50, 19, 2}, {100, 5, -1}, {10, 20, -1}};
    for (const Case& c : cases) {
        TheCursor.SetPos(200 + c.x, 100 + c.y);
        button.OnClick();
        EXPECT_EQ((std::vector<Notice>{{1024, 91, c.index}}), Notices()) << c.x << "," << c.y;
    }
    // Rectangle 0 answers only where no later rectangle lies.
    ImageMapButton four(200, 200, nullptr, rects, 4, 2, 92, screen.get());
    EXPECT_EQ(3, four.HitIndex(95, 2));
    const int32_t holes[] = {0, 0, 100, 20, 0, 0, 40, 20};
    ImageMapButton partial(200, 300, nullptr, holes, 2, 2, 93, screen.get());
    EXPECT_EQ(0, partial.HitIndex(70, 10));
}

namespace {
// Kinds as the transport tables will give them: road kind 5 and train kind 1 exist.
struct Kinds : VehicleKindView {
    int32_t DrawIcon(LPDIRECTDRAWSURFACE surface, int32_t family, int32_t index, int32_t x,
                     int32_t y) override {
        drawn.push_back({family, index});
        FillSurfaceRect(surface, x, y, x + 8, y + 8, 40);
        return x + (family == 2 ? 10 : 30);
    }
    // Knows only (2, 5) and index 1 of the other families; for the rest it leaves out untouched.
    bool Figures(int32_t family, int32_t index, uint16_t out[3]) override {
        if (!((family == 2 && index == 5) || (family != 2 && index == 1)))
            return false;
        out[0] = family == 2 ? 4000 : 14000;
        out[1] = family == 2 ? 50 : 100;
        out[2] = family == 2 ? 3 : 10;
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> drawn;
};
} // namespace

TEST_F(ImageMapButtonTest, ScrollListRowsNameAKindByFamilyAndIndex) {
    Kinds kinds;
    // The global points at a local, so it is cleared before kinds goes away; the inner block
    // destroys the list first.
    ScrollListKinds = &kinds;
    const int32_t style[20] = {0, 0, 10, 20, 10, 0, 20, 16, 20, 0, 30, 16, 30, 0, 40, 48, 40, 0, 50, 48};
    {
        ScrollList list(10, 10, 210, 130, 30, 16, nullptr, style, 95, screen.get());
        list.AddString("2 5", 0);
        list.AddString("0 1", 0);
        // Only this call asks for drawing; had the earlier ones drawn too, {2, 5} would be
        // recorded more than once. The junk row does not parse and adds no pair.
        list.AddString("junk", 1);
        EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{2, 5}, {0, 1}}), kinds.drawn);
        EXPECT_EQ(40, Pixel(13, 13));
        EXPECT_EQ(40, Pixel(13, 43));
        EXPECT_EQ(UiColorTable[1], Pixel(100, 12)); // row 0 selected
    }
    ScrollListKinds = nullptr;
}

TEST(ScrollListRow, TwoNumbersWithin32BitsOrNone) {
    struct Case {
        const char* text;
        bool ok;
        int32_t family, index;
    };
    const Case cases[] = {
        {"2 5", true, 2, 5},
        {"  -3\t7 tail", true, -3, 7},
        {"2147483647 -2147483648", true, INT32_MAX, INT32_MIN},
        {"2147483648 1", false, 0, 0},  // would wrap to a negative family
        {"1 -2147483649", false, 0, 0}, // would wrap to a large index
        {"99999999999999999999 1", false, 0, 0},
        {"7", false, 0, 0},
        {"", false, 0, 0},
        {"x 1", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t family = -99, index = -99;
        EXPECT_EQ(c.ok, ScrollList::ParseRow(c.text, &family, &index)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.family, family) << c.text;
            EXPECT_EQ(c.index, index) << c.text;
        }
    }
    EXPECT_FALSE(ScrollList::ParseRow(nullptr, nullptr, nullptr));
}
