// A city file of the running game, damaged, and what is read of it used as the game uses a city:
// drawn at every rotation, stepped, every unit bulldozed, released. Units that share what only one of
// them may own, and cells that name units outside their footprints, are refused on load; a unit
// whose kind is gone is dropped with its cells. The title's preview reads a city without kinds and
// without a word in the log.
#include "host/headless/HeadlessBackend.h"
#include "support/CityFileBytes.h"
#include "support/ControlsFixture.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/dialogs/CityPreview.h"
#include "host/Random.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "support/DatagenFolder.h"
#include "support/Mutator.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Railway.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "world/CensusData.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/ShellBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 48;

using namespace cityfilebytes;

uint16_t Le16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void PutLe16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Where the records of the object table and of UNITDATA lie.
struct Layout {
    std::vector<size_t> records[GameFile::kListCount];
    std::vector<size_t> unitRuns, chains; // UNITDATA records of one unit and of node chains
};
Layout Parse(const Bytes& b) {
    static constexpr size_t kSizes[] = {35, 0, 10, 24, 22, 15, 16};
    Layout t;
    size_t at = Find(b, "OBJECTTABLE:") + 12;
    for (int l = 0; l < GameFile::kListCount; ++l) {
        const unsigned count = Le16(b, at);
        at += 4;
        for (unsigned i = 0; i < count; ++i) {
            t.records[l].push_back(at);
            at += l == GameFile::kRailRoads ? 8 + 2u * Le16(b, at + 4) + 6u * Le16(b, at + 6) : kSizes[l];
        }
    }
    at = Find(b, "UNITDATA:") + 9;
    for (int cell = 0; cell < kSide * kSide;) {
        const unsigned flag = b[at], n = flag & 63;
        switch (flag >> 6) {
        case 0:
            at += 1, cell += static_cast<int>(n);
            break;
        case 1:
            at += 3, cell += static_cast<int>(n);
            break;
        case 2:
            t.unitRuns.push_back(at);
            at += 4, cell += static_cast<int>(n);
            break;
        default:
            t.chains.push_back(at);
            at += 1 + 3 * n, ++cell;
        }
    }
    return t;
}

template <class Unit> std::vector<Unit*> All(Pool& pool) {
    std::vector<Unit*> out;
    for (void* p = pool.First(); p; p = pool.Next())
        out.push_back(static_cast<Unit*>(p));
    return out;
}

Pool* PoolOf(const UnitBaseClass* u) {
    switch (u->type) {
    case UnitBaseClass::Building:
        return &BuildingUnitPool;
    case UnitBaseClass::Station:
        return &StationUnitPool;
    case UnitBaseClass::Section:
        return &SectionUnitPool;
    case UnitBaseClass::Connection:
        return &ConnectionUnitPool;
    case UnitBaseClass::Port:
        return &PortUnitPool;
    default:
        return &NodeUnitPool;
    }
}

// The first cell (as "x,y") whose word or chain names a unit that is no longer in its pool; "" when
// every one is alive.
std::string CellNamingAFreedUnit() {
    for (int y = 0; TheMapView.cells && y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x) {
            const uintptr_t word = TheMapView.Cell(x, y)->unit;
            std::vector<uintptr_t> words{word};
            if (UnitBaseClass* u = UnitOfWord(word); u && PoolOf(u)->IsFree(u))
                return std::to_string(x) + "," + std::to_string(y);
            for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
                if (UnitBaseClass* u = UnitOfWord(n->held); u && PoolOf(u)->IsFree(u))
                    return std::to_string(x) + "," + std::to_string(y) + " (in a chain)";
        }
    return "";
}

bool CityIsEmpty() {
    for (const Pool* pool : {&BuildingUnitPool, &StationUnitPool, &PortUnitPool, &SectionUnitPool,
                             &ConnectionUnitPool, &NodeUnitPool, &TrackPool, &RailRoadPool})
        if (pool->freeCount != pool->capacity)
            return false;
    return TheMapView.cells == nullptr && CustomBuildingTable[0] == nullptr;
}

class CityFileUseTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        data_ = std::make_unique<datatest::LinkedDataFolder>();
        fs::remove("SaveGame"); // the link to the shared data: the cities written here stay here
        fs::create_directory("SaveGame");
        StartGameSpeed = 5;
        MasterIFC = new ImagePack("Master.ICF", "Collection");
        game_ = std::make_unique<MainApp>(MainApp::kBlank, 0x101, "Use");
        host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
        game_->Initialize();
        ASSERT_EQ(1u, game_->MapReady);
        ReleaseGameCity();
        ASSERT_NO_FATAL_FAILURE(BuildCity());
        host::srand(5);
    }
    void TearDown() override {
        if (game_) {
            game_->Terminate();
            game_.reset();
        }
        delete MasterIFC;
        MasterIFC = nullptr;
        GameFile::ReleaseCity();
        MapView::SetRotation(0);
        data_.reset();
        ControlsTest::TearDown();
    }

    template <class Entry> static Entry* FirstOf(const std::vector<Entry*>& entries, int category) {
        for (Entry* e : entries)
            if (e->GetCategory() == category && e->GetBuildingType())
                return e;
        return nullptr;
    }
    static BuildingType* CatalogueType(uint32_t format) {
        for (BuildingType* t : GameBuildings.types) {
            if (t->kind != format || !t->readOk)
                continue;
            BuildingInfo info{};
            t->GetInfo(&info, kInfoAll);
            if (info.category >= kCategoryBusStop && info.category <= kCategoryAirport)
                continue;
            return t;
        }
        return nullptr;
    }

    // A 48 x 48 city of the generated catalogue: a train station turned a quarter, a rapid-transit
    // station, a bus stop, an airport, a building of each format, two custom ones (one a shell), a
    // railway of two sections through a joint, ground roads, and a line stopping at the station.
    void BuildCity() {
        ASSERT_EQ(1, TheMapView.CreateBlank(kSide, kSide));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                TheMapView.Cell(x, y)->SetTerrain(x > 44 && y > 44 ? 3 : 2, 0);
        TheMapView.SetViewCenter(kSide / 2, kSide / 2);
        for (int x = 2; x < 44; ++x)
            TheMapView.SetUnit(x, 30, 0x4000 | (2 << 12) | (1 << 6));
        train_ = FirstOf(GameStations.stations, StationTypeBase::kTrain);
        TransitStationType* metro = FirstOf(GameStations.stations, StationTypeBase::kRapidTransit);
        StopType* stop = GameStations.stops.empty() ? nullptr : GameStations.stops[0];
        StationType* airport = FirstOf(GameStations.airports, StationTypeBase::kTrain);
        ASSERT_TRUE(train_ && metro && stop && airport) << data_->Log();
        station_ = new StationUnitClass(4, 2, 0, 1, train_);
        other_ = new StationUnitClass(20, 2, 0, 0, metro);
        ASSERT_TRUE(station_->layout && other_->layout);
        new StationUnitClass(10, 31, 0, 3, stop);
        new PortUnitClass(30, 34, 0, 1, airport);
        int x = 2;
        for (uint32_t format : {BuildingType::Block, BuildingType::Split, BuildingType::Module}) {
            BuildingType* t = CatalogueType(format);
            ASSERT_NE(nullptr, t) << format;
            new BuildingUnitClass(x, 20, 0, format == BuildingType::Module ? 3 : 1, t, 3);
            x += 8;
        }
        auto* custom = ModuleBuilding::New(CatalogueType(BuildingType::Module)->kindName, nullptr, 1);
        ASSERT_TRUE(custom && custom->readOk);
        // A hole in the custom building's footprint: a cell with neither module nor ground.
        for (int i = custom->XSize * custom->YSize - 1; i >= 0 && !holed_; --i) {
            const int bx = i % custom->XSize, by = i / custom->XSize;
            custom->ground[i] = 0;
            for (int f = 0; f < custom->floors; ++f)
                custom->cells[f * custom->cellsPerFloor + i] = 0;
            if (custom->ModuleAt(bx, by) == 0 && (custom->XSize > 1 || custom->YSize > 1)) {
                holed_ = custom;
                hole_ = {2 + bx, 38 + by}; // where the building stands below, unturned
            }
        }
        ASSERT_NE(nullptr, holed_);
        CustomBuildingTable[0] = custom;
        CustomBuildingTable[1] = new ShellBuilding(CatalogueType(BuildingType::Block), 1, 1);
        new BuildingUnitClass(2, 38, 0, 0, CustomBuildingTable[0], 0);
        new BuildingUnitClass(12, 38, 0, 2, CustomBuildingTable[1], 0);
        SectionUnitClass* straight = SectionUnitClass::Create(40, 2, 0, 40, 12, &RailwayInstance, -1, 0);
        SectionUnitClass* diagonal = SectionUnitClass::Create(41, 14, 0, 44, 17, &RailwayInstance, -1, 4);
        ASSERT_TRUE(straight && diagonal);
        ASSERT_NE(nullptr,
                  ConnectionUnitClass::Create(40, 13, 40, 13, straight, diagonal, &RailJointKindInstance));
        TransPath* line = TheTransPathManager.NewPath(0);
        std::snprintf(line->name, sizeof line->name, "北線");
        line->trainCount = 1;
        line->carriages = 2;
        line->AddStop(new StopDataClass(station_, 1));
        line->AddStop(new StopDataClass(other_, 1));
        ASSERT_EQ("", CellNamingAFreedUnit());
    }

    // Loads the bytes as the game loads a city (or with the flag a map template); 1 read.
    // `count` mutants, each made by `make` and loaded: one that loads is used by `use`, one refused
    // leaves no city and a log line. Answers how many loaded.
    template <class Make, class UseIt> int LoadMutants(int count, int templateFlag, Make make, UseIt use) {
        int loaded = 0;
        for (int i = 0; i < count; ++i) {
            std::string what;
            const std::string bytes = make(&what);
            SCOPED_TRACE(std::to_string(i) + ": " + what);
            fs::remove("error.lst");
            if (Load(Bytes(bytes.begin(), bytes.end()), templateFlag)) {
                ++loaded;
                use(i);
                if (::testing::Test::HasFatalFailure())
                    return loaded;
            } else {
                EXPECT_NE("", data_->Log()) << "refused without a log line";
                if (!CityIsEmpty()) {
                    ADD_FAILURE() << "a refused city left something behind";
                    return loaded;
                }
            }
        }
        return loaded;
    }
    int Load(const Bytes& bytes, int templateFlag = 0) {
        ReleaseGameCity();
        std::FILE* f = FileOf(bytes);
        const int r = TheGameFile.LoadFrom(f, templateFlag, "mutant");
        std::fclose(f);
        if (r)
            TheMapView.ReviseMapError();
        return r;
    }

    void DrawEveryRotation() {
        for (int rotation = 0; rotation < 4; ++rotation) {
            MapView::SetRotation(rotation);
            TheMapView.Redraw(0, 0, nullptr, 0);
            game_->UpdateFrame();
        }
        MapView::SetRotation(0);
    }

    // What the game does with a city: it is drawn in every rotation, runs 100 frames, and every unit
    // is bulldozed; no cell may name a unit that is gone. The city is released at the end.
    void Use(const std::string& what) {
        SCOPED_TRACE(what);
        DrawEveryRotation();
        for (int frame = 0; frame < 100; ++frame) {
            Host().AdvanceClock(50);
            TheDeviceManager.CheckEvent();
            Deliver();
            game_->UpdateFrame();
        }
        ASSERT_EQ("", CellNamingAFreedUnit()) << "after the frames";
        for (Pool* pool :
             {&StationUnitPool, &PortUnitPool, &BuildingUnitPool, &ConnectionUnitPool, &SectionUnitPool}) {
            std::vector<UnitBaseClass*> tried;
            for (;;) {
                UnitBaseClass* u = nullptr;
                for (void* p = pool->First(); p && !u; p = pool->Next())
                    if (std::find(tried.begin(), tried.end(), p) == tried.end())
                        u = static_cast<UnitBaseClass*>(p);
                if (!u)
                    break;
                tried.push_back(u);
                TilePoint16 a{u->x, u->y}, b{u->x, u->y};
                u->GetArea(&a, &b);
                RemoveNode(a.x, a.y, b.x, b.y, 5, 0);
                ASSERT_EQ("", CellNamingAFreedUnit()) << "after bulldozing a unit of type " << int(u->type);
            }
        }
        for (int y = 0; y < TheMapView.height; ++y)
            for (int x = 0; x < TheMapView.width; ++x)
                RemoveNode(x, y, x, y, 5, 0);
        ASSERT_EQ("", CellNamingAFreedUnit()) << "after bulldozing every cell";
        game_->UpdateFrame();
        ReleaseGameCity();
        ASSERT_TRUE(CityIsEmpty());
    }

    // What a player does with a city that loaded: it is drawn in every rotation, runs a month at the
    // fastest speed, is bulldozed whole, saved and read back. The city is released at the end.
    void UseForAMonthSaveAndReload(const std::string& what) {
        SCOPED_TRACE(what);
        DrawEveryRotation();
        game_->SetGameSpeed(30);
        for (int frame = 0; frame < 24; ++frame) { // a second of the clock: 30 days
            Host().AdvanceClock(50);
            TheDeviceManager.CheckEvent();
            Deliver();
            game_->UpdateFrame();
        }
        ASSERT_EQ("", CellNamingAFreedUnit()) << "after the month";
        RemoveNode(0, 0, TheMapView.width - 1, TheMapView.height - 1, 5, 0);
        ASSERT_EQ("", CellNamingAFreedUnit()) << "after bulldozing";
        game_->UpdateFrame();
        ASSERT_EQ(1, TheGameFile.SaveGame("Reloaded", 0)) << data_->Log();
        ReleaseGameCity();
        ASSERT_EQ(1, TheGameFile.LoadGameFile("Reloaded", 0)) << data_->Log();
        TheMapView.Redraw(0, 0, nullptr, 0);
        game_->UpdateFrame();
        ReleaseGameCity();
        ASSERT_TRUE(CityIsEmpty());
    }

    // Saves the city with one change made for the save only.
    Bytes SavedWith(const std::function<void()>& change, const std::function<void()>& undo) {
        change();
        Bytes b = SaveBytes();
        undo();
        return b;
    }

    std::unique_ptr<datatest::LinkedDataFolder> data_;
    std::unique_ptr<MainApp> game_;
    TransitStationType* train_ = nullptr;
    StationUnitClass* station_ = nullptr;
    StationUnitClass* other_ = nullptr;
    BuildingType* holed_ = nullptr;
    POINT hole_{-1, -1};
};

} // namespace

TEST_F(CityFileUseTest, TheWholeCityLoadsBackAndIsUsedCleanly) {
    const Bytes good = SaveBytes();
    ASSERT_EQ(1, Load(good)) << data_->Log();
    EXPECT_EQ(4u, All<StationUnitClass>(StationUnitPool).size() + All<PortUnitClass>(PortUnitPool).size());
    for (StationUnitClass* s : All<StationUnitClass>(StationUnitPool))
        EXPECT_NE(nullptr, s->kind);
    Use("the city as saved");
}

// Stations are known by their entries' names, the three bus stops the build tool offers by the fixed
// stop names; a file that names them so brings them back with their kinds.
TEST_F(CityFileUseTest, StationsAndStopsAreKnownByTheirEntriesNames) {
    {
        BuildingType tall(BuildingType::Module);
        tall.XSize = 1;
        tall.YSize = 2;
        StopType grade3(nullptr, StationTypeBase::kBusStopGrade3);
        StopType2 square(nullptr), oblong(&tall);
        EXPECT_STREQ("公車終點站", GameFile::BusStopKindName(&grade3));
        EXPECT_STREQ("公車停靠站1", GameFile::BusStopKindName(&square));
        EXPECT_STREQ("公車停靠站2", GameFile::BusStopKindName(&oblong));
    }

    // The generated catalogue's two stops are of one shape: they share a name and keep apart by order.
    ASSERT_GE(GameStations.stops.size(), 2u);
    ASSERT_STREQ(GameFile::BusStopKindName(GameStations.stops[0]),
                 GameFile::BusStopKindName(GameStations.stops[1]));
    new StationUnitClass(20, 31, 0, 3, GameStations.stops[1]);
    const Bytes b = SaveBytes();
    const size_t at = Find(b, "KINDTABLE:") + 12;
    std::vector<std::string> names;
    for (size_t i = 0, from = at; i < Le16(b, at - 2); ++i) {
        const size_t end =
            static_cast<size_t>(std::find(b.begin() + static_cast<long>(from), b.end(), ' ') - b.begin());
        names.emplace_back(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(end));
        from = end + 1;
    }
    auto has = [&](const std::string& n) { return std::count(names.begin(), names.end(), n); };
    for (TransitStationType* s : GameStations.stations)
        EXPECT_EQ(2, has(s->GetName())) << s->GetName() << ": the building type and the station entry";
    for (StationType* a : GameStations.airports)
        EXPECT_EQ(2, has(a->GetName())) << a->GetName();
    EXPECT_EQ(2, has(GameFile::BusStopKindName(GameStations.stops[0])));
    for (const std::string& n : names)
        EXPECT_EQ(std::string::npos, n.find(".rut")) << n;

    ASSERT_EQ(1, Load(b)) << data_->Log();
    ASSERT_EQ(4u, All<StationUnitClass>(StationUnitPool).size());
    EXPECT_EQ(train_, static_cast<StationUnitClass*>(StationUnitPool.GetAt(0))->kind);
    EXPECT_EQ(GameStations.stops[0], static_cast<StationUnitClass*>(StationUnitPool.GetAt(2))->kind);
    EXPECT_EQ(GameStations.stops[1], static_cast<StationUnitClass*>(StationUnitPool.GetAt(3))->kind);
    ASSERT_EQ(1u, All<PortUnitClass>(PortUnitPool).size());
    EXPECT_NE(nullptr, All<PortUnitClass>(PortUnitPool)[0]->kind);
    ReleaseGameCity();
}

// A station or an airport whose kind is none goes like any unit whose kind is gone: its cells with it.
TEST_F(CityFileUseTest, AStationOrPortWhoseKindIsNoneIsDroppedWithItsCells) {
    const Bytes good = SaveBytes();
    const Layout t = Parse(good);
    for (int list : {GameFile::kStations, GameFile::kPorts}) {
        SCOPED_TRACE(list);
        Bytes b = good;
        PutLe16(b, t.records[list][0] + 4, 0xFFFF);
        ASSERT_EQ(1, Load(b)) << data_->Log();
        Pool& pool = list == GameFile::kStations ? StationUnitPool : PortUnitPool;
        EXPECT_EQ(t.records[list].size() - 1, pool.capacity - pool.freeCount);
        for (StationUnitClass* s : All<StationUnitClass>(StationUnitPool))
            EXPECT_NE(nullptr, s->kind);
        for (PortUnitClass* p : All<PortUnitClass>(PortUnitPool))
            EXPECT_NE(nullptr, p->kind);
        EXPECT_NE(std::string::npos, data_->Log().find("dropped, its kind is gone"));
        Use("a kind of none");
    }
}

// Each of these would leave a cell naming a unit once the unit is removed, or delete one thing twice:
// the file is refused whole, logged.
TEST_F(CityFileUseTest, SharedOwnersAndCellsOutsideTheirUnitAreRefused) {
    auto* block = static_cast<BuildingUnitClass*>(BuildingUnitPool.GetAt(0));
    BuildingUnitClass* building = nullptr;
    std::vector<BuildingUnitClass*> customs;
    for (BuildingUnitClass* u : All<BuildingUnitClass>(BuildingUnitPool))
        if (u->buildingType->IsCustomBuilding())
            customs.push_back(u);
    ASSERT_EQ(2u, customs.size());
    auto* stop = static_cast<StationUnitClass*>(StationUnitPool.GetAt(2));
    const int beside = stop->x + stop->GetXSize();
    Track* a = station_->layout->tracks[0];
    Track* lone = nullptr; // a track with a free end, and one it is not linked to
    for (Track* tr : All<Track>(TrackPool))
        if (!lone && !tr->next[1] && tr != a && !a->IsLinkedTo(tr, 0))
            lone = tr;
    ASSERT_NE(nullptr, lone);
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    RailRoad* kept = other_->layout;
    BuildingType* keptType = customs[1]->buildingType;
    uintptr_t keptWord = 0;
    for (BuildingUnitClass* u : All<BuildingUnitClass>(BuildingUnitPool))
        if (u->buildingType == holed_)
            building = u;
    ASSERT_NE(nullptr, building);
    ASSERT_EQ(0u, TheMapView.GetUnit(hole_.x, hole_.y));
    const Case cases[] = {
        {"two stations name one layout", [&] { other_->layout = station_->layout; },
         [&] { other_->layout = kept; }},
        {"two buildings name one custom type", [&] { customs[1]->buildingType = customs[0]->buildingType; },
         [&] { customs[1]->buildingType = keptType; }},
        {"a track links one that does not link back", [&] { lone->next[1] = a; },
         [&] { lone->next[1] = nullptr; }},
        {"a cell beside a stop names it",
         [&] {
             keptWord = TheMapView.GetUnit(beside, stop->y);
             TheMapView.SetUnit(beside, stop->y, WordOfUnit(stop));
         },
         [&] { TheMapView.SetUnit(beside, stop->y, keptWord); }},
        {"a cell beside a station names it",
         [&] {
             keptWord = TheMapView.GetUnit(station_->x, station_->y - 1);
             TheMapView.SetUnit(station_->x, station_->y - 1, WordOfUnit(station_));
         },
         [&] { TheMapView.SetUnit(station_->x, station_->y - 1, keptWord); }},
        {"a chain names one unit twice",
         [&] {
             keptWord = TheMapView.GetUnit(block->x, block->y);
             new NodeUnitClass(block->x, block->y, keptWord, WordOfUnit(block));
         },
         [&] {
             NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(block->x, block->y));
             TheMapView.SetUnit(block->x, block->y, keptWord);
             while (n) {
                 NodeUnitClass* next = n->next;
                 delete n;
                 n = next;
             }
         }},
    };
    const Bytes good = SaveBytes();
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Case& c : cases)
        files.emplace_back(c.name, SavedWith(c.change, c.undo));
    files.emplace_back("a cell in a hole of a module's footprint names it",
                       SavedWith([&] { TheMapView.SetUnit(hole_.x, hole_.y, WordOfUnit(building)); },
                                 [&] { TheMapView.SetUnit(hole_.x, hole_.y, 0); }));
    {
        // Two track records exchanged: the links no longer come back.
        Bytes b = SaveBytes();
        const Layout t = Parse(b);
        const size_t i = t.records[GameFile::kTracks][0], j = t.records[GameFile::kTracks].back();
        std::swap_ranges(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + 35),
                         b.begin() + static_cast<long>(j));
        files.emplace_back("two track records exchanged", b);
    }
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, Load(bytes));
        EXPECT_TRUE(CityIsEmpty());
        EXPECT_NE(std::string::npos, data_->Log().find("LoadGameFile refused"));
        fs::remove("error.lst");
    }
    ASSERT_EQ(1, Load(good)) << data_->Log(); // the city itself loads
    Use("the city");
}

// Damaged copies of the city that still load are used as the game uses a city, under the sanitizers:
// random bytes, and the records whose owners, kinds and cells a damaged file gets wrong.
TEST_F(CityFileUseTest, EveryDamagedCityThatLoadsCanBeUsed) {
    const Bytes good = SaveBytes();
    const Layout t = Parse(good);
    uint32_t state = 20261215;
    auto next = [&](size_t n) { return static_cast<size_t>(host::rand(state)) % n; };
    auto record = [&](int list) { return t.records[list][next(t.records[list].size())]; };
    constexpr int kMutants = 160;
    int loaded = 0;
    for (int round = 0; round < kMutants; ++round) {
        Bytes b = good;
        switch (round % 8) {
        case 0: // random bytes anywhere past the header
            for (size_t k = 0, n = 1 + next(4); k < n; ++k)
                b[20 + next(b.size() - 20)] ^= static_cast<uint8_t>(1 + next(255));
            break;
        case 1: { // a u16 of any record of the object table
            int list;
            do
                list = static_cast<int>(next(GameFile::kListCount));
            while (t.records[list].empty() || list == GameFile::kRailRoads);
            static constexpr size_t kSizes[] = {35, 0, 10, 24, 22, 15, 16};
            const size_t at = record(list) + next(kSizes[list] - 1);
            const uint16_t values[] = {0xFFFF, 0, 1, static_cast<uint16_t>(next(8)),
                                       static_cast<uint16_t>(next(64))};
            PutLe16(b, at, values[next(5)]);
            break;
        }
        case 2: // a station or a port of no kind or of another kind
            PutLe16(b, record(next(2) ? GameFile::kStations : GameFile::kPorts) + 4,
                    next(2) ? 0xFFFF : static_cast<uint16_t>(next(40)));
            break;
        case 3: // a station's layout index
            PutLe16(b, record(GameFile::kStations) + 6, static_cast<uint16_t>(next(3)));
            break;
        case 4: { // a track's links
            const size_t at = record(GameFile::kTracks);
            PutLe16(b, at + 2 * next(4),
                    static_cast<uint16_t>(next(t.records[GameFile::kTracks].size() + 1)));
            break;
        }
        case 5: { // two track records exchanged
            const size_t i = record(GameFile::kTracks), j = record(GameFile::kTracks);
            if (i != j)
                std::swap_ranges(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + 35),
                                 b.begin() + static_cast<long>(j));
            break;
        }
        case 6: { // a cell run naming another unit
            const size_t at = t.unitRuns[next(t.unitRuns.size())];
            b[at + 1] = static_cast<uint8_t>(2 + next(5));
            PutLe16(b, at + 2, static_cast<uint16_t>(next(8)));
            break;
        }
        default: { // a chain entry naming another unit or one already in it
            if (t.chains.empty())
                break;
            const size_t at = t.chains[next(t.chains.size())];
            const size_t m = b[at] & 63, k = next(m);
            if (next(2))
                std::copy_n(b.begin() + static_cast<long>(at + 1 + 3 * next(m)), 3,
                            b.begin() + static_cast<long>(at + 1 + 3 * k));
            else
                PutLe16(b, at + 2 + 3 * k, static_cast<uint16_t>(next(8)));
        }
        }
        if (Load(b)) {
            ++loaded;
            ASSERT_NO_FATAL_FAILURE(Use("mutant " + std::to_string(round)));
        } else {
            ASSERT_TRUE(CityIsEmpty()) << round;
        }
        fs::remove("error.lst");
    }
    EXPECT_GT(loaded, kMutants / 4);
}

// The generated map template, damaged under a fixed seed and read as a new city reads it: each mutant
// is refused with a log line and leaves nothing, or loads and is used cleanly.
TEST_F(CityFileUseTest, EveryDamagedTemplateIsRefusedOrUsedCleanly) {
    const std::string original = mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/maps/Lakeside.map");
    ASSERT_GT(original.size(), 1024u);
    const Bytes whole(original.begin(), original.end());
    ASSERT_EQ(1, Load(whole, 1)) << data_->Log();
    ASSERT_EQ(128, TheMapView.width);
    ReleaseGameCity();
    // A town's mood and rank boxes would wait for a key this run never presses.
    struct Answered {
        decltype(TheEventSeams.showBox) box = TheEventSeams.showBox;
        decltype(TheLevelSeams.showNotice) notice = TheLevelSeams.showNotice;
        Answered() {
            TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
            TheLevelSeams.showNotice = nullptr;
        }
        ~Answered() {
            TheEventSeams.showBox = box;
            TheLevelSeams.showNotice = notice;
        }
    } answered;
    mutate::Mutator m(47);
    constexpr int kMutants = 20;
    const int loaded = LoadMutants(
        kMutants, 1, [&](std::string* what) { return m.Mutate(original, 512, false, what); },
        [&](int i) { Use("template mutant " + std::to_string(i)); });
    std::printf("template mutants loaded and used: %d of %d\n", loaded, kMutants);
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, kMutants);
}

// The sections after the cells: each once took damage without a word. A census of NaN or FLT_MAX ran,
// saved and came back; a section keyword was stepped over unread. Each is now refused with its reason,
// through the game's own load of "SaveGame", and leaves nothing; a city switch out of range is kept.
TEST_F(CityFileUseTest, DamagedSimulationSectionsAreRefusedWithTheirReason) {
    const Bytes good = SaveBytes();
    const size_t census = Find(good, "CENSUSDATA:");
    ASSERT_NE(std::string::npos, census);
    auto withFloat = [&](int series, int column, float v) {
        Bytes b = good;
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        const size_t at = census + 11 + 48 + 4 * (static_cast<size_t>(series) * 40 + column);
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
        return b;
    };
    auto withWord = [&](const char* word, const char* other) {
        Bytes b = good;
        const size_t at = Find(b, word);
        EXPECT_NE(std::string::npos, at) << word;
        std::copy(other, other + std::strlen(other), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"a census of NaN", withFloat(31, 1, std::nanf("")), "Census series 31 column 1 holds nan: refused"},
        {"a census of FLT_MAX", withFloat(0, 0, FLT_MAX), "Census series 0 column 0 holds 3.40282e+38"},
        {"a census of -FLT_MAX", withFloat(49, 39, -FLT_MAX), "Census series 49 column 39 holds -3.4"},
        {"a census of infinity", withFloat(12, 5, INFINITY), "Census series 12 column 5 holds inf"},
        {"a census of 2^31", withFloat(2, 2, 2147483648.0f), "Census series 2 column 2 holds 2.14748e+09"},
        {"PATHDATA: misspelt", withWord("PATHDATA:", "PATHDATB:"), "\"PATHDATB:\" where PATHDATA: begins"},
        {"CENSUSDATA: misspelt", withWord("CENSUSDATA:", "XENSUSDATA:"), "where CENSUSDATA: begins"},
        {"LEVELDATA: misspelt", withWord("LEVELDATA:", "LEVELDATA;"), "where LEVELDATA: begins"},
        {"GLOBALDATA: misspelt", withWord("GLOBALDATA:", "GLOBALDATAX"), "where GLOBALDATA: begins"},
        {"INFODATA: misspelt", withWord("INFODATA:", "INFO DATA"), "where INFODATA: begins"},
        {"UNITDATA: misspelt", withWord("UNITDATA:", "UNITDATA?"), "where UNITDATA: begins"},
        {"MAPDATA: misspelt", withWord("MAPDATA:", "MAPDATA\x01"), "\"MAPDATA?\" where MAPDATA: begins"},
        {"KINDTABLE: misspelt", withWord("KINDTABLE:", "kindtable:"), "where KINDTABLE: begins"},
        {"OBJECTTABLE: misspelt", withWord("OBJECTTABLE:", "OBJECTTABLE "), "where OBJECTTABLE: begins"},
        {"CUSTOMBUILDING: misspelt", withWord("CUSTOMBUILDING:", "CUSTOMBUILDINGS"),
         "where CUSTOMBUILDING: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseGameCity();
        fs::remove("error.lst");
        std::ofstream("SaveGame/Damaged.zvs", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(0, TheGameFile.LoadGameFile("Damaged", 0));
        EXPECT_TRUE(CityIsEmpty());
        EXPECT_NE(std::string::npos, data_->Log().find(c.reason)) << data_->Log();
    }

    // The four city switches after the global words: 0 or 1, else the switch stays as it is.
    const size_t global = Find(good, "GLOBALDATA:") + 11;
    Bytes b = good;
    b[global + 4 * 7 + 2] = 0x40; // switch 0 of 0x400000 or 0x400001
    const int32_t before = *CityOptionFlags[0];
    fs::remove("error.lst");
    ASSERT_EQ(1, Load(b)) << data_->Log();
    EXPECT_EQ(before, *CityOptionFlags[0]);
    EXPECT_NE(std::string::npos, data_->Log().find("LoadOther: city switch 0 is ")) << data_->Log();
    ReleaseGameCity();
}

// The sections after the cells damaged under a fixed seed: every mutant is refused with a log line
// and leaves nothing, or loads and is used as a player uses a city, saved and read back.
TEST_F(CityFileUseTest, DamagedSimulationSectionsThatLoadAreUsedSavedAndReloaded) {
    const Bytes good = SaveBytes();
    const size_t from = Find(good, "PATHDATA:");
    ASSERT_NE(std::string::npos, from);
    const std::string head(good.begin(), good.begin() + static_cast<long>(from));
    const std::string tail(good.begin() + static_cast<long>(from), good.end());
    mutate::Mutator m(65);
    constexpr int kMutants = 24;
    const int loaded = LoadMutants(
        kMutants, 0, [&](std::string* what) { return head + m.Mutate(tail, 11 + 48, false, what); },
        [&](int i) { UseForAMonthSaveAndReload("section mutant " + std::to_string(i)); });
    std::printf("section mutants loaded and used: %d of %d\n", loaded, kMutants);
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, kMutants);
}

// What a line or a bus route is, as the file holds it.
struct PathState {
    std::string name;
    const void* kind;
    uint32_t count, carriages;
    std::vector<std::pair<const void*, int>> stops;
    bool operator==(const PathState&) const = default;
};
std::ostream& operator<<(std::ostream& o, const PathState& p) {
    return o << p.name << " kind " << p.kind << " x" << p.count << "/" << p.carriages << " stops "
             << p.stops.size();
}
std::vector<PathState> PathStates() {
    std::vector<PathState> out;
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < TheTransPathManager.GetCount(list); ++i) {
            const TransPath* p = TheTransPathManager.GetPath(list, i);
            PathState s{std::to_string(list) + ":" + p->name, p->kind, p->trainCount, p->carriages, {}};
            for (int k = 0; k < p->StopCount(); ++k)
                s.stops.emplace_back(p->Stop(k)->object, p->Stop(k)->slot);
            out.push_back(std::move(s));
        }
    for (int i = 0; i < TheBusPathManager.GetCount(); ++i) {
        const BusPath* p = TheBusPathManager.GetPath(i);
        PathState s{std::string("bus:") + p->name, p->kind, p->busCount, 0, {}};
        for (int k = 0; k < p->StopCount(); ++k)
            s.stops.emplace_back(p->GetStop(k), 0);
        out.push_back(std::move(s));
    }
    return out;
}

// A line of every train kind made as the line editor makes one, the two high-speed lines the game
// lays itself at a station, and a bus route of every road-vehicle kind: each comes back from the file
// with its own kind, its counts and its stops, and the load says nothing about a missing kind.
TEST_F(CityFileUseTest, LinesAndBusRoutesKeepTheirKinds) {
    ASSERT_GT(TrainKindCount, 1) << data_->Log();
    ASSERT_GT(CarKindCount, 1) << data_->Log();
    ASSERT_GT(HighSpeedTrainKindCount, 0) << data_->Log();
    for (int k = 0; k < TrainKindCount; ++k) {
        const int list = TrainKinds[k]->trainType == kTrainRapid ? 1 : 0;
        TransPath* line = TheTransPathManager.NewPath(list);
        std::snprintf(line->name, sizeof line->name, "%d線", 70 + k);
        line->AddStop(new StopDataClass(list ? other_ : station_, 1));
        ASSERT_EQ(1, line->MaxCarriagesFor(TrainKinds[k])) << k;
        line->trainCount = static_cast<uint32_t>(1 + k % 3);
    }
    CreateBulletPath(station_, 0);
    StationUnitClass* stop = nullptr;
    for (StationUnitClass* s : All<StationUnitClass>(StationUnitPool))
        if (s->kind == GameStations.stops[0])
            stop = s;
    ASSERT_NE(nullptr, stop);
    for (int k = 0; k < CarKindCount; ++k) {
        BusPath* route = TheBusPathManager.NewPath();
        ASSERT_NE(nullptr, route);
        std::snprintf(route->name, sizeof route->name, "%d路", 1 + k);
        route->kind = CarKinds[k];
        ASSERT_EQ(1, route->AddStop(stop));
        route->busCount = static_cast<uint32_t>(1 + k);
    }
    const std::vector<PathState> made = PathStates();
    std::vector<const void*> kinds;
    for (const PathState& p : made)
        if (p.kind && std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end())
            kinds.push_back(p.kind);
    ASSERT_EQ(static_cast<size_t>(TrainKindCount + CarKindCount), kinds.size()) << "every kind on a path";

    const Bytes saved = SaveBytes();
    ASSERT_EQ(1, Load(saved)) << data_->Log();
    EXPECT_EQ(made, PathStates());
    const std::string log = data_->Log();
    EXPECT_EQ(std::string::npos, log.find("names no")) << log;
    EXPECT_EQ(std::string::npos, log.find("not found")) << log;
    EXPECT_EQ(std::string::npos, log.find("KindAt:")) << log;
}

// The title has no building catalogue: its preview reads a city whose kinds it lacks, shows what the
// cells hold and the stored figures, and writes nothing about the kinds to the log.
TEST_F(CityFileUseTest, ThePreviewReadsACityWithoutItsKindsQuietly) {
    // The line and a bus route name vehicle kinds the title has not loaded either.
    ASSERT_EQ(1, TheTransPathManager.GetPath(0, 0)->MaxCarriagesFor(TrainKinds[0]));
    BusPath* route = TheBusPathManager.NewPath();
    ASSERT_TRUE(route && CarKindCount > 0);
    route->kind = CarKinds[0];
    route->AddStop(All<StationUnitClass>(StationUnitPool)[2]);
    ASSERT_EQ(1, TheGameFile.SaveGame("Kinds", 0));
    std::vector<uint8_t> expected;
    for (int i = 0; i < kSide * kSide; ++i) {
        const _MapUnit& c = TheMapView.cells[i];
        expected.push_back(
            CityPreview::CellColour(MapView::UnitKindEx(c.unit), c.LandUse(), c.TerrainKind()));
    }
    const float population = Census.values[1][0];
    game_->Terminate();
    game_.reset();
    fs::remove("error.lst");
    CityPreview preview(0, 0, 0, screen.get());
    ASSERT_EQ(1, preview.Show("Kinds", CityPreview::kSavedCity)) << data_->Log();
    EXPECT_EQ(expected, preview.colours);
    EXPECT_EQ(population, preview.population);
    const std::string log = data_->Log();
    EXPECT_EQ(std::string::npos, log.find("LoadCB Error")) << log;
    EXPECT_EQ(std::string::npos, log.find("SourceFile not Found")) << log;
    EXPECT_EQ(std::string::npos, log.find("dropped")) << log;
    EXPECT_EQ(std::string::npos, log.find("train kind")) << log;
    EXPECT_EQ(std::string::npos, log.find("vehicle kind")) << log;
    EXPECT_TRUE(CityIsEmpty());
}
