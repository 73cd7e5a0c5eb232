/*
 * Checks how the shared TheCursor draws its picture and its text tip, saves and restores its
 * state, and shows a control's caption. Since TheCursor is global, the fixture gives it a known
 * picture surface and tip style before each test and clears the tip and picture afterwards.
 * Drawing tests fill the back buffer with colour 3 first, so untouched pixels can be told from
 * drawn ones. Expected tip sizes are measured with the cursor's own font instead of being fixed
 * numbers.
 */
#include "support/UiFixture.h"

#include "platform/graphics/Draw.h"
#include "ui/AppWindow.h"

#include <cstring>

namespace {

class CursorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 20 x 20 picture: index x + 20 y + 1 at (x, y), so every pixel tells where it came from.
        picture = CreateOffscreenSurface(20, 20, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(nullptr, picture);
        // The remainder keeps the index between 1 and 255, so 0 never appears. Values repeat after
        // 255 pixels: (15, 12) gives 255 % 255 + 1 = 1, the same as (0, 0).
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                picture->Bits()[y * picture->Pitch() + x] = static_cast<uint8_t>((x + 20 * y) % 255 + 1);
        tipFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 2, 0, 0, 0, "Times New Roman");
        // Text colour 237, background 255, border 236 and a margin of 4, the values the tip test
        // looks for.
        TheCursor.SetTipStyle(tipFont, 237, 255, 236, 4);
    }
    void TearDown() override {
        // The cursor lets go of its tip and picture before the surface is released and the font
        // deleted, because TheCursor lives on after the test.
        TheCursor.SetTip(nullptr);
        TheCursor.SetCursor(nullptr, nullptr, 0, 0);
        picture->Release();
        DeleteObject(tipFont);
        UiTest::TearDown();
    }
    // The length is in bytes, as the ANSI text call expects, so a Chinese character counts as two.
    // If no device context can be had the size stays zero, and the caller's width comparison
    // fails.
    static SIZE Extent(const char* text) {
        HDC dc = nullptr;
        SIZE s{0, 0};
        if (SUCCEEDED(BackBuffer->GetDC(&dc))) {
            SelectObject(dc, TheCursor.font);
            GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &s);
            BackBuffer->ReleaseDC(dc);
        }
        return s;
    }
    static int P(int x, int y) { return (x + 20 * y) % 255 + 1; }
    LPDIRECTDRAWSURFACE picture = nullptr;
    HFONT tipFont = nullptr;
};

} // namespace

TEST_F(CursorTest, ThePictureHangsFromItsHotSpotAndIsClippedAtTheEdges) {
    TheCursor.SetCursor(picture, nullptr, 12, 1);
    FillSurface(BackBuffer, nullptr, 3);
    TheCursor.SetPos(0, 0);
    TheCursor.Draw();
    // With the hot spot (12, 1) at the screen's corner, the picture starts at (-12, -1). Columns
    // 12 to 19 and rows 1 to 19 remain visible, so x = 8 and y = 19 keep the fill.
    EXPECT_EQ(P(12, 1), At(BackBuffer, 0, 0));
    EXPECT_EQ(P(19, 19), At(BackBuffer, 7, 18));
    EXPECT_EQ(3, At(BackBuffer, 8, 0));
    EXPECT_EQ(3, At(BackBuffer, 0, 19));
    // At the far corner only the part on the screen is copied.
    TheCursor.SetPos(799, 599);
    TheCursor.Draw();
    // The picture now starts at (787, 598), which leaves room for 13 columns and 2 rows.
    EXPECT_EQ(P(0, 0), At(BackBuffer, 787, 598));
    EXPECT_EQ(P(12, 1), At(BackBuffer, 799, 599));
    // A saved state comes back whole.
    CursorState saved;
    TheCursor.SaveState(&saved);
    RECT part{0, 0, 10, 10};
    TheCursor.SetCursor(picture, &part, 0, 0);
    TheCursor.RestoreState(saved);
    EXPECT_EQ(12, TheCursor.hotX);
    EXPECT_EQ(20, TheCursor.source.right);
}

TEST_F(CursorTest, ATwoLineTipHasABorderAndMarginsAndFlipsAtTheEdges) {
    const SIZE wide = Extent("新城市 New city"), narrow = Extent("ok");
    ASSERT_GT(wide.cx, narrow.cx);
    TheCursor.SetTip("新城市 New city\nok");
    ASSERT_NE(nullptr, TheCursor.tipSurface);
    // The widest line sets the width. Each line adds 2 pixels to its text height, and the margin
    // of 4 on both sides adds 8 in each direction.
    const int w = wide.cx + 8, h = 2 * (wide.cy + 2) + 8;
    EXPECT_EQ(w, TheCursor.tipSurface->Width());
    EXPECT_EQ(h, TheCursor.tipSurface->Height());
    EXPECT_EQ(236, At(TheCursor.tipSurface, 0, 0));
    EXPECT_EQ(236, At(TheCursor.tipSurface, w - 1, h - 1));
    EXPECT_EQ(255, At(TheCursor.tipSurface, 1, 1));
    EXPECT_EQ(255, At(TheCursor.tipSurface, w - 2, h - 2));
    EXPECT_GT(Count(TheCursor.tipSurface, RECT{4, 4, w - 4, h - 4}, 237), 0); // the text
    EXPECT_EQ(0, Count(TheCursor.tipSurface, RECT{1, 1, w - 1, 4}, 237));

    struct {
        int x, y, left, top;
    } cases[] = {
        {100, 100, 120, 130},
        {790, 100, 790 - w - 5, 130}, // right edge
        {100, 590, 120, 590 - h - 5}, // bottom edge
        {795, 595, 795 - w - 5, 595 - h - 5},
    };
    // The tip normally sits 20 right of and 30 below the mouse. An axis on which it would leave
    // the screen flips by itself, ending 5 pixels before the mouse. The pixels are read as well,
    // to show that Draw uses the position TipPosition reports.
    for (auto c : cases) {
        TheCursor.SetPos(c.x, c.y);
        int32_t l = 0, t = 0;
        ASSERT_TRUE(TheCursor.TipPosition(&l, &t));
        EXPECT_EQ(c.left, l) << c.x;
        EXPECT_EQ(c.top, t) << c.y;
        FillSurface(BackBuffer, nullptr, 3);
        TheCursor.Draw();
        EXPECT_EQ(236, At(BackBuffer, c.left, c.top));
        EXPECT_EQ(255, At(BackBuffer, c.left + 1, c.top + 1));
    }
}

TEST_F(CursorTest, NoTipForNoTextOrWhileTipsAreOff) {
    TheCursor.SetTip("");
    EXPECT_EQ(nullptr, TheCursor.tipSurface);
    TheCursor.SetTip("tip");
    EXPECT_NE(nullptr, TheCursor.tipSurface);
    TheCursor.EnableTip(0); // also removes the one shown
    EXPECT_EQ(nullptr, TheCursor.tipSurface);
    TheCursor.SetTip("tip");
    EXPECT_EQ(nullptr, TheCursor.tipSurface);
    TheCursor.EnableTip(1);
    TheCursor.SetTip(nullptr);
    EXPECT_EQ(nullptr, TheCursor.tipSurface);
}

TEST_F(CursorTest, ControlsShowTheirCaptionWhileTheMouseIsOverThem) {
    // Made first because the control has no parent and joins the current screen. It is deleted
    // before the control's destructor runs, so the control must cope with its window going first.
    AppWindow* screen = new AppWindow;
    Journal j;
    SpyControl c(j, "c", 100, 100, 150, 150, nullptr);
    c.SetCaption("說明");
    Mouse(WM_MOUSEMOVE, 120, 120);
    EXPECT_NE(nullptr, TheCursor.tipSurface);
    EXPECT_EQ(120, TheCursor.X());
    Mouse(WM_MOUSEMOVE, 300, 300);
    EXPECT_EQ(nullptr, TheCursor.tipSurface);
    delete screen;
}
