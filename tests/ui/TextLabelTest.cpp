#include "support/UiFixture.h"

#include "ui/AppWindow.h"
#include "ui/controls/TextLabel.h"

#include <cstring>

namespace {

// Labels inside a plain window (drawing into its surface) with the interface font's real metrics.
class TextLabelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = new AppWindow;
        window = new FilledWindow(0, 0, 400, 300, 1, nullptr);
    }
    void TearDown() override {
        delete window;
        delete screen;
        UiTest::TearDown();
    }
    SIZE Extent(const char* text) {
        HDC dc = nullptr;
        SIZE s{0, 0};
        if (SUCCEEDED(window->surface->GetDC(&dc))) {
            SelectObject(dc, UiFont);
            GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
            window->surface->ReleaseDC(dc);
        }
        return s;
    }
    // The pixels of the inner area of a label at (10, 10) as one string, to compare two layouts.
    std::string Pixels(const TextLabel& l) {
        std::string out;
        for (int y = 10 + l.margin; y < 10 + l.margin + l.innerHeight; ++y)
            for (int x = 10 + l.margin; x < 10 + l.margin + l.innerWidth + 40; ++x)
                out += static_cast<char>(At(window->surface, x, y));
        return out;
    }
    AppWindow* screen = nullptr;
    FilledWindow* window = nullptr;
};

} // namespace

TEST_F(TextLabelTest, ColourMarksChangeTheInk) {
    TextLabel label(10, 10, 300, 60, 1, window);
    EXPECT_EQ(static_cast<uint32_t>(MsgReceiver::Window), label.mode);
    EXPECT_GT(label.lineHeight, 10);
    label.SetStyle(47, 15, 4, 0);
    label.SetText("~200dRed~d Black");
    const SIZE red = Extent("Red"), space = Extent(" "), black = Extent("Black");
    const int ix = 14, iy = 14;
    const RECT redArea{ix, iy, ix + red.cx, iy + red.cy};
    const RECT blackArea{ix + red.cx + space.cx, iy, ix + red.cx + space.cx + black.cx, iy + black.cy};
    EXPECT_GT(Count(window->surface, redArea, 200), 10);
    EXPECT_EQ(0, Count(window->surface, redArea, 47));
    EXPECT_GT(Count(window->surface, blackArea, 47), 10);
    EXPECT_EQ(0, Count(window->surface, blackArea, 200));
    EXPECT_EQ(red.cx + space.cx + black.cx, label.penX);
    // The border is margin / 2 pixels of the text colour around the background.
    EXPECT_EQ(47, At(window->surface, 11, 11));
    EXPECT_EQ(15, At(window->surface, 12, 12));
}

TEST_F(TextLabelTest, TildesAndCarriageReturns) {
    TextLabel marked(10, 10, 300, 60, 1, window);
    marked.SetText("a~~b ~12x");
    const std::string got = Pixels(marked);
    marked.Redraw();
    marked.SetText("a~b ~12x"); // two tildes are one; a tilde without an ending is text
    EXPECT_EQ(got, Pixels(marked));
    marked.Redraw();
    marked.SetText("abc\rX");
    EXPECT_EQ(Extent("X").cx, marked.penX);
    EXPECT_EQ(0, marked.penY);
}

TEST_F(TextLabelTest, WrappingKeepsWordsAndTwoByteCharactersWhole) {
    TextLabel label(10, 10, 130, 200, 1, window); // inner width 110
    const int line = label.lineHeight;
    label.SetText("ab xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx cd");
    // The long word is drawn on a line of its own, overflowing to the right.
    EXPECT_EQ(2 * line, label.penY);
    EXPECT_EQ(Extent("cd").cx, label.penX);
    EXPECT_GT(Count(window->surface, RECT{125, 15 + line, 200, 15 + 2 * line}, label.foreColor), 0);

    label.Redraw();
    EXPECT_EQ(0, label.penX);
    label.SetText("新城市新城市新城市新城市新城市新城市");
    const int w = Extent("新").cx;
    const int perLine = (110 - 1) / w; // a character wraps when it would reach the inner width
    EXPECT_EQ(18 / perLine * line - (18 % perLine == 0 ? line : 0), label.penY);
    EXPECT_LE(label.penX, 110);
    label.SetText("\nX"); // a newline starts a new line
    EXPECT_EQ(Extent("X").cx, label.penX);
}

TEST_F(TextLabelTest, AClosingMarkNeverBeginsALine) {
    TextLabel label(10, 10, 130, 200, 1, window); // inner width 110
    const int line = label.lineHeight;
    const int w = Extent("新").cx, stop = Extent("。").cx;
    const int perLine = (110 - 1) / w;
    ASSERT_GE(perLine * w + stop, 110) << "the mark must not fit after a full line";
    std::string full;
    for (int i = 0; i < perLine; ++i)
        full += "新";
    // A full line and its full stop: the last character goes down with the mark.
    label.SetText((full + "。").c_str());
    EXPECT_EQ(line, label.penY);
    EXPECT_EQ(w + stop, label.penX);
    // A mark after a mark stays with it, and a line that leaves room keeps its mark.
    label.Redraw();
    label.SetText((full + "」。").c_str());
    EXPECT_EQ(line, label.penY);
    EXPECT_EQ(w + Extent("」").cx + stop, label.penX);
    label.Redraw();
    label.SetText((full.substr(0, full.size() - 4) + "。").c_str());
    EXPECT_EQ(0, label.penY);
}

TEST_F(TextLabelTest, AFullBoxScrollsUpOneLineForEachFurtherLine) {
    TextLabel scrolled(10, 10, 300, 20, 1, window);
    const int line = scrolled.lineHeight;
    // Three lines fit when the third ends above the inner bottom.
    scrolled.Set(10, 10, 300, 10 + 10 + 3 * line + 1);
    scrolled.SetMargin(5);
    scrolled.SetText("L1\nL2\nL3\nL4\nL5");
    EXPECT_EQ(2 * line, scrolled.penY);
    const std::string afterScroll = Pixels(scrolled);
    scrolled.Redraw();
    scrolled.SetText("L3\nL4\nL5");
    EXPECT_EQ(afterScroll, Pixels(scrolled));
}

TEST_F(TextLabelTest, ALeadByteAtTheEndNeverStepsOverTheTerminator) {
    TextLabel label(10, 10, 300, 60, 1, window);
    const char text[] = {'a', 'b', static_cast<char>(0xA4), 0, static_cast<char>(0xA4), 'Z', 'Z', 0};
    label.SetText(text);
    EXPECT_EQ(Extent("ab").cx, label.penX);
    const std::string got = Pixels(label);
    label.Redraw();
    label.SetText("ab");
    EXPECT_EQ(got, Pixels(label));
}

TEST_F(TextLabelTest, PrintfAppendsAtThePenAndIsBounded) {
    TextLabel label(10, 10, 300, 100, 1, window);
    label.Printf("%d", 12);
    label.Printf("%s", "34");
    EXPECT_EQ(Extent("1234").cx, label.penX);
    label.Redraw();
    label.Printf("x");
    EXPECT_EQ(Extent("x").cx, label.penX);
    EXPECT_EQ(0, label.penY);
    // Far longer than the shared buffer: cut, never overrun, never half a character.
    std::string huge;
    for (int i = 0; i < 3000; ++i)
        huge += "中";
    label.Printf("%s%s", huge.c_str(), huge.c_str());
    EXPECT_LE(label.penX, label.innerWidth);
}

TEST_F(TextLabelTest, UnderAScreenALabelOwnsItsSurfaceAndBlitsIt) {
    TextLabel label(500, 400, 600, 450, 1, screen);
    ASSERT_NE(nullptr, label.surface);
    EXPECT_EQ(static_cast<uint32_t>(MsgReceiver::Screen), label.mode);
    label.SetStyle(200, 47, 4, 1);
    label.SetText("Hi");
    EXPECT_GT(Count(label.surface, RECT{4, 4, 96, 46}, 200), 0);
    // The shadow sits one pixel lower and to the right in dark grey.
    EXPECT_GT(Count(label.surface, RECT{4, 4, 96, 46}, 3), 0);
    FillSurface(BackBuffer, nullptr, 9);
    label.Refresh();
    EXPECT_EQ(200, At(BackBuffer, 501, 401));
    EXPECT_EQ(47, At(BackBuffer, 503, 403));
    EXPECT_EQ(9, At(BackBuffer, 600, 450));
    label.hidden = 1;
    FillSurface(BackBuffer, nullptr, 9);
    label.Refresh();
    EXPECT_EQ(9, At(BackBuffer, 501, 401));
}
