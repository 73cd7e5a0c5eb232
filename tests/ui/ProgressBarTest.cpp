/*
 * Checks how a progress bar turns a position into filled pixels on the back buffer, by counting
 * palette indexes inside a wide and a tall rectangle.
 */
#include "support/UiFixture.h"

#include "ui/AppWindow.h"
#include "ui/controls/ProgressBar.h"

using ProgressBarTest = UiTest;

TEST_F(ProgressBarTest, FillsFromTheLeftOrFromTheBottom) {
    AppWindow screen;
    const RECT flat{100, 100, 300, 120}, tall{400, 100, 420, 200};
    ProgressBar across(&flat, 50, nullptr);
    ProgressBar up(&tall, 3, nullptr);
    EXPECT_EQ(1u, across.horizontal);
    EXPECT_EQ(0u, up.horizontal);
    EXPECT_EQ(UiColorTable[1], static_cast<int>(across.foreColor));
    EXPECT_EQ(UiColorTable[7], static_cast<int>(across.backColor));
    const int fill = UiColorTable[1], empty = UiColorTable[7];
    EXPECT_EQ(200 * 20, Count(BackBuffer, flat, empty));

    // 10 of 50 over 200 pixels gives 40: columns 100 to 139 are filled.
    across.SetPos(10);
    EXPECT_EQ(40 * 20, Count(BackBuffer, flat, fill));
    EXPECT_EQ(fill, At(BackBuffer, 139, 119));
    EXPECT_EQ(empty, At(BackBuffer, 140, 100));

    // 1 of 3 over 100 pixels truncates to 33, counted up from the bottom: rows 167 to 199.
    up.SetPos(1);
    EXPECT_EQ(33 * 20, Count(BackBuffer, tall, fill));
    EXPECT_EQ(fill, At(BackBuffer, 400, 167));
    EXPECT_EQ(empty, At(BackBuffer, 400, 166));

    // Out of range or unchanged: nothing is drawn.
    FillSurface(BackBuffer, nullptr, 5);
    // The refused value is still returned; the position stays at 10.
    EXPECT_EQ(60, across.SetPos(60));
    across.SetPos(-1);
    across.SetPos(10);
    EXPECT_EQ(10, across.position);
    EXPECT_EQ(200 * 20, Count(BackBuffer, flat, 5));

    // A maximum of 0 is raised to 1, and -1 keeps a colour.
    across.SetRange(0, -1, -1);
    EXPECT_EQ(1, across.maximum);
    EXPECT_EQ(0, across.position);
    EXPECT_EQ(fill, static_cast<int>(across.foreColor));
    across.SetPos(1);
    EXPECT_EQ(200 * 20, Count(BackBuffer, flat, fill));
}
