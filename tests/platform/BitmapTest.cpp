/*
 * Checks how BMP files become DirectDraw palettes and surfaces, and how a loaded surface is shrunk
 * or resized. The tests that need a file describe it in a BmpSpec, turn it into bytes with
 * MakeBmp, write it to the working directory and pass its name to the loader. Damaged files come
 * from the same bytes, cut short or with the colour count overwritten. Results are read back as
 * palette entries or single pixels, while refusals show as a null surface or untouched palette
 * entries and as text in error.lst.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/text/KeywordTable.h"
#include "support/DisplayFixture.h"

using pixtest::BmpSpec;
using pixtest::MakeBmp;

namespace {

// Builds the colour cube from the bits of the index: the top three give red, the next three green
// and the last two blue, each spread over 0 to 255. Index 224 is 111 000 00 in binary, so red is 7
// * 255 / 7 = 255 and the others are 0. Division rounds down, so index 32 gives a red of 36.
PALETTEENTRY Ramp(int i) {
    return PALETTEENTRY{BYTE(((i >> 5) & 7) * 255 / 7), BYTE(((i >> 2) & 7) * 255 / 7),
                        BYTE((i & 3) * 255 / 3), 0};
}

// The vector must have its full size before GetEntries writes through its pointer; reserving room
// would not be enough. The palette still belongs to the caller.
std::vector<PALETTEENTRY> EntriesOf(LPDIRECTDRAWPALETTE p) {
    std::vector<PALETTEENTRY> e(256);
    p->GetEntries(0, 0, 256, e.data());
    return e;
}

// Leaves peFlags out, so two entries that differ just there count as equal.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// Describes a 2 x 1 picture whose colour i is (i, i + 1, i + 2), cut to bytes, so entry 255 is
// (255, 0, 1). No such colour equals the cube's at the same index, which lets a test tell where an
// entry came from. The number of colours and the count in the header are separate, so a table of
// 16 can go with a count of 0.
BmpSpec Palette(int bitCount, int colours, uint32_t clrUsed, uint32_t headerSize) {
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bitCount = bitCount;
    s.clrUsed = clrUsed;
    s.headerSize = headerSize;
    for (int i = 0; i < colours; ++i)
        s.colours.push_back({BYTE(i), BYTE(i + 1), BYTE(i + 2)});
    s.rows = {{0, 1}};
    return s;
}

} // namespace

using BitmapTest = DisplayTest;

// A null file name asks for the built-in palette alone. Besides black and white, the entries
// checked hold one full channel each, so two swapped channels would show.
TEST_F(BitmapTest, DefaultPaletteIsTheColourCube) {
    LPDIRECTDRAWPALETTE p = LoadPaletteFromBitmap(DirectDrawObject, nullptr);
    ASSERT_NE(p, nullptr);
    const auto e = EntriesOf(p);
    EXPECT_TRUE(Same(e[255], PALETTEENTRY{255, 255, 255, 0}));
    EXPECT_TRUE(Same(e[0], PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_TRUE(Same(e[224], PALETTEENTRY{255, 0, 0, 0}));
    EXPECT_TRUE(Same(e[28], PALETTEENTRY{0, 255, 0, 0}));
    EXPECT_TRUE(Same(e[3], PALETTEENTRY{0, 0, 255, 0}));
    p->Release();
}

struct PaletteCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold letters
    // and digits, without spaces.
    const char* name;
    std::vector<uint8_t> file; // empty: no file at all
    int replaced;              // entries taken from the file; the rest keep the cube
    const char* logged;        // what the log says of a file that does not give its whole table, or none
};

class PaletteFiles : public DisplayTest, public testing::WithParamInterface<PaletteCase> {};

// Checks all 256 entries, so both the colours taken and the place where taking stops are fixed.
// With 10 replaced, entry 9 must be (9, 10, 11) from the file and entry 10 must be the cube's (0,
// 72, 170).
TEST_P(PaletteFiles, TakeOnlyWhatTheFileGives) {
    const PaletteCase& c = GetParam();
    // The case without a file relies on no Mask.bmp being left in the directory.
    if (!c.file.empty())
        pixtest::WriteAll("Mask.bmp", c.file);
    LPDIRECTDRAWPALETTE p = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    ASSERT_NE(p, nullptr);
    const auto e = EntriesOf(p);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY want =
            i < c.replaced ? PALETTEENTRY{BYTE(i), BYTE(i + 1), BYTE(i + 2), 0} : Ramp(i);
        ASSERT_TRUE(Same(want, e[i])) << "entry " << i;
    }
    p->Release();
    const std::string log = pixtest::ReadText("error.lst");
    // The file name and the reason are searched as one string, so the reason must follow the name
    // directly. Without a reason the log may not mention a palette at all.
    if (c.logged)
        EXPECT_NE(std::string::npos, log.find(std::string("Palette Mask.bmp") + c.logged)) << log;
    else
        EXPECT_EQ(std::string::npos, log.find("Palette")) << log;
}

// The length must be below the current size, because resize would otherwise pad the file with
// zeros.
std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

// Overwrites the colours-used field, which sits 32 bytes into the info header and so at 14 + 32 =
// 46 in the file. The lowest byte goes first: 100000 is stored as A0 86 01 00. The colour table
// itself keeps its length.
std::vector<uint8_t> WithCount(std::vector<uint8_t> b, uint32_t count) {
    for (int i = 0; i < 4; ++i)
        b[46 + i] = BYTE(count >> (8 * i));
    return b;
}

// TableEndsEarly keeps 54 bytes of headers, ten whole colours of 4 bytes and half of the eleventh,
// which must not be used. OversizedCount claims 100000 colours, yet all 256 present are still
// taken. A count of 0 stands for the full table of the bit depth, 256 or 16.
INSTANTIATE_TEST_SUITE_P(
    Files, PaletteFiles,
    testing::Values(
        PaletteCase{"EightBit", MakeBmp(Palette(8, 256, 0, 40)), 256, nullptr},
        PaletteCase{"UsedCount", MakeBmp(Palette(8, 100, 100, 40)), 100, nullptr},
        PaletteCase{"FourBitCountZero", MakeBmp(Palette(4, 16, 0, 40)), 16, nullptr},
        PaletteCase{"Header108", MakeBmp(Palette(8, 256, 0, 108)), 0, ": not a BMP with a 40-byte"},
        PaletteCase{"Header124", MakeBmp(Palette(8, 256, 0, 124)), 0, ": not a BMP with a 40-byte"},
        PaletteCase{"TrueColour", MakeBmp(Palette(24, 3, 0, 40)), 0, ": 24 bits per pixel"},
        PaletteCase{"OversizedCount", WithCount(MakeBmp(Palette(8, 256, 0, 40)), 100000), 256,
                    ": 100000 colours"},
        PaletteCase{"TableEndsEarly", Truncated(MakeBmp(Palette(8, 256, 0, 40)), 54 + 10 * 4 + 2), 10,
                    ": colour table cut short, 10 of 256"},
        PaletteCase{"TruncatedHeader", Truncated(MakeBmp(Palette(8, 256, 0, 40)), 30), 0,
                    ": header cut short"},
        PaletteCase{"NoFile", {}, 0, " cannot be opened"},
        PaletteCase{"NotABitmap", std::vector<uint8_t>(200, 'x'), 0, ": not a BMP"}),
    [](const testing::TestParamInfo<PaletteCase>& i) { return std::string(i.param.name); });

// The file is written with a forward slash and loaded with a backslash, so the loader must accept
// both. The width of 5 makes the file's rows padded, and the rows are stored top first; a mistake
// in either would move the pixels checked at the end.
TEST_F(BitmapTest, LoadBitmapFillsTheDescriptionAndKeepsIndexes) {
    BmpSpec s;
    s.width = 5;
    s.height = 2;
    s.topDown = true;
    s.colours.resize(256, {0, 0, 0});
    s.rows = {{1, 2, 3, 4, 5}, {250, 251, 252, 253, 254}};
    std::filesystem::create_directory("maps");
    pixtest::WriteAll("maps/town.bmp", MakeBmp(s));
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE surface = LoadBitmap(DirectDrawObject, "maps\\town.bmp", &desc, DDSD_CKSRCBLT,
                                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(surface, nullptr);
    // The description went in zeroed, so the load filled in these values. The flag passed by the
    // caller comes back with the bits for caps, height and width added.
    EXPECT_EQ(108u, desc.dwSize);
    EXPECT_EQ(5u, desc.dwWidth);
    EXPECT_EQ(2u, desc.dwHeight);
    EXPECT_EQ(DDSD_CKSRCBLT | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, desc.dwFlags);
    EXPECT_EQ(5, At(surface, 4, 0));
    EXPECT_EQ(250, At(surface, 0, 1));
    EXPECT_EQ(nullptr, LoadBitmap(DirectDrawObject, "maps\\none.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN));
    surface->Release();
}

TEST_F(BitmapTest, AMissingOrDamagedBitmapIsRefusedWithALogLineNamingIt) {
    BmpSpec s;
    s.width = 4;
    s.height = 2;
    s.colours.resize(256, {0, 0, 0});
    s.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<uint8_t> good = MakeBmp(s);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes; // none: no file
        // Tells a file of no bytes from no file at all, since both have an empty vector.
        bool present;
    } cases[] = {
        {"missing.bmp", {}, false},
        {"empty.bmp", {}, true},
        {"text.bmp", std::vector<uint8_t>(200, 'x'), true},
        {"cut.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 30), true},
    };
    for (const auto& c : cases) {
        if (c.present)
            pixtest::WriteAll(c.name, c.bytes);
        std::filesystem::remove("error.lst");
        DDSURFACEDESC desc{};
        EXPECT_EQ(nullptr, LoadBitmap(DirectDrawObject, c.name, &desc, 0, DDSCAPS_OFFSCREENPLAIN)) << c.name;
        EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find(c.name))
            << c.name << ": refused without a word";
    }
    pixtest::WriteAll("good.bmp", good);
    // The refusals above left lines in this log, so it is removed before the load that must
    // succeed.
    std::filesystem::remove("error.lst");
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE surface = LoadBitmap(DirectDrawObject, "good.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(nullptr, surface) << pixtest::ReadText("error.lst");
    surface->Release();
    EXPECT_EQ("", pixtest::ReadText("error.lst"));
}

// A 4-bit picture lands on the display palette by colour.
TEST_F(BitmapTest, FourBitBitmapMatchesTheScreenPaletteByColour) {
    BmpSpec s;
    s.width = 3;
    s.height = 1;
    s.bitCount = 4;
    s.clrUsed = 3;
    // Red and blue are exact cube colours and become 224 and 3. The grey of 250 is not in the
    // cube, so it goes to the nearest entry, white at 255.
    s.colours = {{255, 0, 0}, {0, 0, 255}, {250, 250, 250}};
    s.rows = {{0, 1, 2}};
    pixtest::WriteAll("four.bmp", MakeBmp(s));
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE surface = LoadBitmap(DirectDrawObject, "four.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(224, At(surface, 0, 0));
    EXPECT_EQ(3, At(surface, 1, 0));
    EXPECT_EQ(255, At(surface, 2, 0));
    surface->Release();
}

TEST_F(BitmapTest, ReduceAndResizeTakeNearestPixels) {
    LPDIRECTDRAWSURFACE src = CreateOffscreenSurface(65, 33, 0, DDSCAPS_SYSTEMMEMORY);
    // Values wrap at 256, but direct neighbours still differ by 1 across and 65 down, so a sample
    // taken one pixel off is noticed.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 65; ++x)
            src->Bits()[y * src->Pitch() + x] = BYTE(x + 65 * y);
    DDCOLORKEY key{5, 5};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    for (DWORD divisor : {2u, 4u}) {
        LPDIRECTDRAWSURFACE half = ReduceBitmap(DirectDrawObject, src, divisor);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(65 / int(divisor), half->Width());
        EXPECT_EQ(33 / int(divisor), half->Height());
        for (int y = 0; y < half->Height(); ++y)
            for (int x = 0; x < half->Width(); ++x) {
                // For divisor 2 the result is 32 x 16, and its last column reads source column 31
                // * 65 / 32 = 62.
                const int sx = x * 65 / half->Width(), sy = y * 33 / half->Height();
                ASSERT_EQ(At(src, sx, sy), At(half, x, y));
            }
        DDCOLORKEY got{};
        EXPECT_EQ(DD_OK, half->GetColorKey(DDCKEY_SRCBLT, &got));
        EXPECT_EQ(5u, got.dwColorSpaceLowValue);
        half->Release();
    }
    LPDIRECTDRAWSURFACE big = ResizeBitmap(DirectDrawObject, src, 240, 240);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(240, big->Width());
    // The last pixel maps to column 239 * 65 / 240 = 64 and row 239 * 33 / 240 = 32, the source's
    // last corner.
    EXPECT_EQ(At(src, 64, 32), At(big, 239, 239));
    big->Release();
    // Both 65 / 100 and 33 / 100 are 0, which leaves no surface to make.
    EXPECT_EQ(nullptr, ReduceBitmap(DirectDrawObject, src, 100));
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("ReduceBitmap == NULL\n"));
    src->Release();
}

TEST_F(BitmapTest, LoadTraceOnScreenOnlyForDevelopers) {
    ASSERT_EQ(1, SetDisplayMode(1024, 768, 8));
    ASSERT_EQ(1, CreatePrimarySurface());
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.colours.resize(256, {0, 0, 0});
    s.rows = {{1, 1}, {1, 1}};
    pixtest::WriteAll("a.bmp", MakeBmp(s));
    auto inkBelow740 = [] {
        int n = 0;
        for (int y = 740; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                n += At(PrimarySurface, x, y) != 0;
        return n;
    };
    DDSURFACEDESC desc{};
    for (int level : {0, 1}) {
        DeveloperLevel = static_cast<uint16_t>(level);
        // The count takes every non-zero pixel as ink, so the screen must be cleared before each
        // load.
        FillSurface(PrimarySurface, nullptr, 0);
        LPDIRECTDRAWSURFACE surface = LoadBitmap(DirectDrawObject, "a.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN);
        ASSERT_NE(surface, nullptr);
        if (level == 0)
            EXPECT_EQ(0, inkBelow740());
        else
            EXPECT_GT(inkBelow740(), 0);
        surface->Release();
    }
    // The level is a global, and later tests would otherwise draw the trace too.
    DeveloperLevel = 0;
}
