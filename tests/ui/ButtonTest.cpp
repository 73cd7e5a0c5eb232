/*
 * Drives text, bitmap and animated buttons through simulated mouse input or direct handler calls,
 * then checks their state, the pixels they leave on the back buffer and the command their parent
 * receives. A click travels in two stages: the release queues a record in TheMsgPool, and the
 * parent's OnCommand runs only once DeliverAll empties the queue. Tests that expect a command
 * therefore deliver first and read the journal after. Each test builds its Owner before its
 * buttons, since they take its address as their parent.
 */
#include "support/UiFixture.h"

#include "host/Charset.h"
#include "host/Gdi.h"
#include "ui/AppWindow.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/TextButton.h"

#include <cstring>

using ButtonTest = UiTest;

namespace {

// Stands in for the buttons' parent window. Its surface is the back buffer, so what the buttons
// draw can be read there with At and Count. Returning 1 from OnCommand ends the command here after
// it is logged.
struct Owner : AppWindow {
    explicit Owner(Journal& jj) : j(jj) { surface = BackBuffer; }
    int OnCommand(WORD i, LPARAM v) override {
        j.Add("command " + std::to_string(i) + " " + std::to_string(v));
        return 1;
    }
    Journal& j;
};

} // namespace

TEST_F(ButtonTest, PressAndReleaseSendOneClickLater) {
    Journal j;
    Owner owner(j);
    TextButton button(100, 100, 200, 130, "確定", 12005, &owner);
    EXPECT_STREQ("確定", button.text);
    Mouse(WM_MOUSEMOVE, 150, 110);
    EXPECT_EQ(CaptionButton::Hover, button.state);
    Mouse(WM_LBUTTONDOWN, 150, 110);
    EXPECT_EQ(CaptionButton::Pressed, button.state);
    Mouse(WM_LBUTTONUP, 150, 110);
    // The mouse is still over the button, so a release falls back to Hover; Normal comes only when
    // the mouse moves away.
    EXPECT_EQ(CaptionButton::Hover, button.state);
    EXPECT_TRUE(j.lines.empty()); // deferred
    EXPECT_EQ(1u, TheMsgPool.GetPendingCount());
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"command 12005 10003"}), j.Take());
    Mouse(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(CaptionButton::Normal, button.state);
}

TEST_F(ButtonTest, ADisabledButtonLetsTheWindowBelowTakeTheMouse) {
    Journal j;
    Owner owner(j);
    SpyControl under(j, "under", 0, 0, 400, 400, &owner);
    TextButton button(100, 100, 200, 130, "停用", 7, &owner);
    // A disabled button refuses the mouse by returning 0 from its handlers, which lets the search
    // go on to the control that covers the same point. All three events must then reach "under",
    // and the button must queue no command of its own.
    button.SetEnabled(0);
    Mouse(WM_MOUSEMOVE, 150, 110);
    Mouse(WM_LBUTTONDOWN, 150, 110);
    Mouse(WM_LBUTTONUP, 150, 110);
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"under move 150,110", "under enter", "under down 150,110",
                                        "under up 150,110"}),
              j.Take());
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
    EXPECT_EQ(0, button.OnMouseMove(150, 110, 0));
}

TEST_F(ButtonTest, AButtonThatIsItsOwnParentPostsNothing) {
    Journal j;
    Owner owner(j);
    TextButton button(0, 0, 50, 20, "a", 1, nullptr);
    // The parent can be set to the button itself only after construction, because its address is
    // needed. A release then has nobody else to tell, so the queue must stay empty.
    button.parent = &button;
    button.OnLButtonDown(5, 5, 0);
    button.OnLButtonUp(5, 5, 0);
    EXPECT_EQ(0u, TheMsgPool.GetPendingCount());
}

TEST_F(ButtonTest, TextsAreCutToTheBufferWithoutSplittingACharacter) {
    Journal j;
    Owner owner(j);
    TextButton button(0, 0, 50, 20, nullptr, 1, &owner);
    button.Hide();
    std::string longText = "x";
    for (int i = 0; i < 40; ++i)
        longText += "城";
    // The second argument decides whether the button is shown as well: 1 brings the hidden button
    // back, which the next check relies on.
    button.SetText(longText.c_str(), 1);
    EXPECT_EQ(1, button.IsVisible());
    // 1 + 31 characters of two bytes fit in 63 bytes; the 32nd would be cut in half.
    EXPECT_EQ(63u, std::strlen(button.text));
    // Skipping the "x" leaves two-byte characters only. 31 of them take 62 bytes, and the 63rd
    // byte stays unused because it would hold half a character. The last one kept starts at offset
    // 60, so that byte must be a lead byte.
    button.SetText(longText.c_str() + 1, 0);
    EXPECT_EQ(62u, std::strlen(button.text));
    EXPECT_TRUE(host::IsBig5Lead(static_cast<unsigned char>(button.text[60])));
    button.SetText(nullptr, 0); // keeps the text
    EXPECT_EQ(62u, std::strlen(button.text));
}

TEST_F(ButtonTest, TheBevelTurnsInwardWhilePressed) {
    Journal j;
    Owner owner(j);
    TextButton button(100, 100, 200, 140, "選項", 3, &owner);
    PALETTEENTRY entries[256];
    ASSERT_EQ(DD_OK, ScreenPalette->GetEntries(0, 0, 256, entries));
    // The screen is palettized, so a colour can be compared with a pixel only after it is turned
    // into the index of the closest palette entry.
    auto nearest = [&](COLORREF c) { return static_cast<int>(host::NearestPaletteIndex(entries, c)); };
    const int light = nearest(TextButton::kLight), dark = nearest(TextButton::kDark);
    // If both bevel colours fell on the same index, the swap checked below could not be seen.
    ASSERT_NE(light, dark);
    // The right side is exclusive: a button from 100 to 200 has its edge columns at 100 and 199.
    EXPECT_EQ(light, At(BackBuffer, 100, 120));
    EXPECT_EQ(dark, At(BackBuffer, 199, 120));
    EXPECT_EQ(nearest(TextButton::kFace), At(BackBuffer, 110, 105)); // the normal fill
    button.OnPressDown();
    EXPECT_EQ(dark, At(BackBuffer, 100, 120));
    EXPECT_EQ(light, At(BackBuffer, 199, 120));
    // The caption is drawn in interface colour 0 inside the button.
    EXPECT_GT(Count(BackBuffer, RECT{102, 102, 198, 138}, UiColorTable[0]), 20);
    button.Hide();
    EXPECT_EQ(static_cast<int>(button.backColor), At(BackBuffer, 150, 120));
}

// The scroll bars' buttons carry an arrow: a triangle in the caption colour, widest at its base and
// pointing the way it was asked to.
TEST_F(ButtonTest, ArrowGlyphPointsItsWay) {
    Journal j;
    Owner owner(j);
    const int ink = UiColorTable[0];
    struct Case {
        TextButton::Glyph glyph;
        bool vertical, tipFirst; // tip at the top / left
    };
    for (const Case& k :
         {Case{TextButton::Glyph::Up, true, true}, Case{TextButton::Glyph::Down, true, false},
          Case{TextButton::Glyph::Left, false, true}, Case{TextButton::Glyph::Right, false, false}}) {
        TextButton button(100, 100, 140, 140, "", 3, &owner);
        button.glyph = k.glyph;
        button.Draw();
        // Ink across each row (vertical arrows) or column (horizontal ones) of the button's middle.
        std::vector<int> runs;
        // The scan stays inside the bevel, and the empty caption adds no ink, so the runs hold the
        // arrow's lines alone, with its tip at one end and its base at the other. For Up the first
        // run is the single tip pixel and the last is the wide base; for Down the order is
        // reversed.
        for (int i = 104; i < 136; ++i) {
            const RECT line = k.vertical ? RECT{102, i, 138, i + 1} : RECT{i, 102, i + 1, 138};
            const int n = Count(BackBuffer, line, ink);
            if (n > 0)
                runs.push_back(n);
        }
        ASSERT_GE(runs.size(), 3u) << static_cast<int>(k.glyph);
        EXPECT_EQ(1, k.tipFirst ? runs.front() : runs.back()) << static_cast<int>(k.glyph);
        EXPECT_GT(k.tipFirst ? runs.back() : runs.front(), 4) << static_cast<int>(k.glyph);
        button.Hide();
    }
}

TEST_F(ButtonTest, BitmapButtonPicksItsPictureByState) {
    Journal j;
    Owner owner(j);
    LPDIRECTDRAWSURFACE pictures = CreateOffscreenSurface(40, 100, 0, DDSCAPS_SYSTEMMEMORY);
    for (int i = 0; i < 4; ++i)
        FillSurfaceRect(pictures, 0, i * 25, 40, (i + 1) * 25, 40 + i);
    // The picture's size comes from the strip: 40 wide, and 100 / 4 = 25 high. Picture n starts at
    // row 25 n and is filled with colour 40 + n, so the colour on screen names the picture: 0 for
    // normal, 2 for disabled, 3 for hover.
    BitmapButton button(300, 200, pictures, nullptr, 0x102, 5, &owner);
    EXPECT_EQ(40, button.Width());
    EXPECT_EQ(25, button.Height());
    EXPECT_EQ(40, At(BackBuffer, 310, 210));
    button.SetEnabled(0);
    EXPECT_EQ(50, button.PictureRect().top);
    EXPECT_EQ(42, At(BackBuffer, 310, 210));
    button.SetEnabled(1);
    button.OnMouseEnter();
    EXPECT_EQ(43, At(BackBuffer, 310, 210));
    button.Hide();
    pictures->Release();
}

TEST_F(ButtonTest, AnAnimatedButtonTakesNoClickWhileItsAnimationRuns) {
    Journal j;
    Owner owner(j);
    FrameStrip strip(14, 60, 20);
    AnimButton button(100, 100, &strip, 30, 12006, &owner);
    // Moving onto the button starts the animation and sets busy. Until busy is cleared, a press
    // and release are dropped, not kept for later.
    Mouse(WM_MOUSEMOVE, 110, 110);
    EXPECT_EQ(1, button.busy);
    EXPECT_EQ(1, button.animator->IsRunning());
    Mouse(WM_LBUTTONDOWN, 110, 110);
    Mouse(WM_LBUTTONUP, 110, 110);
    DeliverAll();
    EXPECT_TRUE(j.Take().empty());
    for (int i = 0; i < 14; ++i)
        Step(34);
    EXPECT_EQ(0, button.busy); // the animator's end notice
    EXPECT_EQ(13, button.animator->currentFrame);
    Mouse(WM_LBUTTONDOWN, 110, 110);
    Mouse(WM_LBUTTONUP, 110, 110);
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"command 12006 10003"}), j.Take());
    // Leaving plays it back to the first frame.
    Mouse(WM_MOUSEMOVE, 500, 500);
    for (int i = 0; i < 14; ++i)
        Step(34);
    EXPECT_EQ(0, button.animator->currentFrame);
    EXPECT_EQ(0, button.busy);
    // Once stopped this way, the button no longer starts its animation when the mouse enters.
    button.StopAnimation();
    Mouse(WM_MOUSEMOVE, 110, 110);
    EXPECT_EQ(0, button.animator->IsRunning());
}
