#include "world/GameFile.h"
#include "host/FileSystem.h"
#include "host/Random.h"
#include "support/CityFileBytes.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/network/TrackFileRecords.h"
#include "world/CityState.h"
#include "world/WorldTestSupport.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

const char kKindA[] = "甲樓";
const char kKindB[] = "乙站";
std::vector<CityFileKind> TestKinds;

void GatherTestKinds(std::vector<CityFileKind>* kinds) {
    *kinds = TestKinds;
}

using namespace cityfilebytes;

// Where the object table of the test city puts things: two tracks (35 bytes each), one empty
// station layout (8), then the buildings (10 each), one station (24), one port (22).
size_t ObjectTable(const Bytes& b) {
    return Find(b, "OBJECTTABLE:") + 12;
}
size_t BuildingRecord(const Bytes& b, int i) {
    return ObjectTable(b) + 4 + 2 * 35 + 4 + 8 + 4 + 10 * i;
}
size_t PortCount(const Bytes& b) {
    return BuildingRecord(b, 2) + 4 + 24;
}

bool CityIsEmpty() {
    return !TheMapView.cells && BuildingUnitPool.usedHead == Pool::None &&
           SectionUnitPool.usedHead == Pool::None && ConnectionUnitPool.usedHead == Pool::None &&
           StationUnitPool.usedHead == Pool::None && PortUnitPool.usedHead == Pool::None &&
           NodeUnitPool.usedHead == Pool::None && TrackPool.usedHead == Pool::None &&
           RailRoadPool.usedHead == Pool::None;
}

class GameFileTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        savedIndex_ = TheTrackFileIndex;
        InstallTrackFileRecords();
        TestKinds = {{kKindA, kKindA}, {kKindB, kKindB}};
        TheCityFileHooks.gatherKinds = GatherTestKinds;
        GameFile::ReleaseCity();
        host::srand(11);
    }
    void TearDown() override {
        GameFile::ReleaseCity();
        TheCityFileHooks.gatherKinds = nullptr;
        TheTrackFileIndex = savedIndex_;
        GameDate = 0;
        MapView::SetZoomLevel(1);
        MapView::SetRotation(0);
        MapTest::TearDown();
    }

    // A 12 x 8 city: mixed terrain and planes, two buildings (one over two cells), a way of a section
    // and a connection, a station, a port, a chain of three on one cell, tree codes, two linked tracks
    // and an empty station layout.
    void BuildCity() {
        ASSERT_EQ(1, TheMapView.CreateBlank(12, 8));
        for (int i = 0; i < 96; ++i) {
            _MapUnit& c = TheMapView.cells[i];
            c.SetTerrain(i % 7 == 0 ? 3 : 2, i % 4);
            c.bytes[2] = static_cast<uint8_t>((i % 3) | ((i % 11) << 3));
            c.bytes[3] = static_cast<uint8_t>(i % 6);
            c.At(21) = static_cast<uint8_t>(i * 7);
            c.At(13) = static_cast<uint8_t>(i > 40 ? i : 0);
            c.At(12) = static_cast<uint8_t>(i % 4);
            c.At(17) = static_cast<uint8_t>(i % 3 ? 0 : 0x35);
        }
        auto* b1 = new BuildingUnitClass(1, 1, 0);
        b1->state = 1;
        auto* b2 = new BuildingUnitClass(4, 1, 2);
        auto* s = new SectionUnitClass(6, 2, 1);
        auto* c = new ConnectionUnitClass(7, 2, 0);
        auto* st = new StationUnitClass(2, 5);
        auto* p = new PortUnitClass(9, 5);
        TheMapView.SetUnit(1, 1, WordOfUnit(b1));
        TheMapView.SetUnit(2, 1, WordOfUnit(b1));
        TheMapView.SetUnit(4, 1, WordOfUnit(b2));
        TheMapView.SetUnit(6, 2, WordOfUnit(s));
        TheMapView.SetUnit(7, 2, WordOfUnit(c));
        TheMapView.SetUnit(2, 5, WordOfUnit(st));
        TheMapView.SetUnit(9, 5, WordOfUnit(p));
        for (int x = 0; x < 5; ++x)
            TheMapView.SetUnit(x, 7, 0x0012);
        auto* n1 = new NodeUnitClass(nullptr, 5, 2, WordOfUnit(s));
        auto* n2 = new NodeUnitClass(n1, 5, 2, 0x0021);
        new NodeUnitClass(n2, 5, 2, WordOfUnit(b2));
        auto* t1 = new Track(20, 20, 0, 40, 20, 0, kTrackPlain);
        auto* t2 = new Track(40, 20, 0, 60, 20, 0, kTrackPlain);
        t1->AddNext(t2);
        t2->AddPrev(t1);
        new RailRoad();
        GameDate = 4321;
        TheMapView.SetViewCenter(5, 4);
        MapView::SetZoomLevel(2);
        MapView::SetRotation(3);
        MapToolbarState = 1;
    }

    TrackFileIndex savedIndex_{};
};

TEST_F(GameFileTest, SaveLoadSaveGivesTheSameBytes) {
    for (int templateFlag : {0, 1}) {
        BuildCity();
        const Bytes first = SaveBytes(templateFlag);
        ASSERT_EQ(1, LoadBytes(first, templateFlag)) << Log();
        EXPECT_EQ(first, SaveBytes(templateFlag)) << templateFlag;
        // The things are back where they were, in the slots their positions name.
        ASSERT_TRUE(TheMapView.cells);
        EXPECT_EQ(12, TheMapView.width);
        UnitBaseClass* b1 = UnitOfWord(TheMapView.GetUnit(1, 1));
        ASSERT_TRUE(b1);
        EXPECT_EQ(UnitBaseClass::Building, b1->type);
        EXPECT_EQ(TheMapView.GetUnit(1, 1), TheMapView.GetUnit(2, 1));
        EXPECT_EQ(1u, static_cast<BuildingUnitClass*>(b1)->state);
        NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(5, 2));
        ASSERT_TRUE(chain);
        EXPECT_EQ(3, NodeUnitClass::CountChain(chain));
        EXPECT_EQ(0x0021u, chain->next->held);
        EXPECT_EQ(TheMapView.GetUnit(6, 2), chain->held);
        EXPECT_EQ(0x0012u, TheMapView.GetUnit(4, 7));
        EXPECT_EQ(3, TheMapView.Cell(0, 0)->TerrainKind());
        EXPECT_EQ(2, ZoomLevel);
        EXPECT_EQ(3, ViewRotation);
        EXPECT_EQ(5, TheMapView.centerX);
        EXPECT_EQ(4321u, GameDate);
        EXPECT_EQ(1u, MapToolbarState);
        int tracks = 0;
        for (void* t = TrackPool.First(); t; t = TrackPool.Next())
            ++tracks;
        EXPECT_EQ(2, tracks);
        auto* t0 = static_cast<Track*>(TrackPool.GetAt(0));
        auto* t1 = static_cast<Track*>(TrackPool.GetAt(1));
        EXPECT_TRUE(t0->next[0] == t1 || t1->next[0] == t0);
        GameFile::ReleaseCity();
    }
}

// Every value of every plane of the map and information sections comes back into its own cell and
// bits, whatever its neighbours hold: runs of one value, lone values and zeros, on every cell.
TEST_F(GameFileTest, EveryPlaneComesBackIntoEveryCell) {
    struct Plane {
        int offset, shift, bits;
    };
    const Plane planes[] = {{1, 2, 3},  {2, 0, 3},  {2, 3, 5},  {3, 0, 4},  {21, 0, 8},
                            {13, 0, 8}, {14, 0, 8}, {15, 0, 8}, {18, 0, 8}, {19, 0, 8},
                            {12, 0, 2}, {17, 0, 4}, {17, 4, 4}};
    BuildCity();
    const int cells = TheMapView.width * TheMapView.height;
    // The vitality, byte 15, lives in the map's plane.
    const auto byteAt = [](int i, int offset) -> uint8_t& {
        return offset == _MapUnit::kVitalityByte ? TheMapView.vitality[i] : TheMapView.cells[i].At(offset);
    };
    uint32_t state = 7;
    std::vector<std::vector<unsigned>> want;
    for (const Plane& p : planes) {
        std::vector<unsigned> values(cells);
        for (int i = 0; i < cells; ++i) {
            // Runs, lone values and zeros by turns.
            const uint32_t r = host::rand(state);
            values[i] = i % 11 < 4 && i > 0 ? values[i - 1] : (r % 3 == 0 ? 0 : r % (1u << p.bits));
            uint8_t& b = byteAt(i, p.offset);
            const unsigned mask = ((1u << p.bits) - 1) << p.shift;
            b = static_cast<uint8_t>((b & ~mask) | (values[i] << p.shift));
        }
        want.push_back(values);
    }
    const Bytes saved = SaveBytes(0);
    ASSERT_EQ(1, LoadBytes(saved, 0)) << Log();
    ASSERT_EQ(cells, TheMapView.width * TheMapView.height);
    for (size_t k = 0; k < std::size(planes); ++k) {
        const Plane& p = planes[k];
        int differ = 0;
        for (int i = 0; i < cells; ++i)
            differ += ((byteAt(i, p.offset) >> p.shift) & ((1u << p.bits) - 1)) != want[k][i];
        EXPECT_EQ(0, differ) << "plane at byte " << p.offset << " bit " << p.shift;
    }
    GameFile::ReleaseCity();
}

TEST_F(GameFileTest, TemplateHoldsNoKeyAndKeepsOptions) {
    BuildCity();
    *CityOptionFlags[1] = 1;
    CursorTipSwitch = 0;
    const Bytes map = SaveBytes(1);
    const Bytes city = SaveBytes(0);
    // A city has the four-byte key before PATHDATA; the template stores the day unchanged.
    EXPECT_EQ(map.size() + 4, city.size());
    const size_t g = Find(map, "GLOBALDATA:") + 11;
    EXPECT_EQ(4321u, map[g] | map[g + 1] << 8 | map[g + 2] << 16 | static_cast<uint32_t>(map[g + 3]) << 24);
    *CityOptionFlags[1] = 0;
    CursorTipSwitch = 1;
    ASSERT_EQ(1, LoadBytes(map, 1));
    EXPECT_EQ(0, *CityOptionFlags[1]);
    EXPECT_EQ(1u, CursorTipSwitch);
    EXPECT_EQ(4321u, GameDate);
    ASSERT_EQ(1, LoadBytes(city, 0));
    EXPECT_EQ(1, *CityOptionFlags[1]);
    EXPECT_EQ(0u, CursorTipSwitch);
    EXPECT_EQ(4321u, GameDate);
    *CityOptionFlags[1] = 0;
    CursorTipSwitch = 1;
    EXPECT_EQ(0x56781234u, MixKey(0, 0x12345678u));
    EXPECT_EQ(99u, MixKey(MixKey(99u, 0xABCD1234u), 0xABCD1234u));
    EXPECT_EQ(99u, MixKey(99u, 0));
}

TEST_F(GameFileTest, RunLengthEdges) {
    struct Case {
        int w, h;
        const char* section;
        size_t plane; // byte offset after the keyword
        Bytes expected;
        void (*fill)();
    };
    const Case cases[] = {
        {3, 1, "MAPDATA:", 0, {2, 2, 1, 3}, [] { TheMapView.Cell(2, 0)->SetTerrain(3, 0); }},
        {300, 1, "MAPDATA:", 0, {255, 2, 45, 2}, [] {}},
        {70, 1, "UNITDATA:", 0, {0x3F, 0x07}, [] {}},
        {63,
         1,
         "UNITDATA:",
         0,
         {0x40 | 63, 0x12, 0x00},
         [] {
             for (int x = 0; x < 63; ++x)
                 TheMapView.SetUnit(x, 0, 0x12);
         }},
        {4, 1, "INFODATA:", 0, {0, 2, 5, 0, 1}, [] { TheMapView.Cell(2, 0)->At(13) = 5; }},
        {256, 1, "INFODATA:", 0, {0, 255, 0, 1}, [] {}},
    };
    for (const Case& c : cases) {
        GameFile::ReleaseCity();
        ASSERT_EQ(1, TheMapView.CreateBlank(c.w, c.h));
        for (int i = 0; i < c.w * c.h; ++i)
            TheMapView.cells[i].SetTerrain(2, 0);
        c.fill();
        const Bytes b = SaveBytes(1);
        const size_t at = Find(b, c.section) + std::strlen(c.section) + c.plane;
        ASSERT_LE(at + c.expected.size(), b.size());
        EXPECT_EQ(c.expected, Bytes(b.begin() + static_cast<long>(at),
                                    b.begin() + static_cast<long>(at + c.expected.size())))
            << c.section << " " << c.w;
        ASSERT_EQ(1, LoadBytes(b, 1)) << c.section << " " << c.w;
        EXPECT_EQ(b, SaveBytes(1));
    }
    EXPECT_EQ(0, std::memcmp(SaveBytes(1).data(),
                             "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02 0256 0001 KINDTABLE:", 59));
}

TEST_F(GameFileTest, UnitOfAMissingKindIsLoggedAndDropped) {
    BuildCity();
    Bytes b = SaveBytes(0);
    // The first building names kind 0 ("甲樓"), which the program reading the file no longer has.
    const size_t record = BuildingRecord(b, 0);
    b[record + 7] = 0;
    b[record + 8] = 0;
    TestKinds = {};
    ASSERT_EQ(1, LoadBytes(b, 0)) << Log();
    EXPECT_NE(std::string::npos, Log().find("SourceFile not Found!!!"));
    EXPECT_NE(std::string::npos, Log().find("LoadCB Error![Building:0"));
    EXPECT_EQ(0u, TheMapView.GetUnit(1, 1)); // its cells are empty again
    EXPECT_EQ(0u, TheMapView.GetUnit(2, 1));
    EXPECT_NE(0u, TheMapView.GetUnit(4, 1)); // the other building stays
    int buildings = 0;
    for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
        ++buildings;
    EXPECT_EQ(1, buildings);
}

TEST_F(GameFileTest, KindlessUnitLeavesAChainItStoodIn) {
    BuildCity();
    Bytes b = SaveBytes(0);
    // The second building (slot 1) stands last in the chain of three at (5, 2).
    const size_t record = BuildingRecord(b, 1);
    b[record + 7] = 0;
    b[record + 8] = 0;
    TestKinds = {};
    ASSERT_EQ(1, LoadBytes(b, 0)) << Log();
    NodeUnitClass* chain = NodeOfWord(TheMapView.GetUnit(5, 2));
    ASSERT_TRUE(chain);
    EXPECT_EQ(2, NodeUnitClass::CountChain(chain));
    EXPECT_EQ(0u, TheMapView.GetUnit(4, 1));
}

// Bytes of a small template with the given header size text and the rest of a real file.
Bytes WithSize(const Bytes& good, const char* size) {
    const size_t at = Find(good, "CITYMAP-02 ") + 11;
    Bytes b(good.begin(), good.begin() + static_cast<long>(at));
    b.insert(b.end(), size, size + std::strlen(size));
    b.insert(b.end(), good.begin() + static_cast<long>(at + 10), good.end());
    return b;
}

TEST_F(GameFileTest, MalformedFilesAreRefusedAndLeaveNothing) {
    BuildCity();
    const Bytes good = SaveBytes(0);
    GameFile::ReleaseCity();
    std::vector<std::pair<std::string, Bytes>> cases;
    for (const char* word : {"KINDTABLE:", "CUSTOMBUILDING:", "OBJECTTABLE:", "MAPDATA:", "UNITDATA:",
                             "INFODATA:", "PATHDATA:", "CENSUSDATA:", "LEVELDATA:", "GLOBALDATA:"}) {
        const size_t at = Find(good, word);
        ASSERT_NE(std::string::npos, at) << word;
        cases.emplace_back(std::string("cut before ") + word,
                           Bytes(good.begin(), good.begin() + static_cast<long>(at)));
        if (std::strcmp(word, "GLOBALDATA:") != 0)
            cases.emplace_back(
                std::string("cut inside ") + word,
                Bytes(good.begin(), good.begin() + static_cast<long>(at + std::strlen(word) + 1)));
    }
    cases.emplace_back("empty", Bytes{});
    cases.emplace_back("size 0", WithSize(good, "0000 0008 "));
    cases.emplace_back("size -1", WithSize(good, "-001 0008 "));
    cases.emplace_back("size 5000", WithSize(good, "5000 0008 "));
    Bytes wrongType = good;
    wrongType[Find(good, "CITYMAP-02")] = 'X';
    cases.emplace_back("wrong format word", wrongType);
    const size_t kinds = Find(good, "KINDTABLE:") + 10;
    Bytes manyKinds = good;
    manyKinds[kinds] = 2001 & 0xFF;
    manyKinds[kinds + 1] = 2001 >> 8;
    cases.emplace_back("2001 kinds", manyKinds);
    Bytes unterminated(good.begin(), good.begin() + static_cast<long>(kinds + 2 + std::strlen(kKindA)));
    cases.emplace_back("name without its end", unterminated);
    const size_t units = Find(good, "UNITDATA:") + 9;
    Bytes pastPool = good;
    // The first unit run of the city: cells 0..12 are empty (0x0D), then the first building's record.
    ASSERT_EQ(0x0D, pastPool[units]);
    ASSERT_EQ(0x82, pastPool[units + 1]);
    pastPool[units + 3] = 50; // building 50 of 2
    cases.emplace_back("index past the buildings", pastPool);
    Bytes badType = good;
    badType[units + 2] = 9;
    cases.emplace_back("unit type 9", badType);
    Bytes manyPorts = good;
    const size_t ports = PortCount(good);
    ASSERT_EQ(1, manyPorts[ports]);
    manyPorts[ports] = 21; // the port pool holds 20
    cases.emplace_back("21 ports", manyPorts);
    Bytes customs = good;
    customs[Find(good, "CUSTOMBUILDING:") + 15] = 1;
    cases.emplace_back("a custom type nobody reads", customs);
    Bytes zeroRun = good;
    zeroRun[Find(good, "MAPDATA:") + 8] = 0;
    cases.emplace_back("map run of 0", zeroRun);
    Bytes bigTerrain = good;
    bigTerrain[Find(good, "MAPDATA:") + 9] = 8;
    cases.emplace_back("terrain kind 8", bigTerrain);

    for (const auto& [name, bytes] : cases) {
        std::filesystem::remove("error.lst");
        EXPECT_EQ(0, LoadBytes(bytes, 0)) << name;
        EXPECT_TRUE(CityIsEmpty()) << name;
        EXPECT_NE(std::string::npos, Log().find("refused")) << name << ": " << Log();
    }
    EXPECT_EQ(1, LoadBytes(good, 0)); // and a good file still loads after them
    // The global words are read while they last: a file that ends among them keeps the rest.
    EXPECT_EQ(1, LoadBytes(Bytes(good.begin(), good.end() - 9), 0));
    EXPECT_EQ(4321u, GameDate);
}

TEST_F(GameFileTest, MutatedFilesAreRefusedOrLoadCleanly) {
    BuildCity();
    const Bytes good = SaveBytes(0);
    uint32_t state = 20261215;
    auto next = [&](uint32_t n) { return static_cast<uint32_t>(host::rand(state)) % n; };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        switch (round % 3) {
        case 0:
            for (uint32_t k = 0, n = 1 + next(4); k < n; ++k)
                b[next(static_cast<uint32_t>(b.size()))] ^= static_cast<uint8_t>(1 + next(255));
            break;
        case 1:
            b.resize(next(static_cast<uint32_t>(b.size())));
            break;
        default: {
            const size_t at = next(static_cast<uint32_t>(b.size() - 1));
            b[at] = b[at + 1] = 0xFF;
        }
        }
        if (LoadBytes(b, 0)) {
            ++loaded;
            ASSERT_TRUE(TheMapView.cells);
            SaveBytes(0); // a loaded city is whole enough to be written again
        } else {
            ASSERT_TRUE(CityIsEmpty()) << round;
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}

TEST_F(GameFileTest, FailedSaveKeepsTheOldFile) {
    std::filesystem::create_directory("SaveGame");
    ASSERT_EQ(1, TheMapView.CreateBlank(20, 20));
    ASSERT_EQ(1, TheGameFile.SaveGame("城", 0));
    const std::string path = host::ResolvePath("SaveGame\\城.zvs");
    const Bytes old = pixtest::ReadAll(path);
    ASSERT_FALSE(old.empty());
    // A bigger city, written while the disk takes no more than a few hundred bytes more per file.
    GameFile::ReleaseCity();
    ASSERT_EQ(1, TheMapView.CreateBlank(200, 200));
    for (int i = 0; i < 200 * 200; ++i)
        TheMapView.cells[i].At(13) = static_cast<uint8_t>(1 + i % 200);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 9000;
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = TheGameFile.SaveGame("城", 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(0, result);
    EXPECT_EQ(old, pixtest::ReadAll(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ASSERT_EQ(1, TheGameFile.LoadGameFile("城", 0));
    EXPECT_EQ(20, TheMapView.width);
}

// The process killed at any point of a save: the city file is either the old city, byte for byte, or
// the new one whole; never a mixture and never a cut file. The kill lands when the temporary file has
// grown to a seeded size, or after the save finished when the size is past its end.
TEST_F(GameFileTest, ASaveKilledAnywhereLeavesTheOldCityOrTheNewOneWhole) {
    std::filesystem::create_directory("SaveGame");
    ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
    ASSERT_EQ(1, TheGameFile.SaveGame("城", 0));
    const std::string path = host::ResolvePath("SaveGame\\城.zvs");
    const Bytes old = pixtest::ReadAll(path);
    GameFile::ReleaseCity();
    ASSERT_EQ(1, TheMapView.CreateBlank(256, 256));
    for (int i = 0; i < 256 * 256; ++i) {
        TheMapView.cells[i].SetTerrain(2 + i % 2, i % 4);
        TheMapView.cells[i].At(13) = static_cast<uint8_t>(i * 31 % 251);
    }
    ASSERT_EQ(1, TheGameFile.SaveGame("城", 0));
    const Bytes fresh = pixtest::ReadAll(path);
    ASSERT_NE(old, fresh);
    auto restore = [&] {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    };
    restore();

    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> offsets(0, fresh.size() + fresh.size() / 8);
    const std::string temp = path + ".tmp";
    int killedBefore = 0, finished = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const size_t offset = offsets(random);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(TheGameFile.SaveGame("城", 0) == 1 ? 0 : 1);
        int status = 0;
        for (;;) {
            struct stat st {};
            if (::stat(temp.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) >= offset) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        }
        const Bytes now = pixtest::ReadAll(path);
        if (now == old) {
            ++killedBefore;
        } else {
            ASSERT_EQ(fresh, now) << "the city file is neither the old city nor the new one";
            ++finished;
            restore();
        }
    }
    // Both outcomes were met, so the kills landed inside the save as well as after it.
    EXPECT_GT(killedBefore, 0);
    EXPECT_GT(finished, 0);
    std::printf("killed during the save: %d, finished before the kill: %d\n", killedBefore, finished);
    std::filesystem::remove(temp);
    // The old city still loads.
    GameFile::ReleaseCity();
    ASSERT_EQ(1, TheGameFile.LoadGameFile("城", 0)) << Log();
    EXPECT_EQ(64, TheMapView.width);
}

} // namespace

namespace {

// The generated templates hold a town whose ways, stations and buildings are kinds the world alone
// does not know: without those records a template is refused whole, with a log line, and leaves no
// map behind (the tests of the generator load them with every record in place).
TEST_F(GameFileTest, AGeneratedTemplateWithoutItsKindsIsRefusedWhole) {
    for (const auto& [name, side] : {std::pair<const char*, int>{"Lakeside", 128}, {"Rivermouth", 256}}) {
        const std::string path = std::string(ZV_TEST_DATA_DIR) + "/maps/" + name + ".map";
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(f) << path;
        char header[64] = {};
        ASSERT_EQ(sizeof header, std::fread(header, 1, sizeof header, f));
        char size[16];
        std::snprintf(size, sizeof size, "%04d %04d ", side, side);
        EXPECT_NE(nullptr, std::strstr(header, size)) << name;
        std::rewind(f);
        EXPECT_EQ(0, TheGameFile.LoadFrom(f, 1, path.c_str()));
        std::fclose(f);
        EXPECT_NE(std::string::npos, Log().find("LoadGameFile refused")) << name;
        EXPECT_EQ(0, TheMapView.width) << name;
        EXPECT_EQ(nullptr, TheMapView.cells) << name;
        GameFile::ReleaseCity();
    }
}

} // namespace

namespace {

// The kind table lists the kinds in the order they are gathered, not by where they lie in memory, so
// the same city gives the same file whatever the allocator did.
TEST_F(GameFileTest, TheKindTableKeepsTheGatheredOrder) {
    static const char objects[2] = {};
    TestKinds = {{&objects[1], "zeta"}, {&objects[0], "alpha"}};
    ASSERT_EQ(1, TheMapView.CreateBlank(4, 4));
    const Bytes b = SaveBytes(1);
    const size_t at = Find(b, "KINDTABLE:") + 10;
    ASSERT_LE(at + 13, b.size());
    EXPECT_EQ(2, b[at] | b[at + 1] << 8);
    EXPECT_EQ("zeta alpha ",
              std::string(b.begin() + static_cast<long>(at + 2), b.begin() + static_cast<long>(at + 13)));
    ASSERT_EQ(1, LoadBytes(b, 1)) << Log();
    EXPECT_EQ(b, SaveBytes(1));
}

} // namespace
