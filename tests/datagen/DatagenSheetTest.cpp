// Contact sheets of the generated packs: every picture of a pack on one 8-bit BMP with its name under it,
// written to the test output folder for a person to look over. Index 0 shows as a checker board.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "support/PixelsTestSupport.h"

#include "host/Charset.h"
#include "host/Gdi.h"
#include "support/DatagenFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;

// Reads the picture names straight from the pack's bytes, so that the test has a count independent
// of ImagePack. A text line comes first, then a little-endian count of four bytes, then records of
// 40 bytes that begin with a name of up to 32. With the newline at offset 20, the count is at 21
// to 24 and the first record at 25.
std::vector<std::string> NamesOf(const fs::path& file) {
    const std::string b = pixtest::ReadText(file.string());
    std::vector<std::string> names;
    const size_t header = b.find('\n');
    if (header == std::string::npos || header + 5 > b.size())
        return names;
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at])); };
    const uint32_t count =
        byte(header + 1) | byte(header + 2) << 8 | byte(header + 3) << 16 | byte(header + 4) << 24;
    // The size test stops at the last whole record, even if the count promises more. c_str() cuts
    // the name at its first zero byte.
    for (uint32_t i = 0; i < count && header + 5 + 40 * (i + 1) <= b.size(); ++i)
        names.push_back(b.substr(header + 5 + 40 * i, 32).c_str());
    return names;
}

// Lays the pictures out in rows on a sheet `width` wide; returns the number of pictures placed.
int MakeSheet(const char* packFile, const char* outName, int width) {
    ImagePack pack(packFile, "Collection");
    struct Item {
        std::string name;
        LPDIRECTDRAWSURFACE surface;
        int x, y;
    };
    std::vector<Item> items;
    const int gap = 10, caption = 18;
    int x = gap, y = gap, rowH = 0;
    for (const std::string& name : NamesOf(fs::path("Collection") / packFile)) {
        DDSURFACEDESC d{};
        // A picture that fails to load is skipped and so missing from the returned count, which
        // makes the comparison in the test fail.
        LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &d, DDSD_CKSRCBLT, kCaps);
        if (!s)
            continue;
        // Room for the caption: the name and the size, about 6 pixels a byte at 12 pixels.
        const int w = std::max(s->Width(), static_cast<int>(name.size() + 10) * 6), h = s->Height() + caption;
        // The second condition keeps the first picture of a row from wrapping, which would only
        // leave an empty row. On a sheet 2400 wide, a picture 100 wide at x 2300 would need 2410
        // and starts a new row.
        if (x + w + gap > width && x > gap) {
            x = gap;
            y += rowH + gap;
            rowH = 0;
        }
        items.push_back({name, s, x, y});
        x += w + gap;
        rowH = std::max(rowH, h);
    }
    // The height is known only after all pictures have been laid out, so the sheet is created
    // after that loop.
    const int height = y + rowH + gap;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = kCaps;
    LPDIRECTDRAWSURFACE sheet = nullptr;
    EXPECT_EQ(DD_OK, DirectDrawObject->CreateSurface(&desc, &sheet, nullptr));
    if (!sheet)
        return 0;
    LPDIRECTDRAWPALETTE palette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    EXPECT_NE(palette, nullptr);
    sheet->SetPalette(palette);
    RECT all = {0, 0, width, height};
    FillSurface(sheet, &all, 20); // a neutral grey-blue
    for (const Item& it : items) {
        const int w = it.surface->Width(), h = it.surface->Height();
        DDSURFACEDESC lock{};
        lock.dwSize = sizeof lock;
        // The checker board goes down before the picture, and the keyed blit then leaves it
        // showing where the picture has its key colour. The squares are 8 pixels wide: at 0, 0 the
        // sum is even and gives 25, at 8, 0 it is odd and gives 23. Rows are stepped by lPitch,
        // which may be larger than the width.
        if (sheet->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr) == DD_OK) {
            auto* bits = static_cast<uint8_t*>(lock.lpSurface);
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx)
                    bits[(it.y + yy) * lock.lPitch + it.x + xx] = ((xx / 8 + yy / 8) & 1) ? 23 : 25;
            // The lock has to end before the blit, since DirectDraw does not blit to a locked
            // surface.
            sheet->Unlock(nullptr);
        }
        RECT dest = {it.x, it.y, it.x + w, it.y + h};
        EXPECT_EQ(DD_OK, sheet->Blt(&dest, it.surface, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr));
    }
    HDC dc = nullptr;
    EXPECT_EQ(DD_OK, sheet->GetDC(&dc));
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0, "Times New Roman");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0x00FFFFFF);
    for (const Item& it : items) {
        char label[96];
        std::snprintf(label, sizeof label, "%s %dx%d", it.name.c_str(), it.surface->Width(),
                      it.surface->Height());
        // The text starts 2 pixels below the picture, inside the 18 pixels that the layout kept
        // for the caption.
        TextOutA(dc, it.x, it.y + it.surface->Height() + 2, label, static_cast<int>(std::strlen(label)));
    }
    // GDI does not delete a font that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
    // The device context is given back before the sheet is saved, so that the captions are
    // finished and the surface is free again.
    sheet->ReleaseDC(dc);
    for (const Item& it : items)
        it.surface->Release();

    fs::create_directories(ZV_TEST_OUTPUT_DIR);
    const std::string out = host::Utf8ToCp950((fs::path(ZV_TEST_OUTPUT_DIR) / outName).string());
    EXPECT_EQ(1, SaveSurfaceBmp(sheet, out.c_str(), palette)) << outName;
    // The palette is needed until the sheet has been saved, so it is released only now.
    if (palette)
        palette->Release();
    sheet->Release();
    return static_cast<int>(items.size());
}

class DatagenSheetTest : public testing::Test {
protected:
    void SetUp() override {
        // The backend is in place before DirectDraw starts, and TearDown releases DirectDraw
        // before it installs a fresh one.
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
    }
    void TearDown() override {
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
    }
};

} // namespace

TEST_F(DatagenSheetTest, EveryPictureOfTheInterfaceAndMasterPacksOnASheet) {
    // Declared first so that it exists while the relative Collection paths are read, and its log
    // can be checked at the end.
    datatest::LinkedDataFolder data;
    // The two counts are equal only if each name listed in the pack was also loaded and placed.
    EXPECT_EQ(NamesOf("Collection/Interface86.ICF").size(),
              static_cast<size_t>(MakeSheet("Interface86.ICF", "sheet-interface86.bmp", 2400)));
    EXPECT_EQ(NamesOf("Collection/Master.ICF").size(),
              static_cast<size_t>(MakeSheet("Master.ICF", "sheet-master.bmp", 2400)));
    EXPECT_EQ("", data.Log());
}
