// Section units on a blank map: building, ordering, merging, splitting, resizing, the lane index and
// the saved record.
#include "WayFixture.h"

#include "support/PixelsTestSupport.h"

namespace {

using namespace waytest;

// Gives the tests the fixture's blank map, a temporary folder and the text of the error log. Log
// rereads error.lst on each call and opens it by bare name, so it holds whatever was written up to
// then; a test that expects one certain message has to remove the file first.
class SectionTest : public WayTest {
protected:
    pixtest::TempFolder folder_;
    std::string Log() const { return pixtest::ReadText("error.lst"); }
};

TEST_F(SectionTest, ABuildGivenLastFirstIsStoredFirstLastAndWrittenIntoItsCells) {
    // The ends arrive with y running 20 to 12. The section must swap them, since the length is
    // counted as last minus first plus one: 20 - 12 + 1 = 9.
    SectionUnitClass* s = Express(10, 20, 1, 11, 12, -1, 0);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(10, s->x);
    EXPECT_EQ(12, s->y);
    EXPECT_EQ(11, s->x2);
    EXPECT_EQ(20, s->y2);
    EXPECT_EQ(1, s->GetDirType());
    EXPECT_EQ(2, s->GetLaneCount()); // asked of the way: two columns across a piece along y
    EXPECT_EQ(9, s->GetLength());
    EXPECT_EQ(Rect(10, 12, 11, 20), CellsNaming(s));
    for (auto [x, y] : Rect(10, 12, 11, 20))
        EXPECT_EQ(4, TheMapView.Cell(x, y)->LandUse());
    // The address is kept as a number because the pointer may not be used once the section is
    // deleted. The search after it shows that the destructor takes the section out of its cells.
    const uintptr_t gone = reinterpret_cast<uintptr_t>(s); // only compared with what cells name
    delete s;
    EXPECT_TRUE(CellsNamingAddress(gone).empty());
}

TEST_F(SectionTest, ARailSectionOwnsATrackLaidBetweenItsEnds) {
    // Given from y = 9 up to y = 3, so the rail path has to order its ends as the road path does.
    // Deleting the section must also free its track, which the pool count below checks.
    SectionUnitClass* s = SectionUnitClass::Create(5, 9, 0, 5, 3, &RailwayInstance, -1, 0);
    ASSERT_NE(nullptr, s);
    ASSERT_NE(nullptr, s->track);
    EXPECT_EQ(1, Used(TrackPool));
    EXPECT_EQ(3, s->y);
    EXPECT_EQ(9, s->y2);
    EXPECT_EQ(1, s->GetDirType()); // from the track's end tiles
    EXPECT_EQ(1, s->GetLaneCount());
    EXPECT_EQ(0, s->GetLaneShift());
    EXPECT_EQ(0, s->IsHighSpeed());
    uint32_t a = 0, b = 0;
    s->track->GetEndTiles(&a, &b);
    EXPECT_EQ(5, TileX(a));
    EXPECT_EQ(5, TileX(b));
    EXPECT_EQ(Rect(5, 3, 5, 9), CellsNaming(s));
    delete s;
    EXPECT_EQ(0, Used(TrackPool));

    SectionUnitClass* fast = SectionUnitClass::Create(8, 3, 0, 8, 9, &HighSpeedRailwayInstance, -1, 0);
    ASSERT_NE(nullptr, fast);
    EXPECT_EQ(1, fast->IsHighSpeed());
}

TEST_F(SectionTest, AFullPoolGivesNoSectionAndLeavesTheCells) {
    // The map bytes are the measure of "nothing happened": a refused Create must not have written
    // one cell before it found that the pool was full.
    const std::vector<uint8_t> before = Snapshot();
    std::vector<SectionUnitClass*> filler;
    // Uses up the remaining slots. Sections made by this constructor write no cells, or the
    // snapshot comparison below would fail on them.
    while (SectionUnitPool.freeCount > 0)
        filler.push_back(new SectionUnitClass(0, 0, 0));
    EXPECT_EQ(nullptr, Express(10, 10, 1, 10, 20));
    EXPECT_EQ(before, Snapshot());
    // The section slots must be free again before the rail part, so that the track pool is the one
    // thing that runs out there.
    for (SectionUnitClass* s : filler)
        delete s;

    // A rail section without a track to own is none as well.
    std::vector<Track*> tracks;
    while (TrackPool.freeCount > 0)
        tracks.push_back(new Track());
    EXPECT_EQ(nullptr, SectionUnitClass::Create(5, 3, 0, 5, 9, &RailwayInstance, -1, 0));
    EXPECT_EQ(before, Snapshot());
    // The section was refused for want of a track, so its own slot must have gone back to the
    // pool.
    EXPECT_EQ(0, Used(SectionUnitPool));
    for (Track* t : tracks)
        delete t;
}

TEST_F(SectionTest, SplittingCutsTheSpanOut) {
    // Each case cuts from..to out of a section covering 10..19. The kept range is what the old
    // section still covers, the new range what a second one takes over; zeros mean there is no
    // second one.
    struct Case {
        const char* name;
        int dir;            // 2: along x on row 5, columns 10..19; 1: along y on column 5, rows 10..19
        int from, to;       // the span along the section
        const char* result; // "none", "new" or "self"
        int keptFrom, keptTo;
        int newFrom, newTo;
    } cases[] = {
        {"first three cells", 2, 10, 12, "none", 13, 19, 0, 0},
        {"last three cells", 2, 17, 19, "none", 10, 16, 0, 0},
        {"the middle", 2, 14, 15, "new", 10, 13, 16, 19},
        {"the middle along y", 1, 12, 12, "new", 10, 11, 13, 19},
        {"beyond both ends", 2, 8, 25, "self", 10, 19, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionUnitClass* s = c.dir == 2 ? Express(10, 5, 1, 19, 5) : Express(5, 10, 1, 5, 19);
        ASSERT_NE(nullptr, s);
        const uint32_t c1 = c.dir == 2 ? PackTile(c.from, 5) : PackTile(5, c.from);
        const uint32_t c2 = c.dir == 2 ? PackTile(c.to, 5) : PackTile(5, c.to);
        // The old section keeps the part before the cut and the returned one gets the part after
        // it. Cutting 14..15 leaves 10..13 in s and 16..19 in r. A cut at either end needs no
        // second section and returns null.
        SectionUnitClass* r = s->Split(c1, c2);
        auto cells = [&](int a, int b) { return c.dir == 2 ? Rect(a, 5, b, 5) : Rect(5, a, 5, b); };
        // The result is a character pointer, so it is turned into a string to compare the text and
        // not the addresses.
        if (std::string(c.result) == "self") {
            // A span that covers everything returns the section itself: its cells are cleared, but
            // the object still exists and the caller has to delete it.
            EXPECT_EQ(s, r);
            EXPECT_TRUE(CellsNaming(s).empty());
        } else {
            EXPECT_EQ(cells(c.keptFrom, c.keptTo), CellsNaming(s));
            EXPECT_EQ(c.keptTo - c.keptFrom + 1, s->GetLength());
            if (std::string(c.result) == "none") {
                EXPECT_EQ(nullptr, r);
            } else {
                ASSERT_NE(nullptr, r);
                EXPECT_NE(s, r);
                EXPECT_EQ(cells(c.newFrom, c.newTo), CellsNaming(r));
                // Only the low byte is compared. It holds direction, lane count and lane shift,
                // while the high byte is the length, which may differ: cutting row 12 leaves 2
                // cells in one part and 7 in the other.
                EXPECT_EQ(s->flags & 0xFF, r->flags & 0xFF);
                EXPECT_EQ(s->GetLevel(), r->GetLevel());
                delete r;
            }
            for (int a = c.from; a <= c.to; ++a)
                EXPECT_FALSE(c.dir == 2 ? CellNames(a, 5, s) : CellNames(5, a, s));
        }
        delete s;
        EXPECT_EQ(0, Used(SectionUnitPool));
    }
}

TEST_F(SectionTest, SplittingInTheMiddleWithoutRoomChangesNothing) {
    SectionUnitClass* s = Express(10, 5, 1, 19, 5);
    ASSERT_NE(nullptr, s);
    const std::vector<uint8_t> before = Snapshot();
    std::vector<SectionUnitClass*> filler;
    while (SectionUnitPool.freeCount > 0)
        filler.push_back(new SectionUnitClass(0, 0, 0));
    // A cut in the middle needs a free slot for the second part, and there is none. Null is also
    // the answer to a successful cut at an end, so the return value alone can't tell the two
    // apart; the snapshot and the unchanged ends do.
    EXPECT_EQ(nullptr, s->Split(PackTile(14, 5), PackTile(15, 5)));
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ(10, s->x);
    EXPECT_EQ(19, s->x2);
    for (SectionUnitClass* f : filler)
        delete f;
}

TEST_F(SectionTest, ASectionInLineWithOneOfItsWayIsMergedIntoIt) {
    SectionUnitClass* a = Express(10, 5, 2, 10, 9);
    ASSERT_NE(nullptr, a);
    // Starts at row 10, right after a's last row 9, with the same level and width. The newer
    // section survives and takes over rows 5..14, so a is a dangling pointer from here on.
    SectionUnitClass* b = Express(10, 10, 2, 10, 14);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, Used(SectionUnitPool)); // a was absorbed and destroyed
    EXPECT_EQ(5, b->y);
    EXPECT_EQ(14, b->y2);
    EXPECT_EQ(Rect(10, 5, 10, 14), CellsNaming(b));

    // Another level, or another lane count, is no merge.
    SectionUnitClass* higher = Express(10, 15, 3, 10, 20);
    SectionUnitClass* wider = Express(10, 21, 2, 11, 25, 2);
    ASSERT_NE(nullptr, higher);
    ASSERT_NE(nullptr, wider);
    EXPECT_EQ(3, Used(SectionUnitPool));
    EXPECT_EQ(14, b->y2);
    EXPECT_EQ(Rect(10, 21, 11, 25), CellsNaming(wider));
}

TEST_F(SectionTest, ResizingATwoLaneDiagonalByAnOddStepFlipsItsLaneShift) {
    // In these cases the shift flips when the moves of x and y add up to an odd number. A step of
    // 1,1 sums to 2 and stays on the same diagonal, so 0 remains; 1,0 sums to 1 and gives 1. For
    // direction 3, 1 and -1 cancel out.
    struct Case {
        int dir;
        int dx1, dy1, dx2, dy2; // moves of the first and the last end
        int shift;              // lane shift afterwards, starting from 0
    } cases[] = {
        {4, 1, 1, 0, 0, 0}, {4, 1, 0, 0, 0, 1},  {4, 0, 1, 0, 0, 1},  {4, 2, 0, 0, 0, 0},
        {3, 1, 0, 0, 0, 1}, {3, 0, 0, 0, -1, 1}, {3, 1, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dir << ": " << c.dx1 << "," << c.dy1 << " " << c.dx2 << "," << c.dy2);
        auto* s = new SectionUnitClass(10, 10, 1);
        s->way = &ExpresswayInstance;
        s->x2 = 20, s->y2 = 19;
        // Direction sits in the low four bits, the lane count from bit 4 and the lane shift from
        // bit 6. Direction 4 with two lanes is 0x24, so the shift starts at 0.
        s->flags = static_cast<uint16_t>(c.dir | (2 << 4));
        TilePoint16 f{static_cast<int16_t>(10 + c.dx1), static_cast<int16_t>(10 + c.dy1)};
        TilePoint16 l{static_cast<int16_t>(20 + c.dx2), static_cast<int16_t>(19 + c.dy2)};
        const int length = s->Resize(&f, &l, 0);
        EXPECT_EQ(c.shift, s->GetLaneShift());
        // The length counts both end columns and is stored in the high byte of the flags as well.
        // Moving the first end from 10 to 11 gives 20 - 11 + 1 = 10.
        EXPECT_EQ(s->x2 - s->x + 1, length);
        EXPECT_EQ(length, s->flags >> 8);
        s->way = nullptr; // nothing of it is in the cells
        delete s;
    }
}

TEST_F(SectionTest, ResizeRefusesCrossedEndsAndCountsOneDiagonalCellAsNothing) {
    SectionUnitClass* s = Express(10, 5, 1, 19, 5);
    ASSERT_NE(nullptr, s);
    TilePoint16 f{15, 5}, l{12, 5};
    // The first end, 15, lies beyond the last, 12. With 1 as the last argument the section is
    // taken out of its cells before the ends are judged, so a caller that gets 0 has a section no
    // cell names.
    EXPECT_EQ(0, s->Resize(&f, &l, 1));
    EXPECT_TRUE(CellsNaming(s).empty()); // a replaced section stays cleared
    TilePoint16 g{11, 5}, h{13, 5};
    // A refusal is not final: the same object can be resized again and is then written back, here
    // over 13 - 11 + 1 = 3 cells.
    EXPECT_EQ(3, s->Resize(&g, &h, 1));
    EXPECT_EQ(Rect(11, 5, 13, 5), CellsNaming(s));

    auto* d = new SectionUnitClass(30, 30, 1);
    d->way = &ExpresswayInstance;
    d->x2 = 35, d->y2 = 35;
    d->flags = 4 | (1 << 4);
    EXPECT_EQ(6, d->GetLength()); // a diagonal's length is its row extent
    TilePoint16 p{32, 32};
    // Counting both ends would give 1 for a single cell, but a diagonal of one cell answers 0, the
    // same as a refusal.
    EXPECT_EQ(0, d->Resize(&p, &p, 0));
    d->way = nullptr;
    delete d;
}

TEST_F(SectionTest, TheLaneIndexAcrossASection) {
    // The diagonal values for direction 4 follow the x step minus the y step from (10, 10), less
    // one, plus the shift: (12, 10) gives 2 - 0 - 1 = 1. For direction 3 the steps are counted
    // from (10, 20) and added: (11, 20) gives 1 + 0 - 1 = 0.
    struct Case {
        int dir, lanes, shift, x, y, index;
    } cases[] = {
        // Straight pieces: 0 on the first column (row), 1 on the last, -1 elsewhere.
        {1, 2, 0, 10, 14, 0},
        {1, 2, 0, 11, 14, 1},
        {1, 2, 0, 12, 14, -1},
        {2, 2, 0, 14, 10, 0},
        {2, 2, 0, 14, 11, 1},
        {2, 1, 0, 14, 10, 0},
        // Two-lane diagonals from (10, 10) to (20, 20): the band's lanes run -2 .. 1, shifted by one.
        {4, 2, 0, 10, 11, -2},
        {4, 2, 0, 10, 10, -1},
        {4, 2, 0, 11, 10, 0},
        {4, 2, 0, 12, 10, 1},
        {4, 2, 1, 11, 10, 1},
        {3, 2, 0, 10, 20, -1},
        {3, 2, 0, 11, 20, 0},
        {3, 2, 1, 10, 20, 0},
        {5, 1, 0, 10, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.dir << " at " << c.x << "," << c.y);
        auto* s = new SectionUnitClass(10, 10, 1);
        s->way = &ExpresswayInstance;
        s->x2 = c.dir == 1 ? 11 : 20;
        s->y2 = c.dir == 2 ? 11 : 20;
        s->flags = static_cast<uint16_t>(c.dir | (c.lanes << 4) | (c.shift << 6));
        EXPECT_EQ(c.index, s->IndexOf(c.x, c.y));
        s->way = nullptr;
        delete s;
    }
}

TEST_F(SectionTest, RecordsRoundTripFieldByField) {
    SectionUnitClass* road = Express(10, 5, 3, 19, 6, 2);
    ASSERT_NE(nullptr, road);
    road->SetConnectFlag(0x1234);
    uint8_t record[SectionUnitClass::kRecordSize];
    road->SaveRecord(record);
    // Four 16-bit coordinates, low byte first, then one byte of level, 16 bits of way type (0 for
    // the expressway), the flags and the connect flag: 8 + 1 + 2 + 2 + 2 = 15 bytes.
    const uint8_t expected[] = {10,
                                0,
                                5,
                                0,
                                19,
                                0,
                                6,
                                0,
                                3,
                                0,
                                0,
                                static_cast<uint8_t>(road->flags),
                                static_cast<uint8_t>(road->flags >> 8),
                                0x34,
                                0x12};
    EXPECT_EQ(0, std::memcmp(expected, record, sizeof(record)));
    SectionUnitClass loaded(0, 0, 0);
    ASSERT_TRUE(loaded.LoadRecord(record, sizeof(record)));
    EXPECT_EQ(&ExpresswayInstance, loaded.way);
    EXPECT_EQ(road->flags, loaded.flags);
    EXPECT_EQ(0x1234, loaded.connectFlag);
    EXPECT_EQ(19, loaded.x2);
    EXPECT_EQ(3, loaded.GetLevel());
    EXPECT_EQ(2, loaded.GetWidth());
    loaded.way = nullptr; // not in any cell

    // A rail section names its track twice; the second copy is the one read.
    SectionUnitClass* rail = SectionUnitClass::Create(30, 3, 0, 30, 9, &RailwayInstance, -1, 0);
    ASSERT_NE(nullptr, rail);
    rail->SaveRecord(record);
    const uint16_t slot = Pool::IndexOf(rail->track);
    EXPECT_EQ(slot, GetLe16(record + 11));
    EXPECT_EQ(slot, GetLe16(record + 13));
    EXPECT_EQ(1, GetLe16(record + 9));
    SectionUnitClass again(0, 0, 0);
    // Spoils the first copy of the slot number. The load still finds the right track, which proves
    // that the copy at offset 13 decides.
    PutLe16(record + 11, 0x7777);
    ASSERT_TRUE(again.LoadRecord(record, sizeof(record)));
    EXPECT_EQ(rail->track, again.track);
    // The track still belongs to rail. Without clearing it here, the destructor of this second
    // section would free it too.
    again.way = nullptr, again.track = nullptr;
}

TEST_F(SectionTest, MalformedRecordsAreRefused) {
    SectionUnitClass* rail = SectionUnitClass::Create(30, 3, 0, 30, 9, &RailwayInstance, -1, 0);
    ASSERT_NE(nullptr, rail);
    uint8_t good[SectionUnitClass::kRecordSize];
    rail->SaveRecord(good);
    // Each case damages one 16-bit value of a good record; offset -1 leaves the bytes alone and
    // changes only the size, 14 being one byte short.
    struct Case {
        const char* name;
        size_t size;
        int offset;
        uint16_t value;
        const char* logged;
    } cases[] = {
        {"cut short", 14, -1, 0, "cut short"},
        {"no way type", 15, 9, 0xFFFF, "SECTYPE_NULL:"},
        {"a way type the table lacks", 15, 9, 7, "SECTYPE_NULL:"},
        {"a track outside the pool", 15, 13, 6000, "not in the track table"},
        {"a free track slot", 15, 13, 4000, "not in the track table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message logged by an earlier case could satisfy the search below.
        std::remove("error.lst");
        uint8_t record[sizeof(good)];
        std::memcpy(record, good, sizeof(good));
        if (c.offset >= 0)
            PutLe16(record + c.offset, c.value);
        SectionUnitClass s(0, 0, 0);
        EXPECT_FALSE(s.LoadRecord(record, c.size, 42));
        // A refused record must leave no track behind, since the section would free it as its own
        // when it goes out of scope.
        EXPECT_EQ(nullptr, s.track);
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << Log();
        s.way = nullptr;
    }
}

TEST_F(SectionTest, TheFileLoaderLogsTheRecordPositionOfAMissingWay) {
    uint8_t record[SectionUnitClass::kRecordSize] = {1, 0, 2, 0, 3, 0, 4, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    std::FILE* f = std::fopen("sections.bin", "w+b");
    ASSERT_NE(nullptr, f);
    // Three bytes in front put the record at position 3, so a loader that logged 0 or counted
    // records would not pass.
    std::fwrite("abc", 1, 3, f);
    std::fwrite(record, 1, sizeof(record), f);
    // A stream opened for update has to be repositioned between writing and reading; this also
    // sets the start of the record.
    std::fseek(f, 3, SEEK_SET);
    SectionUnitClass s(f, 0);
    std::fclose(f);
    // A constructor has no return value, so a null way is how a caller learns that the record was
    // not usable.
    EXPECT_EQ(nullptr, s.way);
    EXPECT_NE(std::string::npos, Log().find("SECTYPE_NULL:3\n")) << Log();
}

} // namespace
