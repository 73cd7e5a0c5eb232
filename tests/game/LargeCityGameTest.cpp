// The largest map a city file holds, 1000 x 1000, founded from a map picture: a street grid laid and
// zoned by the player's tools in the middle of it, grown at the fastest speed, saved, and loaded back
// as the same city. The days grown come from ZORVANE_LARGE_DAYS (the large label's test asks for five
// years); without it a short form of a month runs with the rest of the tests. A small town laid in the
// far quarter of the map, beyond the 500th row and column, grows there as well.
#include "support/GrownGame.h"

#include "game/MainApp.h"
#include "host/Random.h"
#include "host/Release.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "support/Mutator.h"
#include "support/PlayFolder.h"
#include "support/ViewCentre.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kSide = 1000;
constexpr int kPitch = 7; // a street, then six cells of block
constexpr int kBlocks = 6;
constexpr int kLeft = 480, kTop = 480;

constexpr uint32_t Main(uint32_t command, uint32_t argument) {
    return command << 16 | argument;
}

// A land picture of kSide x kSide with the palette of a generated one, and a lake in a corner.
void WriteMapPicture(const std::string& from, const std::string& to) {
    std::string bytes = mutate::ReadFile(from).substr(0, 1078);
    ASSERT_EQ(1078u, bytes.size());
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(2, 1078 + kSide * kSide);
    put32(18, kSide);
    put32(22, kSide);
    put32(34, kSide * kSide);
    std::string bits(static_cast<size_t>(kSide * kSide), static_cast<char>(191));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            bits[static_cast<size_t>(y * kSide + x)] = 0;
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes << bits;
}

struct Digest {
    std::string cells;
    uint32_t buildings = 0, settling = 0;
    float population = 0.0f;
    uint32_t date = 0;
};

// The fields of every cell that the city file keeps (the terrain kind, the layer, the land use, the
// development and location fields, the development state and its wait, the resources) and whether a
// unit stands there; the rest (the terrain's picture variant, the marks) is drawn or worked out again
// on loading. Plots where newcomers are settling (state 1 or 2, and their growth mark, bit 0 of byte
// 21) are counted too: they must come back as they were. The load reopens every other empty plot, so
// there the growth mark is left out.
constexpr std::pair<int, uint8_t> kKept[] = {{1, 0x1C},  {2, 0xFF},  {3, 0x0F},  {12, 0x03},
                                             {13, 0xFF}, {14, 0xFF}, {15, 0xFF}, {17, 0xFF},
                                             {18, 0xFF}, {19, 0xFF}, {21, 0xFF}};
constexpr size_t kStride = std::size(kKept) + 1;

Digest Take() {
    Digest d;
    d.cells.reserve(static_cast<size_t>(kSide * kSide) * kStride);
    for (int i = 0; i < TheMapView.width * TheMapView.height; ++i) {
        const _MapUnit& c = TheMapView.cells[i];
        const bool settling = c.At(18) == 1 || c.At(18) == 2;
        const bool reopened = c.unit == 0 && !settling;
        for (const auto& [offset, mask] : kKept) {
            const uint8_t byte = offset == _MapUnit::kVitalityByte ? TheMapView.vitality[i] : c.At(offset);
            d.cells.push_back(static_cast<char>(byte & (offset == 21 && reopened ? 0xFE : mask)));
        }
        d.settling += settling ? 1 : 0;
        d.cells.push_back(c.unit == 0 ? '0' : MapView::IsCellCode(c.unit) ? 'c' : 'u');
    }
    d.buildings = BuildingUnitPool.capacity - BuildingUnitPool.freeCount;
    d.population = Census.values[series::kPopulation][0];
    d.date = GameDate;
    return d;
}

class LargeCityGameTest : public GrownGameTest {
protected:
    // The player's drag from one cell to another with the chosen tool, carried out by the processor.
    void Drag(int x1, int y1, int x2, int y2) {
        const POINT centre = ViewCentreFor((x1 + x2) / 2, (y1 + y2) / 2);
        TheMapView.SetViewCenter(centre.x, centre.y);
        POINT a, b;
        ASSERT_TRUE(CellScreenPoint(x1, y1, &a) && CellScreenPoint(x2, y2, &b))
            << x1 << "," << y1 << " - " << x2 << "," << y2;
        game->OnMouseMove(a.x, a.y, 0);
        game->DrawToolPreview();
        game->OnLButtonDown(a.x, a.y, MK_LBUTTON);
        game->OnMouseMove(b.x, b.y, MK_LBUTTON);
        game->DrawToolPreview();
        game->OnLButtonUp(b.x, b.y, 0);
        game->CommandProcessor();
    }
    // Streets on every seventh row and column of a grid of blocks x blocks blocks from (left, top), the
    // blocks zoned residential, commercial and industrial by their column, and a road out to the map's
    // edge.
    void LayTown(int left = kLeft, int top = kTop, int blocks = kBlocks) {
        MapView::SetZoomLevel(3);
        const int far = left + kPitch * blocks, bottom = top + kPitch * blocks;
        game->MainCommand(Main(275, 0));
        game->MainCommand(Main(258, 0));
        for (int i = 0; i <= blocks; ++i) {
            ASSERT_NO_FATAL_FAILURE(Drag(left, top + kPitch * i, far, top + kPitch * i));
            ASSERT_NO_FATAL_FAILURE(Drag(left + kPitch * i, top, left + kPitch * i, bottom));
        }
        for (int x = far; x < kSide - 2; x += 40)
            ASSERT_NO_FATAL_FAILURE(Drag(x, top, std::min(x + 40, kSide - 2), top));
        game->MainCommand(Main(276, 1));
        for (int bx = 0; bx < blocks; ++bx) {
            game->MainCommand(Main(261, static_cast<uint32_t>(1 + bx % 3)));
            for (int by = 0; by < blocks; ++by) {
                const int x = left + kPitch * bx + 1, y = top + kPitch * by + 1;
                ASSERT_NO_FATAL_FAILURE(Drag(x, y, x + kPitch - 2, y + kPitch - 2));
            }
        }
        const POINT centre = ViewCentreFor(left + kPitch * blocks / 2, top + kPitch * blocks / 2);
        TheMapView.SetViewCenter(centre.x, centre.y);
    }
};

TEST_F(LargeCityGameTest, TheLargestMapIsFoundedGrownSavedAndLoadedBack) {
    const char* asked = std::getenv("ZORVANE_LARGE_DAYS");
    const uint32_t days = asked && std::atoi(asked) > 0 ? static_cast<uint32_t>(std::atoi(asked)) : 30;
    PlayFolder play("zv-large", {"maps"});
    ASSERT_TRUE(play.Made());
    ASSERT_NO_FATAL_FAILURE(WriteMapPicture("maps/Harbour.bmp", "maps/Wide.bmp"));
    host::srand(3);
    Start(MainApp::kFromPicture, 0x101, "Wide");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    ASSERT_EQ(kSide, TheMapView.width);
    ASSERT_EQ(kSide, TheMapView.height);
    ASSERT_NO_FATAL_FAILURE(LayTown());
    int zoned[4] = {};
    for (int y = kTop; y < kTop + kPitch * kBlocks; ++y)
        for (int x = kLeft; x < kLeft + kPitch * kBlocks; ++x)
            if (const int use = TheMapView.Cell(x, y)->LandUse(); use >= 0 && use < 4)
                ++zoned[use];
    for (int use = 1; use <= 3; ++use)
        EXPECT_GE(zoned[use], 2 * 36) << "land use " << use;
    EXPECT_EQ(3, MapView::UnitKindEx(TheMapView.GetUnit(kSide - 3, kTop))) << "no road to the edge";

    game->SetGameSpeed(30);
    game->SetGameSpeed(-1); // a city founded on a picture starts paused
    for (uint32_t frame = 0; frame < days * 8 && GameDate < days; ++frame)
        Frame();
    ASSERT_GE(GameDate, days);
    const Digest grown = Take();
    std::printf("after %u days: %u cycles, %u buildings, population %.0f, %u plots settling\n", GameDate,
                game->cycle.CycleCount, grown.buildings, grown.population, grown.settling);
    if (days >= 360) {
        EXPECT_GT(grown.buildings, 0u) << "the town did not grow";
        EXPECT_GT(grown.population, 0.0f);
    }

    ASSERT_EQ(1, TheGameFile.SaveGame("Wide", 0)) << mutate::ReadFile("error.lst");
    End();
    Start(MainApp::kSavedCity, 0, "Wide");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    const Digest loaded = Take();
    EXPECT_EQ(grown.date, loaded.date);
    EXPECT_EQ(grown.buildings, loaded.buildings);
    EXPECT_FLOAT_EQ(grown.population, loaded.population);
    size_t differing = 0, first = std::string::npos;
    std::string fields;
    for (size_t i = 0; i < std::min(grown.cells.size(), loaded.cells.size()); ++i)
        if (grown.cells[i] != loaded.cells[i]) {
            ++differing;
            if (fields.size() < 600)
                fields += std::to_string(i / kStride % kSide) + "," + std::to_string(i / kStride / kSide) +
                          ":" + std::to_string(i % kStride) + "=" + std::to_string(uint8_t(grown.cells[i])) +
                          ">" + std::to_string(uint8_t(loaded.cells[i])) + " ";
            if (first == std::string::npos)
                first = i;
        }
    std::printf("plots settling after loading: %u\n", loaded.settling);
    EXPECT_EQ(grown.settling, loaded.settling);
    EXPECT_EQ(0u, differing) << "first at " << first / kStride << ", field " << first % kStride << ": "
                             << int(uint8_t(grown.cells[first])) << " then "
                             << int(uint8_t(loaded.cells[first])) << "\n"
                             << fields;
    // The loaded city runs on.
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    EXPECT_GT(GameDate, grown.date);
}

// The plots of a town beyond the 500th row and column that hold a building or have newcomers settling.
int GrownBeyond(int from) {
    int grown = 0;
    for (int y = from; y < kSide; ++y)
        for (int x = from; x < kSide; ++x) {
            const _MapUnit* c = TheMapView.Cell(x, y);
            const int use = c->LandUse();
            if (use >= 1 && use <= 3 && (c->At(14) > 0 || (c->unit != 0 && !MapView::IsCellCode(c->unit))))
                ++grown;
        }
    return grown;
}

TEST_F(LargeCityGameTest, ATownBeyondTheFiveHundredthRowAndColumnGrowsWithinFiveYears) {
    constexpr int kFar = 800;
    PlayFolder play("zv-far", {"maps"});
    ASSERT_TRUE(play.Made());
    ASSERT_NO_FATAL_FAILURE(WriteMapPicture("maps/Harbour.bmp", "maps/Wide.bmp"));
    host::srand(4);
    Start(MainApp::kFromPicture, 0x101, "Wide");
    ASSERT_EQ(1u, game->MapReady) << mutate::ReadFile("error.lst");
    ASSERT_NO_FATAL_FAILURE(LayTown(kFar, kFar, 2));
    ASSERT_EQ(3, MapView::UnitKindEx(TheMapView.GetUnit(kSide - 3, kFar))) << "no road to the edge";
    ASSERT_EQ(0, GrownBeyond(500));
    game->SetGameSpeed(30);
    game->SetGameSpeed(-1); // a city founded on a picture starts paused
    const uint32_t start = GameDate;
    // Checked once a game month: the run ends at the first plot that grows.
    int grown = 0;
    for (uint32_t frame = 0; GameDate < start + 5 * 360 && grown == 0 && frame < 5 * 360 * 8; ++frame) {
        const uint32_t month = GameDate / 30;
        Frame();
        if (GameDate / 30 != month)
            grown = GrownBeyond(500);
    }
    std::printf("after %u days: %d plots grown, population %.0f\n", GameDate - start, grown,
                Census.values[series::kPopulation][0]);
    EXPECT_GT(grown, 0) << "nothing grew beyond the 500th row and column in five years";
}

} // namespace
