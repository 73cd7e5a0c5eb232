#include "support/UiFixture.h"

#include "ui/AppWindow.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"

#include <filesystem>

using SampleScreenTest = UiTest;

// Draws a small screen the way a frame does (background, window tree, cursor) and keeps it as a
// picture under the test output folder for a person to look at.
TEST_F(SampleScreenTest, ASmallScreenDrawsItsWindowTreeAndCursor) {
    struct Title : AppWindow {
        Title() { surface = BackBuffer; }
    } screen;
    FillSurface(BackBuffer, nullptr, 7 * 16 + 3); // dark blue
    for (int y = 0; y < 600; y += 40)
        FillSurfaceRect(BackBuffer, 0, y, 800, y + 20, 7 * 16 + 4);

    struct Panel : SurfaceWindow {
        Panel() : SurfaceWindow(200, 120, 600, 480, 1, nullptr) {
            CreateSurface();
            SetLocked(1);
        }
        ~Panel() override { surface->Release(); }
        void Draw() override {
            FillSurfaceRect(surface, 0, 0, Width(), Height(), 15 * 16 + 5);
            FillSurfaceRect(surface, 3, 3, Width() - 3, Height() - 3, 14 * 16 + 12);
            SurfaceWindow::Draw();
        }
    } panel;
    panel.Draw();
    TextButton start(40, 30, 360, 70, "開始新城市", 12005, &panel);
    TextButton load(40, 80, 360, 120, "載入城市", 12006, &panel);
    TextButton options(40, 130, 190, 170, "選項", 12007, &panel);
    TextButton quit(210, 130, 360, 170, "離開", 12008, &panel);
    options.SetEnabled(0);
    TextLabel label(40, 190, 360, 290, 2, &panel);
    label.SetStyle(0 * 16 + 2, 0 * 16 + 15, 6, 0);
    label.Printf("人口 ~%dd%d~d 人，資金 ~%dd$%d~d。", 4 * 16 + 9, 12500, 3 * 16 + 13, 85000);
    label.SetText("\n~~ 按 Esc 回到標題 ~~ The quick brown fox jumps over the lazy dog.");
    const RECT barRect{40, 305, 360, 325};
    ProgressBar bar(&barRect, 100, &panel);
    bar.SetRange(100, 4 * 16 + 11, 0 * 16 + 4);
    bar.SetPos(64);

    // The cursor: a white arrow with a black edge, key 0 around it, and a tooltip.
    LPDIRECTDRAWSURFACE arrow = CreateOffscreenSurface(16, 24, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, arrow);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x <= y && x < 16; ++x)
            arrow->Bits()[y * arrow->Pitch() + x] = (x == 0 || x == y || y == 23 || x == 15) ? 1 : 15;
    HFONT tipFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 2, 0, 0, 0, "Times New Roman");
    TheCursor.SetCursor(arrow, nullptr, 0, 0);
    TheCursor.SetTipStyle(tipFont, 0 * 16 + 1, 3 * 16 + 15, 0 * 16 + 1, 4);
    load.SetCaption("讀取存檔的城市\nLoad a saved city");
    Mouse(WM_MOUSEMOVE, 300, 220); // over the second button: hover and tooltip

    // The frame: the panel keeps what its controls drew into its surface and blits it.
    screen.childList.RedrawAll();
    TheCursor.Draw();

    EXPECT_EQ(CaptionButton::Hover, load.state);
    EXPECT_NE(nullptr, TheCursor.tipSurface);
    EXPECT_EQ(15, At(BackBuffer, 301, 222));          // the arrow
    EXPECT_EQ(4 * 16 + 11, At(BackBuffer, 241, 430)); // the bar's fill

    const std::filesystem::path out = std::filesystem::path(ZV_TEST_OUTPUT_DIR) / "ui_sample.bmp";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_EQ(1, SaveSurfaceBmp(BackBuffer, out.string().c_str(), ScreenPalette));
    TheCursor.SetTip(nullptr);
    TheCursor.SetCursor(nullptr, nullptr, 0, 0);
    arrow->Release();
    DeleteObject(tipFont);
}
