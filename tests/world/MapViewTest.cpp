/*
 * Exercises the global map from creation, out of a picture or blank, to release, along with the
 * cell record it is made of. Tests that read the map's cells create it first, and release it
 * before loading another. On that base they check how unit words are packed into cells, how
 * incidents are searched, how the repair pass deals with plots whose requests were lost, and which
 * object and mask the build cursor holds. The repair test also depends on the fill level of the
 * shared TileRequestBag.
 */
#include "WorldTestSupport.h"

#include "platform/memory/PointBag.h"
#include "world/buildings/BuildingType.h"
#include "world/units/StationTypes.h"

#include <filesystem>

namespace {

// The grey palette makes an index equal to its brightness, so the picture puts 190 right against
// 191, the edge the test expects between terrain 3 and terrain 2. The marked cells shift from row
// to row: at y = 1 they are x = 5, 12, 19, where odd 5 gets 190 and even 12 gets 12.
void WriteMapPicture(int w, int h) {
    std::filesystem::create_directories("maps");
    pixtest::BmpSpec spec;
    spec.width = w;
    spec.height = h;
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    spec.rows.assign(h, std::vector<uint8_t>(w, 191));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + 2 * y) % 7 == 0)
                spec.rows[y][x] = static_cast<uint8_t>(x % 2 ? 190 : 12);
    pixtest::WriteAll("maps/Test.bmp", pixtest::MakeBmp(spec));
}

using MapViewTest = MapTest;

TEST_F(MapViewTest, MapFromPicture) {
    WriteMapPicture(1200, 900);
    ASSERT_EQ(1, TheMapView.CreateFromPicture("Test"));
    // The 1200 columns are cut off, not scaled down: the loop below still finds the pattern at its
    // original x and y.
    EXPECT_EQ(1000, TheMapView.width);
    EXPECT_EQ(900, TheMapView.height);
    EXPECT_EQ(71, TheMapView.centerX);
    EXPECT_EQ(88, TheMapView.centerY);
    EXPECT_FLOAT_EQ(20000.0f, TheMapView.worldWidth);
    ASSERT_NE(nullptr, TheMapView.thumbnail);
    EXPECT_EQ(240, TheMapView.thumbnail->Width());
    // Steps of 13 and 11 share no factor with the pattern's 7, so the samples fall on marked and
    // plain cells alike.
    for (int y = 0; y < 900; y += 13)
        for (int x = 0; x < 1000; x += 11) {
            const _MapUnit* c = TheMapView.Cell(x, y);
            EXPECT_EQ((x + 2 * y) % 7 == 0 ? 3 : 2, c->TerrainKind()) << x << "," << y;
            EXPECT_EQ(0u, c->unit);
            EXPECT_EQ(0, c->Height());
        }
    EXPECT_EQ(0, TheMapView.CreateFromPicture("Test")); // cells exist: refused
    // Without this release the next load would be refused for the existing cells and would not
    // show what a missing picture does.
    TheMapView.Release();
    EXPECT_EQ(nullptr, TheMapView.cells);
    EXPECT_EQ(0, TheMapView.CreateFromPicture("Missing"));
    EXPECT_EQ(nullptr, TheMapView.cells);
    EXPECT_NE(std::string::npos, Log().find("cannot be loaded"));
}

TEST_F(MapViewTest, BlankMapAndOutsideReads) {
    ASSERT_EQ(1, TheMapView.CreateBlank(1500, 40));
    EXPECT_EQ(1000, TheMapView.width);
    EXPECT_EQ(40, TheMapView.height);
    bool variants[8] = {};
    for (int i = 0; i < 1000 * 40; ++i) {
        const _MapUnit& c = TheMapView.cells[i];
        ASSERT_EQ(2, c.TerrainKind());
        ASSERT_EQ(0u, c.unit);
        // Must stay an ASSERT and come before the next line, since it keeps the index inside the
        // variants array.
        ASSERT_LT(c.TerrainVariant(), 4);
        variants[c.TerrainVariant()] = true;
    }
    EXPECT_TRUE(variants[0] && variants[1] && variants[2] && variants[3]);
    EXPECT_EQ(0u, TheMapView.GetUnit(-1, 0));
    // Valid columns are 0 to 999 and rows 0 to 39, so 1000 here and 40 below are the first values
    // outside.
    EXPECT_EQ(0u, TheMapView.GetUnit(1000, 0));
    EXPECT_EQ(0, TheMapView.GetUnitKind(0, 40));
    EXPECT_EQ(nullptr, TheMapView.GetMovers(5, -3));
    TheMapView.SetDevelopState(-1, 0, 3, 3); // ignored
    EXPECT_EQ(1000, TheMapView.mapRect.right);
    EXPECT_EQ(40, TheMapView.mapRect.bottom);
}

TEST_F(MapViewTest, CellCodeFamilies) {
    // Zero is kind 0, the other words below 0x10000 are kind 2, and 0x10000 is kind 1. The top two
    // of the 16 bits tell the families apart: 0x4123 has 01 and gives code 3, 0xC000 has 11 and
    // gives 4, while 0x0405 (00) and 0x8F00 (10) give 0.
    struct Case {
        uintptr_t word;
        int kind, kindEx, code;
    } cases[] = {
        {0, 0, 0, 0},      {0x0405, 2, 2, 0}, {0x8F00, 2, 2, 0},  {0x4123, 2, 3, 3},
        {0xC000, 2, 3, 4}, {0xFFFF, 2, 3, 4}, {0x10000, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, MapView::UnitKind(c.word)) << std::hex << c.word;
        EXPECT_EQ(c.kindEx, MapView::UnitKindEx(c.word)) << std::hex << c.word;
        if (c.word < 0x10000) {
            uint32_t code = 0;
            EXPECT_EQ(c.code, MapView::UnitCode(c.word, &code)) << std::hex << c.word;
        }
    }
    ASSERT_EQ(1, TheMapView.CreateBlank(8, 8));
    uint32_t buffer = 0xABCD0000;
    TheMapView.SetFamily0Code(&buffer, 3, 1500, 9);
    // The old upper half 0xABCD must be gone, as the setter replaces the whole buffer. The last
    // argument is a cell number counted row by row: 9 on a map 8 wide is column 1, row 1.
    EXPECT_EQ(0x3000u | 1500u, buffer);
    EXPECT_EQ(buffer, TheMapView.GetUnit(1, 1));
    TheMapView.SetFamily4000Code(&buffer, 2, 1, 2, 1, 10);
    // Bits 8 to 11 are masked out because they hold a variant that may differ between runs; it is
    // checked by range instead.
    EXPECT_EQ(0x4000u | 0x2000u | 0x80u | 0x10u, buffer & ~0x0F00u);
    const int variant = (buffer >> 8) & 15;
    EXPECT_TRUE(variant >= 1 && variant <= 4);
    TheMapView.SetFamilyC000Code(&buffer, 1, 2, 3, 2, 1, 1, 11);
    // The six values sit in descending bit fields: 1 << 12, 2 << 10, 3 << 8, 2 << 6, 1 << 4 and 1
    // << 2, which with 0xC000 makes 0xDB94.
    EXPECT_EQ(0xC000u | 0x1000u | 0x800u | 0x300u | 0x80u | 0x10u | 0x4u, buffer);
    TheMapView.SetFamily8000Code(&buffer, 7, 12);
    EXPECT_EQ(0x8700u, TheMapView.GetUnit(4, 1));
    TheMapView.SetFamily0Code(&buffer, 0, 5, 64); // past the last cell: only the buffer
    TheMapView.SetFamily0Code(&buffer, 0, 5, -1);
    EXPECT_EQ(5u, buffer);
    uint32_t code = 0;
    EXPECT_EQ(4, TheMapView.GetCode(3, 1, &code));
    EXPECT_EQ(TheMapView.GetUnit(3, 1), code);
}

TEST_F(MapViewTest, Incidents) {
    ASSERT_EQ(1, TheMapView.CreateBlank(6, 6));
    // Packs a corner with x in the low and y in the high 16 bits. The mask keeps a negative x from
    // spilling into y.
    auto pack = [](int x, int y) { return static_cast<uint32_t>((x & 0xFFFF) | (y << 16)); };
    TheMapView.Cell(5, 0)->SetGround(_MapUnit::IncidentBit);
    // The rectangle reaches beyond the map on two sides and must still find the incident at (5,
    // 0).
    EXPECT_EQ(1, TheMapView.HasAccidentInRect(pack(4, -3), pack(9, 2)));
    EXPECT_EQ(0, TheMapView.HasAccidentInRect(pack(0, 0), pack(4, 5)));
    // A left edge beyond the right one is an empty rectangle; the corners are not swapped.
    EXPECT_EQ(0, TheMapView.HasAccidentInRect(pack(6, 0), pack(5, 0)));
}

TEST_F(MapViewTest, RepairAfterLoad) {
    ASSERT_EQ(1, TheMapView.CreateBlank(4, 4));
    TileRequestBag.Clear();
    // Leaves exactly one free place. The identical entries must each count, or the bag would not
    // be full for the later plots.
    for (int i = 0; i < 30000 - 1; ++i)
        TileRequestBag.Add(0, 0, 2);
    TheMapView.SetDevelopState(0, 0, 4, 255); // fits into the bag
    TheMapView.SetDevelopState(1, 0, 4, 255); // the bag is full by now
    TheMapView.SetDevelopState(2, 0, 4, 9);
    TheMapView.SetDevelopState(3, 0, 2, 9); // settled, its building not yet put up
    TheMapView.Cell(3, 0)->At(21) = 0x81;
    TheMapView.SetDevelopState(0, 2, 1, 0); // its grow request was in the bag, which is full
    TheMapView.Cell(0, 2)->At(21) = 0x01;
    TheMapView.SetDevelopState(0, 1, 3, 1);
    _MapUnit* dense = TheMapView.Cell(1, 1);
    dense->bytes[3] = 2;
    dense->unit = 1416;
    TheMapView.Cell(2, 1)->unit = 0x4040;
    TheMapView.Cell(3, 1)->At(21) = 0xFF;
    // The order of the walk matters: (0, 0) takes the last place, so (1, 0) and (0, 2) find the
    // bag full and fall back to states 3 and 2 with a wait of 10.
    TheMapView.ReviseMapError();
    EXPECT_EQ(4, TheMapView.Cell(0, 0)->DevelopState());
    EXPECT_EQ(255, TheMapView.Cell(0, 0)->DevelopWait());
    EXPECT_EQ(3, TheMapView.Cell(1, 0)->DevelopState());
    EXPECT_EQ(10, TheMapView.Cell(1, 0)->DevelopWait());
    EXPECT_EQ(9, TheMapView.Cell(2, 0)->DevelopWait());
    EXPECT_EQ(2, TheMapView.Cell(3, 0)->DevelopState());
    EXPECT_EQ(9, TheMapView.Cell(3, 0)->DevelopWait());
    EXPECT_EQ(0x81, TheMapView.Cell(3, 0)->At(21));
    EXPECT_EQ(2, TheMapView.Cell(0, 2)->DevelopState());
    EXPECT_EQ(10, TheMapView.Cell(0, 2)->DevelopWait());
    EXPECT_EQ(0x01, TheMapView.Cell(0, 2)->At(21));
    EXPECT_EQ(3, TheMapView.Cell(0, 1)->DevelopState());
    const int kind = static_cast<int>(dense->unit);
    EXPECT_TRUE(kind >= 1420 && kind <= 1438) << kind;
    EXPECT_EQ(4, TheMapView.Cell(2, 1)->LandUse());
    // Only the lowest bit is dropped, 0xFF to 0xFE, on a cell given no develop state here. The
    // plots at (3, 0) and (0, 2) keep theirs.
    EXPECT_EQ(0xFE, TheMapView.Cell(3, 1)->At(21));
    // With room in the bag the lost grow request is asked again and the plot stays in state 1.
    TileRequestBag.Clear();
    // The first pass moved this plot on to state 2, so it has to be put back before the second.
    TheMapView.SetDevelopState(0, 2, 1, 0);
    TheMapView.ReviseMapError();
    EXPECT_EQ(1, TheMapView.Cell(0, 2)->DevelopState());
    int grows = 0;
    // Empties the bag and counts requests of value 2. One for another cell adds 100, so a stray
    // request cannot pass as the expected one.
    for (PointBagRecord asked{}; TileRequestBag.DrawRandom(&asked);)
        grows += asked.value == 2 ? (asked.x == 0 && asked.y == 2 ? 1 : 100) : 0;
    EXPECT_EQ(1, grows);
    TileRequestBag.Clear();
}

TEST_F(MapViewTest, ReleasedMapIsEmpty) {
    ASSERT_EQ(1, TheMapView.CreateBlank(8, 6));
    TheMapView.Cell(3, 3)->SetGround(_MapUnit::IncidentBit);
    TheMapView.SetViewCenter(4, 5);
    TheMapView.Release();
    EXPECT_EQ(0, TheMapView.width);
    EXPECT_EQ(0, TheMapView.height);
    EXPECT_EQ(0, TheMapView.mapRect.right);
    EXPECT_EQ(0, TheMapView.mapRect.bottom);
    EXPECT_EQ(nullptr, TheMapView.Cell(0, 0));
    // Readers that walk the whole grid find nothing to read.
    EXPECT_EQ(0, TheMapView.HasAccidentInRect(0, (5 << 16) | 7));
    TheMapView.ReviseMapError();
    EXPECT_EQ(0u, TheMapView.GetUnit(3, 3));
    EXPECT_EQ(0, TheMapView.GetTerrainTile(3, 3, 0));
    // The view state survives, and a new map can be built.
    EXPECT_EQ(4, TheMapView.centerX);
    EXPECT_EQ(5, TheMapView.centerY);
    // Built smaller than the released map; the incident set before must not show up in it.
    ASSERT_EQ(1, TheMapView.CreateBlank(3, 3));
    EXPECT_EQ(0, TheMapView.HasAccidentInRect(0, (2 << 16) | 2));
}

TEST_F(MapViewTest, CellBytesByNumber) {
    _MapUnit cell{};
    // Only its address is kept: the cell never looks inside a mover.
    alignas(16) unsigned char moverStorage[16] = {};
    auto* mover = reinterpret_cast<DUnitBaseClass*>(moverStorage);
    cell.unit = 0x12345678;
    cell.movers = mover;
    // Every information byte has a place of its own, but the vitality, which the map keeps in a plane.
    const int numbered[] = {0, 1, 2, 3, 12, 13, 14, 16, 17, 18, 19, 20, 21};
    for (int offset : numbered) {
        ASSERT_TRUE(_MapUnit::Addressable(offset)) << offset;
        // Each byte gets a value of its own, and reading starts only after all are written, so two
        // numbers sharing storage would show up.
        cell.At(offset) = static_cast<uint8_t>(0xA0 + offset);
    }
    for (int offset : numbered)
        EXPECT_EQ(0xA0 + offset, cell.At(offset)) << offset;
    EXPECT_EQ(0x12345678u, cell.unit);
    EXPECT_EQ(mover, cell.movers);
    // Ground joins bytes 0 and 1 with byte 0 as the low half: 0xA0 and 0xA1 give 0xA1A0.
    EXPECT_EQ(0xA1A0, cell.Ground());
    // The unit word and the mover list are pointers: their bytes, the vitality byte and bytes past the
    // record are not reachable by number.
    for (int offset : {-1, 4, 5, 7, 8, 9, 11, 15, 22, 24}) {
        SCOPED_TRACE(offset);
        EXPECT_FALSE(_MapUnit::Addressable(offset));
        // Where NDEBUG is defined the macro just runs the statement in this process, without
        // expecting death. The checks after the loop then prove that such a write changed nothing.
        EXPECT_DEBUG_DEATH(cell.At(offset) = 0x55, "");
    }
    EXPECT_EQ(0x12345678u, cell.unit);
    EXPECT_EQ(mover, cell.movers);
    for (int offset : numbered)
        EXPECT_EQ(0xA0 + offset, cell.At(offset)) << offset;
}

TEST_F(MapViewTest, PickBuildingKind) {
    _MapUnit cell{};
    int first = 0, count = 0;
    cell.bytes[3] = 2;
    cell.At(14) = 181;
    ASSERT_EQ(1, TheMapView.PickBuildingKind(&cell, &first, &count));
    EXPECT_EQ(1414, first);
    // Six kinds starting at 1414, that is 1414 to 1419.
    EXPECT_EQ(6, count);
    cell.bytes[3] = 5;
    // Byte 14 still holds 181, so it is the land use alone that leads to the refusal.
    EXPECT_EQ(0, TheMapView.PickBuildingKind(&cell, &first, &count));
    cell.bytes[3] = 1;
    cell.At(14) = 0;
    EXPECT_EQ(0, TheMapView.PickBuildingKind(&cell, &first, &count));
}

// A station entry whose track mask marks its first cell.
class TrackedStation final : public StationTypeBase {
public:
    explicit TrackedStation(BuildingType* type) : StationTypeBase(kTrain, type) {
        XSize = 2;
        YSize = 3;
    }
    // The array comes from new[] and no pointer to it is kept here, so whoever asks for the mask
    // has to free it.
    uint8_t* BuildTrackMask(int direction) override {
        const int n = GetXSize(direction) * GetYSize(direction);
        auto* mask = new uint8_t[n]();
        mask[0] = 2;
        return mask;
    }
};

TEST_F(MapViewTest, TheBuildCursorTakesABuildingOrAStationAndGivesItsMaskBackEachTime) {
    BuildingType type(BuildingType::Module);
    type.XSize = 2;
    type.YSize = 3;
    void* mask = TheMapView.SetCursorObject(&type, 1);
    // The return value depends on the object: the mask for a building type, the building type for
    // a station, null for none.
    EXPECT_EQ(TheMapView.cursorMask, mask);
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(&type, TheMapView.cursorObject);
    EXPECT_EQ(1, TheMapView.cursorMode);
    // One byte for each cell of the 2 by 3 footprint.
    EXPECT_EQ(6, TheMapView.cursorMaskSize);
    // A station: its track mask, and its building type as the shown object, in direction mode - 4.
    TrackedStation station(&type);
    EXPECT_EQ(&type, TheMapView.SetCursorObject(&station, 6));
    EXPECT_EQ(&type, TheMapView.cursorObject);
    EXPECT_EQ(2, TheMapView.cursorMode);
    ASSERT_NE(nullptr, TheMapView.cursorMask);
    EXPECT_EQ(2, TheMapView.cursorMask[0]);
    EXPECT_EQ(6, TheMapView.cursorMaskSize);
    // None: no mask and no object, the mode stored as given.
    EXPECT_EQ(nullptr, TheMapView.SetCursorObject(nullptr, 3));
    // The type and the station are locals, so clearing the cursor also keeps the global map from
    // pointing at them after the test ends.
    EXPECT_EQ(nullptr, TheMapView.cursorMask);
    EXPECT_EQ(nullptr, TheMapView.cursorObject);
    EXPECT_EQ(3, TheMapView.cursorMode);
    EXPECT_EQ(0, TheMapView.cursorMaskSize);
}

} // namespace
