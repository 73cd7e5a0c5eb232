// The palette bitmap and the image packs read at start, under a few hundred fixed-seed mutations each:
// every file is either taken whole or refused with a log line, and nothing is read or written outside
// what the file and the surfaces hold (the sanitizer build checks the second).
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImagePack.h"

#include "PackWriter.h"
#include "platform/FileData.h"
#include "support/DisplayFixture.h"
#include "support/Mutator.h"

#include <filesystem>

namespace {

constexpr DWORD kSpriteCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;

std::string DataFile(const char* name) {
    return std::string(ZV_TEST_DATA_DIR) + "/" + name;
}

uint32_t Le32At(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

class StartFileMutation : public DisplayTest {
protected:
    size_t LogSize() const { return pixtest::ReadText("error.lst").size(); }

    // Loads one entry every way the program does and checks each answer against the file's size.
    void LoadEverywhere(ImagePack& pack, const std::string& name, uint64_t fileSize) {
        SCOPED_TRACE(name);
        size_t before = LogSize();
        DDSURFACEDESC desc{};
        LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &desc, DDSD_CKSRCBLT, kSpriteCaps);
        if (s) {
            EXPECT_LE(12 + uint64_t(s->Width()) * s->Height(), fileSize) << "more pixels than the file holds";
            s->Release();
        } else {
            EXPECT_GT(LogSize(), before) << "surface refused without a log line";
        }
        before = LogSize();
        FileData* data = pack.LoadFileData(name.c_str(), &desc, 0, kSpriteCaps);
        if (data && data->surfaces[0]) {
            EXPECT_LE(12 + uint64_t(data->width) * data->height, fileSize);
        } else {
            EXPECT_GT(LogSize(), before) << "picture refused without a log line";
        }
        delete data;
        before = LogSize();
        LPDIRECTDRAWSURFACE dest = CreateOffscreenSurface(48, 40, 0, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(dest, nullptr);
        const RECT part{3, 2, 40, 30};
        if (pack.LoadToSurface(name.c_str(), dest, -5, 7, &part) == 0) {
            EXPECT_GT(LogSize(), before) << "copy refused without a log line";
        }
        EXPECT_EQ(DDERR_NOTLOCKED, dest->Unlock(nullptr)) << "the destination is left unlocked";
        dest->Release();
    }
};

// A palette file gives its whole table when it is a BMP with a 40-byte information header, at most
// eight bits a pixel and the colours it counts; anything else keeps the ramp for what it lacks, logged.
bool WholeTable(const std::string& b, uint32_t* count) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32At(b, 14) != 40)
        return false;
    const uint32_t bits = static_cast<uint8_t>(b[28]) | (static_cast<uint8_t>(b[29]) << 8);
    if (bits > 8)
        return false;
    const uint32_t used = Le32At(b, 46);
    *count = used ? used : (1u << bits);
    return *count <= 256 && b.size() >= 54 + 4ull * *count;
}

} // namespace

TEST_F(StartFileMutation, PaletteBitmap) {
    const std::string original = mutate::ReadFile(DataFile("Mask.bmp"));
    ASSERT_GE(original.size(), 54u + 1024u);
    mutate::Mutator m(3);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 54 + 1024, false, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        std::filesystem::remove("error.lst");
        mutate::WriteStamped("Mask.bmp", bytes, 100 + i);
        LPDIRECTDRAWPALETTE p = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        ASSERT_NE(p, nullptr);
        PALETTEENTRY e[256];
        p->GetEntries(0, 0, 256, e);
        p->Release();
        uint32_t n = 0;
        const bool whole = WholeTable(bytes, &n);
        const bool logged = pixtest::ReadText("error.lst").find("Palette Mask.bmp") != std::string::npos;
        EXPECT_EQ(!whole, logged) << "a palette file that does not give its table is logged, and only then";
        for (uint32_t c = 0; whole && c < n; ++c) {
            const size_t at = 54 + 4 * c;
            ASSERT_EQ(static_cast<uint8_t>(bytes[at + 2]), e[c].peRed) << c;
            ASSERT_EQ(static_cast<uint8_t>(bytes[at]), e[c].peBlue) << c;
        }
    }
}

TEST_F(StartFileMutation, ImagePacks) {
    // A pack of the title's small pictures, taken from the generated interface pack.
    const char* const names[] = {"CursorNormal.bmp", "numbers.bmp", "cursorzm.bmp", "HScroll01.bmp",
                                 "CursorLeft.bmp"};
    std::vector<pixtest::PackImage> images;
    {
        ImagePack real(DataFile("Collection/Interface86.ICF").c_str(), nullptr);
        for (const char* name : names) {
            DDSURFACEDESC desc{};
            LPDIRECTDRAWSURFACE s = real.LoadSurface(name, &desc, 0, kSpriteCaps);
            ASSERT_NE(s, nullptr) << name;
            pixtest::PackImage image{
                name, static_cast<uint32_t>(s->Width()), static_cast<uint32_t>(s->Height()), {}};
            for (int y = 0; y < s->Height(); ++y)
                for (int x = 0; x < s->Width(); ++x)
                    image.pixels.push_back(At(s, x, y));
            images.push_back(image);
            s->Release();
        }
    }
    const std::vector<uint8_t> packBytes = pixtest::MakePack(images);
    const std::string original(packBytes.begin(), packBytes.end());
    const size_t head = 29 + 40 * images.size() + 16;
    std::filesystem::create_directory("Collection");
    mutate::Mutator m(5);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, head, false, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        std::filesystem::remove("error.lst");
        mutate::WriteStamped("Collection/Title.ICF", bytes, 100 + i);
        ImagePack pack("Title.ICF", "Collection");
        for (const char* name : names)
            LoadEverywhere(pack, name, bytes.size());
    }
}

TEST_F(StartFileMutation, GeneratedInterfacePackDirectory) {
    // The whole generated pack, damaged where it is read first: its header, directory and first records.
    const std::string original = mutate::ReadFile(DataFile("Collection/Interface86.ICF"));
    ASSERT_GT(original.size(), 100000u);
    const uint32_t count = Le32At(original, original.find('\n') + 1);
    std::filesystem::create_directory("Collection");
    mutate::Mutator m(7);
    for (int i = 0; i < 40; ++i) {
        std::string what;
        std::string bytes =
            m.Mutate(original.substr(0, 30 + 40 * count + 4096), 30 + 40 * count, false, &what);
        if (bytes.size() >= 30 + 40 * count + 4096)
            bytes = bytes.substr(0, 30 + 40 * count + 4096) + original.substr(30 + 40 * count + 4096);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        std::filesystem::remove("error.lst");
        mutate::WriteStamped("Collection/Interface86.ICF", bytes, 100 + i);
        ImagePack pack("Interface86.ICF", "Collection");
        for (const char* name : {"mainform.bmp", "CursorNormal.bmp"})
            LoadEverywhere(pack, name, bytes.size());
    }
}
