// The city file over a city of real records: ways and their pieces, tracks, buildings of every
// format with custom ones, a rail line and the census, saved, read back and damaged.
#include "WayFixture.h"
#include "support/CityFileBytes.h"

#include "host/Backend.h"
#include "host/Random.h"
#include "platform/graphics/Display.h"
#include "support/DatagenFolder.h"
#include "support/PixelsTestSupport.h"
#include "transport/CityFileWiring.h"
#include "transport/network/Bridge.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace waytest;
// The map side in cells, so coordinates run from 0 to 31. The value itself is the first one off
// the map, which is how the damaged-links test uses it.
constexpr int kSide = 32;

using namespace cityfilebytes;

// Where each list of the object table starts (its first record); the city has no station layouts.
struct ObjectTable {
    // Byte offset of each list's first record, just past that list's four-byte header.
    size_t records[GameFile::kListCount] = {};
    // Record count of each list, read from the first two bytes of its header.
    unsigned counts[GameFile::kListCount] = {};
};
// Walks the lists in file order. Each has a four-byte header and then its records, so a list
// starting at 100 with 5 records of 10 bytes has its records at 104 and the next list's header at
// 154. The record lengths must match what the save writes, or every later offset is wrong.
ObjectTable ParseObjects(const Bytes& b) {
    static constexpr size_t kSizes[] = {35, 0, 10, 24, 22, 15, 16};
    ObjectTable t;
    // The tag is 12 characters long, so this lands on the first list's header.
    size_t at = Find(b, "OBJECTTABLE:") + 12;
    for (int l = 0; l < GameFile::kListCount; ++l) {
        t.counts[l] = b[at] | b[at + 1] << 8;
        t.records[l] = at + 4;
        // One entry of kSizes is 0, so the walk stays in step only while that list is empty.
        EXPECT_TRUE(l != GameFile::kRailRoads || t.counts[l] == 0);
        at += 4 + kSizes[l] * t.counts[l];
    }
    return t;
}

// Reads a word stored low byte first: bytes 34 12 give 0x1234.
uint16_t Le16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void PutLe16At(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Tells whether a load left nothing behind: no map cells, no used slot in the five unit and track
// pools, no line in group 0 and no first custom building. The tests ask this after each refused
// load.
bool CityIsEmpty() {
    return !TheMapView.cells && BuildingUnitPool.usedHead == Pool::None &&
           SectionUnitPool.usedHead == Pool::None && ConnectionUnitPool.usedHead == Pool::None &&
           NodeUnitPool.usedHead == Pool::None && TrackPool.usedHead == Pool::None &&
           TheTransPathManager.GetCount(0) == 0 && CustomBuildingTable[0] == nullptr;
}

// Copies a pool's used units into a vector. First and Next keep the position of the walk inside
// the pool, so working from the copy lets a loop body walk the same pool again. The cast is
// unchecked: Unit has to be the type the pool holds.
template <class Unit> std::vector<Unit*> All(Pool& pool) {
    std::vector<Unit*> out;
    for (void* p = pool.First(); p; p = pool.Next())
        out.push_back(static_cast<Unit*>(p));
    return out;
}

// Runs each test with a display, the real building catalogue, one train kind and the city file's
// record hooks installed, starting from no city. What SetUp changes globally is saved in members
// first and put back by TearDown, because other tests in the same process share those globals.
class CityFileTest : public WayTest {
protected:
    void SetUp() override {
        // The backend is put in place before the display is opened, so that the display comes up
        // on it.
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        WayTest::SetUp();
        ASSERT_GT(catalogue_.Load(), 10);
        // TearDown reads these back by index: 0 to 5 are origin, centre and scroll, 6 is the zoom
        // and 7 the rotation. Keep both places in the same order.
        savedView_ = {TheMapView.originX, TheMapView.originY, TheMapView.centerX, TheMapView.centerY,
                      TheMapView.scrollX, TheMapView.scrollY, ZoomLevel,          ViewRotation};
        savedCentre_[0] = TheMapView.centerWorldX;
        savedCentre_[1] = TheMapView.centerWorldY;
        // The hooks and the track index are copied before the install below replaces them; copied
        // afterwards, they would restore this test's own records.
        savedHooks_ = TheCityFileHooks;
        savedTracks_ = TheTrackFileIndex;
        InstallCityFileRecords(&catalogue_);
        kind_ = std::make_unique<TrainBaseClass>();
        // The name is set before the kind is registered, since a saved line finds its kind again
        // by this name.
        std::snprintf(kind_->name, sizeof kind_->name, "通勤電車");
        RegisterTrainKind(kind_.get());
        GameFile::ReleaseCity();
        // A fixed seed keeps runs repeatable.
        host::srand(7);
    }
    void TearDown() override {
        // The city goes first, while the train kind its lines point to is still registered and
        // alive.
        GameFile::ReleaseCity();
        ClearTrainKinds();
        Census.Reset();
        // A loaded file moves the view; the tests after these expect it where it was.
        MapView::SetZoomLevel(savedView_[6]);
        MapView::SetRotation(savedView_[7]);
        // These fields are written after the zoom and rotation setters, so the saved values are
        // what remains even if a setter moves the view.
        TheMapView.originX = savedView_[0];
        TheMapView.originY = savedView_[1];
        TheMapView.centerX = savedView_[2];
        TheMapView.centerY = savedView_[3];
        TheMapView.scrollX = savedView_[4];
        TheMapView.scrollY = savedView_[5];
        TheMapView.centerWorldX = savedCentre_[0];
        TheMapView.centerWorldY = savedCentre_[1];
        GameDate = 0;
        TheCityFileHooks = savedHooks_;
        TheTrackFileIndex = savedTracks_;
        WayTest::TearDown();
        // The display is closed last, the reverse of the order in SetUp.
        ReleaseDirectDraw();
    }

    // Answers the first catalogue type of a format, or null when the catalogue has none. Because
    // the choice follows catalogue order, repeated calls give the same object and tests can
    // compare pointers.
    BuildingType* Type(uint32_t format) const {
        for (BuildingType* t : catalogue_.types)
            if (t->kind == format)
                return t;
        return nullptr;
    }

    // A 32 x 32 city: a lake, ground roads, an expressway with a terminal down to a lower one, a
    // railway whose straight and diagonal sections meet at a joint, a high-speed line, a building
    // of each catalogue format and two custom ones, a line with an edge stop and a census value.
    void BuildCity() {
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(kSide, kSide));
        // Columns and rows above 26 get terrain 3, which makes a 5 x 5 corner from 27 to 31; the
        // rest gets terrain 2. None of the pieces below reaches into that corner.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                TheMapView.cells[y * kSide + x].SetTerrain(x > 26 && y > 26 ? 3 : 2, 0);
        Road(2, 28, 20, 29, 2);
        // The upper expressway starts at column 12 on level 2. The lower one covers columns 2 to
        // 10 on level 1, and the terminal is asked for from column 8, which lies on the lower one,
        // to 11, right beside the upper one.
        upper_ = Express(12, 4, 2, 22, 4);
        ASSERT_NE(nullptr, upper_);
        ASSERT_NE(nullptr, Express(2, 4, 1, 10, 4));
        ASSERT_NE(nullptr, ConnectionUnitClass::Create(8, 4, 11, 4, upper_, nullptr, &TerminalKindInstance));
        // The straight section ends at (24,9) and the diagonal starts at (25,11), which leaves
        // cell (24,10) free for the joint that links their tracks.
        straight_ = SectionUnitClass::Create(24, 2, 0, 24, 9, &RailwayInstance, -1, 0);
        SectionUnitClass* diagonal = SectionUnitClass::Create(25, 11, 0, 30, 16, &RailwayInstance, -1, 4);
        ASSERT_NE(nullptr, straight_);
        ASSERT_NE(nullptr, diagonal);
        ASSERT_NE(nullptr,
                  ConnectionUnitClass::Create(24, 10, 24, 10, straight_, diagonal, &RailJointKindInstance));
        ASSERT_NE(nullptr, SectionUnitClass::Create(2, 22, 1, 20, 22, &HighSpeedRailwayInstance, -1, 0));
        // The three catalogue buildings stand in row 8 at columns 2, 9 and 16. Their pointers are
        // not kept, as the tests reach them through BuildingUnitPool.
        int x = 2;
        for (uint32_t format : {BuildingType::Block, BuildingType::Split, BuildingType::Module}) {
            BuildingType* t = Type(format);
            ASSERT_NE(nullptr, t) << format;
            new BuildingUnitClass(x, 8, 0, 1, t, 3);
            x += 7;
        }
        auto* module = ModuleBuilding::New(Type(BuildingType::Module)->kindName, nullptr, 1);
        ASSERT_TRUE(module && module->readOk);
        CustomBuildingTable[0] = module;
        // The shell wraps the catalogue's block type, so that type carries two buildings: the one
        // at (2,8) and the shell's at (10,15). A test that removes the type loses both.
        CustomBuildingTable[1] = new ShellBuilding(Type(BuildingType::Block), 1, 1);
        new BuildingUnitClass(2, 15, 0, 0, CustomBuildingTable[0], 0);
        new BuildingUnitClass(10, 15, 0, 2, CustomBuildingTable[1], 0);
        TransPath* line = TheTransPathManager.NewPath(0);
        std::snprintf(line->name, sizeof line->name, "北線");
        line->kind = kind_.get();
        line->trainCount = 2;
        line->carriages = 3;
        // The stop refers to the straight section's track, so the section has to be built before
        // the line.
        line->AddStop(new StopDataClass(straight_->track, kEdgeSlot + 1));
        // 7.5 has an exact float value, so the test can compare it for equality after loading.
        Census.values[5][3] = 7.5f;
        GameDate = 1234;
    }

    std::array<int32_t, 8> savedView_{};
    float savedCentre_[2] = {};
    CityFileHooks savedHooks_{};
    TrackFileIndex savedTracks_{};
    datatest::LinkedDataFolder data_;
    BuildingCatalogue catalogue_;
    std::unique_ptr<TrainBaseClass> kind_;
    // Both pointers belong to the city made by BuildCity. A load replaces that city, so tests look
    // the sections up again afterwards.
    SectionUnitClass* upper_ = nullptr;
    SectionUnitClass* straight_ = nullptr;
};

TEST_F(CityFileTest, ARealCitySavesLoadsAndSavesTheSameBytes) {
    BuildCity();
    const Bytes first = SaveBytes();
    const ObjectTable objects = ParseObjects(first);
    // Three catalogue buildings and two custom ones.
    EXPECT_EQ(5u, objects.counts[GameFile::kBuildings]);
    // The tag takes 15 bytes and is followed by the number of custom types.
    EXPECT_EQ(2u, Le16(first, Find(first, "CUSTOMBUILDING:") + 15));
    ASSERT_EQ(1, LoadBytes(first)) << data_.Log();
    // Saving the loaded city must give the same bytes, so a value that is lost, changed or
    // reordered on the way in shows up here even if no check below names it.
    EXPECT_EQ(first, SaveBytes());

    // Ways come back with their types, their tracks linked through the joint.
    std::vector<SectionUnitClass*> sections = All<SectionUnitClass>(SectionUnitPool);
    ASSERT_EQ(objects.counts[GameFile::kSections], sections.size());
    int rail = 0, high = 0, express = 0;
    for (SectionUnitClass* s : sections) {
        ASSERT_NE(nullptr, s->way);
        express += s->way == &ExpresswayInstance;
        high += s->way == &HighSpeedRailwayInstance;
        if (s->way == &RailwayInstance) {
            ++rail;
            ASSERT_NE(nullptr, s->track);
            EXPECT_FALSE(TrackPool.IsFree(s->track));
        }
        EXPECT_TRUE(CellNames(s->x, s->y, s)) << s->x << "," << s->y;
    }
    EXPECT_EQ(2, rail);
    EXPECT_EQ(1, high);
    EXPECT_GE(express, 2);
    ConnectionUnitClass* joint = ConnectionAt(24, 10);
    ASSERT_NE(nullptr, joint);
    ASSERT_NE(nullptr, joint->GetTrack(0));
    // The section is found by its first corner, because straight_ still refers to the city before
    // the load.
    SectionUnitClass* straight = nullptr;
    for (SectionUnitClass* s : sections)
        if (s->x == 24 && s->y == 2)
            straight = s;
    ASSERT_NE(nullptr, straight);
    EXPECT_TRUE(joint->GetTrack(0)->IsLinkedTo(straight->track, 0));

    // Buildings keep their types, catalogue and custom alike.
    std::vector<BuildingUnitClass*> buildings = All<BuildingUnitClass>(BuildingUnitPool);
    ASSERT_EQ(5u, buildings.size());
    int custom = 0;
    for (BuildingUnitClass* b : buildings) {
        ASSERT_NE(nullptr, b->buildingType);
        custom += b->buildingType->IsCustomBuilding() != 0;
    }
    EXPECT_EQ(2, custom);
    // Custom types come back in the order they were written (by address), the shell over its type.
    const ShellBuilding* shell = nullptr;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, CustomBuildingTable[i]);
        if (CustomBuildingTable[i]->kind == BuildingType::Shell)
            shell = static_cast<ShellBuilding*>(CustomBuildingTable[i]);
    }
    ASSERT_NE(nullptr, shell);
    // The inner type has to be the catalogue's own object, so pointers are compared and not names.
    EXPECT_EQ(Type(BuildingType::Block), shell->inner);

    // The line keeps its kind, its counts and its stop on the straight section's track.
    ASSERT_EQ(1, TheTransPathManager.GetCount(0));
    TransPath* line = TheTransPathManager.GetPath(0, 0);
    EXPECT_STREQ("北線", line->name);
    EXPECT_EQ(kind_.get(), line->kind);
    EXPECT_EQ(3u, line->carriages);
    ASSERT_EQ(1, line->StopCount());
    EXPECT_EQ(straight->track, line->Stop(0)->object);
    EXPECT_EQ(7.5f, Census.values[5][3]);
    EXPECT_EQ(1234u, GameDate);
}

// A unit whose kind cannot be resolved is dropped and logged while the rest of the city loads.
// Each case damages one kind reference and compares the unit counts with those of the undamaged
// file.
TEST_F(CityFileTest, KindsThatAreGoneOrOfAnotherFamilyDropTheirUnits) {
    BuildCity();
    const Bytes good = SaveBytes();
    const ObjectTable t = ParseObjects(good);
    // The kind index the block building was saved with.
    uint16_t blockKind = 0xFFFF;
    // A building record is 10 bytes: the column at 0, a flag byte at 6 whose top bit marks a
    // custom type, and the kind index at 7. Two buildings start at column 2, and the flag tells
    // the block building in row 8 from the custom one in row 15.
    for (unsigned i = 0; i < t.counts[GameFile::kBuildings]; ++i) {
        const size_t r = t.records[GameFile::kBuildings] + 10 * i;
        if (Le16(good, r) == 2 && !(good[r + 6] & 0x80))
            blockKind = Le16(good, r + 7);
    }
    ASSERT_NE(0xFFFF, blockKind);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> edit;
        size_t buildings, sections, connections;
        const char* logged;
    };
    // Counts of the undamaged city; each case expects these less the units it makes unreadable.
    const size_t b = t.counts[GameFile::kBuildings], s = t.counts[GameFile::kSections],
                 c = t.counts[GameFile::kConnections];
    // Names in the kind table are separated by blanks, so searching with a blank on both sides
    // matches the whole name. The edit flips bit 0x20 of its first byte, which changes the name
    // but not its length, so all later offsets hold.
    const std::string blockName = Type(BuildingType::Block)->kindName;
    const Case cases[] = {
        {"the block type is gone",
         [&](Bytes& bytes) { bytes[Find(bytes, " " + blockName + " ") + 1] ^= 0x20; }, b - 2, s,
         c, // and the shell over it

         "SourceFile not Found!!!"},
        {"a building names the expressway",
         [&](Bytes& bytes) {
             const size_t r = t.records[GameFile::kBuildings];
             PutLe16At(bytes, r + 7, Le16(bytes, t.records[GameFile::kSections] + 9));
             // With the custom flag cleared, the index is looked up among the stored kinds, where
             // it now names the expressway.
             bytes[r + 6] &= 0x7F;
         },
         b - 1, s, c, "LoadCB Error!"},
        {"a section names a building type",
         [&](Bytes& bytes) { PutLe16At(bytes, t.records[GameFile::kSections] + 9, blockKind); }, b, s - 1, c,
         "SECTYPE_NULL"},
        {"a connection of an unknown kind",
         [&](Bytes& bytes) { bytes[t.records[GameFile::kConnections] + 9] = 200; }, b, s, c - 1,
         "kind 200 unknown"},
    };
    for (const Case& k : cases) {
        Bytes bytes = good;
        k.edit(bytes);
        ASSERT_EQ(1, LoadBytes(bytes)) << k.name << data_.Log();
        EXPECT_EQ(k.buildings, All<BuildingUnitClass>(BuildingUnitPool).size()) << k.name;
        EXPECT_EQ(k.sections, All<SectionUnitClass>(SectionUnitPool).size()) << k.name;
        EXPECT_EQ(k.connections, All<ConnectionUnitClass>(ConnectionUnitPool).size()) << k.name;
        EXPECT_NE(std::string::npos, data_.Log().find(k.logged)) << k.name;
        EXPECT_NE(std::string::npos, data_.Log().find("dropped, its kind is gone")) << k.name;
        // No cell keeps a dropped unit, no kept unit is typeless, and the city saves again.
        for (BuildingUnitClass* u : All<BuildingUnitClass>(BuildingUnitPool))
            EXPECT_NE(nullptr, u->buildingType) << k.name;
        for (SectionUnitClass* u : All<SectionUnitClass>(SectionUnitPool))
            EXPECT_NE(nullptr, u->way) << k.name;
        for (int i = 0; i < kSide * kSide; ++i) {
            // A cell holds either one unit or a chain of nodes that each hold a further word. Both
            // are gathered, so a dropped unit hidden behind a node is found too.
            std::vector<uintptr_t> words{TheMapView.cells[i].unit};
            for (NodeUnitClass* n = NodeOfWord(words[0]); n; n = n->next)
                words.push_back(n->held);
            for (uintptr_t w : words)
                if (UnitBaseClass* u = UnitOfWord(w); u && u->type != UnitBaseClass::Node) {
                    // Nodes are skipped above because their held words are already in the list;
                    // what is left is a building, a section or a connection, and each type has its
                    // own pool.
                    Pool& pool = u->type == UnitBaseClass::Building  ? BuildingUnitPool
                                 : u->type == UnitBaseClass::Section ? SectionUnitPool
                                                                     : ConnectionUnitPool;
                    EXPECT_FALSE(pool.IsFree(u)) << k.name << " cell " << i;
                }
        }
        SaveBytes();
        // The log is removed so that the next case cannot match a message from this one.
        std::filesystem::remove("error.lst");
    }
}

// Unlike an unknown kind, a bad index, position or size makes the load answer 0, and the city must
// then be empty. Each case applies one edit to a valid file.
TEST_F(CityFileTest, DamagedLinksAreRefusedAndLeaveNothing) {
    BuildCity();
    const Bytes good = SaveBytes();
    const ObjectTable t = ParseObjects(good);
    // The two rail sections' records and the joint's, found by their way and kind.
    std::vector<size_t> railSections;
    // A section record is 15 bytes with its track words at 11 and 13. Equal words below the track
    // count mean a section with one track, and 0xFFFF, meaning none, fails that test. Columns from
    // 24 up leave out the high-speed line at 2, so the straight and the diagonal section remain.
    for (unsigned i = 0; i < t.counts[GameFile::kSections]; ++i) {
        const size_t r = t.records[GameFile::kSections] + 15 * i;
        if (Le16(good, r + 11) == Le16(good, r + 13) && Le16(good, r + 11) < t.counts[GameFile::kTracks] &&
            Le16(good, r) >= 24)
            railSections.push_back(r);
    }
    ASSERT_EQ(2u, railSections.size());
    std::vector<std::pair<std::string, Bytes>> cases;
    // Edits a fresh copy of the good file, so damage does not add up between cases.
    auto add = [&](const char* name, auto edit) {
        Bytes b = good;
        edit(b);
        cases.emplace_back(name, b);
    };
    add("two sections own one track",
        [&](Bytes& b) { PutLe16At(b, railSections[1] + 13, Le16(b, railSections[0] + 13)); });
    add("a rail section without a track", [&](Bytes& b) { PutLe16At(b, railSections[0] + 13, 0xFFFF); });
    // The count itself is the smallest index past the end, the edge a check with <= in place of <
    // would let through.
    add("a section's track past the tracks", [&](Bytes& b) {
        PutLe16At(b, railSections[0] + 13, static_cast<uint16_t>(t.counts[GameFile::kTracks]));
    });
    add("a section off the map", [&](Bytes& b) { PutLe16At(b, railSections[0] + 4, kSide); });
    add("a track linked past the tracks",
        [&](Bytes& b) { PutLe16At(b, t.records[GameFile::kTracks], 4000); });
    add("a module's cell count against its sizes", [&](Bytes& b) {
        // Custom types are written in address order, so the module may come first or second. The
        // 15-byte tag and the two-byte count lead to the first entry; if that begins with FF FF it
        // is the shell, and 4 + 74 + 2 = 80 bytes pass over it.
        size_t at = Find(b, "CUSTOMBUILDING:") + 17;
        if (b[at] == 0xFF && b[at + 1] == 0xFF)
            at += 4 + 74 + 2; // the shell comes first
        b[at + 12] ^= 1;
    });
    add("a line stop past the tracks", [&](Bytes& b) {
        // The tag is 9 bytes and 44 more lead to the reference of the line's first stop.
        const size_t at = Find(b, "PATHDATA:") + 9 + 2 + 30 + 4 + 4 + 2 + 2;
        PutLe16At(b, at, 4999);
    });
    add("a census cursor past its ring", [&](Bytes& b) { b[Find(b, "CENSUSDATA:") + 11 + 12] = 40; });
    for (const auto& [name, bytes] : cases) {
        std::filesystem::remove("error.lst");
        EXPECT_EQ(0, LoadBytes(bytes)) << name;
        EXPECT_TRUE(CityIsEmpty()) << name;
        EXPECT_NE(std::string::npos, data_.Log().find("refused")) << name << ": " << data_.Log();
    }
    // The good file must still load after all the refusals, so none of them left state behind that
    // blocks a later load.
    EXPECT_EQ(1, LoadBytes(good));
}

// Damages the good file in three ways by turns, 1000 rounds each: changed bytes, a shortened file
// and a pair of FF bytes. A round may end in a load or a refusal, but a loaded city must be able
// to save and a refused one must leave nothing.
TEST_F(CityFileTest, MutatedCitiesAreRefusedOrLoadCleanly) {
    BuildCity();
    const Bytes good = SaveBytes();
    // The generator runs on this local state, so the rounds are the same in every run.
    uint32_t state = 20261216;
    // Gives a number from 0 to n - 1; n must not be 0.
    auto next = [&](uint32_t n) { return static_cast<uint32_t>(host::rand(state)) % n; };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        switch (round % 3) {
        case 0:
            // Changes one to four bytes. The mask runs from 1 to 255, so a single XOR cannot leave
            // its byte as it was.
            for (uint32_t k = 0, n = 1 + next(4); k < n; ++k)
                b[next(static_cast<uint32_t>(b.size()))] ^= static_cast<uint8_t>(1 + next(255));
            break;
        case 1:
            b.resize(next(static_cast<uint32_t>(b.size())));
            break;
        default: {
            // The position stops at size - 2, so that at + 1 is still inside the file.
            const size_t at = next(static_cast<uint32_t>(b.size() - 1));
            b[at] = b[at + 1] = 0xFF;
        }
        }
        if (LoadBytes(b)) {
            ++loaded;
            ASSERT_TRUE(TheMapView.cells);
            SaveBytes();
        } else {
            ASSERT_TRUE(CityIsEmpty()) << round;
        }
    }
    // Both outcomes have to occur, or the rounds would exercise just one of the two branches
    // above.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}

// Kind names are restored by name alone: each stored name is unique, has no blank and fits in 29
// bytes; a kind whose name could not be found again is left out of the table, logged.
TEST_F(CityFileTest, KindNamesThatCannotBeFoundAgainAreLeftOut) {
    ASSERT_GE(catalogue_.types.size(), 4u);
    // Types 0, 1 and 2 each break one rule: a blank inside the name, 30 bytes where 29 fit, and
    // the same name as type 3.
    std::snprintf(catalogue_.types[0]->kindName, sizeof catalogue_.types[0]->kindName, "two words");
    std::snprintf(catalogue_.types[1]->kindName, sizeof catalogue_.types[1]->kindName, "%s",
                  std::string(30, 'L').c_str());
    std::snprintf(catalogue_.types[2]->kindName, sizeof catalogue_.types[2]->kindName, "%s",
                  catalogue_.types[3]->kindName);
    ASSERT_EQ(1, TheMapView.CreateBlank(8, 8));
    const Bytes b = SaveBytes();
    size_t at = Find(b, "KINDTABLE:") + 10;
    const unsigned count = Le16(b, at);
    at += 2;
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i) {
        // Each name runs up to the next blank, and the walk goes on one byte after it.
        const size_t end = Find(b, " ", at);
        ASSERT_NE(std::string::npos, end);
        names.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end));
        EXPECT_LE(names.back().size(), 29u) << names.back();
        at = end + 1;
    }
    EXPECT_EQ(catalogue_.types.size() + 3 + 1 - 3, names.size()); // ways, the train kind, less three
    // adjacent_find sees only neighbours, so the names are sorted to bring equal ones together.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
    // Had the name with the blank been written, it would read back as two entries, the first of
    // them "two".
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "two"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "通勤電車"));
    EXPECT_NE(std::string::npos, data_.Log().find("kind name \"two words\" cannot be stored"));
    EXPECT_NE(std::string::npos, data_.Log().find("a second kind named"));
}

// The generated templates are written by this code with every record plugged in: they read back
// with their expressway and other way sections in the cells they cover.
TEST_F(CityFileTest, GeneratedTemplatesCarryTheirExpressways) {
    for (const auto& [name, side] : {std::pair<const char*, int>{"Lakeside", 128}, {"Rivermouth", 256}}) {
        std::FILE* f = std::fopen((std::string("maps/") + name + ".map").c_str(), "rb");
        ASSERT_TRUE(f) << name;
        ASSERT_EQ(1, TheGameFile.LoadFrom(f, 1, name)) << data_.Log();
        std::fclose(f);
        EXPECT_EQ(side, TheMapView.width);
        std::vector<SectionUnitClass*> sections = All<SectionUnitClass>(SectionUnitPool);
        int expressways = 0;
        for (SectionUnitClass* s : sections) {
            ASSERT_NE(nullptr, s->way) << name;
            expressways += s->way == &ExpresswayInstance;
            // The cells that name a section must be exactly its rectangle, with none missing and
            // none extra.
            EXPECT_EQ(Rect(s->x, s->y, s->x2, s->y2), CellsNaming(s)) << name;
        }
        EXPECT_GE(expressways, 1) << name;
        GameFile::ReleaseCity();
    }
}

} // namespace

TEST_F(CityFileTest, BridgesComeBackWithTheirBridgeModel) {
    ASSERT_EQ(2, LoadBridgeTypes()) << data_.Log();
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(kSide, kSide));
    // The order of the two loaded models is not assumed; the road bridge is picked by its kind and
    // the other is taken as the rail bridge.
    Bridge* road = BridgeTypes[0]->kind == WayTypeBase::kRoadBridge ? BridgeTypes[0] : BridgeTypes[1];
    Bridge* rail = road == BridgeTypes[0] ? BridgeTypes[1] : BridgeTypes[0];
    ASSERT_NE(nullptr, SectionUnitClass::Create(4, 10, 0, 13, 11, road, 2, 2));
    ASSERT_NE(nullptr, SectionUnitClass::Create(20, 4, 0, 20, 13, rail, 1, 1));
    const Bytes first = SaveBytes();
    ASSERT_EQ(1, LoadBytes(first)) << data_.Log();
    EXPECT_EQ(first, SaveBytes());
    std::set<const WayTypeBase*> ways;
    for (SectionUnitClass* s : All<SectionUnitClass>(SectionUnitPool))
        ways.insert(s->way);
    EXPECT_EQ((std::set<const WayTypeBase*>{road, rail}), ways);
    // The city is released before the bridge types, since its sections point to them.
    GameFile::ReleaseCity();
    ReleaseBridgeTypes();
}
