// Station and stop types, station and port units and their records: names cut on Big5 boundaries,
// entrance probes, the track mask of a generated layout in every direction, names by pool slot,
// service radii, and a station placed across a railway.
#include "CityHooksKept.h"
#include "WayFixture.h"

#include "support/DatagenFolder.h"
#include "transport/network/RailRoad.h"
#include "transport/network/TrackFileRecords.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/StationFileRecords.h"
#include "transport/transit/TransitStationType.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

using namespace waytest;

namespace {

// Fixture for tests that make station and port units, both of which keep a bare pointer to their
// kind. The kinds are mostly locals of a test body and are gone by the time TearDown runs, so a
// test that leaves such units standing has to destroy them before it returns.
class StationTest : public WayTest {
protected:
    // Stations go before the entries they point at, which live in the test bodies.
    static void DestroyStations() {
        DestroyUnits<StationUnitClass>(StationUnitPool);
        DestroyUnits<PortUnitClass>(PortUnitPool);
    }
    // Units go first, then their pools are reset, and the base fixture is torn down last. Tests
    // that check names or call GetAt(0) count on the first unit taking slot 0.
    void TearDown() override {
        DestroyUnits<StationUnitClass>(StationUnitPool);
        DestroyUnits<PortUnitClass>(PortUnitPool);
        StationUnitPool.Reset();
        PortUnitPool.Reset();
        WayTest::TearDown();
    }
    // A plain building type of the given footprint and record.
    static std::unique_ptr<BuildingType> Type(int w, int h, int category = 0, int grade = 0) {
        // The caller owns the building type and has to keep it alive as long as a kind built on
        // its raw pointer is in use.
        auto t = std::make_unique<BuildingType>(BuildingType::Module);
        t->XSize = w;
        t->YSize = h;
        t->info.category = static_cast<uint8_t>(category);
        t->info.grade = static_cast<uint8_t>(grade);
        return t;
    }
};

} // namespace

TEST(StationNameTest, CopiesAreBoundedAndNeverSplitABig5Pair) {
    // The size counts the terminator, so size 5 leaves room for "abcd". Each Chinese character
    // takes two bytes: at size 3, "a" and one lead byte would fit, but half a pair is dropped and
    // "a" alone remains.
    struct Case {
        const char* in;
        int size;
        const char* out;
    } cases[] = {
        {"train1", 30, "train1"},
        {"abcdefgh", 5, "abcd"},
        {"火車站", 7, "火車站"}, // six bytes and the terminator fit exactly
        {"火車站", 6, "火車"},   // the third pair would leave no room for the terminator
        {"a火車", 3, "a"},       // a lead byte is never kept without its trail byte
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        char out[32];
        // The filler is not zero, so a copy that forgets its terminator runs on into X's and fails
        // the comparison instead of passing on bytes that happened to be clear.
        std::memset(out, 'X', sizeof out);
        CopyBig5Name(out, c.size, c.in);
        EXPECT_STREQ(c.out, out) << c.in << " into " << c.size;
    }
    // A name as long as the field keeps its ".rut" whole in the layout name.
    BuildingType type(BuildingType::Module);
    // The 34 characters are cut to 29 for the name. The layout name has the same limit but gives
    // up four of those places to the extension: 25 letters and ".rut" make 29.
    StationType t("abcdefghijklmnopqrstuvwxyz12345678", &type);
    EXPECT_EQ(29u, std::strlen(t.name));
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxy.rut", t.layoutName);
}

TEST_F(StationTest, StopProbesFindTheOneRoadBesideTheCell) {
    StopType one(nullptr, StationTypeBase::kBusStop);
    StopType two(nullptr, StationTypeBase::kBusStopGrade3);
    ASSERT_EQ(1, one.XSize);
    ASSERT_EQ(2, two.XSize);
    Road(9, 20, 9, 20, 1);   // west of (10, 20)
    Road(10, 21, 10, 21, 2); // south of (10, 20)
    StationCorner a{-7, -7}, b{-7, -7};
    // These values cannot come from a real probe here, so finding them again after a refusal shows
    // that a failed probe leaves its outputs alone.
    uint16_t d = 99;
    EXPECT_EQ(0, one.ProbeEntrance(10, 20, &a, &b, &d)) << "two roads";
    EXPECT_EQ(99, d);
    EXPECT_EQ(-7, a.x);
    EXPECT_EQ(0, one.ProbeEntrance(9, 20, &a, &b, &d)) << "on the road itself";
    // Clearing the western road leaves the southern one as the single neighbour, and the same call
    // that was refused now succeeds with direction 3.
    TheMapView.SetUnit(9, 20, 0);
    EXPECT_EQ(1, one.ProbeEntrance(10, 20, &a, &b, &d));
    EXPECT_EQ(3, d);
    TheMapView.SetUnit(10, 21, 0);
    EXPECT_EQ(0, one.ProbeEntrance(10, 20, &a, &b, &d)) << "no road";
    Road(11, 10, 11, 10, 1); // east of (10, 10)
    // The footprint grows away from the road. With the road at x = 11 and the probe at (10, 10),
    // the 2 x 2 stop covers x 9 to 10 and y 10 to 11, so the probed cell lies in the column
    // touching the road.
    ASSERT_EQ(1, two.ProbeEntrance(10, 10, &a, &b, &d));
    EXPECT_EQ(2, d);
    EXPECT_EQ(9, a.x);
    EXPECT_EQ(10, a.y);
    EXPECT_EQ(10, b.x);
    EXPECT_EQ(11, b.y);
}

TEST_F(StationTest, StationProbesNeedARoadAsWideAsTheFootprintIsLong) {
    auto three = Type(3, 1), pair = Type(2, 1);
    TransitStationType wide("wide", three.get()), narrow("narrow", pair.get());
    // The temporary building type lives until the end of the whole expression, which is long
    // enough for GetXSize. Direction 3 swaps the sides, so a 3 x 2 type is 2 wide.
    EXPECT_EQ(2, TransitStationType("t", Type(3, 2).get()).GetXSize(3));
    // The arguments of RoadCode are the rotation, the width in lanes and the lane this cell
    // belongs to. The direction a successful probe reports is the rotation.
    TheMapView.SetUnit(20, 20, RoadCode(1, 3, 0));
    TheMapView.SetUnit(30, 30, RoadCode(1, 2, 0));
    TheMapView.SetUnit(40, 40, RoadCode(2, 2, 1));
    StationCorner a, b;
    uint16_t d = 0;
    EXPECT_EQ(1, wide.ProbeEntrance(20, 20, &a, &b, &d));
    EXPECT_EQ(1, d);
    EXPECT_EQ(0, wide.ProbeEntrance(30, 30, &a, &b, &d));
    // The width has to match exactly: a footprint two cells long is refused by a road three lanes
    // wide, not just by one that is too narrow.
    EXPECT_EQ(0, narrow.ProbeEntrance(20, 20, &a, &b, &d));
    ASSERT_EQ(1, narrow.ProbeEntrance(30, 30, &a, &b, &d));
    EXPECT_EQ(30, a.x);
    EXPECT_EQ(31, b.x) << "the second cell along the road completes the footprint";
    // Cell (40, 40) is lane 1 of a road two lanes wide, so the footprint starts one cell earlier
    // and spans y 39 to 40. At (30, 30) the cell was lane 0 and the span began at the probed cell
    // itself.
    ASSERT_EQ(1, narrow.ProbeEntrance(40, 40, &a, &b, &d));
    EXPECT_EQ(2, d);
    EXPECT_EQ(39, a.y) << "a road's second lane moves the first corner back";
    EXPECT_EQ(40, b.y);
}

// Takes the track cells of direction 0 as the reference, turns their coordinates by hand for the
// other three directions and compares them as sets with the masks built for those directions. A
// missing cell fails as surely as an extra one.
TEST_F(StationTest, TrackMaskOfAGeneratedLayoutFollowsTheStationInEveryDirection) {
    datatest::LinkedDataFolder data;
    for (const char* name : {"train1", "train2", "metro1"}) {
        // With no building type given, the kind finds its own by name, which is why the data
        // folder has to exist before this line.
        TransitStationType kind(name, nullptr);
        ASSERT_NE(nullptr, kind.buildingType) << name;
        const int W = kind.XSize, H = kind.YSize;
        ASSERT_GT(W * H, 0) << name << data.Log();
        // The mask holds one byte per cell, row after row, and belongs to the caller, who frees it
        // with delete[]. Values from 10 up mark track; 10 runs along y and 20 along x at level 0.
        uint8_t* base = kind.BuildTrackMask(0);
        ASSERT_NE(nullptr, base);
        std::set<std::pair<int, int>> tracks0;
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                if (base[r * W + c] >= 10) {
                    EXPECT_EQ(10, base[r * W + c]) << "along y at level 0";
                    tracks0.insert({c, r});
                }
        delete[] base;
        // Without track cells the comparisons below would hold for empty sets and prove nothing.
        ASSERT_FALSE(tracks0.empty()) << name;
        for (int d = 1; d < 4; ++d) {
            uint8_t* m = kind.BuildTrackMask(d);
            ASSERT_NE(nullptr, m);
            const int w = kind.GetXSize(d), h = kind.GetYSize(d);
            std::set<std::pair<int, int>> expected, got;
            for (auto [c, r] : tracks0) {
                // Entry d is the cell (c, r) after d quarter turns. In a 4 x 10 station, cell (1,
                // 0) goes to (9, 1), then (2, 9), then (0, 2).
                const std::pair<int, int> turned[4] = {
                    {c, r}, {H - 1 - r, c}, {W - 1 - c, H - 1 - r}, {r, W - 1 - c}};
                expected.insert(turned[d]);
            }
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    if (m[r * w + c] >= 10) {
                        // An odd number of quarter turns lays tracks that ran along y along x, so
                        // their value changes from 10 to 20.
                        EXPECT_EQ(d % 2 ? 20 : 10, m[r * w + c]) << name << " direction " << d;
                        got.insert({c, r});
                    }
            EXPECT_EQ(expected, got) << name << " direction " << d;
            delete[] m;
        }
    }
}

TEST_F(StationTest, AMaskMarksOnlyItsOwnCellsWhateverTheLayoutSays) {
    pixtest::TempFolder folder;
    std::filesystem::create_directories("Description");
    // A 2 x 4 station whose second track runs far beyond the footprint.
    std::ofstream("Description/small.rut") << "A B C D E\n2 2 40 80\n"
                                              "1 10 0 0 10 80 0\n0 0\n0 0\nBERTH\n"
                                              "2 30 0 0 30 400 0\n0 0\n0 0\nTRACK\n";
    // At 20 units to a cell the layout's 40 x 80 matches this 2 x 4 footprint. The second track is
    // 400 units long, which is 20 cells, yet it may mark only the 4 that lie inside.
    auto type = Type(2, 4);
    TransitStationType kind("small", type.get());
    uint8_t* m = kind.BuildTrackMask(1);
    ASSERT_NE(nullptr, m);
    // Direction 1 turns 2 x 4 into 4 x 2: the tracks become the rows 1 and 0.
    const uint8_t expected[8] = {20, 20, 20, 20, 20, 20, 20, 20};
    EXPECT_EQ(0, std::memcmp(expected, m, 8));
    delete[] m;
}

TEST_F(StationTest, StationsAreNamedByTheirPoolSlotAndStopsTakeTheRoadsDirection) {
    auto type = Type(2, 2, kCategoryTrainStation, 2);
    TransitStationType kind("none", type.get());
    ASSERT_EQ(StationTypeBase::kTrain, kind.GetCategory());
    auto* first = new StationUnitClass(10, 10, 0, 0, &kind);
    auto* second = new StationUnitClass(20, 10, 0, 0, &kind);
    EXPECT_STREQ("火車0站", first->name);
    EXPECT_STREQ("火車1站", second->name);
    // Frees slot 0 while the second station keeps slot 1, so the next station shows whether the
    // number follows the slot or a running count.
    first->Remove(first);
    auto* third = new StationUnitClass(30, 10, 0, 0, &kind);
    EXPECT_STREQ("火車0站", third->name) << "the freed slot is taken again";
    // A 2 x 2 station at (30, 10) covers x 30 to 31 and y 10 to 11, so x = 32 is the first column
    // outside.
    EXPECT_TRUE(third->ContainsTile(31, 11));
    EXPECT_FALSE(third->ContainsTile(32, 11));

    StopType stop(nullptr, StationTypeBase::kBusStop);
    TheMapView.SetUnit(40, 40, RoadCode(2, 1, 0));
    // Direction 1 is passed, but the road under the stop has rotation 2. Stops and train stations
    // share one pool, and slots 0 and 1 are taken, hence the number 2 in the name.
    auto* bus = new StationUnitClass(40, 40, 0, 1, &stop);
    EXPECT_EQ(2, bus->direction) << "the road's rotation wins";
    EXPECT_STREQ("公車2站", bus->name);
    // The kinds are locals of this body, so the units that point at them go first.
    DestroyStations();
}

TEST_F(StationTest, ServiceRadiusByCategoryAndGrade) {
    // The first index follows the grade (0 and 1 share row 0, grade 2 uses row 1, grade 3 row 2)
    // and the second the category: train, rapid transit, bus. The values all differ, so a wrong
    // radius tells which entry was read.
    StationCoverageTable[0][0] = 3, StationCoverageTable[1][0] = 5, StationCoverageTable[2][0] = 7;
    StationCoverageTable[1][1] = 11, StationCoverageTable[1][2] = 13, StationCoverageTable[2][2] = 17;
    struct Case {
        int category, grade, force, expected;
    } cases[] = {
        {kCategoryTrainStation, 0, 0, 3}, {kCategoryTrainStation, 1, 0, 3}, {kCategoryTrainStation, 2, 0, 5},
        {kCategoryTrainStation, 3, 0, 7}, {kCategoryTrainStation, 1, 1, 7}, {kCategoryRapidStation, 2, 0, 11},
    };
    for (const Case& c : cases) {
        auto type = Type(1, 1, c.category, c.grade);
        TransitStationType kind("none", type.get());
        StationUnitClass s(0, 0);
        s.kind = &kind;
        EXPECT_EQ(c.expected, s.GetServiceRadius(c.force)) << c.category << " grade " << c.grade;
        // Detaches the kind before the unit is destroyed at the end of the loop body, so the
        // unit's destructor runs without one.
        s.kind = nullptr;
    }
    StopType grade3(nullptr, StationTypeBase::kBusStopGrade3), plain(nullptr, StationTypeBase::kBusStop);
    StationUnitClass s(0, 0);
    s.kind = &grade3;
    EXPECT_EQ(17, s.GetServiceRadius(0));
    s.kind = &plain;
    EXPECT_EQ(13, s.GetServiceRadius(0));
    s.kind = nullptr;
    // A unit without a kind still answers, with a radius of 1.
    EXPECT_EQ(1, s.GetServiceRadius(0));
}

TEST_F(StationTest, RecordsRoundTripAndRefuseWhatTheFileDoesNotHold) {
    auto type = Type(3, 2, kCategoryTrainStation);
    StationType airport("airport", type.get());
    StopType stop(nullptr, StationTypeBase::kBusStop);
    // Records refer to kinds through these tables rather than by address, so the tables have to be
    // in place before the first save or load.
    TheGameFile.UseRecordTables({&stop, &airport}, {"stop", "airport"}, {});
    StationUnitClass s(12, 34, 2);
    s.kind = &stop;
    std::snprintf(s.name, sizeof s.name, "%s", "公車12345站"); // 12 bytes
    s.direction = 3;
    uint8_t r[24];
    s.SaveRecord(r);
    EXPECT_EQ(0xFF, r[6]) << "no layout";
    EXPECT_EQ(0xFF, r[7]);
    // Starts at level 5 so that the later check for 0 shows loading resets the level instead of
    // leaving it.
    StationUnitClass back(0, 0, 5);
    ASSERT_TRUE(back.LoadRecord(r, sizeof r));
    EXPECT_EQ(12, back.x);
    EXPECT_EQ(34, back.y);
    EXPECT_EQ(0, back.level) << "the level is not stored";
    EXPECT_EQ(&stop, back.kind);
    EXPECT_STREQ(s.name, back.name);
    EXPECT_EQ(3, back.direction);
    EXPECT_FALSE(back.LoadRecord(r, 23)) << "short";
    r[6] = 7, r[7] = 0;
    EXPECT_FALSE(back.LoadRecord(r, sizeof r)) << "a layout the file does not hold";
    // Fills the whole 15-byte name field with nonzero bytes; loading has to cut it to 14 and add
    // the terminator itself.
    std::memset(r + 8, 0xA4, 15); // a name without terminator
    r[6] = r[7] = 0xFF;
    ASSERT_TRUE(back.LoadRecord(r, sizeof r));
    EXPECT_EQ(14u, std::strlen(back.name));
    back.kind = nullptr;
    s.kind = nullptr;

    PortUnitClass p(5, 6, 1);
    p.kind = &airport;
    std::snprintf(p.name, sizeof p.name, "%s", "第3機場");
    p.direction = 1;
    uint8_t q[22];
    p.SaveRecord(q);
    PortUnitClass pb(0, 0, 3);
    ASSERT_TRUE(pb.LoadRecord(q, sizeof q));
    EXPECT_EQ(5, pb.x);
    EXPECT_EQ(6, pb.y);
    EXPECT_EQ(0, pb.level);
    EXPECT_EQ(&airport, pb.kind);
    EXPECT_STREQ("第3機場", pb.name);
    EXPECT_EQ(1, pb.direction);
    TilePoint16 a, b;
    pb.GetArea(&a, &b);
    // Direction 1 turns the 3 x 2 airport into 2 x 3, and the far corner is inclusive: from (5, 6)
    // it is (6, 8).
    EXPECT_EQ(5 + 2 - 1, b.x);
    EXPECT_EQ(6 + 3 - 1, b.y);
    // An unknown kind does not refuse a port record, unlike an unknown layout in a station record:
    // the load succeeds and the kind is null, so users of a loaded port have to expect that.
    q[4] = 9, q[5] = 0; // a kind the program does not have
    ASSERT_TRUE(pb.LoadRecord(q, sizeof q));
    EXPECT_EQ(nullptr, pb.kind);
    EXPECT_FALSE(pb.LoadRecord(q, 21));
    pb.kind = nullptr;
    p.kind = nullptr;
    // The tables hold the addresses of this body's locals and must not stay in use after it
    // returns.
    TheGameFile.EndRecordTables();
}

TEST_F(StationTest, AStationAcrossARailwayCutsItJoinsItAndGivesItBack) {
    datatest::LinkedDataFolder data;
    TransitStationType kind("train1", nullptr);
    ASSERT_EQ(4, kind.XSize);
    ASSERT_EQ(10, kind.YSize);
    // The railway runs along the station's first track column (x = 5).
    SectionUnitClass* rail = SectionUnitClass::Create(5, 2, 0, 5, 40, &RailwayInstance, -1, 0);
    ASSERT_NE(nullptr, rail);
    auto* station = new StationUnitClass(4, 10, 0, 0, &kind);
    ASSERT_NE(nullptr, station->layout);
    for (int y = 10; y < 20; ++y)
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(5, y)); n; n = n->next) {
            UnitBaseClass* u = UnitOfWord(n->held);
            EXPECT_FALSE(u && u->type == UnitBaseClass::Section) << "rail left under the station at " << y;
        }
    // Finds the section on a cell whether the cell names it directly or through a node chain, and
    // gives null when there is none.
    auto sectionAt = [](int x, int y) -> SectionUnitClass* {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y)); n; n = n->next)
            if (UnitBaseClass* h = UnitOfWord(n->held); h && h->type == UnitBaseClass::Section)
                u = h;
        return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
    };
    SectionUnitClass* north = sectionAt(5, 9);
    SectionUnitClass* south = sectionAt(5, 20);
    ASSERT_NE(nullptr, north);
    ASSERT_NE(nullptr, south);
    // One section was laid; two different ones on either side show that the station split it.
    EXPECT_NE(north, south);
    Track* entryNorth = station->layout->FindEntry(5, 10);
    ASSERT_NE(nullptr, north->track);
    // Counts links from the layout's tracks to the two outside pieces: one to the north and one to
    // the south make 2.
    int joined = 0;
    for (int i = 0; i < station->layout->trackCount; ++i) {
        Track* t = station->layout->GetTrack(i);
        joined += t->IsLinkedTo(north->track, 0) ? 1 : 0;
        joined += t->IsLinkedTo(south->track, 0) ? 1 : 0;
    }
    EXPECT_EQ(2, joined) << "both entry tracks of the column join the railway outside";
    (void)entryNorth;
    station->Remove(station);
    // Covers the former station cells, y 10 to 19, as well as the stretches that were never cut.
    for (int y = 2; y <= 40; ++y)
        EXPECT_NE(nullptr, sectionAt(5, y)) << "railway missing at " << y;
}

namespace {

std::vector<CityFileKind> NoOtherKinds;
// Overwrites the list with an empty one, so the file holds no kinds from this hook beyond those
// the installed records bring.
void GatherNoOtherKinds(std::vector<CityFileKind>* kinds) {
    *kinds = NoOtherKinds;
}

} // namespace

TEST_F(StationTest, ACityFileKeepsStationsAndPortsWithTheirKindsAndLayouts) {
    datatest::LinkedDataFolder data;
    const CityHooksKept kept; // everything installed here is given back for the tests after this one
    InstallTrackFileRecords();
    // Set before the station records are installed, since a later assignment would replace
    // whatever the installer puts in this hook.
    TheCityFileHooks.gatherKinds = GatherNoOtherKinds;
    InstallStationFileRecords();
    {
        TransitStationType train("train1", nullptr);
        StopType stop(nullptr, StationTypeBase::kBusStop);
        auto airportType = Type(3, 2, kCategoryAirport);
        StationType airport("airport", airportType.get());
        auto* station = new StationUnitClass(4, 10, 0, 1, &train);
        ASSERT_NE(nullptr, station->layout);
        const int tracks = station->layout->trackCount;
        new StationUnitClass(30, 30, 0, 0, &stop);
        new PortUnitClass(40, 40, 0, 2, &airport);
        std::FILE* f = std::tmpfile();
        ASSERT_EQ(1, TheGameFile.SaveTo(f, 0)) << data.Log();
        GameFile::ReleaseCity();
        // Every station slot is free again, so the units found after loading can only have come
        // from the file.
        EXPECT_EQ(StationUnitPool.capacity, StationUnitPool.freeCount);
        std::rewind(f);
        ASSERT_EQ(1, TheGameFile.LoadFrom(f, 0, "test")) << data.Log();
        std::fclose(f);
        // Units return to the slots they were saved from: the station to 0, the stop to 1, and the
        // port to 0 of its own pool. Kinds are compared by address because they outlive the
        // release and are looked up again, not made anew.
        auto* back = static_cast<StationUnitClass*>(StationUnitPool.GetAt(0));
        ASSERT_FALSE(StationUnitPool.IsFree(back));
        EXPECT_EQ(&train, back->kind);
        EXPECT_STREQ("火車0站", back->name);
        EXPECT_EQ(1, back->direction);
        ASSERT_NE(nullptr, back->layout);
        EXPECT_EQ(tracks, back->layout->trackCount);
        auto* bus = static_cast<StationUnitClass*>(StationUnitPool.GetAt(1));
        EXPECT_EQ(&stop, bus->kind);
        EXPECT_EQ(nullptr, bus->layout);
        auto* port = static_cast<PortUnitClass*>(PortUnitPool.GetAt(0));
        ASSERT_FALSE(PortUnitPool.IsFree(port));
        EXPECT_EQ(&airport, port->kind);
        EXPECT_STREQ("第0機場", port->name);
        EXPECT_EQ(2, port->direction);
        // Releases the loaded units while their kinds still exist; the kinds end with this block,
        // and the kept hooks are given back after it.
        GameFile::ReleaseCity();
    }
}

TEST(PortSpawnTest, AircraftEnterFromTheSideTheirApproachFaces) {
    // The aircraft flies from p toward q, on a map of 100 x 80 cells or 2000 x 1600 units. In
    // these rows r = 1 enters straight from the edge behind it, while r = 0 and 2 enter from the
    // side edges, 300 units further back than p: heading -x from x = 500 gives 800, heading -y
    // from y = 400 gives 700. The edge is 0 at y = 1600, 1 at x = 0, 2 at y = 0 and 3 at x = 2000.
    struct Case {
        float px, py, qx, qy;
        int r;
        SpawnPoint expected;
    } cases[] = {
        {500, 400, 100, 380, 0, {800, 0, 2}},    // heading -x, mostly along x
        {500, 400, 100, 380, 1, {2000, 400, 3}}, // W = 20 x 100
        {500, 400, 100, 380, 2, {800, 1600, 0}}, // H = 20 x 80
        {500, 400, 900, 380, 1, {0, 400, 1}},    {500, 400, 510, 100, 0, {0, 700, 1}}, // heading -y
        {500, 400, 510, 900, 1, {500, 0, 2}},    {500, 400, 510, 900, 2, {2000, 100, 3}},
    };
    for (const Case& c : cases) {
        const SpawnPoint s = PortUnitClass::PickSpawnPoint(c.px, c.py, c.qx, c.qy, c.r, 100, 80);
        EXPECT_EQ(c.expected.x, s.x) << c.qx << "," << c.qy << " r " << c.r;
        EXPECT_EQ(c.expected.y, s.y) << c.qx << "," << c.qy << " r " << c.r;
        EXPECT_EQ(c.expected.edge, s.edge) << c.qx << "," << c.qy << " r " << c.r;
    }
    PortUnitClass port(0, 0);
    EXPECT_EQ(nullptr, port.SpawnPlane(1)) << "no route graph, no aircraft";
}

TEST_F(StationTest, EveryGeneratedStationTypeFindsItsLayout) {
    datatest::LinkedDataFolder data;
    BuildingCatalogue buildings;
    ASSERT_GT(buildings.Load(), 0) << data.Log();
    StationCatalogue catalogue;
    catalogue.Load(buildings.types);
    EXPECT_FALSE(catalogue.stops.empty());
    EXPECT_FALSE(catalogue.airports.empty());
    ASSERT_GE(catalogue.stations.size(), 2u);
    // Collected to show that both train and rapid transit types were met, since the checks in the
    // loop would pass with one of them absent.
    std::set<int> categories;
    for (TransitStationType* kind : catalogue.stations) {
        categories.insert(kind->GetCategory());
        RailRoad layout;
        ASSERT_TRUE(layout.LoadRut(kind->name, 0, 0, 0)) << kind->name << data.Log();
        EXPECT_EQ(kind->XSize * 20, layout.width) << kind->name << ": the footprint is the layout's";
        EXPECT_EQ(kind->YSize * 20, layout.height) << kind->name;
        EXPECT_GE(layout.entryCount, 2) << kind->name;
    }
    EXPECT_EQ((std::set<int>{StationTypeBase::kTrain, StationTypeBase::kRapidTransit}), categories);
    // The catalogue was loaded from the building types, so it is released before them.
    catalogue.Release();
    buildings.Release();
}

TEST_F(StationTest, AStopFacingAPassingRoadMakesAJunctionInsteadOfCuttingIt) {
    StopType stop(nullptr, StationTypeBase::kBusStopGrade3); // 2 x 2, the road in front two wide
    // The road lies at x = 9, just outside the stop's 2 x 2 footprint, and runs well past it at
    // both ends, so there is road on either side of the face to check.
    Road(9, 5, 9, 25, 1);                                    // along y, west of the stop
    auto* s = new StationUnitClass(10, 15, 0, 0, &stop);
    ASSERT_NE(nullptr, s);
    for (int y : {15, 16})
        EXPECT_EQ(0xC000u, TheMapView.GetUnit(9, y) & 0xC000) << "the face at y " << y << " is a junction";
    for (int y : {14, 17}) {
        // The top two bits of a cell's word tell a junction (both set) from plain road (0x4000),
        // and for plain road bits 12 and 13 hold the rotation. Cells 14 and 17 are the first
        // beyond the face and must keep both.
        const uintptr_t word = TheMapView.GetUnit(9, y);
        EXPECT_EQ(0x4000u, word & 0xC000) << "the road goes on at y " << y;
        EXPECT_EQ(1u, (word >> 12) & 3) << "along y at y " << y;
    }
    DestroyStations();
}
