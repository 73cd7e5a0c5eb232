// Photos of the city: the gallery names by game date, the series and full-map tiles, the flash and
// sepia palette steps, and a gallery photo of a running city that another program can read, with a
// fireworks burst in it when one is on.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "game/Photos.h"
#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "simulation/weather/ParticlePool.h"
#include "support/DatagenFolder.h"
#include "world/CityState.h"
#include "world/GameFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

class PhotosTest : public ControlsTest {};

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

} // namespace

TEST_F(PhotosTest, GalleryNamesFollowTheGameDateAndASecondPhotoOfTheDayTakesASuffix) {
    fs::create_directory("Gallery");
    const struct {
        uint32_t date;
        const char* name;
    } cases[] = {{0, "Gallery\\00-00-1900.bmp"},
                 {359, "Gallery\\11-29-1900.bmp"},
                 {389, "Gallery\\00-29-1901.bmp"},
                 {360 * 150 + 45, "Gallery\\01-15-2050.bmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, photo::GalleryName(c.date));
    std::ofstream("Gallery/00-00-1900.bmp") << "x";
    EXPECT_EQ("Gallery\\00-00-1900(01).bmp", photo::GalleryName(0));
    std::ofstream("Gallery/00-00-1900(01).bmp") << "x";
    EXPECT_EQ("Gallery\\00-00-1900(02).bmp", photo::GalleryName(0));
    // Every name taken: the last one is written over.
    for (int n = 2; n <= 99; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "Gallery/00-00-1900(%02d).bmp", n);
        std::ofstream(name) << "x";
    }
    EXPECT_EQ("Gallery\\00-00-1900(99).bmp", photo::GalleryName(0));
}

TEST_F(PhotosTest, TheSeriesAndTheFullMapTilesCoverTheirCellsUnderTheirNames) {
    const auto series = photo::SeriesShots(100, 200, 0, 1);
    ASSERT_EQ(15u, series.size());
    EXPECT_EQ(132, series[0].x);
    EXPECT_EQ(136, series[0].y);
    EXPECT_EQ("Temp\\MultiPhoto-00.bmp", series[0].name);
    EXPECT_EQ("Temp\\MultiPhoto-14.bmp", series[14].name);
    // Rotation 2 is rotation 0 turned round, and the offsets grow with the zoom divisor.
    const auto turned = photo::SeriesShots(100, 200, 2, 2);
    EXPECT_EQ(100 - 64, turned[0].x);
    EXPECT_EQ(200 + 128, turned[0].y);
    const auto side = photo::SeriesShots(100, 200, 3, 1);
    EXPECT_EQ(100 + 64, side[0].x);
    EXPECT_EQ(200 + 32, side[0].y);

    const struct {
        int divisor;
        size_t tiles;
        const char* last;
    } ranges[] = {{1, 19 * 31, "Temp\\FullPhoto-Y18X30.bmp"},
                  {2, 11 * 17, "Temp\\FullPhoto-Y10X16.bmp"},
                  {4, 54, "Temp\\FullPhoto-Y05X08.bmp"}};
    for (const auto& r : ranges) {
        const auto tiles = photo::FullMapShots(0, r.divisor);
        ASSERT_EQ(r.tiles, tiles.size()) << r.divisor;
        EXPECT_EQ("Temp\\FullPhoto-Y00X00.bmp", tiles.front().name);
        EXPECT_EQ(r.last, tiles.back().name);
    }
    // Zoom 4, rotation 1: base (250 - 64, 250); row -3, column -4 steps (16, -16) and (24, 24), each x 4.
    const auto tiles = photo::FullMapShots(1, 4);
    EXPECT_EQ(186 + (16 * -4 + 24 * -3) * 4, tiles[0].x);
    EXPECT_EQ(250 + (-16 * -4 + 24 * -3) * 4, tiles[0].y);
    // The next tile is one column on.
    EXPECT_EQ(tiles[0].x + 64, tiles[1].x);
    EXPECT_EQ(tiles[0].y - 64, tiles[1].y);
    EXPECT_TRUE(photo::FullMapShots(0, 3).empty());
}

// The flash whitens every colour; the fade then brings each kept colour to its sepia: red at a third
// and green at a quarter of the colour's sum, no blue, one step a frame.
TEST_F(PhotosTest, TheFlashWhitensAndTheFadeReachesEachColoursSepia) {
    PALETTEENTRY kept[256] = {}, work[256];
    kept[1] = {100, 50, 20, 0};
    kept[2] = {255, 255, 255, 0};
    kept[3] = {0, 0, 0, 0};
    std::copy(kept, kept + 256, work);
    photo::FlashStep(work);
    EXPECT_EQ(115, work[1].peRed);
    EXPECT_EQ(65, work[1].peGreen);
    EXPECT_EQ(255, work[2].peBlue);
    for (int f = 1; f < photo::kFlashFrames; ++f)
        photo::FlashStep(work);
    EXPECT_EQ(255, work[1].peBlue);
    EXPECT_EQ(255, work[3].peRed);
    photo::SepiaStep(work, kept);
    EXPECT_EQ(254, work[1].peRed);
    EXPECT_EQ(255, work[2].peRed); // already at its third of 765
    EXPECT_EQ(254, work[2].peGreen);
    for (int f = 1; f < photo::kFadeFrames; ++f)
        photo::SepiaStep(work, kept);
    const struct { int entry, r, g, b; } sepia[] = {{1, 56, 42, 0}, {2, 255, 191, 0}, {3, 0, 0, 0}};
    for (const auto& s : sepia) {
        EXPECT_EQ(s.r, work[s.entry].peRed) << s.entry;
        EXPECT_EQ(s.g, work[s.entry].peGreen) << s.entry;
        EXPECT_EQ(s.b, work[s.entry].peBlue) << s.entry;
    }
}

// A gallery photo of the running template town: an 8-bit bitmap of the screen's size in "Gallery",
// the palette given back afterwards, and a second photo that day under the suffixed name.
TEST_F(PhotosTest, AGalleryPhotoOfARunningCityIsAnEightBitBitmapThatAnotherReaderOpens) {
    datatest::LinkedDataFolder data;
    for (const char* folder : {"Gallery", "Temp"}) {
        fs::remove(folder);
        fs::create_directory(folder);
    }
    LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    auto game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Lakeside");
    Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
    game->Initialize();
    ASSERT_EQ(1u, game->MapReady);
    PALETTEENTRY before[256], after[256];
    ScreenPalette->GetEntries(0, 0, 256, before);
    GameDate = 400;
    SaveGalleryPhoto();
    ScreenPalette->GetEntries(0, 0, 256, after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
    const fs::path file = "Gallery/01-10-1901.bmp";
    ASSERT_TRUE(fs::exists(file)) << data.Log();
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(b.size(), 54u + 1024u);
    EXPECT_EQ("BM", b.substr(0, 2));
    EXPECT_EQ(static_cast<uint32_t>(ScreenWidth), Le(b, 18, 4));
    EXPECT_EQ(static_cast<uint32_t>(ScreenHeight), Le(b, 22, 4));
    EXPECT_EQ(8u, Le(b, 28, 2));
    // The city is in it: far more than one colour.
    std::set<uint8_t> colours(b.begin() + Le(b, 10, 4), b.end());
    EXPECT_GT(colours.size(), 20u);
    SaveGalleryPhoto();
    EXPECT_TRUE(fs::exists("Gallery/01-10-1901(01).bmp"));
    if (std::system("command -v identify >/dev/null 2>&1") == 0) {
        const std::string probe = "identify -format '%w %h %z' Gallery/01-10-1901.bmp > probe.txt 2>&1";
        EXPECT_EQ(0, std::system(probe.c_str()));
        std::ifstream p("probe.txt");
        const std::string seen((std::istreambuf_iterator<char>(p)), {});
        EXPECT_EQ(std::to_string(ScreenWidth) + " " + std::to_string(ScreenHeight) + " 8", seen);
    }
    // A fireworks burst in the sky is in the next photo of the same still city.
    TheParticlePool.StartFireworks();
    for (int i = 0; i < 8; ++i)
        TheParticlePool.Spawn(static_cast<int16_t>(ScreenWidth / 2 + 20 * i),
                              static_cast<int16_t>(100 + 10 * i), 10, 0, 254);
    SaveGalleryPhoto();
    TheParticlePool.Clear();
    std::ifstream burst("Gallery/01-10-1901(02).bmp", std::ios::binary);
    const std::string c((std::istreambuf_iterator<char>(burst)), {});
    ASSERT_EQ(b.size(), c.size());
    size_t changed = 0;
    for (size_t i = Le(b, 10, 4); i < b.size(); ++i)
        changed += b[i] != c[i];
    EXPECT_GE(changed, 8u); // at least the point of each burst
    game->Terminate();
    game.reset();
    GameFile::ReleaseCity();
    SafeRelease(LowerMapSurface);
}
