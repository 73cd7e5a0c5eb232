// Building units: counting in and out, construction stages, development states, the 10-byte city-file
// record, units whose type was not found, and custom buildings that go with their last unit.
#include "BuildingTestSupport.h"

#include "world/GameFile.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"

// The fixture sets this to 1 before each test and back to 0 after it. At 0 a rising house leaves
// its cells unmarked.
extern uint32_t StartGameSpeed;

namespace {

// A stub type: a footprint written whole into the cells, a top height, optional holes (cell height
// -1) and a custom flag.
class StubType : public BuildingType {
public:
    StubType(int x, int y, int top, const BuildingInfo& i, int custom = 0)
        : BuildingType(Module), top_(top), custom_(custom) {
        XSize = x;
        YSize = y;
        info = i;
    }
    // Cells off the map are skipped, which lets the record test put a unit at (-2, 300) on a 16 x
    // 16 map.
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                if (TheMapView.Cell(cx, cy))
                    TheMapView.SetUnit(cx, cy, WordOfUnit(unit));
    }
    // Stores rubble + 1, so 0 means never removed, 1 removed without rubble and 2 removed with
    // rubble. The direction is not passed in, so it is read from the unit to clear the same turned
    // footprint that was written.
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int rubble) override {
        removed = rubble + 1;
        const int d = UnitDirection(unit);
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                if (TheMapView.Cell(cx, cy))
                    TheMapView.SetUnit(cx, cy, 0);
    }
    int GetTopHeight() override { return top_; }
    // The hole is given in building cells, not map cells.
    int GetCellHeight(int x, int y, int) override { return x == hole[0] && y == hole[1] ? -1 : 10; }
    // Moves the anchor off the unit's own cell, so a test can tell whether the type was asked for
    // it.
    void AddAnchorOffset(TilePointU16* p, int) override { p->x = static_cast<uint16_t>(p->x + 1); }
    int IsCustomBuilding() override { return custom_; }
    int removed = 0;
    // The default lies outside every footprint, so a stub has no hole unless a test sets one.
    int hole[2] = {-1, -1};

private:
    int top_;
    int custom_;
};

class BuildingUnitTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
        // Tests compare the free count with the capacity at their end, so the pool has to start
        // with no unit in use.
        BuildingUnitPool.Reset();
        Census.Reset();
        GameDate = 1000;
        StartGameSpeed = 1;
    }
    // Puts the globals back before the base class takes down its part.
    void TearDown() override {
        StartGameSpeed = 0;
        GameDate = 0;
        // The tables were given pointers to types local to the test body, and those are already
        // destroyed when this runs.
        TheGameFile.EndRecordTables();
        Census.Reset();
        MapTest::TearDown();
    }
    // Saves a unit to memory and returns just the bytes written. The buffer is larger than a
    // record, so one that grew too long shows in the length.
    std::vector<uint8_t> Record(BuildingUnitClass* unit) {
        std::vector<uint8_t> bytes(32, 0xEE);
        std::FILE* f = fmemopen(bytes.data(), bytes.size(), "w");
        unit->Save(f, 0);
        // The position must be read before closing, and the bytes are complete only after closing,
        // which flushes the stream. Closing may also add a zero byte, which the resize cuts off.
        const long n = std::ftell(f);
        std::fclose(f);
        bytes.resize(n);
        return bytes;
    }
    // Loads a unit from the bytes; a short vector simply ends early, as in a truncated file. The
    // caller must delete or remove the unit.
    BuildingUnitClass* FromRecord(std::vector<uint8_t> bytes) {
        std::FILE* f = fmemopen(bytes.data(), bytes.size(), "r");
        auto* unit = new BuildingUnitClass(f, 101);
        std::fclose(f);
        return unit;
    }
};

// A height of 120 holds three layers of 39, so the stage goes 1, 2, 3 and then 0, which means
// complete.
TEST_F(BuildingUnitTest, ConstructionStagesRiseToTheTypesHeight) {
    StubType type(2, 2, 120, bt::Info(0, 3, 10, 0, 0));
    auto* unit = new BuildingUnitClass(3, 3, 0, 0, &type, 1);
    EXPECT_EQ(1000u, unit->completionDate);
    GameDate = 1010;
    EXPECT_EQ(1, unit->StepConstruction());
    EXPECT_EQ(2u, unit->stage);
    EXPECT_EQ(1, unit->StepConstruction());
    EXPECT_EQ(3u, unit->stage);
    // The step that finishes the building returns 0, like all later ones, and sets the completion
    // date to the current day.
    EXPECT_EQ(0, unit->StepConstruction());
    EXPECT_EQ(0u, unit->stage);
    EXPECT_EQ(1010u, unit->completionDate);
    EXPECT_EQ(0, unit->StepConstruction()); // complete stays complete
    // Deleting a unit uses its type to count it out, so it must happen while the local type still
    // exists.
    delete unit;
}

// Cells are marked only if the zone is a house zone, the stage is not 0 and the game speed is not
// 0. Each of the other rows changes one of these conditions.
TEST_F(BuildingUnitTest, DevelopStatesOfARisingHouse) {
    struct Case {
        const char* name;
        uint8_t zone;
        int stage;
        uint32_t speed;
        bool marked;
    } cases[] = {
        {"house rising", 3, 1, 1, true},
        {"complete at once", 3, 0, 1, false},
        {"laid out before the start", 3, 1, 0, false},
        {"public object", 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each case, so marks from the previous one cannot be mistaken for new ones.
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
        StartGameSpeed = c.speed;
        StubType type(3, 2, 80, bt::Info(0, c.zone, 10, 0, 0));
        type.hole[0] = 2; // building cell (2, 0) has no height: it keeps its state
        type.hole[1] = 0;
        auto* unit = new BuildingUnitClass(5, 5, 0, 0, &type, c.stage);
        for (int y = 5; y < 7; ++y)
            for (int x = 5; x < 8; ++x) {
                const _MapUnit& cell = *TheMapView.Cell(x, y);
                const bool anchor = x == 6 && y == 5; // the stub moves the anchor one cell along x
                const bool hole = x == 7 && y == 5;
                // The condition covers both parts: an unmarked case or the hole gives 0. Otherwise
                // the anchor has state 3 and the other cells 4.
                EXPECT_EQ(!c.marked || hole ? 0 : (anchor ? 3 : 4), cell.DevelopState()) << x << "," << y;
                EXPECT_EQ(c.marked && anchor ? 60 : 0, cell.DevelopWait()) << x << "," << y;
                // The unit's word is in every cell of the footprint, the hole included, whether or
                // not the cells were marked.
                EXPECT_EQ(WordOfUnit(unit), cell.unit);
            }
        delete unit;
    }
}

TEST_F(BuildingUnitTest, UnitsCountInAndOutOfTheCensus) {
    StubType police(1, 1, 40, bt::Info(4, 0, 40, 500, 12));
    auto* a = new BuildingUnitClass(1, 1, 0, 0, &police, 0);
    auto* b = new BuildingUnitClass(2, 1, 0, 0, &police, 0);
    EXPECT_FLOAT_EQ(80, Census.Current(24));
    EXPECT_FLOAT_EQ(1000, Census.Current(41));
    // Removal frees the unit, so the pointer must not be used afterwards. Series 41 grows from
    // 1000 to 1050, as taking down costs a tenth of 500.
    a->Remove(a);
    EXPECT_EQ(1, police.removed);
    EXPECT_FLOAT_EQ(40, Census.Current(24));
    EXPECT_FLOAT_EQ(1050, Census.Current(41));
    EXPECT_EQ(0u, TheMapView.GetUnit(1, 1));
    // The flagged form takes the building down with rubble, which the stub records as 2, and
    // counts it out in the same way.
    b->RemoveFlagged(b);
    EXPECT_EQ(2, police.removed);
    EXPECT_FLOAT_EQ(0, Census.Current(24));
    EXPECT_FLOAT_EQ(0, Census.Current(39));
    // Nothing is deleted by hand here, so a full pool shows that both ways of removal gave their
    // unit back.
    EXPECT_EQ(BuildingUnitPool.capacity, BuildingUnitPool.freeCount);
}

TEST_F(BuildingUnitTest, TenByteRecordRoundTrip) {
    StubType kindType(2, 3, 200, bt::Info(1, 0, 30, 100, 5));
    StubType customType(1, 1, 200, bt::Info(0, 4, 1, 1, 1), 1);
    // The record has no field for this number; the loaded unit must get it from its type again.
    kindType.info.type = 6;
    // A record stores the position in these tables, not the type: the kind is number 2 and the
    // custom type number 1 in its own table.
    TheGameFile.UseRecordTables({nullptr, nullptr, &kindType}, {"", "", "Kind"}, {nullptr, &customType});
    auto* unit = new BuildingUnitClass(-2, 300, -1, 3, &kindType, 5);
    unit->state = 0x1FF;
    const std::vector<uint8_t> bytes = Record(unit);
    // In order: x -2 as FE FF, y 300 (0x012C) as 2C 01, level -1, direction 3, stage 5, the kind's
    // index 2 in two bytes, and the state.
    const std::vector<uint8_t> want = {0xFE, 0xFF, 0x2C, 0x01, 0xFF, 3, 5, 2, 0, 0xFF};
    EXPECT_EQ(want, bytes);
    // A new date shows that the completion date is not stored but taken from the day of loading.
    GameDate = 2000;
    BuildingUnitClass* back = FromRecord(bytes);
    EXPECT_EQ(-2, back->x);
    EXPECT_EQ(300, back->y);
    EXPECT_EQ(-1, back->level);
    EXPECT_EQ(3, back->direction);
    EXPECT_EQ(5u, back->stage);
    EXPECT_EQ(&kindType, back->buildingType);
    EXPECT_EQ(0xFFu, back->state); // the low byte only
    EXPECT_EQ(2000u, back->completionDate);
    EXPECT_EQ(6, back->infoType);
    EXPECT_EQ(Record(back), bytes);
    // The loaded building counts itself in but is not placed: the city file restores the cells.
    EXPECT_FLOAT_EQ(60, Census.Current(17));
    EXPECT_EQ(0u, TheMapView.GetUnit(0, 0));

    // A custom building: bit 7 and the custom-table index; a stage above 127 stays a rising one.
    auto* custom = new BuildingUnitClass(4, 4, 0, 1, &customType, 300);
    const std::vector<uint8_t> c = Record(custom);
    // Stage 300 is limited to 127, not cut to its low seven bits, which would give 44 and could
    // turn a stage such as 256 into 0, a finished building.
    EXPECT_EQ(0x80 | 0x7F, c[6]);
    EXPECT_EQ(1, c[7]);
    BuildingUnitClass* customBack = FromRecord(c);
    EXPECT_EQ(&customType, customBack->buildingType);
    EXPECT_EQ(127u, customBack->stage);
    // All four units go before their types do. The two of the kind held 30 each in series 17,
    // which must then be back at 0.
    for (BuildingUnitClass* u : {unit, back, custom, customBack})
        delete u;
    EXPECT_FLOAT_EQ(0, Census.Current(17));
}

TEST_F(BuildingUnitTest, UnitsWithoutATypeAreNeverDereferenced) {
    StubType known(1, 1, 40, bt::Info(4, 0, 40, 500, 12));
    TheGameFile.UseRecordTables({&known}, {"Known"}, {});
    struct Case {
        const char* name;
        // Bytes 7 and 8 are the index, low byte first, and bit 7 of byte 6 picks the custom table.
        // Kind 5 is past the single known entry, FF FF reads as 65535, and the custom table is
        // empty.
        std::vector<uint8_t> record;
        const char* logged;
    } cases[] = {
        {"unknown kind", {1, 0, 1, 0, 0, 0, 0, 5, 0, 0}, "LoadCB Error![33:5 ?]\n"},
        {"none", {1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0}, "LoadCB Error![33:65535 ?]\n"},
        {"unknown custom", {1, 0, 1, 0, 0, 0, 0x80, 0, 0, 0}, "LoadCB Error![19:0 ]\n"},
        {"cut short", {1, 0, 1}, "LoadBuilding: record cut short\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no log, so a message from an earlier case cannot satisfy the
        // search.
        std::filesystem::remove("error.lst");
        BuildingUnitClass* unit = FromRecord(c.record);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(nullptr, unit->buildingType);
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
        EXPECT_EQ(-1, unit->Draw(1, 1, 0));
        // 77 is a marker: without a type there is no footprint, and GetArea must leave last alone.
        TilePoint16 first{}, last{77, 77};
        unit->GetArea(&first, &last);
        EXPECT_EQ(77, last.x);
        EXPECT_EQ(0, unit->CanShareCell(1, 1, 0));
        EXPECT_STREQ("", unit->GetName());
        unit->StepConstruction();
        RECT r{1, 2, 3, 4};
        EXPECT_EQ(0, unit->GetScreenRect(&r, 0));
        // The file restored its cells: removing lets every one of them go.
        TheMapView.SetUnit(1, 1, WordOfUnit(unit));
        // Two cells far apart, because without a footprint the removal has to find cells by the
        // unit's word and cannot stop at the first.
        TheMapView.SetUnit(9, 9, WordOfUnit(unit));
        TheMapView.SetUnit(3, 3, 0x4123);
        // The node unit is given the building's word while the cell holds 0x4123. Removing the
        // building must not clear that cell.
        new NodeUnitClass(3, 3, 0x4123, WordOfUnit(unit));
        unit->Remove(unit);
        EXPECT_EQ(0u, TheMapView.GetUnit(1, 1));
        EXPECT_EQ(0u, TheMapView.GetUnit(9, 9));
        EXPECT_EQ(0x4123u, TheMapView.GetUnit(3, 3));
        EXPECT_EQ(BuildingUnitPool.capacity, BuildingUnitPool.freeCount);
    }
    // Nothing was counted in or out.
    for (int s = 0; s < CensusData::kSeries; ++s)
        EXPECT_FLOAT_EQ(0, Census.Current(s)) << s;
    // A typeless unit destroyed with the city.
    auto* lone = new BuildingUnitClass(1, 1, 0);
    // Frees the typeless unit and returns how many were destroyed, so lone must not be deleted
    // again.
    EXPECT_EQ(1, DestroyUnits<BuildingUnitClass>(BuildingUnitPool));
    (void)lone;
}

TEST_F(BuildingUnitTest, RemovingACustomBuildingDeletesItsType) {
    // Made with new because removing its unit deletes it; neither pointer may be used after that.
    auto* type = new StubType(1, 1, 40, bt::Info(0, 4, 1, 1, 1), 1);
    // The type is found by searching this table, and slot 17 is the index expected in the log. The
    // slot must be cleared so that it does not point to a deleted type.
    CustomBuildingTable[17] = type;
    auto* unit = new BuildingUnitClass(2, 2, 0, 0, type, 0);
    unit->Remove(unit);
    EXPECT_EQ(nullptr, CustomBuildingTable[17]);
    EXPECT_NE(std::string::npos, Log().find("[Index:17]OK\n"));
    // A type no longer in the table is not deleted.
    StubType stray(1, 1, 40, bt::Info(0, 4, 1, 1, 1), 1);
    auto* other = new BuildingUnitClass(2, 2, 0, 0, &stray, 0);
    other->RemoveFlagged(other);
    EXPECT_NE(std::string::npos, Log().find("Not Found\n"));
    // Reading the stub after the removal relies on it still being alive; it is a local object, so
    // deleting it would be an error.
    EXPECT_EQ(2, stray.removed);
}

} // namespace
