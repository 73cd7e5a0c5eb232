// The generated default data set, read the way the program reads it: every picture the screens load is
// in its pack at the size its screen relies on, the palette and frame strips are usable, the map
// pictures mark land with index 191, the wave files are what the sound code accepts, the string table
// parses, and the generator writes the same bytes on every run.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "support/DatagenFolder.h"
#include "support/PixelsTestSupport.h"
#include "ui/CommBox.h"

#include "host/Charset.h"
#include "host/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kSpriteCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;

struct Size {
    int w, h; // 0: any
};

// Entries whose size a screen relies on; the same in both interface packs unless the screen size is.
const std::map<std::string, Size> kInterfaceSizes = {
    {"PlayButton.bmp", {0, 0}},
    {"VScroll01.bmp", {0, 0}},
    {"HScroll01.bmp", {419, 10}},
    {"CursorLeft.bmp", {20, 19}},
    {"CursorLD.bmp", {17, 19}},
    {"CursorDown.bmp", {19, 20}},
    {"CursorRD.bmp", {17, 19}},
    {"CursorRight.bmp", {20, 19}},
    {"CursorRU.bmp", {17, 19}},
    {"CursorUp.bmp", {19, 20}},
    {"CursorLU.bmp", {17, 19}},
    {"CursorNormal.bmp", {32, 32}},
    {"numbers.bmp", {90, 13}},
    {"cursorzm.bmp", {22, 154}},
    {"cursorp.bmp", {44, 665}},
    {"底圖CommBox.bmp", {0, 0}},
    {"IMBG.bmp", {0, 0}},
    {"按鈕ok.bmp", {0, 0}},
    {"UIM20204.bmp", {0, 0}},
    {"UIB201.bmp", {0, 0}},
    {"UIR201.bmp", {0, 0}},
    {"UIB202.bmp", {0, 0}},
    {"格線.bmp", {0, 0}},
    {"UIM202.bmp", {0, 0}},
    {"電源鈕.bmp", {0, 0}},
    {"UIB203.bmp", {1102, 100}},
    {"playstop.bmp", {0, 0}},
    {"arrow.bmp", {0, 0}},
    {"按鈕ok2.bmp", {0, 0}},
    {"UIR203.bmp", {0, 0}},
    {"uisp21.bmp", {0, 0}},
    {"uisp21m.bmp", {0, 0}},
    {"uisp31.bmp", {0, 0}},
    {"uisp33.bmp", {0, 0}},
    {"uisp40.bmp", {0, 0}},
    {"uisp64.bmp", {0, 0}},
    {"uisp65.bmp", {0, 0}},
    {"PanelMap.bmp", {0, 0}},
    {"PanelEvent.bmp", {0, 0}},
    {"MapInfo.bmp", {500, 400}},
    {"resource.bmp", {138, 259}},
    {"輸入物件名稱.bmp", {300, 120}},
    {"Training000.bmp", {500, 300}},
    {"Training001.bmp", {500, 300}},
    {"Training002.bmp", {500, 300}},
    {"Training003.bmp", {500, 300}},
    {"Training005.bmp", {500, 300}},
    {"Level_0.bmp", {500, 300}},
    {"Level_1.bmp", {500, 300}},
    {"Level_2.bmp", {500, 300}},
    {"Level_3.bmp", {500, 300}},
    {"Level_4.bmp", {500, 300}},
    {"Level_5.bmp", {500, 300}},
    {"選擇新城市.bmp", {0, 0}},
    {"選擇載入城市.bmp", {0, 0}},
    {"遊戲選項設定.bmp", {0, 0}},
    {"統計圖表icon.bmp", {0, 0}},
    {"統計圖表.bmp", {0, 0}},
    {"評估財政報表.bmp", {0, 0}},
    {"評估都市發展.bmp", {0, 0}},
    {"評估生活指數.bmp", {0, 0}},
    {"評估歷史記錄.bmp", {0, 0}},
    {"MbeUi_AdjLevel.bmp", {62, 124}},
    {"MBESFM.bmp", {0, 0}},
    {"ndir.bmp", {40, 52}},
    {"sdir.bmp", {40, 52}},
    {"wdir.bmp", {13, 152}},
    {"edir.bmp", {13, 152}},
    {"路線編輯器.bmp", {800, 600}},
};

const std::map<std::string, Size> kMasterSizes = {
    {"Blank.bmp", {0, 0}},
    {"land1.bmp", {64, 256}},
    {"field1.bmp", {448, 256}},
    {"water1.bmp", {448, 256}},
    {"green3.bmp", {512, 232}},
    {"stone.bmp", {64, 256}},
    {"bound1.bmp", {384, 256}},
    {"行道樹3a.bmp", {384, 400}},
    {"椰子樹.bmp", {384, 400}},
    {"crossroad.bmp", {128, 256}},
    {"crossmask.bmp", {128, 256}},
    {"bridge3.bmp", {64, 0}},
    {"廢墟.bmp", {64, 630}},
    {"小圓柱01.bmp", {64, 0}},
    {"小圓柱Mask.bmp", {0, 0}},
    {"cars.bmp", {0, 0}},
    {"FL2.bmp", {0, 0}},
    {"bdg1.bmp", {0, 0}},
    {"zvmark.bmp", {0, 0}},
    {"演習.bmp", {12, 36}},
    {"行道樹.bmp", {64, 0}},
    {"SignPolice.bmp", {20, 0}},
    {"SignFire.bmp", {20, 0}},
    {"SignAid.bmp", {20, 0}},
    {"exptest01.bmp", {640, 0}},
    {"exptest02.bmp", {0, 0}},
    {"exptest07.bmp", {0, 0}},
    {"exptest03.bmp", {0, 0}},
    {"exptest04.bmp", {0, 0}},
    {"exptest05.bmp", {640, 0}},
    {"exptest06.bmp", {640, 0}},
    {"疾病符號.bmp", {0, 0}},
    {"犯罪符號.bmp", {0, 0}},
    {"車爆炸.bmp", {0, 0}},
    {"鐵路面影.bmp", {64, 0}},
    {"鐵路轉彎影.bmp", {64, 0}},
    {"鐵路支線影.bmp", {64, 0}},
    {"雙高橋面影.bmp", {64, 0}},
    {"雙高轉彎影.bmp", {64, 0}},
    {"高速鐵路柱.bmp", {64, 132}},
    {"高速鐵路柱(mask).bmp", {64, 132}},
    {"高速鐵路面.bmp", {64, 138}},
    {"高速鐵路面(mask).bmp", {64, 138}},
};

// Way sheets of slots 13 to 52: 64 pixels wide.
const char* const kWaySheets[] = {
    "小鐵路斜面.bmp",           "小單格大斜坡.bmp",         "小雙格大斜坡.bmp",
    "小鐵路平面.bmp",           "小鐵路轉彎.bmp",           "小鐵路平面支線.bmp",
    "小大安溪橋支線.bmp",       "小鐵路彎面.bmp",           "小鐵路彎墩.bmp",
    "小鐵路彎柱.bmp",           "小鐵路轉彎_2.bmp",         "小單格高架橋面.bmp",
    "小單格高架橋墩.bmp",       "小單格高架橋柱.bmp",       "小單格高架轉彎.bmp",
    "小雙格高架橋面.bmp",       "小雙格高架橋墩.bmp",       "小雙格高架橋柱.bmp",
    "小雙格高架轉彎.bmp",       "小單格斜坡.bmp",           "小單格斜坡中間.bmp",
    "小雙格斜坡.bmp",           "小雙格斜坡中間.bmp",       "小鐵路平面(Mask).bmp",
    "小鐵路轉彎(Mask).bmp",     "小鐵路平面支線(Mask).bmp", "小大安溪橋支線(Mask).bmp",
    "小鐵路彎面(Mask).bmp",     "小鐵路轉彎_2(Mask).bmp",   "小鐵路斜面(Mask).bmp",
    "小單格大斜坡(Mask).bmp",   "小雙格大斜坡(Mask).bmp",   "小單格高架橋面(Mask).bmp",
    "小單格高架轉彎(Mask).bmp", "小雙格高架橋面(Mask).bmp", "小雙格高架轉彎(Mask).bmp",
    "小單格斜坡(Mask).bmp",     "小單格斜坡中間(Mask).bmp", "小雙格斜坡(Mask).bmp",
    "小雙格斜坡中間(Mask).bmp",
};

// Runs with the data folder as the current folder, as the program does, on a display of the given size.
class DatagenTest : public testing::Test {
protected:
    void SetUp() override {
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        old_ = fs::current_path();
        fs::current_path(ZV_TEST_DATA_DIR);
    }
    void TearDown() override {
        fs::current_path(old_);
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
    }

    // Loads an entry as the screens do and checks its size; returns the surface (to release) or none.
    LPDIRECTDRAWSURFACE Expect(ImagePack& pack, const std::string& name, Size size, const char* packName) {
        DDSURFACEDESC desc{};
        LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &desc, DDSD_CKSRCBLT, kSpriteCaps);
        EXPECT_NE(s, nullptr) << packName << " lacks " << host::Cp950ToUtf8(name);
        if (!s)
            return nullptr;
        if (size.w) {
            EXPECT_EQ(size.w, s->Width()) << host::Cp950ToUtf8(name);
        }
        if (size.h) {
            EXPECT_EQ(size.h, s->Height()) << host::Cp950ToUtf8(name);
        }
        return s;
    }

    fs::path old_;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The entry names of a pack, read from its directory.
std::vector<std::string> PackNames(const fs::path& file) {
    const std::string b = ReadFile(file);
    std::vector<std::string> names;
    const size_t header = b.find('\n');
    if (header == std::string::npos || header + 5 > b.size())
        return names;
    const uint32_t count = U32(b, header + 1);
    for (uint32_t i = 0; i < count && header + 5 + 40 * (i + 1) <= b.size(); ++i)
        names.push_back(b.substr(header + 5 + 40 * i, 32).c_str());
    return names;
}

// Sheets of frames: the picture divides into columns x frames equal cells.
struct Frames {
    const char* name;
    int columns, frames;
};

const Frames kInterfaceFrames[] = {
    {"PlayButton.bmp", 1, 4},   {"按鈕ok.bmp", 1, 4},         {"按鈕ok2.bmp", 1, 4},  {"UIB201.bmp", 6, 4},
    {"UIR201.bmp", 1, 4},       {"UIB202.bmp", 2, 4},         {"格線.bmp", 1, 4},     {"電源鈕.bmp", 1, 4},
    {"UIB203.bmp", 29, 4},      {"playstop.bmp", 2, 4},       {"arrow.bmp", 4, 4},    {"UIR203.bmp", 1, 4},
    {"統計圖表icon.bmp", 5, 4}, {"MbeUi_AdjLevel.bmp", 2, 4}, {"ndir.bmp", 1, 4},     {"sdir.bmp", 1, 4},
    {"wdir.bmp", 1, 4},         {"edir.bmp", 1, 4},           {"numbers.bmp", 10, 1}, {"cursorzm.bmp", 1, 7},
    {"cursorp.bmp", 1, 19},     {"resource.bmp", 3, 7},
};

const Frames kMasterFrames[] = {
    {"廢墟.bmp", 1, 15},      {"exptest01.bmp", 10, 1}, {"exptest07.bmp", 8, 1}, {"exptest05.bmp", 10, 1},
    {"exptest06.bmp", 10, 1}, {"疾病符號.bmp", 16, 1},  {"犯罪符號.bmp", 16, 1}, {"車爆炸.bmp", 30, 1},
    {"crossroad.bmp", 2, 8},  {"crossmask.bmp", 2, 8},  {"road52.bmp", 2, 0},    {"road52(mask).bmp", 2, 0},
    {"land1.bmp", 1, 8},      {"field1.bmp", 7, 8},     {"water1.bmp", 7, 8},    {"stone.bmp", 1, 8},
    {"bound1.bmp", 6, 8},     {"行道樹3a.bmp", 6, 8},   {"椰子樹.bmp", 6, 8},    {"SignPolice.bmp", 1, 0},
    {"SignFire.bmp", 1, 0},   {"SignAid.bmp", 1, 0},    {"演習.bmp", 1, 3},
};

} // namespace

TEST_F(DatagenTest, InterfacePacksHoldEveryScreenPictureAtItsSize) {
    struct Mode {
        const char* file;
        int w, h;
    };
    for (const Mode& m : {Mode{"Interface86.ICF", 800, 600}, Mode{"Interface.ICF", 1024, 768}}) {
        ImagePack pack(m.file, "Collection");
        std::map<std::string, Size> sizes = kInterfaceSizes;
        sizes["mainform.bmp"] = {m.w, m.h};
        sizes["底圖.bmp"] = {m.w, m.h};
        for (const auto& [name, size] : sizes)
            if (LPDIRECTDRAWSURFACE s = Expect(pack, name, size, m.file))
                s->Release();

        // Sizes the screens derive from one another.
        DDSURFACEDESC d{};
        LPDIRECTDRAWSURFACE sub = pack.LoadSurface("uisp31.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
        LPDIRECTDRAWSURFACE height = pack.LoadSurface("UIR203.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
        ASSERT_TRUE(sub && height);
        EXPECT_EQ(m.w == 1024 ? 400 : 288, sub->Width());
        EXPECT_EQ(m.w == 1024 ? 162 : 136, sub->Height());
        EXPECT_LE(height->Height(), sub->Height()) << "four height buttons stand in the sub-panel";
        EXPECT_EQ(0, height->Height() % 4);
        sub->Release();
        height->Release();
        LPDIRECTDRAWSURFACE ok = pack.LoadSurface("按鈕ok.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(0, ok->Height() % 4);
        EXPECT_LE(210 + ok->Width(), 500) << "the OK button at (210, 260) fits its 500 x 300 window";
        EXPECT_LE(260 + ok->Height() / 4, 300);
        ok->Release();
        // The page area of the event panel shows through index 237 and nowhere else it is keyed.
        LPDIRECTDRAWSURFACE ev = pack.LoadSurface("PanelEvent.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
        ASSERT_NE(ev, nullptr);
        const int px = m.w == 1024 ? 100 : 80, py = 100;
        EXPECT_EQ(237, ev->Bits()[py * ev->Pitch() + px]);
        // It fills the corner the panels' auto-hide keeps for it, clear of the command panel.
        EXPECT_EQ(m.w == 1024 ? 286 : 228, ev->Width());
        EXPECT_EQ(m.w == 1024 ? 285 : 251, ev->Height());
        ev->Release();
    }
}

TEST_F(DatagenTest, MasterPackHoldsEveryMapSprite) {
    ImagePack pack("Master.ICF", "Collection");
    for (const auto& [name, size] : kMasterSizes)
        if (LPDIRECTDRAWSURFACE s = Expect(pack, name, size, "Master.ICF"))
            s->Release();
    for (const char* name : kWaySheets)
        if (LPDIRECTDRAWSURFACE s = Expect(pack, name, {64, 0}, "Master.ICF"))
            s->Release();
    for (const char* kind :
         {"平面土地", "平面草地", "平面水面", "平面單格路面", "平面雙格路面", "平面鐵路路面"})
        for (int cell : {4, 8}) {
            std::string name = std::string(kind) + std::to_string(cell) + ".bmp";
            LPDIRECTDRAWSURFACE s = Expect(pack, name, {0, 0}, "Master.ICF");
            if (!s)
                continue;
            EXPECT_EQ(0, s->Width() % cell);
            EXPECT_EQ(0, s->Height() % cell);
            s->Release();
        }
    DDSURFACEDESC d{};
    LPDIRECTDRAWSURFACE road = pack.LoadSurface("road52.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(128, road->Width());
    EXPECT_EQ(0, road->Height() % 52);
    EXPECT_LE(road->Height(), 1716);
    road->Release();
    LPDIRECTDRAWSURFACE strip = pack.LoadSurface("小訊息排列.bmp", &d, DDSD_CKSRCBLT, kSpriteCaps);
    ASSERT_NE(strip, nullptr);
    // Icons 0..17: the earthquake puts up the last one, which must be drawn like the others.
    EXPECT_GE(strip->Width(), 18 * 40);
    EXPECT_EQ(30, strip->Height());
    if (strip->Width() >= 18 * 40) {
        auto distinct = [strip](int icon) {
            std::set<uint8_t> seen;
            for (int y = 0; y < 30; ++y)
                for (int x = icon * 40; x < icon * 40 + 40; ++x)
                    seen.insert(strip->Bits()[y * strip->Pitch() + x]);
            return seen.size();
        };
        EXPECT_GT(distinct(17), 6u);
        EXPECT_GT(distinct(0), 6u);
    }
    strip->Release();
    // Footprint sprites are sheets of frames side by side.
    const std::pair<const char*, int> footprints[] = {
        {"exptest01.bmp", 10}, {"exptest07.bmp", 8}, {"exptest05.bmp", 10}, {"exptest06.bmp", 10},
        {"疾病符號.bmp", 16},  {"犯罪符號.bmp", 16}, {"車爆炸.bmp", 30}};
    for (const auto& [name, frames] : footprints) {
        LPDIRECTDRAWSURFACE s = pack.LoadSurface(name, &d, DDSD_CKSRCBLT, kSpriteCaps);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(0, s->Width() % frames) << host::Cp950ToUtf8(name);
        s->Release();
    }
}

TEST_F(DatagenTest, PaletteFrameStripsAndMapPictures) {
    LPDIRECTDRAWPALETTE pal = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    ASSERT_NE(pal, nullptr);
    const PALETTEENTRY* e = pal->Entries();
    auto sum = [&](int i) { return e[i].peRed + e[i].peGreen + e[i].peBlue; };
    EXPECT_EQ(765, sum(255)) << "255 is white";
    EXPECT_LT(sum(237), 80) << "237 is the dark panel colour";
    EXPECT_GT(e[236].peRed, e[236].peGreen + 100) << "236 is red";
    EXPECT_GT(e[191].peGreen, e[191].peBlue + 60) << "191 is land green";
    // Text on the panels: white, the pale list text 194 and the gold captions stand out from 237.
    for (int text : {255, 194, 231})
        EXPECT_GT(sum(text) - sum(237), 300) << text;
    // The palette of the bitmap replaces the whole ramp: no entry is left at the 3-3-2 default.
    EXPECT_NE(e[3].peBlue, 255);
    pal->Release();

    LPDIRECTDRAWSURFACE title = LoadBitmapSurface("Collection\\ani01.bmp");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(64, title->Width());
    EXPECT_EQ(32 * 64, title->Height());
    title->Release();
    for (const char* strip : {"Collection\\ani031.bmp", "Collection\\ani032.bmp"}) {
        LPDIRECTDRAWSURFACE s = LoadBitmapSurface(strip);
        ASSERT_NE(s, nullptr) << strip;
        EXPECT_EQ(0, s->Height() % 14) << strip;
        s->Release();
    }
    LPDIRECTDRAWSURFACE num = LoadBitmapSurface("Collection\\NumButton.bmp");
    ASSERT_NE(num, nullptr);
    num->Release();

    int maps = 0;
    for (const auto& entry : fs::directory_iterator("maps")) {
        if (entry.path().extension() != ".bmp")
            continue;
        ++maps;
        std::string name = "maps\\" + entry.path().filename().string();
        DDSURFACEDESC d{};
        LPDIRECTDRAWSURFACE s = LoadBitmap(DirectDrawObject, name.c_str(), &d, 0, kSpriteCaps);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GE(s->Width(), 100);
        EXPECT_GE(s->Height(), 100);
        // The view of a new city starts at cell (71, 88): land there; water elsewhere.
        EXPECT_EQ(191, s->Bits()[88 * s->Pitch() + 71]) << name;
        int water = 0;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                water += s->Bits()[y * s->Pitch() + x] != 191;
        EXPECT_GT(water, s->Width() * s->Height() / 20) << name;
        EXPECT_LT(water, s->Width() * s->Height() / 2) << name;
        s->Release();
    }
    EXPECT_GE(maps, 2);
}

// The ramps of the designed palette: dark to light in steps the eye can tell apart, darks with a cooler
// cast than lights, no two ramps of nearly one colour; the interface's text and its backgrounds far
// apart in lightness; and no picture drawing with the entries kept for palette cycling.
TEST_F(DatagenTest, PaletteRampsAreDistinctAndTheCyclingRangeIsFree) {
    LPDIRECTDRAWPALETTE pal = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    ASSERT_NE(pal, nullptr);
    const PALETTEENTRY* e = pal->Entries();
    auto dist = [&](int a, int b) {
        const double r = e[a].peRed - e[b].peRed, g = e[a].peGreen - e[b].peGreen,
                     bl = e[a].peBlue - e[b].peBlue;
        return std::sqrt(r * r + g * g + bl * bl);
    };
    auto lum = [&](int i) { return 0.3 * e[i].peRed + 0.59 * e[i].peGreen + 0.11 * e[i].peBlue; };
    auto blueShare = [&](int i) {
        return e[i].peBlue / std::max(1.0, double(e[i].peRed + e[i].peGreen + e[i].peBlue));
    };
    // Ramps of sixteen shades, darkest first (0: greys after the transparent entry; 6, the fire glow, has
    // no cool darks).
    const int ramps[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15};
    for (int r : ramps) {
        for (int s = r == 0 ? 1 : 0; s < 15; ++s) {
            const int i = 16 * r + s;
            EXPECT_GT(lum(i + 1), lum(i)) << "ramp " << r << " shade " << s;
            EXPECT_GE(dist(i, i + 1), 9.0) << "ramp " << r << " shade " << s;
        }
        if (r != 6) {
            EXPECT_GT(blueShare(16 * r + 1), blueShare(16 * r + 14)) << "ramp " << r;
        }
    }
    for (int a : ramps)
        for (int b : ramps)
            if (a < b) {
                EXPECT_GE(dist(16 * a + 8, 16 * b + 8), 40.0) << "ramps " << a << " and " << b;
            }
    // Text on its background, as the controls draw it: list text and selections on the dark well, the
    // message panel's text, disabled text on the panel, dark captions on light faces.
    const std::pair<int, int> pairs[] = {{194, 237}, {255, 234}, {255, 16}, {17, 16}, {237, 255}, {237, 137}};
    for (const auto& [text, back] : pairs)
        EXPECT_GE(std::abs(lum(text) - lum(back)), 70.0) << text << " on " << back;
    pal->Release();

    int looked = 0;
    for (const auto& [file, names] :
         {std::pair{"Interface86.ICF", &kInterfaceSizes}, std::pair{"Master.ICF", &kMasterSizes}}) {
        ImagePack pack(file, "Collection");
        for (const auto& [name, size] : *names) {
            DDSURFACEDESC desc{};
            LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &desc, 0, kSpriteCaps);
            if (!s)
                continue;
            int cycling = 0;
            for (int y = 0; y < s->Height(); ++y)
                for (int x = 0; x < s->Width(); ++x) {
                    const uint8_t i = s->Bits()[y * s->Pitch() + x];
                    cycling += i >= 204 && i <= 207;
                }
            EXPECT_EQ(0, cycling) << host::Cp950ToUtf8(name);
            ++looked;
            s->Release();
        }
    }
    EXPECT_GT(looked, 100);
    // The headerless packs of the map's units: records of u32 width, height, 1, pixels, four pad bytes.
    for (const char* file : {"SingleUnits/single.dat", "SingleUnits/Other.dat", "SingleUnits/module.dat"}) {
        const std::vector<uint8_t> b = pixtest::ReadAll(file);
        size_t at = 0;
        int records = 0, cycling = 0;
        while (at + 12 <= b.size()) {
            const size_t n = size_t{pixtest::GetLe32(b, at)} * pixtest::GetLe32(b, at + 4);
            ASSERT_LE(at + 12 + n + 4, b.size()) << file;
            cycling += static_cast<int>(std::count_if(b.begin() + static_cast<std::ptrdiff_t>(at + 12),
                                                      b.begin() + static_cast<std::ptrdiff_t>(at + 12 + n),
                                                      [](uint8_t i) { return i >= 204 && i <= 207; }));
            at += 12 + n + 4;
            ++records;
        }
        EXPECT_GT(records, 4) << file;
        EXPECT_EQ(0, cycling) << file;
    }
}

// The fireworks and the weather set entries 247..254 to their own bright colours and leave them out of
// the fade: a picture drawn with them would show coloured specks on the dimmed screen. Every picture
// the data set holds is looked at: the packs, the loose bitmaps, and the image records inside the
// building, bridge, vehicle and unit files.
TEST_F(DatagenTest, NoPictureDrawsWithTheEntriesTheEffectsTakeOver) {
    auto effect = [](uint8_t i) { return i >= 247 && i <= 254; };
    for (const char* file : {"Interface86.ICF", "Interface.ICF", "Master.ICF"}) {
        ImagePack pack(file, "Collection");
        for (const std::string& name : PackNames(fs::path("Collection") / file)) {
            DDSURFACEDESC desc{};
            LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &desc, 0, kSpriteCaps);
            ASSERT_NE(s, nullptr) << file << " " << host::Cp950ToUtf8(name);
            int used = 0;
            for (int y = 0; y < s->Height(); ++y)
                for (int x = 0; x < s->Width(); ++x)
                    used += effect(s->Bits()[y * s->Pitch() + x]);
            EXPECT_EQ(0, used) << file << " " << host::Cp950ToUtf8(name);
            s->Release();
        }
    }
    int bitmaps = 0, withRecords = 0;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        const std::string rel = entry.path().lexically_relative(".").string();
        const std::vector<uint8_t> b = pixtest::ReadAll(entry.path().string());
        if (ext == ".bmp") {
            // The palette chart holds every entry on purpose: it is where the palette comes from.
            if (rel == "Mask.bmp")
                continue;
            ASSERT_GE(b.size(), 54u) << rel;
            ASSERT_EQ(8u, b[28]) << rel << " is not 8 bits a pixel";
            const uint32_t at = pixtest::GetLe32(b, 10), w = pixtest::GetLe32(b, 18);
            const uint32_t h = static_cast<uint32_t>(std::abs(static_cast<int32_t>(pixtest::GetLe32(b, 22))));
            const uint32_t stride = (w + 3) & ~3u;
            ASSERT_LE(size_t{at} + size_t{stride} * h, b.size()) << rel;
            int used = 0;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    used += effect(b[at + y * stride + x]);
            EXPECT_EQ(0, used) << rel;
            ++bitmaps;
            continue;
        }
        if (ext != ".duf" && ext != ".bsf" && ext != ".sbf" && ext != ".dat")
            continue;
        // Image records (u32 width, height, 1, the pixels, u32 0) stand between other fields, so
        // they are found by their frame.
        int records = 0, used = 0;
        for (size_t at = 0; at + 12 <= b.size();) {
            const uint32_t w = pixtest::GetLe32(b, at), h = pixtest::GetLe32(b, at + 4);
            const size_t n = size_t{w} * h;
            if (pixtest::GetLe32(b, at + 8) != 1 || w == 0 || w > 4096 || h == 0 || h > 40000 ||
                at + 12 + n + 4 > b.size() || pixtest::GetLe32(b, at + 12 + n) != 0) {
                ++at;
                continue;
            }
            const auto first = b.begin() + static_cast<std::ptrdiff_t>(at + 12);
            used += static_cast<int>(std::count_if(first, first + static_cast<std::ptrdiff_t>(n), effect));
            at += 12 + n + 4;
            ++records;
        }
        withRecords += records > 0;
        if (rel == "SingleUnits/single.dat" || rel == "SingleUnits/Other.dat" ||
            rel == "SingleUnits/module.dat") {
            EXPECT_GT(records, 4) << rel;
        }
        EXPECT_EQ(0, used) << rel << " in " << records << " image records";
    }
    EXPECT_GT(bitmaps, 80); // the interface, the block buildings and the notices
    // The vehicles, the bridges, the split buildings and the map's unit packs.
    EXPECT_GT(withRecords, 40);
}

TEST_F(DatagenTest, WaveFilesAreShortPcmEffectsAndStreamedMusic) {
    const char* effects[] = {"Open01-1.wav",   "Open01-2.wav", "Lock01.wav",    "ButtonDown.wav",
                             "Bomb01.wav",     "Bump.wav",     "PutDown01.wav", "Shrink01-1.wav",
                             "Shrink01-2.wav", "Rain.wav"};
    auto check = [](const std::string& name, bool music) {
        std::string b = ReadFile(fs::path("Sound") / name);
        ASSERT_GE(b.size(), 44u) << name;
        EXPECT_EQ("RIFF", b.substr(0, 4));
        EXPECT_EQ("WAVE", b.substr(8, 4));
        EXPECT_EQ("fmt ", b.substr(12, 4));
        EXPECT_EQ(16u, U32(b, 16));
        EXPECT_EQ(1u, U32(b, 20) & 0xFFFF) << "PCM";
        EXPECT_EQ(22050u, U32(b, 24));
        const uint32_t bytesPerSecond = U32(b, 28);
        EXPECT_EQ(16u, U32(b, 32) >> 16);
        EXPECT_EQ("data", b.substr(36, 4));
        const uint32_t data = U32(b, 40);
        EXPECT_EQ(b.size(), 44u + data);
        const double seconds = data / double(bytesPerSecond);
        if (music)
            EXPECT_GT(seconds, 2.0) << name << " is streamed";
        else
            EXPECT_LE(seconds, 2.0) << name << " is a static sound";
        EXPECT_LE(name.size(), 15u) << "names fit a swap-file slot";
    };
    for (int i = 1; i <= 5; ++i)
        check("music" + std::to_string(i) + ".wav", true);
    for (const char* e : effects)
        check(e, false);
}

TEST_F(DatagenTest, StringTableParsesAndHoldsTheProgramsTexts) {
    std::ifstream in("Strings.txt");
    ASSERT_TRUE(in);
    std::map<int, std::string> texts;
    std::string line;
    const std::regex form("^([0-9]+)\t(.*)$");
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        const int id = std::stoi(m[1]);
        EXPECT_TRUE(texts.emplace(id, m[2]).second) << "text " << id << " twice";
        EXPECT_EQ(m[2].str(), host::Cp950ToUtf8(host::Utf8ToCp950(m[2].str())))
            << "text " << id << " is not Big5";
    }
    for (int id = 3002; id <= 3007; ++id)
        EXPECT_TRUE(texts.count(id)) << id;
    EXPECT_EQ(host::Cp950ToUtf8("確定"), texts[1002]);
    EXPECT_EQ(host::Cp950ToUtf8("剩餘資金\\n市庫上限 %s元"), texts[3]);
    EXPECT_EQ(host::Cp950ToUtf8("人口數為 ~%dd%.0f ~d萬人  "), texts[1676]) << "trailing blanks are kept";
    EXPECT_EQ(host::Cp950ToUtf8("    歡迎您來到這個新城市，市長。\\n"), texts[2501]);
    // Texts written for the data set keep the format arguments their callers pass.
    auto count = [](const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
            ++n;
        return n;
    };
    for (int id = 2502; id <= 2545; ++id) {
        if (!texts.count(id))
            continue;
        const size_t expected = id == 2533                                               ? 2
                                : (id == 2504 || id == 2513 || id == 2525 || id == 2534) ? 1
                                                                                         : 0;
        EXPECT_EQ(expected, count(texts[id], "%d")) << id;
    }
    for (int id : {2646, 2647, 2650, 2653})
        EXPECT_TRUE(texts.count(id)) << id;
    EXPECT_EQ(3u, count(texts[2646], "%.")) << "three figures";
    for (int id = 300; id <= 322; ++id)
        EXPECT_TRUE(texts.count(id)) << id;
}

TEST_F(DatagenTest, GeneratorWritesTheSameBytesEveryRun) {
    pixtest::TempFolder out;
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zorvane-datagen " + out.Path().string() + "/data";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.Path() / "data")) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path rel = fs::relative(entry.path(), out.Path() / "data");
        EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(fs::path(ZV_TEST_DATA_DIR) / rel)) << rel;
    }
    EXPECT_GT(files, 20);
}

// Every file of the set goes through the reader the program uses for it, and none of them logs a complaint.
TEST_F(DatagenTest, EveryEntryLoadsThroughTheProgramsReadersWithoutALoggedError) {
    datatest::LinkedDataFolder data;
    for (const char* file : {"Interface86.ICF", "Interface.ICF", "Master.ICF"}) {
        const std::vector<std::string> names = PackNames(fs::path("Collection") / file);
        EXPECT_GT(names.size(), 40u) << file;
        const bool master = std::string(file) == "Master.ICF";
        ImagePack pack(file, "Collection");
        std::map<std::string, std::pair<int, int>> sizes;
        for (const std::string& name : names) {
            DDSURFACEDESC d{};
            LPDIRECTDRAWSURFACE s = pack.LoadSurface(name.c_str(), &d, DDSD_CKSRCBLT, kSpriteCaps);
            ASSERT_NE(s, nullptr) << file << " " << host::Cp950ToUtf8(name);
            EXPECT_GT(s->Width() * s->Height(), 0) << host::Cp950ToUtf8(name);
            sizes[name] = {s->Width(), s->Height()};
            s->Release();
        }
        for (const Frames& f :
             master ? std::vector<Frames>(std::begin(kMasterFrames), std::end(kMasterFrames))
                    : std::vector<Frames>(std::begin(kInterfaceFrames), std::end(kInterfaceFrames))) {
            ASSERT_TRUE(sizes.count(f.name)) << file << " lacks " << host::Cp950ToUtf8(f.name);
            const auto [w, h] = sizes[f.name];
            EXPECT_EQ(0, w % f.columns) << host::Cp950ToUtf8(f.name) << " in " << f.columns << " columns";
            if (f.frames) {
                EXPECT_EQ(0, h % f.frames) << host::Cp950ToUtf8(f.name) << " in " << f.frames << " frames";
            }
        }
        if (master) {
            EXPECT_EQ(42, sizes["廢墟.bmp"].second / 15);
            EXPECT_EQ(128, sizes["road52.bmp"].first) << "two columns of 64 x 52 frames";
            EXPECT_EQ(0, sizes["road52.bmp"].second % 52);
            EXPECT_EQ(sizes["road52.bmp"], sizes["road52(mask).bmp"]);
            EXPECT_EQ(sizes["crossroad.bmp"], sizes["crossmask.bmp"]);
            EXPECT_EQ(20, sizes["SignFire.bmp"].first);
            EXPECT_EQ(0, sizes["SignFire.bmp"].second % 20);
            EXPECT_EQ(0, sizes["行道樹.bmp"].second % 50) << "64 x 50 frames";
        } else {
            EXPECT_EQ(38 * 29, sizes["UIB203.bmp"].first);
            EXPECT_EQ(25 * 4, sizes["UIB203.bmp"].second);
            EXPECT_EQ(40, sizes["sdir.bmp"].first);
            EXPECT_EQ(13, sizes["sdir.bmp"].second / 4);
            EXPECT_EQ(13, sizes["edir.bmp"].first);
            EXPECT_EQ(38, sizes["edir.bmp"].second / 4);
            EXPECT_EQ(31, sizes["MbeUi_AdjLevel.bmp"].first / 2);
            EXPECT_EQ(31, sizes["MbeUi_AdjLevel.bmp"].second / 4);
        }
    }

    // The loose pictures: the palette bitmap, the frame strips and the map pictures.
    LPDIRECTDRAWPALETTE pal = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    ASSERT_NE(pal, nullptr);
    pal->Release();
    const std::pair<const char*, int> strips[] = {
        {"Collection\\ani01.bmp", 32}, {"Collection\\ani031.bmp", 14}, {"Collection\\ani032.bmp", 14}};
    for (const auto& [strip, frames] : strips) {
        LPDIRECTDRAWSURFACE s = LoadBitmapSurface(strip);
        ASSERT_NE(s, nullptr) << strip;
        EXPECT_EQ(0, s->Height() % frames) << strip;
        s->Release();
    }
    for (const auto& entry : fs::directory_iterator("maps")) {
        if (entry.path().extension() != ".bmp")
            continue;
        const std::string name = "maps\\" + host::Utf8ToCp950(entry.path().filename().string());
        DDSURFACEDESC d{};
        LPDIRECTDRAWSURFACE s = LoadBitmap(DirectDrawObject, name.c_str(), &d, 0, kSpriteCaps);
        ASSERT_NE(s, nullptr) << name;
        s->Release();
    }
    LPDIRECTDRAWSURFACE num = LoadBitmapSurface("Collection\\NumButton.bmp");
    ASSERT_NE(num, nullptr);
    num->Release();

    // Every text of the table, through the host's string table.
    std::ifstream in("Strings.txt");
    std::string line;
    int texts = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const int id = std::stoi(line);
        // The table file writes line breaks, tabs and backslashes escaped.
        std::string unescaped;
        const std::string text = line.substr(line.find('\t') + 1);
        for (size_t i = 0; i < text.size(); ++i) {
            const bool escape = text[i] == '\\' && i + 1 < text.size();
            const char c = escape ? text[++i] : text[i];
            unescaped += !escape ? c : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        const std::string expected = host::Utf8ToCp950(unescaped);
        char buffer[1024];
        const int n = LoadStringA(nullptr, static_cast<UINT>(id), buffer, sizeof buffer);
        EXPECT_EQ(expected, std::string(buffer, static_cast<size_t>(std::max(n, 0)))) << id;
        ++texts;
    }
    EXPECT_GT(texts, 500);

    EXPECT_EQ("", data.Log()) << "the debug log stays empty";
}

// The list boxes cut their scroll bar from "VScroll01.bmp" by the program's style block: each part
// of the picture must be what the block says lies there. A gold thumb, two navy arrow buttons whose
// four state pictures carry a triangle pointing off the track, and a track without gold.
TEST_F(DatagenTest, TheScrollBarSkinHoldsEachPartWhereTheListBoxesCutIt) {
    ImagePack pack("Interface86.ICF", "Collection");
    LPDIRECTDRAWSURFACE skin = Expect(pack, "VScroll01.bmp", {10, 419}, "Interface86.ICF");
    ASSERT_NE(nullptr, skin);
    auto at = [&](int x, int y) { return skin->Bits()[y * skin->Pitch() + x]; };
    auto gold = [](uint8_t i) { return (i >= 80 && i < 96) || (i >= 226 && i <= 233); };
    auto navy = [](uint8_t i) { return i >= 160 && i < 176; };
    auto share = [&](const int32_t* r, auto test) {
        int n = 0, all = 0;
        for (int y = r[1]; y < r[3]; ++y)
            for (int x = r[0]; x < r[2]; ++x, ++all)
                n += test(at(x, y));
        return all ? double(n) / all : 0.0;
    };
    EXPECT_EQ(0.0, share(VScrollStyle, gold)) << "the track";
    EXPECT_GT(share(VScrollStyle + 4, gold), 0.8) << "the thumb";
    EXPECT_GT(share(VScrollStyle + 8, gold), 0.8) << "the dragged thumb";
    for (int button = 0; button < 2; ++button) {
        const int32_t* r = VScrollStyle + 12 + 4 * button;
        const int state = (r[3] - r[1]) / 4;
        ASSERT_EQ(14, state);
        for (int st = 0; st < 3; ++st) {
            SCOPED_TRACE(std::to_string(button) + " state " + std::to_string(st));
            const int32_t face[4] = {r[0], r[1] + st * state, r[2], r[1] + (st + 1) * state};
            EXPECT_GT(share(face, navy), 0.25) << "a button face";
            // The triangle: gold rows inside the face, narrowest toward the end of the bar.
            std::vector<int> widths;
            for (int y = face[1] + 2; y < face[3] - 2; ++y) {
                int w = 0;
                for (int x = face[0] + 2; x < face[2] - 2; ++x)
                    w += gold(at(x, y));
                if (w > 0)
                    widths.push_back(w);
            }
            ASSERT_GE(widths.size(), 3u) << "no arrow";
            if (button == 0)
                EXPECT_LT(widths.front(), widths.back()) << "the first arrow points up";
            else
                EXPECT_GT(widths.front(), widths.back()) << "the second arrow points down";
        }
    }
    skin->Release();
}

// A shop's ground floor is windows under their own awnings with the wall between them, not one band
// of awning colour drawn across the foot of the wall: in no row of a shop's pictures does the awning
// ramp (amber, save the shades of lit windows) fill a large share of the picture's row.
TEST_F(DatagenTest, ShopsCarryNoBandAcrossTheFootOfTheirWalls) {
    for (const char* name : {"Shop1_0", "Shop1_1", "Shop1_2", "Shop1_3", "Shop3_0", "Shop3_1"}) {
        SCOPED_TRACE(name);
        const std::string b = ReadFile(fs::path("buildings") / (std::string(name) + ".bmp"));
        ASSERT_GT(b.size(), 1078u);
        const uint32_t offset = U32(b, 10), w = U32(b, 18), h = U32(b, 22);
        const uint32_t stride = (w + 3) / 4 * 4;
        ASSERT_LE(offset + stride * h, b.size());
        double worst = 0.0;
        for (uint32_t y = 0; y < h; ++y) {
            int opaque = 0, awning = 0;
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t p = static_cast<uint8_t>(b[offset + y * stride + x]);
                opaque += p != 0;
                awning += p >= 128 && p < 144 && p != 128 + 13 && p != 128 + 11;
            }
            if (opaque >= 10)
                worst = std::max(worst, double(awning) / opaque);
        }
        EXPECT_LT(worst, 0.2);
    }
}
