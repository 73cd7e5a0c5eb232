/*
 * Checks text output by drawing through a device context and then reading the surface's 8-bit
 * pixels back. Most checks look for ink, its right edge or a count of pixels in a small box, so
 * they do not depend on exact glyph shapes. The Chinese literals are counted at two bytes a
 * character, which the cutting test and the explicit text lengths rely on. Saved bitmaps are
 * checked by their size.
 */
#include "platform/graphics/TextOut.h"

#include "platform/graphics/Draw.h"
#include "support/DisplayFixture.h"

#include <filesystem>
#include <string>

using TextOutTest = DisplayTest;

namespace {

// Any index other than 0 counts as ink, so the surface must have a background of 0. Rows are
// stepped by the pitch, which may exceed the width. A blank surface gives -1.
int RightmostInk(LPDIRECTDRAWSURFACE s) {
    int right = -1;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            if (s->Bits()[y * s->Pitch() + x])
                right = std::max(right, x);
    return right;
}

// The caller owns the font and must delete it. A negative height asks GDI for the character height
// without the internal leading.
HFONT Font(int height) {
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0,
                       "Times New Roman");
}

} // namespace

// A long text is cut to the buffer, never past it, and never in the middle of a character.
TEST_F(TextOutTest, FormattedTextIsCutWithoutSplittingACharacter) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(3000, 20, 0, DDSCAPS_SYSTEMMEMORY);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, s->GetDC(&dc));
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The single byte puts the two-byte characters at odd offsets: the whole text is 401 bytes,
    // and a cut between characters can fall at 299 or 301 but not at 300.
    std::string longText = "a";
    for (int i = 0; i < 200; ++i)
        longText += "確";
    TextOutF(dc, 0, 0, "%s", longText.c_str());
    SIZE kept{};
    // 'a' and 149 characters fill 299 bytes; the 150th would not fit.
    std::string expected = "a";
    for (int i = 0; i < 149; ++i)
        expected += "確";
    // Measured while the drawing font is still selected, so the width is that of the text as
    // drawn.
    GetTextExtentPoint32A(dc, expected.c_str(), static_cast<int>(expected.size()), &kept);
    s->ReleaseDC(dc);
    const int right = RightmostInk(s);
    // The ink of the last character may end a little before its advance width, so a 16-pixel
    // window is allowed. More text would pass the upper bound, and clearly less would miss the
    // lower one.
    EXPECT_LT(right, kept.cx);
    EXPECT_GT(right, kept.cx - 16);
    s->Release();
}

TEST_F(TextOutTest, LineHeightsAndColours) {
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, BackBuffer->GetDC(&dc));
    HFONT small = Font(-12);
    SelectObject(dc, UiFont);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmHeight, GetLineHeight(dc, 0));
    // Mode 1 follows the selected font: 16 for the interface font, 12 for the one created with
    // height -12.
    EXPECT_EQ(16, GetLineHeight(dc, 1));
    SelectObject(dc, small);
    EXPECT_EQ(12, GetLineHeight(dc, 1));
    SetTextColours(dc, RGB(0, 0, 255), RGB(255, 0, 0), TA_LEFT | TA_TOP);
    TextOutF(dc, 0, 0, "%d", 7);
    BackBuffer->ReleaseDC(dc);
    EXPECT_EQ(224, At(BackBuffer, 0, 0)); // the opaque background in the nearest index
    // Blue text lands on index 3. The box covers the single digit, and the low threshold leaves
    // its shape open.
    int blue = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 6; ++x)
            blue += At(BackBuffer, x, y) == 3;
    EXPECT_GT(blue, 4);
    DeleteObject(small);
    // Cleared first, so that whatever is not 0 in the box below was drawn by the next call.
    FillSurface(PrimarySurface, nullptr, 0);
    SurfaceTextOutF(10, 10, "Load %s", "x");
    int ink = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 60; ++x)
            ink += At(PrimarySurface, x, y) != 0;
    EXPECT_GT(ink, 0);
}

// Writes a picture of the interface text for a person to look at.
TEST_F(TextOutTest, SampleOfBothHeightsIsWritten) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(360, 110, 0, DDSCAPS_SYSTEMMEMORY);
    FillSurface(s, nullptr, 255);
    // The lower band gets another index so that the white text of the second half stands out.
    FillSurfaceRect(s, 0, 56, 360, 110, 0x25);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, s->GetDC(&dc));
    HFONT small = Font(-12);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, UiFont);
    SetTextColor(dc, RGB(0, 0, 0));
    // The length is in bytes: 13 Chinese characters and 3 spaces make 25.
    TextOutA(dc, 8, 6, "新城市 載入城市 選項 離開", 25);
    TextOutA(dc, 8, 28, "Zorvane 1024x768 OK $12,345", 27);
    SelectObject(dc, small);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutShadow(dc, 8, 62, "住宅區 商業區 工業區 道路 鐵路", 255, 0);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 8, 84, "Funds: 1,000,000  Year 2 Month 3", 32);
    // The small font must not be selected in a device context when it is deleted.
    SelectObject(dc, UiFont);
    s->ReleaseDC(dc);
    DeleteObject(small);
    std::filesystem::create_directories(ZV_TEST_OUTPUT_DIR);
    const std::string path = std::string(ZV_TEST_OUTPUT_DIR) + "/text-sample.bmp";
    EXPECT_EQ(1, SaveSurfaceBmp(s, path.c_str(), nullptr));
    // 1078 bytes are the two headers, 14 and 40, and a palette of 256 entries of 4 bytes; anything
    // above that is pixels.
    EXPECT_GT(pixtest::ReadAll(path).size(), 1078u);
    s->Release();
}

TEST_F(TextOutTest, StringTableTextAndRandomCapture) {
    const std::string table = "1021\t車站\n";
    pixtest::WriteAll("Strings.txt", std::vector<uint8_t>(table.begin(), table.end()));
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(80, 20, 0, DDSCAPS_SYSTEMMEMORY);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, s->GetDC(&dc));
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutStringId(dc, 0, 0, 1022); // no text: nothing drawn
    EXPECT_EQ(-1, RightmostInk(s));
    TextOutStringId(dc, 0, 0, 1021);
    s->ReleaseDC(dc);
    EXPECT_GT(RightmostInk(s), 16); // two characters
    std::filesystem::create_directory("Capture");
    // Judging by the folder afterwards, each call saves the surface as a new bitmap there.
    ASSERT_EQ(1, LoadRandomBitmap(s, ScreenPalette, "Capture", "ZVCap%04d", 10000));
    ASSERT_EQ(1, LoadRandomBitmap(s, ScreenPalette, "Capture", "ZVCap%04d", 10000));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator("Capture")) {
        EXPECT_EQ(".bmp", e.path().extension());
        // Rows of 80 bytes are already a multiple of 4, so there is no padding: 1078 + 1600 =
        // 2678.
        EXPECT_EQ(1078u + 80 * 20, std::filesystem::file_size(e.path()));
        ++files;
    }
    EXPECT_EQ(2, files); // the second capture did not replace the first
    s->Release();
}
