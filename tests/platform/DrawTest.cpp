/*
 * Checks the drawing routines on small surfaces: lines, single pixels, clipped and zoomed blits,
 * captures, scrolls and digits, along with text and rectangle helpers. A test draws on a fresh
 * surface and then reads pixels back, one by one or as the set of inked points. Much of the
 * drawing depends on globals such as ZoomLevel, ScrollKeptRect, DrawRedirectTarget and
 * ViewRotation. The tests set these before the call and put them back at the end, since later
 * drawing would otherwise be scaled, clipped or sent elsewhere.
 */
#include "platform/graphics/Draw.h"

#include "platform/FileData.h"
#include "platform/graphics/BlitBounds.h"
#include "platform/graphics/Projection.h"
#include "support/DisplayFixture.h"

#include <set>
#include <utility>

using DrawTest = DisplayTest;

namespace {

using Points = std::set<std::pair<int, int>>;

// Collects the points whose pixel is not 0, so the surface must start as 0 and the tests must draw
// in another colour. The result is a set, which makes the order of drawing irrelevant. Rows are a
// pitch apart, which may be more than the width.
Points Inked(LPDIRECTDRAWSURFACE s) {
    Points p;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            if (s->Bits()[y * s->Pitch() + x])
                p.insert({x, y});
    return p;
}

// A picture of one colour made from a surface of its size, which the caller releases with it.
FileData* FilledPicture(int w, int h, uint8_t colour, LPDIRECTDRAWSURFACE* surface) {
    *surface = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    FillSurface(*surface, nullptr, colour);
    const RECT whole{0, 0, w, h};
    DDSURFACEDESC desc{};
    // The tests delete this picture before they release the surface it was made from.
    return FileData::FileDataFromSurface(*surface, &whole, &desc, 0, DDSCAPS_OFFSCREENPLAIN);
}

struct LineCase {
    int x1, y1, x2, y2;
    Points want;
};

} // namespace

// A line runs from its first point up to, but not including, its last, so a line of no length
// draws nothing. The expected points step along the longer axis and round the other offset down
// towards the start. From (6, 0) to (4, 5), row 2 has moved 2 * 2 / 5 = 0 columns and row 3 has
// moved 3 * 2 / 5 = 1, which gives x = 5.
TEST_F(DrawTest, LinesLeaveTheirEndPoint) {
    const LineCase cases[] = {
        {2, 2, 2, 2, {}},
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}}},
        {6, 0, 4, 5, {{6, 0}, {6, 1}, {6, 2}, {5, 3}, {5, 4}}}, // a rain streak, down and left
        {7, 7, 0, 4, {{7, 7}, {6, 7}, {5, 7}, {4, 6}, {3, 6}, {2, 5}, {1, 5}}},
        {-2, 0, 2, 0, {{0, 0}, {1, 0}}}, // points off the surface are dropped
    };
    for (const LineCase& c : cases) {
        LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(8, 8, 0, DDSCAPS_SYSTEMMEMORY);
        SurfaceBits bits;
        ASSERT_NE(nullptr, LockSurfaceBits(s, &bits));
        DrawLine(&bits, c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(c.want, Inked(s)) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        s->Release();
    }
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(8, 8, 0, DDSCAPS_SYSTEMMEMORY);
    SurfaceBits bits;
    LockSurfaceBits(s, &bits);
    // Four corners as x, y pairs. Each side is 3 pixels long without its end point, and the next
    // side starts there, so the closed outline has 4 * 3 = 12 points.
    const int32_t square[8] = {1, 1, 4, 1, 4, 4, 1, 4};
    DrawTriangle(&bits, square, 4, 2);
    EXPECT_EQ(12u, Inked(s).size()); // every corner once
    s->Release();
}

TEST_F(DrawTest, PixelClipModes) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(30, 30, 0, DDSCAPS_SYSTEMMEMORY);
    SurfaceBits bits;
    LockSurfaceBits(s, &bits);
    // The mode belongs to this description of the surface, while the rectangles it refers to are
    // globals.
    bits.clipMode = 2;
    // Mode 2 drops pixels inside this rectangle and counts its right and bottom edges as inside:
    // (20, 20) is dropped and (21, 15) is drawn.
    ScrollKeptRect = RECT{10, 10, 20, 20};
    PutPixel(&bits, 10, 10, 5);
    PutPixel(&bits, 20, 20, 5);
    PutPixel(&bits, 21, 15, 5);
    EXPECT_EQ(0, GetPixel(&bits, 10, 10));
    EXPECT_EQ(0, GetPixel(&bits, 20, 20));
    EXPECT_EQ(5, GetPixel(&bits, 21, 15));
    bits.clipMode = 1;
    // Mode 1 works the other way round and draws just inside the rectangle. The same numbers mean
    // something else here, as the right edge is exclusive: x = 20 is already outside.
    RedrawClipRect = RECT{10, 10, 20, 20};
    PutPixel(&bits, 10, 10, 6);
    PutPixel(&bits, 20, 15, 6);
    EXPECT_EQ(6, GetPixel(&bits, 10, 10));
    EXPECT_EQ(0, GetPixel(&bits, 20, 15));
    bits.clipMode = 0;
    // Reaches past the 30 x 30 surface, so it must stop at column and row 29. Reading a pixel
    // outside gives 0.
    FillPixels(&bits, 28, 28, 40, 40, 7);
    EXPECT_EQ(7, GetPixel(&bits, 29, 29));
    EXPECT_EQ(0, GetPixel(&bits, 30, 0));
    EXPECT_EQ(0, GetPixel(&bits, 0, 30));
    EXPECT_EQ(7, GetSurfacePixel(s, 28, 28));
    ScrollKeptRect = RedrawClipRect = RECT{0, 0, 0, 0};
    SurfaceBits none;
    EXPECT_EQ(nullptr, LockSurfaceBits(nullptr, &none));
    // A failed lock leaves a width of 0, so no column is in range and the call must write nothing.
    PutPixel(&none, 0, 0, 1);
    EXPECT_EQ(0, none.width);
    s->Release();
}

TEST_F(DrawTest, BltSurfaceClipsAndSkipsCoveredAreas) {
    LPDIRECTDRAWSURFACE src = CreateOffscreenSurface(10, 10, 0, DDSCAPS_SYSTEMMEMORY);
    // Source column x holds 10 + x, so a value on the target tells which column landed there.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src->Bits()[y * src->Pitch() + x] = static_cast<uint8_t>(10 + x);
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(100, 100, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT clip{0, 0, 100, 100};
    // The first four columns fall off the left edge. Target column 0 therefore gets source column
    // 4, value 14, and column 6 is past the end of the picture.
    BltSurface(dest, -4, 0, &clip, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    EXPECT_EQ(14, At(dest, 0, 0));
    EXPECT_EQ(19, At(dest, 5, 9));
    EXPECT_EQ(0, At(dest, 6, 0));
    // The blit at (55, 55) ends at (65, 65), wholly inside this area, and is skipped. The one at
    // (95, 95) lies outside it and is drawn, cut to 5 x 5 by the clip.
    const RECT cover{50, 50, 70, 70};
    BltSurface(dest, 55, 55, &clip, src, nullptr, DDBLT_WAIT, &cover);
    EXPECT_EQ(0, At(dest, 55, 55));
    BltSurface(dest, 95, 95, &clip, src, nullptr, DDBLT_WAIT, &cover);
    EXPECT_EQ(10, At(dest, 95, 95));
    BltSurface(dest, 200, 0, &clip, src, nullptr, DDBLT_WAIT, nullptr); // misses the clip: nothing
    src->Release();
    dest->Release();
}

TEST_F(DrawTest, DrawFileDataDividesTheSourceByTheZoom) {
    LPDIRECTDRAWSURFACE src = nullptr;
    FileData* fd = FilledPicture(64, 32, 4, &src);
    const RECT whole{0, 0, 64, 32};
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(100, 100, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT clip{0, 0, 100, 100};
    ZoomLevel = 3;
    // Level 3 goes with divisor 4, so the source of 64 x 32 shrinks to 16 x 8, or 128 pixels.
    ZoomDivisor = 4;
    DrawFileData(dest, 0, 0, &clip, fd, &whole, DDBLT_WAIT);
    EXPECT_EQ(128u, Inked(dest).size()); // the quarter surface's (0, 0, 16, 8)
    EXPECT_EQ(4, At(dest, 15, 7));
    // While an effect captures the map, only drawing onto the lower map surface goes to its surface.
    LPDIRECTDRAWSURFACE capture = CreateOffscreenSurface(20, 20, 0, DDSCAPS_SYSTEMMEMORY);
    // The rectangle's corner becomes the capture's origin: a draw at (50, 50) lands at 50 - 40 =
    // 10 in both directions, and (9, 9) stays empty.
    DrawRedirect redirect{capture, RECT{40, 40, 60, 60}};
    DrawRedirectTarget = &redirect;
    LowerMapSurface = dest;
    DrawFileData(dest, 50, 50, &clip, fd, &whole, DDBLT_WAIT);
    DrawFileData(src, 0, 0, &clip, fd, &whole, DDBLT_WAIT);
    EXPECT_EQ(4, At(capture, 10, 10));
    EXPECT_EQ(0, At(capture, 9, 9));
    EXPECT_EQ(0, At(dest, 50, 50));
    // The redirect is a local and the map surface is about to be released, so neither global may
    // go on pointing at them.
    DrawRedirectTarget = nullptr;
    LowerMapSurface = nullptr;
    ZoomLevel = ZoomDivisor = 1;
    delete fd;
    capture->Release();
    src->Release();
    dest->Release();
}

// The test a building uses to pass over a strip without reading it must say "hidden" exactly when the
// draw itself writes nothing: off the clip, or wholly inside the picture a scroll kept, at every zoom.
TEST_F(DrawTest, FileDataBlitHiddenExactlyWhenNothingIsDrawn) {
    LPDIRECTDRAWSURFACE src = nullptr;
    FileData* fd = FilledPicture(64, 52, 4, &src);
    const RECT whole{0, 0, 64, 52};
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(100, 100, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT clip{0, 0, 80, 90};
    // The whole picture is 64 wide and cannot fit the kept area of 60 columns at zoom 1, whereas
    // the two parts of 32 can. The parts also start away from the source's corner, so their
    // offsets take part in the test.
    const RECT parts[] = {whole, RECT{32, 0, 64, 52}, RECT{0, 4, 32, 20}};
    ScrollKeptRect = RECT{10, 20, 69, 79}; // inclusive edges, as a scroll stores it
    int hidden = 0, shown = 0;
    for (int level = 1; level <= 3; ++level) {
        ZoomLevel = level;
        // Gives 1, 2 and 4 for levels 1 to 3.
        ZoomDivisor = 1 << (level - 1);
        // The positions start further out than the picture's full size on the left and top and run
        // past the clip on the right and bottom, so it is also tried wholly off each side.
        for (const RECT& part : parts)
            for (int y = -60; y <= 95; y += 3)
                for (int x = -70; x <= 85; x += 3) {
                    // Without this, ink from the position before would count as drawn.
                    FillSurface(dest, nullptr, 0);
                    DrawFileData(dest, x, y, &clip, fd, &part, DDBLT_WAIT);
                    const bool drawn = !Inked(dest).empty();
                    const bool passed = FileDataBlitHidden(x, y, &clip, part);
                    ASSERT_EQ(!drawn, passed) << "zoom " << level << " at " << x << ", " << y;
                    (passed ? hidden : shown) += 1;
                }
    }
    // Both outcomes must have occurred, or the comparison above would prove little.
    EXPECT_GT(hidden, 0);
    EXPECT_GT(shown, 0);
    // While an effect captures the map nothing is judged hidden: the draw goes elsewhere.
    DrawRedirect redirect{dest, RECT{0, 0, 10, 10}};
    DrawRedirectTarget = &redirect;
    // (500, 500) is far off the clip and would be hidden without the redirect.
    EXPECT_FALSE(FileDataBlitHidden(500, 500, &clip, whole));
    DrawRedirectTarget = nullptr;
    ScrollKeptRect = RECT{0, 0, 0, 0};
    ZoomLevel = ZoomDivisor = 1;
    delete fd;
    src->Release();
    dest->Release();
}

TEST_F(DrawTest, PixelLoopsBetweenSurfaces) {
    LPDIRECTDRAWSURFACE a = CreateOffscreenSurface(4, 4, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE b = CreateOffscreenSurface(4, 4, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE d = CreateOffscreenSurface(4, 4, 0, DDSCAPS_SYSTEMMEMORY);
    // The second surface matches the first at odd values and holds 99 at even ones, so just the
    // odd pixels are equal.
    for (int i = 0; i < 16; ++i) {
        a->Bits()[(i / 4) * a->Pitch() + i % 4] = static_cast<uint8_t>(i);
        b->Bits()[(i / 4) * b->Pitch() + i % 4] = static_cast<uint8_t>(i % 2 ? i : 99);
    }
    RECT ra{0, 0, 4, 4}, rb{0, 0, 4, 4};
    KeepEqualPixels(d, a, b, &ra, &rb);
    EXPECT_EQ(0, At(d, 0, 0));
    EXPECT_EQ(1, At(d, 1, 0));
    EXPECT_EQ(15, At(d, 3, 3));
    RECT src{1, 1, 3, 3};
    // Without a target rectangle, the source's corner (1, 1) lands at (0, 0). Values 5 to 6 become
    // 200, and others are copied as they are.
    CopyRecolorRange(d, a, nullptr, &src, nullptr, 200, 5, 6, 0);
    EXPECT_EQ(200, At(d, 0, 0)); // a(1, 1) = 5
    EXPECT_EQ(10, At(d, 1, 1));  // a(2, 2), outside the range
    DrawSilhouette(d, a, nullptr, nullptr, nullptr, 77, 0, 3, 15);
    EXPECT_EQ(77, At(d, 0, 1)); // a = 4, outside 0..3
    EXPECT_NE(77, At(d, 3, 3)); // a = 15, the transparent index
    a->Release();
    b->Release();
    d->Release();
}

TEST_F(DrawTest, ScrollKeysAndDither) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(4, 1, 0, DDSCAPS_SYSTEMMEMORY);
    for (int x = 0; x < 4; ++x)
        s->Bits()[x] = static_cast<uint8_t>(x + 1);
    ScrollSurface(s, -1, 0); // the picture moves right; column 0 keeps its pixel
    EXPECT_EQ(1, At(s, 0, 0));
    EXPECT_EQ(1, At(s, 1, 0));
    // The row 1 2 3 4 becomes 1 1 2 3. Source and target overlap, so a plain copy from left to
    // right would spread the 1 over the whole row.
    EXPECT_EQ(3, At(s, 3, 0));
    EXPECT_EQ(DD_OK, SetColorKey(s, 2, 5));
    DDCOLORKEY key{};
    s->GetColorKey(DDCKEY_SRCBLT, &key);
    EXPECT_EQ(2u, key.dwColorSpaceLowValue);
    EXPECT_EQ(5u, key.dwColorSpaceHighValue);
    EXPECT_EQ(0, SetColorKey(nullptr, 1));
    s->Release();

    LPDIRECTDRAWSURFACE src = nullptr;
    FileData* fd = FilledPicture(8, 8, 9, &src);
    // The picture is filled with 9, the colour to be replaced; neighbours on the first row come
    // out as 0 and 4.
    FileData::DitherOut(fd, 9, 4, 0);
    EXPECT_EQ(0, At(fd->surfaces[0], 0, 0));
    EXPECT_EQ(4, At(fd->surfaces[0], 1, 0));
    FileData::DitherOut(fd, -1, 0, 0);
    EXPECT_EQ(0, At(fd->surfaces[0], 1, 1));
    FileData::DitherOut(nullptr, 1, 1, 1);
    delete fd;
    src->Release();
}

TEST_F(DrawTest, SmallHelpers) {
    struct DirCase {
        int dx, dy, answer, count;
    };
    for (const DirCase& c : {DirCase{3, 2, 4, -1}, DirCase{3, 1, 2, 2}, DirCase{1, 0, 2, 1},
                             DirCase{0, 0, 5, -1}, DirCase{-3, 2, 3, -1}, DirCase{1, -4, 1, 2}}) {
        int count = -1;
        // Packs a point as y in the upper and x in the lower 16 bits. The base of 10 keeps both
        // positive: (1, -4) becomes x = 11, y = 6.
        const uint32_t first = (static_cast<uint32_t>(uint16_t(10 + c.dy)) << 16) | uint16_t(10 + c.dx);
        EXPECT_EQ(c.answer, CalcDirType(first, (10u << 16) | 10u, &count)) << c.dx << "," << c.dy;
        // The count starts at -1 and still holds it for the answers 3, 4 and 5, so those leave it
        // unset.
        EXPECT_EQ(c.count, count);
    }
    int32_t v = 4;
    // With 3 as the low and 5 as the high limit, 4 would stay 4. The result of 3 shows that the
    // limits are not taken in that order.
    ClampInt(&v, 3, 5);
    EXPECT_EQ(3, v);
    // The search ignores case in Latin letters and passes over the null entry, since the name
    // behind it is still found. A count of 0 finds nothing.
    const char* names[] = {"Alpha", "beta", nullptr, "確定"};
    EXPECT_EQ(1, FindName("BETA", names, 4));
    EXPECT_EQ(3, FindName("確定", names, 4));
    EXPECT_EQ(-1, FindName("gamma", names, 4));
    EXPECT_EQ(-1, FindName("Alpha", names, 0));
    // The edges are the wrong way round. They are put in order to (1, 1, 5, 5) and then cut to 3.
    RECT r{5, 5, 1, 1};
    const RECT clip{0, 0, 3, 3};
    EXPECT_EQ(1, ClipRect(&r, &clip));
    EXPECT_EQ((RECT{1, 1, 3, 3}.right), r.right);
    EXPECT_EQ(117, ScreenLayoutTable[1][0]);
    EXPECT_EQ(43, ScreenLayoutTable[0][60]);
    EXPECT_EQ(1, Is800x600());
    // At this rotation the first function matches its last argument and the second its middle one.
    ViewRotation = 1;
    EXPECT_EQ(1, EqualsRotatedFirst(7, 6, 7));
    EXPECT_EQ(1, EqualsRotatedSecond(6, 6, 7));
    ViewRotation = 0;
}

TEST_F(DrawTest, ReadTextLineCutsAndStopsAtControlCharacters) {
    pixtest::WriteAll("t.txt", {' ', ' ', 'a', 'b', 'c', '\r', '\n', '\t', 'x', 'y'});
    std::FILE* f = std::fopen("t.txt", "rb");
    char buffer[8];
    // The limit does not include the closing zero, so the buffer needs one more byte. Leading
    // blanks are skipped, and the c that does not fit is read and dropped up to the carriage
    // return, which leaves the newline as the next character.
    ASSERT_NE(nullptr, ReadTextLine(buffer, 2, f));
    EXPECT_STREQ("ab", buffer);
    EXPECT_EQ('\n', std::fgetc(f));
    // Starts at the tab, which is skipped like a blank. The end of the file closes this line, and
    // just the next call returns null.
    ASSERT_NE(nullptr, ReadTextLine(buffer, 7, f));
    EXPECT_STREQ("xy", buffer);
    EXPECT_EQ(nullptr, ReadTextLine(buffer, 7, f));
    std::fclose(f);
}

TEST_F(DrawTest, DigitsComeFromTheStrip) {
    DigitStrip = CreateOffscreenSurface(90, 13, 0, DDSCAPS_SYSTEMMEMORY);
    // Each digit is a block 9 wide in its own colour, 100 + d, so one pixel is enough to tell
    // which digit was drawn.
    for (int d = 0; d < 10; ++d)
        FillSurfaceRect(DigitStrip, 9 * d, 0, 9 * d + 9, 13, 100 + d);
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(40, 13, 0, DDSCAPS_SYSTEMMEMORY);
    // Three digits are drawn with leading zeros: 7 appears as 007, so columns 0 and 12 hold 100
    // and column 24 holds 107. Column 33 is past the last digit.
    DrawDigits3(0, 0, dest, 7);
    EXPECT_EQ(100, At(dest, 0, 0));
    EXPECT_EQ(100, At(dest, 12, 5));
    EXPECT_EQ(107, At(dest, 24, 12));
    EXPECT_EQ(0, At(dest, 33, 0));
    dest->Release();
    DigitStrip->Release();
    // The strip is a global, so it must not keep pointing at the released surface.
    DigitStrip = nullptr;
}
