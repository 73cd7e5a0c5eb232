/*
 * Checks text, shapes and bitmaps drawn into 8-bit surfaces by reading the palette indexes back
 * from memory. Canvas gives each test a surface, a palette and a device context; the test draws
 * through the Windows calls and then looks at single pixels with At or at the bounding box from
 * Ink. Text is mostly checked by bounds and ranges, so that the results do not hang on the exact
 * glyph shapes of one font.
 */
#include "host/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An 8-bit surface with its own 3-3-2 palette, cleared to index 0, and its device context.
struct Canvas {
    // Canvas owns one reference to each of these three objects and releases it in the destructor.
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* s = nullptr;
    IDirectDrawPalette* p = nullptr;
    HDC dc = nullptr;
    Canvas(int w, int h) {
        DirectDrawCreate(nullptr, &dd, nullptr);
        DDSURFACEDESC d{};
        d.dwSize = 108;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = w;
        d.dwHeight = h;
        dd->CreateSurface(&d, &s, nullptr);
        PALETTEENTRY e[256];
        // The index is read as three bits of red, three of green and two of blue, each spread over
        // 0 to 255. So 224 (111 000 00) is full red, 3 (000 000 11) full blue and 255 white, which
        // are the indexes the tests look for.
        for (int i = 0; i < 256; ++i)
            e[i] = PALETTEENTRY{BYTE(((i >> 5) & 7) * 255 / 7), BYTE(((i >> 2) & 7) * 255 / 7),
                                BYTE((i & 3) * 255 / 3), 0};
        dd->CreatePalette(DDPCAPS_8BIT, e, &p, nullptr);
        s->SetPalette(p);
        s->GetDC(&dc);
    }
    ~Canvas() {
        // The device context goes back while its surface still exists, and the DirectDraw object
        // that made the others is released last.
        s->ReleaseDC(dc);
        p->Release();
        s->Release();
        dd->Release();
    }
    uint8_t At(int x, int y) const { return s->Bits()[y * s->Pitch() + x]; }
    // The bounding box of every pixel that is not `background`, and how many there are.
    int Ink(RECT& box, uint8_t background = 0) const {
        int n = 0;
        // The box starts inside out, so the first pixel found sets all four sides. If nothing was
        // drawn it stays so, and bounds such as left >= 10 or right <= 20 then hold anyway; only
        // the returned count shows that there is ink.
        box = RECT{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                if (At(x, y) != background) {
                    ++n;
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive, as in a Windows rectangle: a single pixel at
                    // 4,2 gives the box 4,2,5,3.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return n;
    }
};

// A negative height asks for the size of the em in pixels, a positive one would ask for the whole
// cell. The caller owns the font.
HFONT UiFontOf(int height) {
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0,
                       "Times New Roman");
}

// Four characters of two Big5 bytes each, hence the length 8 in the calls below, which count
// bytes.
const char* Chinese = "確定取消";
const char* Latin = "Zorvane 123";

TEST(GdiText, Big5TextInksTheNearestIndexInsideItsExtent) {
    Canvas c(160, 40);
    HFONT font = UiFontOf(-16);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(250, 12, 8)); // nearest in the 3-3-2 cube: 224, full red
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, Chinese, 8, &size));
    ASSERT_TRUE(TextOutA(c.dc, 10, 5, Chinese, 8));
    RECT box;
    const int ink = c.Ink(box);
    EXPECT_GT(ink, 4 * 30); // four filled characters
    EXPECT_GE(box.left, 10);
    EXPECT_GE(box.top, 5);
    EXPECT_LE(box.right, 10 + size.cx);
    EXPECT_LE(box.bottom, 5 + size.cy);
    // Each pixel is either untouched or exactly 224, so glyph edges must not be smoothed into
    // colours in between.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(c.At(x, y) == 0 || c.At(x, y) == 224) << x << "," << y;
    DeleteObject(font);
}

TEST(GdiText, ExtentsAreStableAndPlausible) {
    Canvas c(8, 8);
    for (int height : {-16, -12}) {
        HFONT font = UiFontOf(height);
        SelectObject(c.dc, font);
        SIZE zh{}, en{}, again{};
        GetTextExtentPoint32A(c.dc, Chinese, 8, &zh);
        GetTextExtentPoint32A(c.dc, Latin, 11, &en);
        GetTextExtentPoint32A(c.dc, Chinese, 8, &again);
        EXPECT_EQ(zh.cx, again.cx);
        // With 16 pixels the four Chinese characters must measure 60 to 68 and the eleven Latin
        // ones 58 to 132; with 12 pixels the ranges are 44 to 52 and 44 to 99.
        const int px = -height;
        // A Chinese character is one em wide, a Latin one about half.
        EXPECT_GE(zh.cx, 4 * px - 4);
        EXPECT_LE(zh.cx, 4 * px + 4);
        EXPECT_GE(en.cx, 11 * px / 3);
        EXPECT_LE(en.cx, 11 * px * 3 / 4);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
        EXPECT_EQ(zh.cy, tm.tmHeight);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GE(tm.tmHeight, px);
        EXPECT_LE(tm.tmHeight, px + px / 3);
        // The cell height less the internal leading is the em, which is what the negative height
        // asked for.
        EXPECT_EQ(px, tm.tmHeight - tm.tmInternalLeading);
        // This is the value of CHINESEBIG5_CHARSET, which UiFontOf requests.
        EXPECT_EQ(136, tm.tmCharSet);
        // Both heights share one device context, so the stock font takes the place of this one
        // before it is deleted.
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(GdiText, TruncatedLeadByteIsNotReadPast) {
    Canvas c(100, 30);
    HFONT font = UiFontOf(-16);
    SelectObject(c.dc, font);
    // Exactly three bytes: "AB" and the lead byte of a character whose trail byte is missing.
    std::unique_ptr<char[]> text(new char[3]{'A', 'B', '\xBD'});
    SIZE cut{}, ab{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, text.get(), 3, &cut));
    GetTextExtentPoint32A(c.dc, "AB", 2, &ab);
    // The lone lead byte adds no width, and the drawing below must leave no ink beyond the two
    // letters either.
    EXPECT_EQ(ab.cx, cut.cx);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 255, 255));
    EXPECT_TRUE(TextOutA(c.dc, 0, 0, text.get(), 3));
    RECT box;
    EXPECT_GT(c.Ink(box), 0);
    EXPECT_LE(box.right, ab.cx);
    DeleteObject(font);
}

TEST(GdiText, AlignmentAndOpaqueBackground) {
    Canvas c(120, 60);
    HFONT font = UiFontOf(-12);
    SelectObject(c.dc, font);
    SIZE size{};
    GetTextExtentPoint32A(c.dc, "OK", 2, &size);
    // In opaque mode the whole cell is filled with index 3, so Ink measures the cell and not the
    // glyphs, and the alignment can be checked to the pixel.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255)); // index 3
    SetTextColor(c.dc, RGB(255, 255, 255));
    // The point 60,40 becomes the middle of the bottom edge. A cell 15 wide and 14 high would
    // start at 60 - 7 = 53 and 40 - 14 = 26.
    SetTextAlign(c.dc, TA_CENTER | TA_BOTTOM);
    TextOutA(c.dc, 60, 40, "OK", 2);
    RECT box;
    c.Ink(box);
    // The cell, filled with the background, stands centred on x and ends at y.
    EXPECT_EQ(60 - size.cx / 2, box.left);
    EXPECT_EQ(40 - size.cy, box.top);
    EXPECT_EQ(40, box.bottom);
    EXPECT_EQ(3, c.At(box.left, box.top));
    int white = 0;
    // Counts the text colour inside the cell, as the filled background alone would already satisfy
    // the box checks.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            white += c.At(x, y) == 255;
    EXPECT_GT(white, 10);
    // With the baseline alignment the ascent stands above y.
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    // Wipes the first drawing, which would otherwise count towards the next box. Pitch times
    // height also covers any padding at the row ends.
    std::memset(c.s->Bits(), 0, c.s->Pitch() * 60);
    SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
    TextOutA(c.dc, 5, 30, "OK", 2);
    c.Ink(box);
    // The mode is still opaque, so the top of the box is the top of the cell, one ascent above the
    // baseline at 30.
    EXPECT_EQ(30 - tm.tmAscent, box.top);
    DeleteObject(font);
}

TEST(GdiText, ClipRegionAndDrawTextRectangleBoundTheInk) {
    Canvas c(100, 40);
    HFONT font = UiFontOf(-16);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 255, 255));
    // The text is about 64 pixels wide, so the clip at 20 cuts through the second character.
    HRGN region = CreateRectRgn(0, 0, 20, 40);
    SelectClipRgn(c.dc, region);
    TextOutA(c.dc, 0, 0, Chinese, 8);
    RECT box;
    c.Ink(box);
    EXPECT_LE(box.right, 20);
    // The clip must be lifted before the next drawing, whose rectangle from 30 to 60 lies wholly
    // outside it.
    SelectClipRgn(c.dc, nullptr);
    DeleteObject(region);
    std::memset(c.s->Bits(), 0, c.s->Pitch() * 40);
    RECT r{30, 10, 60, 30};
    // The length -1 means up to the closing zero. The rectangle is only 30 pixels wide, so it has
    // to cut the text.
    DrawTextA(c.dc, Chinese, -1, &r, DT_SINGLELINE);
    c.Ink(box);
    EXPECT_GE(box.left, 30);
    EXPECT_LE(box.right, 60);
    EXPECT_GE(box.top, 10);
    RECT calc{0, 0, 0, 0};
    SIZE size{};
    GetTextExtentPoint32A(c.dc, Chinese, 8, &size);
    // With DT_CALCRECT nothing is drawn; the empty rectangle grows to the size of the text.
    DrawTextA(c.dc, Chinese, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(size.cx, calc.right);
    EXPECT_EQ(size.cy, calc.bottom);
    DeleteObject(font);
}

TEST(GdiShapes, LinesRectanglesAndFills) {
    Canvas c(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 5, 1); // the end point is left for the next segment
    EXPECT_EQ(255, c.At(1, 1));
    EXPECT_EQ(255, c.At(4, 1));
    EXPECT_EQ(0, c.At(5, 1));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // Right and bottom are not filled: the brush covers columns 2 and 3 and rows 3 and 4.
    RECT r{2, 3, 4, 5};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(3, c.At(2, 3));
    EXPECT_EQ(3, c.At(3, 4));
    EXPECT_EQ(0, c.At(4, 4));
    // The null brush leaves the inside of the rectangle alone, so 6,6 stays 0. The outline ends at
    // 8,8 because the right and bottom edges given are exclusive.
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 5, 5, 9, 9);
    EXPECT_EQ(255, c.At(5, 5));
    EXPECT_EQ(255, c.At(8, 8));
    EXPECT_EQ(0, c.At(6, 6));
    EXPECT_EQ(0, c.At(9, 9));
    HPEN wide = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, 0, 8, nullptr);
    LineTo(c.dc, 3, 8);
    // The pen is two pixels wide, so a line along y = 8 covers rows 7 and 8.
    EXPECT_EQ(3, c.At(0, 7));
    EXPECT_EQ(3, c.At(1, 8));
    // Lines off the surface are clipped, never written outside it.
    MoveToEx(c.dc, -50, -50, nullptr);
    LineTo(c.dc, 60, 60);
    // The old pen goes back first, so that neither of the two new ones is selected when it is
    // deleted.
    SelectObject(c.dc, oldPen);
    DeleteObject(pen);
    DeleteObject(wide);
    DeleteObject(brush);
}

TEST(GdiBitmaps, StretchBltKeepsIndexesOfEightBitPictures) {
    Canvas c(4, 4);
    // BITMAPINFO has room for one colour only, so this type adds the full table behind the header,
    // which must come first for the cast below. The colours all stay black: a copy that matched
    // colours would give one index everywhere, so the different results prove that indexes are
    // copied as they are.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } info{};
    // The negative height makes the top row come first in memory, so b[0] is the top left pixel.
    info.h = BITMAPINFOHEADER{40, 2, -2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* b = static_cast<uint8_t*>(bits);
    b[0] = 7, b[1] = 8, b[4] = 9, b[5] = 10; // rows padded to 4 bytes
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    // Each source pixel becomes a block of 2 x 2, so 3,3 on the canvas comes from 1,1 in the
    // bitmap, which is b[5].
    ASSERT_TRUE(StretchBlt(c.dc, 0, 0, 4, 4, memory, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(7, c.At(0, 0));
    EXPECT_EQ(7, c.At(1, 1));
    EXPECT_EQ(8, c.At(3, 0));
    EXPECT_EQ(10, c.At(3, 3));
    // The device context goes first, as the bitmap is still selected into it.
    DeleteDC(memory);
    DeleteObject(bitmap);
}

} // namespace
