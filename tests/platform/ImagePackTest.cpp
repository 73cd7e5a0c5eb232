/*
 * Writes small packs into Collection, damages some of them at chosen bytes, and checks what lookup
 * and the three loaders give back. A pack is a header of five words, one separator byte, a count,
 * 40-byte directory entries and the image records, so a byte to damage is found by adding up those
 * sizes. The loaders turn a named entry into a surface, a FileData with three zooms, or a copy
 * into an existing surface. Pixels come from PackPixel, whose seed tells pictures apart, and
 * refusals are read from error.lst.
 */
#include "platform/graphics/ImagePack.h"

#include "PackWriter.h"
#include "platform/FileData.h"
#include "support/DisplayFixture.h"

#include <filesystem>

using pixtest::MakePack;
using pixtest::PackImage;
using pixtest::PackPixel;
using pixtest::Picture;

namespace {

constexpr DWORD SpriteCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;

// Writes v low byte first into a copy of the bytes, so the good pack can be used again for the
// next case.
std::vector<uint8_t> Set32(std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

} // namespace

class ImagePackTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        std::filesystem::create_directory("Collection");
    }
    // Asks for a source colour key, which the test of duplicate names reads back. The caller
    // releases the surface.
    LPDIRECTDRAWSURFACE Load(ImagePack& pack, const char* name) {
        DDSURFACEDESC desc{};
        return pack.LoadSurface(name, &desc, DDSD_CKSRCBLT, SpriteCaps);
    }
};

TEST_F(ImagePackTest, NamesIgnoreTheCaseOfAsciiLettersOnly) {
    // "確" is BD 54: its trail byte is the letter T.
    pixtest::WriteAll(
        "Collection/Master.ICF",
        MakePack({Picture("Blank.bmp", 2, 2, 1), Picture("確定OK.bmp", 3, 1, 2), Picture("x[1].bmp", 1, 1)}));
    ImagePack pack("Master.ICF", "Collection");
    EXPECT_NE(0, pack.Find("blank.BMP"));
    EXPECT_NE(0, pack.Find("確定ok.bmp"));
    EXPECT_NE(0, pack.Find("\xBD\x74\xA9\x77OK.bmp")); // trail byte t for T
    EXPECT_NE(0, pack.Find("\xBD\x54\xA9\x57OK.bmp")); // trail byte W for w
    EXPECT_NE(0, pack.Find("X[1].BMP"));
    EXPECT_EQ(0, pack.Find("x{1}.bmp")); // [ and { are 0x20 apart but are not letters
    EXPECT_EQ(0, pack.Find("Blank.bm"));
    EXPECT_EQ(0, pack.Find("Blank.bmpx"));
    EXPECT_EQ(0, pack.Find(nullptr));
    LPDIRECTDRAWSURFACE s = Load(pack, "確定OK.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(3, s->Width());
    EXPECT_EQ(PackPixel(2, 0, 2), At(s, 2, 0));
    s->Release();
}

TEST_F(ImagePackTest, LookupsThatFindNothingSaySo) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const std::vector<uint8_t> good = MakePack({Picture("a.bmp", 2, 2)});
    std::vector<uint8_t> noCount = good;
    // Leaves two of the four count bytes.
    noCount.resize(24 + 1 + 2);
    const Case cases[] = {
        {"name not in the directory", good, "Pack entry other.bmp not found"},
        {"no entry count", noCount, "Pack header incomplete: no entry count"},
        // Entries past the first would be read from the pixels.
        {"count reaching into the records", Set32(good, 24 + 1, 500000),
         "Pack directory of 500000 entries runs into its records after 1"},
    };
    for (const Case& c : cases) {
        // The log is removed for each case, as a line left by the case before could satisfy the
        // search.
        std::filesystem::remove("error.lst");
        pixtest::WriteAll("Collection/p.ICF", c.bytes);
        ImagePack pack("p.ICF", "Collection");
        EXPECT_EQ(0, pack.Find("other.bmp")) << c.what;
        EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find(c.logged)) << c.what;
    }
    // The entry itself still loads from a directory whose count is too large.
    pixtest::WriteAll("Collection/p.ICF", Set32(good, 24 + 1, 500000));
    // The one entry fills bytes 29 to 68 and its record starts at 69, so the directory must end
    // there whatever the count says.
    ImagePack pack("p.ICF", "Collection");
    LPDIRECTDRAWSURFACE s = Load(pack, "a.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(2, s->Height());
    s->Release();
}

TEST_F(ImagePackTest, FirstOfTwoEntriesWithOneNameWins) {
    pixtest::WriteAll("Collection/p.ICF",
                      MakePack({Picture("dup.bmp", 2, 2, 10), Picture("DUP.bmp", 2, 2, 20)}));
    ImagePack pack("p.ICF", "Collection");
    LPDIRECTDRAWSURFACE s = Load(pack, "Dup.bmp");
    ASSERT_NE(s, nullptr);
    // 1 + (1 + 7 + 10) = 19 belongs to the first entry; the second would give 29.
    EXPECT_EQ(PackPixel(1, 1, 10), At(s, 1, 1));
    // Starts at 7 so that the 0 checked below must have come from the surface.
    DDCOLORKEY key{7, 7};
    EXPECT_EQ(DD_OK, s->GetColorKey(DDCKEY_SRCBLT, &key));
    EXPECT_EQ(0u, key.dwColorSpaceHighValue); // index 0 is transparent
    s->Release();
}

TEST_F(ImagePackTest, HeaderNeedsExactlyOneSeparatorByte) {
    pixtest::PackLayout blankSeparator;
    // Leading blanks and runs of blanks add no words: these are still the five words a to e.
    blankSeparator.header = "\n\t  a b\r\nc  d e";
    blankSeparator.separator = " ";
    pixtest::WriteAll("Collection/ok.ICF", MakePack({Picture("x.bmp", 1, 1)}, blankSeparator));
    ImagePack ok("ok.ICF", "Collection");
    EXPECT_NE(0, ok.Find("x.bmp"));
    pixtest::PackLayout crlf;
    // The separator is one byte, the carriage return. The line feed then becomes the low byte of
    // the count, which reads as 10 + 1 x 256 = 266, and the first name starts one byte early, on a
    // zero.
    crlf.separator = "\r\n";
    pixtest::WriteAll("Collection/crlf.ICF", MakePack({Picture("x.bmp", 1, 1)}, crlf));
    ImagePack shifted("crlf.ICF", "Collection");
    EXPECT_EQ(0, shifted.Find("x.bmp"));
}

TEST_F(ImagePackTest, LoadToSurfaceCopiesThePartThatFits) {
    pixtest::WriteAll("Collection/p.ICF", MakePack({Picture("big.bmp", 30, 30)}));
    ImagePack pack("p.ICF", "Collection");
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(40, 40, 0, DDSCAPS_SYSTEMMEMORY);
    // The part begins outside the picture. It is cut to 0..19 both ways, and the picture's corner
    // still lands on (0, 0), not on (5, 5).
    const RECT r{-5, -5, 20, 20};
    ASSERT_EQ(1, pack.LoadToSurface("BIG.bmp", dest, 0, 0, &r));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(x < 20 && y < 20 ? PackPixel(x, y, 0) : 0, At(dest, x, y)) << x << "," << y;
    // Off every side of a small destination: only what lies inside is written.
    LPDIRECTDRAWSURFACE small = CreateOffscreenSurface(10, 10, 0, DDSCAPS_SYSTEMMEMORY);
    // The picture starts 3 columns and 4 rows outside, so destination (0, 0) shows picture pixel
    // (3, 4).
    ASSERT_EQ(1, pack.LoadToSurface("big.bmp", small, -3, -4, nullptr));
    EXPECT_EQ(PackPixel(3, 4, 0), At(small, 0, 0));
    EXPECT_EQ(PackPixel(12, 13, 0), At(small, 9, 9));
    ASSERT_EQ(1, pack.LoadToSurface("big.bmp", small, 5, 5, nullptr));
    EXPECT_EQ(PackPixel(4, 4, 0), At(small, 9, 9));
    // An absent entry leaves the destination as it was and unlocked.
    FillSurface(small, nullptr, 9);
    EXPECT_EQ(0, pack.LoadToSurface("none.bmp", small, 0, 0, nullptr));
    EXPECT_EQ(9, At(small, 5, 5));
    // Unlock answers that nothing is locked only if the copy gave back any lock it took.
    EXPECT_EQ(DDERR_NOTLOCKED, small->Unlock(nullptr));
    small->Release();
    dest->Release();
}

TEST_F(ImagePackTest, MissingPackIsLoggedAndNotCreated) {
    ImagePack pack("Absent.ICF", "Collection");
    EXPECT_EQ(0, pack.Find("x.bmp"));
    EXPECT_EQ(nullptr, Load(pack, "x.bmp"));
    EXPECT_FALSE(std::filesystem::exists("Collection/Absent.ICF"));
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("Absent.ICF"));
    // A pack that may only be read opens.
    pixtest::WriteAll("Collection/ro.ICF", MakePack({Picture("x.bmp", 1, 1)}));
    std::filesystem::permissions("Collection/ro.ICF", std::filesystem::perms::owner_read);
    // Open also works on an object whose constructor found no pack.
    EXPECT_EQ(1, pack.Open("ro.ICF", "Collection"));
    EXPECT_NE(0, pack.Find("x.bmp"));
}

TEST_F(ImagePackTest, FileDataFromPackHasThreeZooms) {
    pixtest::WriteAll("Collection/p.ICF", MakePack({Picture("car.bmp", 64, 50, 3)}));
    ImagePack pack("p.ICF", "Collection");
    DDSURFACEDESC desc{};
    FileData* fd = pack.LoadFileData("car.bmp", &desc, DDSD_CKSRCBLT, SpriteCaps);
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(64, fd->width);
    EXPECT_EQ(50, fd->height);
    const int sizes[3][2] = {{64, 50}, {32, 25}, {16, 12}};
    for (int level = 0; level < 3; ++level) {
        ASSERT_NE(fd->surfaces[level], nullptr);
        EXPECT_EQ(sizes[level][0], fd->surfaces[level]->Width());
        EXPECT_EQ(sizes[level][1], fd->surfaces[level]->Height());
    }
    // Both copies come straight from the full picture.
    EXPECT_EQ(PackPixel(60, 45, 3), At(fd->surfaces[2], 15, 11)); // 11 x 50 / 12 = 45
    EXPECT_EQ(PackPixel(62, 48, 3), At(fd->surfaces[1], 31, 24));
    delete fd;
    // A name that is not in the pack gives a null pointer, unlike FileDataFromBitmap, which gives
    // an object with null surfaces for an absent file.
    EXPECT_EQ(nullptr, pack.LoadFileData("none.bmp", &desc, 0, SpriteCaps));
}

struct BadPack {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* logged; // a text the refusal writes to the log, or none
};

class ImagePackMalformed : public ImagePackTest, public testing::WithParamInterface<BadPack> {};

TEST_P(ImagePackMalformed, IsRefusedCleanly) {
    const BadPack& c = GetParam();
    pixtest::WriteAll("Collection/bad.ICF", c.bytes);
    ImagePack pack("bad.ICF", "Collection");
    EXPECT_EQ(nullptr, Load(pack, "a.bmp"));
    DDSURFACEDESC desc{};
    FileData* fd = pack.LoadFileData("a.bmp", &desc, 0, SpriteCaps);
    // A refusal may be null or an object without a full-size surface; both pass, and the second
    // must be deleted.
    if (fd) {
        EXPECT_EQ(nullptr, fd->surfaces[0]);
        delete fd;
    }
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(8, 8, 0, DDSCAPS_SYSTEMMEMORY);
    FillSurface(dest, nullptr, 9);
    EXPECT_EQ(0, pack.LoadToSurface("a.bmp", dest, 0, 0, nullptr));
    EXPECT_EQ(DDERR_NOTLOCKED, dest->Unlock(nullptr));
    dest->Release();
    if (c.logged) {
        EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find(c.logged))
            << pixtest::ReadText("error.lst");
    }
}

const std::vector<uint8_t> GoodPack = MakePack({Picture("a.bmp", 4, 3)});
// The default header is 24 bytes; then the separator, the count, one entry and the first image record.
constexpr size_t Count = 24 + 1;
// The count is at 25, the entry at 29 and the record at 69. Within the record, height is at 73,
// bytes per pixel at 77 and the 12 pixels start at 81.
constexpr size_t Entry = Count + 4;
constexpr size_t Record = Entry + 40;

// Among the cuts used below, 12 bytes end inside the third header word, Entry + 20 halfway through
// the only entry, and Record + 12 + 5 after 5 of the 12 pixels.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

// Still five words, but the first has 600 letters against the 511 named in the log.
std::vector<uint8_t> LongWord() {
    pixtest::PackLayout l;
    l.header = std::string(600, 'w') + " b c d e";
    return MakePack({Picture("a.bmp", 4, 3)}, l);
}

// The position is the 64-bit number at byte 32 of the entry; eight 0xFF bytes make it -1 when read
// as signed.
std::vector<uint8_t> NegativePosition() {
    std::vector<uint8_t> b = GoodPack;
    for (int i = 0; i < 8; ++i)
        b[Entry + 32 + i] = 0xFF;
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImagePackMalformed,
    testing::Values(BadPack{"Empty", {}, "Pack header incomplete: 0 of 5 words"},
                    BadPack{"OnlyThreeWords", Cut(GoodPack, 12), "Pack header incomplete: 3 of 5 words"},
                    BadPack{"HeaderWordTooLong", LongWord(), "longer than 511"},
                    BadPack{"TruncatedDirectory", Cut(GoodPack, Entry + 20), "Pack directory ends"},
                    BadPack{"OversizedCount", Set32(Cut(GoodPack, Entry), Count, 0xFFFFFFFF),
                            "Pack directory ends"},
                    BadPack{"NegativePosition", NegativePosition(), "Set Data Pos:"},
                    BadPack{"PositionBeyondFile", Set32(GoodPack, Entry + 32, 100000), "truncated"},
                    BadPack{"TwoBytesPerPixel", Set32(GoodPack, Record + 8, 2), "bytes per pixel"},
                    BadPack{"ZeroWidth", Set32(GoodPack, Record, 0), "size"},
                    BadPack{"HugeHeight", Set32(GoodPack, Record + 4, 1u << 28), "size"},
                    BadPack{"TruncatedRows", Cut(GoodPack, Record + 12 + 5), "truncated"}),
    [](const testing::TestParamInfo<BadPack>& i) { return std::string(i.param.name); });

TEST_F(ImagePackTest, ImageLargerThanItsRecordIsRefused) {
    // The title picture's header claims more rows than its record holds: the rest would be the next
    // record's bytes. The other entries still load.
    std::vector<uint8_t> bytes =
        MakePack({Picture("title.bmp", 4, 2, 1), Picture("next.bmp", 4, 2, 2), Picture("last.bmp", 3, 3, 3)});
    // Three entries put this record at 149. It takes 12 + 8 pixels + 4 trailing bytes = 24, so the
    // next one starts at 173. A claim of 3 rows would end exactly there; 4 rows need 12 + 16 = 28
    // and are the fewest that reach into it.
    const size_t titleRecord = 24 + 1 + 4 + 3 * 40;
    for (uint32_t height : {4u, 6u, 1000u}) {
        pixtest::WriteAll("Collection/p.ICF", Set32(bytes, titleRecord + 4, height));
        ImagePack pack("p.ICF", "Collection");
        EXPECT_EQ(nullptr, Load(pack, "title.bmp")) << height;
        DDSURFACEDESC desc{};
        EXPECT_EQ(nullptr, pack.LoadFileData("title.bmp", &desc, 0, SpriteCaps)) << height;
        LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(8, 8, 0, DDSCAPS_SYSTEMMEMORY);
        EXPECT_EQ(0, pack.LoadToSurface("title.bmp", dest, 0, 0, nullptr)) << height;
        EXPECT_EQ(DDERR_NOTLOCKED, dest->Unlock(nullptr));
        dest->Release();
        for (const char* other : {"next.bmp", "last.bmp"}) {
            LPDIRECTDRAWSURFACE s = Load(pack, other);
            ASSERT_NE(s, nullptr) << other;
            EXPECT_EQ(PackPixel(2, 1, other[0] == 'n' ? 2 : 3), At(s, 2, 1));
            s->Release();
        }
        EXPECT_NE(std::string::npos,
                  pixtest::ReadText("error.lst")
                      .find("title.bmp: 4x" + std::to_string(height) + " image larger than its record"));
    }
    // The record reaches to the nearest record after it, whatever the directory's order.
    std::vector<uint8_t> swapped = bytes;
    const size_t directory = 24 + 1 + 4;
    // Exchanges the entries of title.bmp and last.bmp but moves no record. The title is now the
    // last entry, so its end can't be taken from the entry after it; the record at 173 still
    // bounds it.
    std::swap_ranges(swapped.begin() + directory, swapped.begin() + directory + 40,
                     swapped.begin() + directory + 80);
    pixtest::WriteAll("Collection/q.ICF", swapped);
    ImagePack reordered("q.ICF", "Collection");
    LPDIRECTDRAWSURFACE s = Load(reordered, "title.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(2, s->Height());
    s->Release();
}
