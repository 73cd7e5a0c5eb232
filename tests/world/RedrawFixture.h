// A small city for the map redraw tests: synthetic map sheets whose every frame has a colour of its
// own and a shape (a diamond on the ground, a post above it), so what lands on the map surfaces tells
// which frame was drawn and in what order, and units that record when they are drawn.
#pragma once

#include "WorldTestSupport.h"

#include "platform/FileData.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/UnitBaseClass.h"

#include <cmath>
#include <cstring>
#include <vector>

// columns x rows frames of fw x fh; frame k (column-major) is colour base + k mod span. Each frame
// holds the 64 x 32 ground diamond at its bottom and, for frames taller than a tile, a post above it.
inline FileData* ShapedSheet(int columns, int rows, int fw, int fh, int base, int span = 60) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(columns * fw, rows * fh, 0, DDSCAPS_SYSTEMMEMORY);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const uint8_t colour = static_cast<uint8_t>(base + (c * rows + r) % span);
            for (int j = 0; j < fh; ++j)
                for (int i = 0; i < fw; ++i) {
                    const int g = j - (fh - 32); // row within the ground diamond
                    const bool ground =
                        g >= 0 && std::abs(i - 31.5) / 32.0 + std::abs(g - 15.5) / 16.0 <= 1.0;
                    const bool post = g < 4 && i >= 26 && i < 38;
                    if (ground || post)
                        s->Bits()[(r * fh + j) * s->Pitch() + c * fw + i] = colour;
                }
        }
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, columns * fw, rows * fh};
    FileData* data = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(data, 0, -1);
    s->Release();
    return data;
}

inline FileData* SolidSheet(int w, int h, uint8_t colour, uint8_t key, uint8_t border = 0) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s->Bits()[j * s->Pitch() + i] = (i >= 24 && i < 40) ? colour : (border ? border : key);
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, w, h};
    FileData* data = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(data, key, -1);
    s->Release();
    return data;
}

// A unit that notes each Draw call and paints a small block of its colour at its cell.
class RecordingUnit : public UnitBaseClass {
public:
    RecordingUnit(uint8_t type, int x, int y, uint8_t colour, int share = 0)
        : UnitBaseClass(type, x, y), colour(colour), share(share) {}
    int32_t Draw(int cx, int cy, int h) override {
        drawn.push_back(POINT{cx, cy});
        POINT p;
        TheMapView.CellToScreen(cx, cy, h, &p, -1);
        const RECT r{p.x + 28, p.y + 4, p.x + 36, p.y + 12};
        RECT clipped = r;
        if (ClipRect(&clipped, &ScreenClipRect))
            ColorFill(TheMapView.Lower(), colour, &clipped);
        return 0;
    }
    int32_t CanShareCell(int, int, int) override { return share; }
    void GetArea(TilePoint16* first, TilePoint16* last) override {
        *first = TilePoint16{x, y};
        *last = TilePoint16{static_cast<int16_t>(x + areaW - 1), static_cast<int16_t>(y + areaH - 1)};
    }
    uint8_t colour;
    int share;
    int areaW = 1, areaH = 1;
    std::vector<POINT> drawn;
};

class RedrawFixture : public MapTest {
protected:
    static constexpr int kField = 10, kWater = 80, kStone = 150, kBound = 160, kGreen = 200, kTrees = 170;
    static constexpr int kPillar = 250, kCap = 251;

    void SetUp() override {
        MapTest::SetUp();
        lower_ = CreateOffscreenSurface(801, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper_ = CreateOffscreenSurface(801, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower_;
        TheMapView.upperSurface = upper_;
        MapView::Sheets& s = TheMapView.sheets;
        s.land = ShapedSheet(1, 8, 64, 32, 1, 8);
        s.field = ShapedSheet(7, 8, 64, 32, kField);
        s.water = ShapedSheet(7, 8, 64, 32, kWater, 60);
        s.stone = ShapedSheet(1, 8, 64, 32, kStone, 8);
        s.bound = ShapedSheet(6, 8, 64, 32, kBound, 8);
        s.green = ShapedSheet(8, 4, 64, 58, kGreen, 20);
        s.roadTrees = ShapedSheet(6, 8, 64, 50, kTrees, 20);
        s.palms = ShapedSheet(6, 8, 64, 50, kTrees, 20);
        s.pillar = SolidSheet(64, 288, kPillar, 0);
        s.pillarCap = SolidSheet(64, 16, kCap, 236);
        ZoneMarkFlag = 0;
        PendingScroll = POINT{kNoScroll, kNoScroll};
    }
    void TearDown() override {
        MapView::Sheets& s = TheMapView.sheets;
        for (FileData* f : {s.land, s.field, s.water, s.stone, s.bound, s.green, s.roadTrees, s.palms,
                            s.pillar, s.pillarCap})
            delete f;
        s = MapView::Sheets{};
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x)
                TheMapView.SetUnit(x, y, 0);
        units_.clear();
        TheMapView.InfoViewMode = 0;
        TheMapView.UnitNameFlag = 0;
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        MapRedrawSeams = RedrawSeams{};
        ZoneMarkFlag = 1;
        PendingScroll = POINT{kNoScroll, kNoScroll};
        lower_->Release();
        upper_->Release();
        if (MapClipper) {
            MapClipper->Release();
            MapClipper = nullptr;
        }
        MapTest::TearDown();
    }

    // A size x size map: grass in random variants, a lake, a band of every layer kind, zone uses.
    void MakeCity(int size) {
        ASSERT_EQ(1, TheMapView.CreateBlank(size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                _MapUnit& c = *TheMapView.Cell(x, y);
                const int dx = x - size / 3, dy = y - size / 3;
                if (dx * dx + 2 * dy * dy < size * size / 40)
                    c.SetTerrain(3, (x + y) % 8);
                else if ((x * 7 + y * 3) % 17 == 0)
                    c.SetTerrain(1, (x * y) % 8);
                c.bytes[3] = static_cast<uint8_t>((x / 5 + y / 7) % 16);
                const int band = (x + 2 * y) % 23;
                if (band < 7 && (x / 4 + y / 4) % 3 == 0)
                    c.bytes[2] = static_cast<uint8_t>((band + 1) | (((x * 5 + y) % 32) << 3));
            }
    }

    RecordingUnit* PlaceUnit(uint8_t type, int x, int y, uint8_t colour, int share = 0) {
        units_.push_back(std::make_unique<RecordingUnit>(type, x, y, colour, share));
        TheMapView.SetUnit(x, y, WordOfUnit(units_.back().get()));
        return units_.back().get();
    }

    // Puts the view so that cell (x, y) lies near the middle of the 800 x 600 view.
    void CentreOn(int x, int y) {
        TheMapView.SetViewCenter(0, 0);
        POINT o;
        TheMapView.GetViewOrigin(&o);
        TheMapView.SetViewCenter(x - o.x, y - o.y);
    }

    std::vector<uint8_t> Pixels(LPDIRECTDRAWSURFACE s) const {
        std::vector<uint8_t> out;
        for (int y = 0; y < 600; ++y)
            out.insert(out.end(), s->Bits() + y * s->Pitch(), s->Bits() + y * s->Pitch() + 800);
        return out;
    }
    uint8_t At(LPDIRECTDRAWSURFACE s, int x, int y) const { return s->Bits()[y * s->Pitch() + x]; }
    void Poison(uint8_t v) {
        ColorFill(lower_, v, nullptr);
        ColorFill(upper_, v, nullptr);
    }

    LPDIRECTDRAWSURFACE lower_ = nullptr;
    LPDIRECTDRAWSURFACE upper_ = nullptr;
    std::vector<std::unique_ptr<RecordingUnit>> units_;
};
