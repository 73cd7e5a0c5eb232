#include "ControlsFixture.h"

#include "platform/Cursor.h"
#include "ui/ImageMapButton.h"

using ImageMapButtonTest = ControlsTest;

TEST_F(ImageMapButtonTest, AClickReportsTheLastHotRectangleUnderTheCursor) {
    const int32_t rects[] = {0, 0, 100, 20, 0, 0, 50, 20, 50, 0, 100, 20, 90, 0, 100, 5};
    ImageMapButton button(200, 100, nullptr, rects, 3, 2, 91, screen.get());
    EXPECT_EQ(200, button.left);
    EXPECT_EQ(120, button.bottom);
    struct Case {
        int x, y, index;
    };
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
