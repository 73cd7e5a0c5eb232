/*
 * Checks that a picture is kept as surfaces of full, half and quarter size, and that drawing picks
 * one by the zoom globals. Bitmaps and surfaces are filled with known values, so a single pixel
 * tells what was copied. Refusals are read back from error.lst.
 */
#include "platform/FileData.h"

#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "support/DisplayFixture.h"

using FileDataTest = DisplayTest;

namespace {

// Pixels run from 1 to 200, so none equals the 0 of an undrawn destination; pixel (2, 1) is 1 + 5
// = 6.
void WriteBitmap(const char* name, int w, int h) {
    pixtest::BmpSpec s;
    s.width = w;
    s.height = h;
    s.colours.resize(256, {0, 0, 0});
    s.rows.assign(h, std::vector<uint8_t>(w, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.rows[y][x] = static_cast<uint8_t>(1 + (x + 3 * y) % 200);
    pixtest::WriteAll(name, pixtest::MakeBmp(s));
}

} // namespace

TEST_F(FileDataTest, SmallPictureLosesItsQuarterCopy) {
    WriteBitmap("tiny.bmp", 3, 3);
    DDSURFACEDESC desc{};
    FileData* fd = FileData::FileDataFromBitmap("tiny.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(fd->surfaces[0], nullptr);
    ASSERT_NE(fd->surfaces[1], nullptr);
    EXPECT_EQ(1, fd->surfaces[1]->Width());
    // 3 / 2 leaves one pixel for the half copy, but 3 / 4 is 0, so the quarter copy has no
    // surface. The log names it by its index, 2.
    EXPECT_EQ(nullptr, fd->surfaces[2]);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("Error Filename[tiny.bmp], Scale[2]\n"));
    // Drawing at the missing zoom draws nothing.
    LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(4, 4, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT clip{0, 0, 4, 4};
    ZoomLevel = 3;
    ZoomDivisor = 4;
    DrawFileData(dest, 0, 0, &clip, fd, nullptr, DDBLT_WAIT);
    EXPECT_EQ(0, At(dest, 0, 0));
    ZoomLevel = 1;
    ZoomDivisor = 1;
    DrawFileData(dest, 0, 0, &clip, fd, nullptr, DDBLT_WAIT);
    EXPECT_EQ(1, At(dest, 0, 0));
    dest->Release();
    delete fd;
}

TEST_F(FileDataTest, FromSurfaceAndFailures) {
    LPDIRECTDRAWSURFACE src = CreateOffscreenSurface(100, 60, 0, DDSCAPS_SYSTEMMEMORY);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            src->Bits()[y * src->Pitch() + x] = static_cast<uint8_t>(x + y);
    // The part is 64 by 30, so the quarter copy has 30 / 4 = 7 rows.
    const RECT part{10, 20, 74, 70 - 20};
    DDSURFACEDESC desc{};
    FileData* fd = FileData::FileDataFromSurface(src, &part, &desc, 0, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(fd->surfaces[2], nullptr);
    EXPECT_EQ(64, fd->width);
    EXPECT_EQ(30, fd->height);
    EXPECT_EQ(16, fd->surfaces[2]->Width());
    EXPECT_EQ(7, fd->surfaces[2]->Height());
    EXPECT_EQ(10 + 20, At(fd->surfaces[0], 0, 0));
    FileData::SetColorKey(fd, 3, 9);
    DDCOLORKEY key{};
    fd->surfaces[1]->GetColorKey(DDCKEY_SRCBLT, &key);
    EXPECT_EQ(9u, key.dwColorSpaceHighValue);
    FileData::SetColorKey(nullptr, 1);
    delete fd;
    FileData none(nullptr, &desc, 0, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(nullptr, none.surfaces[0]);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("NULL FileData\n"));
    // An absent file still yields an object, which must be deleted; the null surfaces[0] is what
    // tells of the failure.
    FileData* missing = FileData::FileDataFromBitmap("absent.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(nullptr, missing->surfaces[0]);
    delete missing;
    src->Release();
}
