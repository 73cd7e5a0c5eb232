/*
 * Checks the display layer: saving surfaces as BMP files, fills and scrolls, the UI colours,
 * presenting frames, changing the mode and reporting a failed set-up. The tests work on the
 * globals BackBuffer, PrimarySurface and ScreenPalette, which must be in place when a test starts.
 * Results are looked for where they end up: in surface pixels, in the bytes of a saved file, in
 * ErrMsg.txt, or in the RGB frame that reaches the backend after PresentFrame.
 */
#include "support/DisplayFixture.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using pixtest::GetLe32;
using pixtest::ReadAll;

// Builds the expected file by hand and compares it whole. A width of 801 is not a multiple of 4,
// so each row needs three bytes of padding, and the header fields must be right despite it.
TEST_F(DisplayTest, BmpOf801WideSurfaceIsWrittenByteForByte) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(801, 3, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 801; ++x)
            s->Bits()[y * s->Pitch() + x] = static_cast<uint8_t>(x * 3 + y * 7);
    // Entry 9 alone has a flags value, which shows below that the fourth byte of each colour in
    // the file is peFlags and not a fixed zero.
    PALETTEENTRY e[256];
    for (int i = 0; i < 256; ++i)
        e[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), BYTE(i == 9 ? 4 : 0)};
    LPDIRECTDRAWPALETTE palette = nullptr;
    DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &palette, nullptr);
    ASSERT_EQ(1, SaveSurfaceBmp(s, "shot.bmp", palette));

    std::vector<uint8_t> want;
    want.push_back('B');
    want.push_back('M');
    // The pixels start at 14 + 40 + 256 * 4 = 1078. The file size field says 801 * 3 + 1078 =
    // 3481, while the file really holds 804 * 3 + 1078 = 3490 bytes, because the padding is not
    // counted.
    for (uint32_t v : {801u * 3 + 1078, 0u, 1078u, 40u, 801u, 3u})
        pixtest::Le32(want, v);
    pixtest::Le16(want, 1);
    pixtest::Le16(want, 8);
    for (uint32_t v : {0u, 801u * 3, 3780u, 3780u, 0u, 0u})
        pixtest::Le32(want, v);
    for (const PALETTEENTRY& p : e)
        want.insert(want.end(), {p.peBlue, p.peGreen, p.peRed, p.peFlags});
    // BMP rows run from the bottom up, so the last surface row comes first, and columns 801 to 803
    // are zero.
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 804; ++x)
            want.push_back(x < 801 ? static_cast<uint8_t>(x * 3 + y * 7) : 0);
    }
    const std::vector<uint8_t> got = ReadAll("shot.bmp");
    EXPECT_EQ(want.size(), got.size());
    EXPECT_EQ(801u * 3, GetLe32(got, 34)); // the image size is W x H, not the padded rows
    EXPECT_TRUE(want == got);
    palette->Release();
    s->Release();
}

TEST_F(DisplayTest, BmpTakesTheSurfacePaletteThenTheSystemOne) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(2, 2, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_EQ(1, SaveSurfaceBmp(s, "system.bmp", nullptr));
    std::vector<uint8_t> b = ReadAll("system.bmp");
    // Each row of 2 pixels is padded to 4, so two rows add 8 bytes after the headers and table.
    ASSERT_EQ(1078u + 8, b.size());
    // No palette of its own: the screen's (entry 224 is full red in the test palette).
    EXPECT_EQ(255, b[54 + 224 * 4 + 2]);
    PALETTEENTRY e[256] = {};
    e[224] = PALETTEENTRY{1, 2, 3, 0};
    LPDIRECTDRAWPALETTE own = nullptr;
    DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &own, nullptr);
    s->SetPalette(own);
    ASSERT_EQ(1, SaveSurfaceBmp(s, "own.bmp", nullptr));
    b = ReadAll("own.bmp");
    // Colours are stored blue first, so offset 2 is red and offset 0 blue. The surface's own
    // palette now wins over the screen's, which would give 255 here.
    EXPECT_EQ(1, b[54 + 224 * 4 + 2]);
    EXPECT_EQ(3, b[54 + 224 * 4]);
    own->Release();
    s->Release();
}

TEST_F(DisplayTest, FailedBmpSaveLeavesNoFile) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(100, 100, 0, DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(0, SaveSurfaceBmp(s, "missing\\folder.bmp", nullptr));
    // A file size limit makes the write fail half way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The file needs 1078 + 10000 bytes, so 2000 lets the headers and table through and stops the
    // pixels. SIGXFSZ is ignored because it would end the process by default; now the write just
    // returns an error. The hard limit stays as it was, which allows the soft one to be raised
    // again.
    small.rlim_cur = 2000;
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = SaveSurfaceBmp(s, "partial.bmp", nullptr);
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(0, result);
    EXPECT_FALSE(std::filesystem::exists("partial.bmp"));
    s->Release();
}

TEST_F(DisplayTest, ColourTableAndPaletteColours) {
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(16 * n + 15, UiColorTable[n]);
    const int32_t custom[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    SetUiColorTable(custom);
    EXPECT_EQ(16, UiColorTable[15]);
    // Null brings back the default table, so the custom values do not reach later tests.
    SetUiColorTable(nullptr);
    EXPECT_EQ(255, UiColorTable[15]);
    PALETTEENTRY e{10, 20, 30, 0x44};
    ScreenPalette->SetEntries(0, 77, 1, &e);
    // Red goes in the lowest byte: 10, 20 and 30 are 0A, 14 and 1E, and the flags value 0x44 is
    // dropped. An index past 255 or a missing palette gives 0.
    EXPECT_EQ(0x001E140Au, PaletteIndexToRGB(77));
    EXPECT_EQ(0u, PaletteIndexToRGB(256));
    LPDIRECTDRAWPALETTE keep = ScreenPalette;
    ScreenPalette = nullptr;
    EXPECT_EQ(0u, PaletteIndexToRGB(77));
    ScreenPalette = keep;
}

TEST_F(DisplayTest, FillsAndScrolls) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(5, 4, 0, DDSCAPS_SYSTEMMEMORY);
    FillSurface(s, nullptr, 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(7, At(s, x, y));
    // The right and bottom edges are exclusive, so this covers columns 1 and 2 of row 1.
    FillSurfaceRect(s, 1, 1, 3, 2, 9);
    EXPECT_EQ(9, At(s, 1, 1));
    EXPECT_EQ(9, At(s, 2, 1));
    EXPECT_EQ(7, At(s, 3, 1));
    // Row 0 starts as 0 1 2 3 4 and reads 2 3 4 3 4 after the scroll.
    for (int x = 0; x < 5; ++x)
        s->Bits()[x] = static_cast<uint8_t>(x);
    ScrollSurfaceRect(s, nullptr, 2, 0); // contents move left by 2; the strip on the right keeps its pixels
    EXPECT_EQ(2, At(s, 0, 0));
    EXPECT_EQ(4, At(s, 2, 0));
    EXPECT_EQ(3, At(s, 3, 0));
    EXPECT_EQ(4, At(s, 4, 0));
    // On the back buffer a fill is clipped to the screen instead of refused.
    FillSurfaceRect(BackBuffer, -10, 590, 20, 700, 5);
    // The fill is cut to (0, 590, 20, 600), so column 19 is painted and column 20 is not.
    EXPECT_EQ(5, At(BackBuffer, 0, 599));
    EXPECT_EQ(5, At(BackBuffer, 19, 590));
    EXPECT_EQ(0, At(BackBuffer, 20, 590));
    s->Release();
}

TEST_F(DisplayTest, PresentShowsTheBackBufferThroughThePalette) {
    FillSurface(BackBuffer, nullptr, 224);
    const int before = backend_->frames;
    PresentFrame(0);
    EXPECT_EQ(before + 1, backend_->frames);
    ASSERT_EQ(800, backend_->frameWidth);
    EXPECT_EQ(0xFF0000u, backend_->frame[0]);
    // Just one pixel is redrawn before the second present. Its neighbour is still red, so the back
    // buffer keeps its contents from one frame to the next.
    FillSurfaceRect(BackBuffer, 0, 0, 1, 1, 3);
    PresentFrame(1);
    EXPECT_EQ(0x0000FFu, backend_->frame[0]);
    EXPECT_EQ(0xFF0000u, backend_->frame[1]);
    EXPECT_EQ(DD_OK, PrimarySurface->IsLost());
}

// A mode change keeps the back buffer a screen holds on to, at the new size.
TEST_F(DisplayTest, BackBufferStaysValidAcrossModeChange) {
    LPDIRECTDRAWSURFACE held = BackBuffer;
    ASSERT_EQ(1, SetDisplayMode(1024, 768, 8));
    ASSERT_EQ(1, CreatePrimarySurface());
    // Compares the pointer itself: a screen that stored it before the change must be able to go on
    // drawing with it.
    EXPECT_EQ(held, BackBuffer);
    int w = 0, h = 0;
    GetSurfaceSize(held, &w, &h);
    EXPECT_EQ(1024, w);
    EXPECT_EQ(768, h);
    EXPECT_EQ(1024, backend_->Width());
    FillSurfaceRect(held, 1000, 700, 1024, 768, 224);
    PresentFrame(0);
    ASSERT_EQ(1024, backend_->frameWidth);
    // The last pixel of the new mode lies outside the old 800 x 600 area, so it can be red only if
    // the buffer really grew.
    EXPECT_EQ(0xFF0000u, backend_->frame[767 * 1024 + 1023]);
}

TEST_F(DisplayTest, FailedModeRewritesErrMsgWithTheOneLine) {
    // Two old lines are put in first to show that each report replaces the file instead of adding
    // to it.
    pixtest::WriteAll("ErrMsg.txt", {'o', 'l', 'd', '\n', 'o', 'l', 'd', '\n'});
    ReleaseDirectDraw();
    EXPECT_EQ(0, InitDirectDraw(0, 0, 8));
    EXPECT_EQ("Couldn't set display mode.\n\n", pixtest::ReadText("ErrMsg.txt"));
    ReportError("MESSAGE POOL MALLOC ERROR!!");
    EXPECT_EQ("MESSAGE POOL MALLOC ERROR!!\n", pixtest::ReadText("ErrMsg.txt"));
}

TEST_F(DisplayTest, LoadBitmapSurfaceKeepsIndexesWithKeyZero) {
    pixtest::BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    // All colours are the same black, so a load that matched by colour could not keep 17 and 200
    // apart.
    spec.colours.resize(256, {0, 0, 0});
    spec.rows = {{0, 17, 200}, {255, 1, 2}};
    pixtest::WriteAll("pic.bmp", pixtest::MakeBmp(spec));
    LPDIRECTDRAWSURFACE s = LoadBitmapSurface("pic.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(3, s->Width());
    EXPECT_EQ(200, At(s, 2, 0));
    EXPECT_EQ(255, At(s, 0, 1));
    // Starts at 9, so reading 0 back shows that the load set the key.
    DDCOLORKEY key{9, 9};
    EXPECT_EQ(DD_OK, s->GetColorKey(DDCKEY_SRCBLT, &key));
    EXPECT_EQ(0u, key.dwColorSpaceLowValue);
    EXPECT_EQ(nullptr, LoadBitmapSurface("absent.bmp"));
    s->Release();
}

TEST_F(DisplayTest, SetUpFailsWhenThePrimarySurfaceCannotBeMade) {
    ReleaseDirectDraw();
    // Another primary surface holds the screen.
    LPDIRECTDRAW other = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreate(nullptr, &other, nullptr));
    ASSERT_EQ(DD_OK, other->SetDisplayMode(800, 600, 8));
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE held = nullptr;
    ASSERT_EQ(DD_OK, other->CreateSurface(&desc, &held, nullptr));
    // Cleared first, so that the 1 checked below comes from this failed set-up.
    FatalErrorReported = 0;
    EXPECT_EQ(0, InitDirectDraw(800, 600, 8));
    EXPECT_EQ(nullptr, PrimarySurface);
    EXPECT_EQ(nullptr, BackBuffer);
    EXPECT_EQ("Couldn't create primary surface.\n\n", pixtest::ReadText("ErrMsg.txt"));
    EXPECT_EQ(1u, FatalErrorReported);
    // The report ends the run: a quit message waits.
    MSG m{};
    bool quit = false;
    // Empties the whole queue instead of stopping at the quit message, so nothing is left for
    // later tests.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        quit = quit || m.message == WM_QUIT;
    EXPECT_TRUE(quit);
    FatalErrorReported = 0;
    // The other primary surface must go before the last InitDirectDraw, which would fail again
    // while it holds the screen.
    held->Release();
    other->Release();
    ReleaseDirectDraw();
    ASSERT_EQ(1, InitDirectDraw(800, 600, 8)); // for the fixture's own tear-down
}
