// The data files the game reads at the start of a city, damaged and read through the game's own start
// of the generated Lakeside template: the development tables, a building description and a route
// list. A file the game cannot run on is refused with its reason; every mutant that lets the city open
// is used as a player uses it: drawn, played for a month, bulldozed, saved and opened again.
#include "support/GrownGame.h"

#include "game/GameWorldSetup.h"
#include "simulation/development/DevelopTables.h"
#include "support/DatagenFolder.h"
#include "support/Mutator.h"
#include "transport/transit/StationCatalogue.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

void PutI(std::string& s, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// The chunk of `tag` in a Table.dat, as {start, length}; {npos, 0} when missing.
std::pair<size_t, size_t> ChunkOf(const std::string& table, const char* tag) {
    for (size_t at = 0; at + 16 <= table.size();) {
        auto word = [&](size_t k) {
            int32_t v = 0;
            std::memcpy(&v, table.data() + at + 4 + 4 * k, 4);
            return static_cast<size_t>(v);
        };
        const size_t length = 16 + 4 * word(0) * word(1) * word(2);
        if (table.compare(at, 4, tag) == 0)
            return {at, length};
        at += length;
    }
    return {std::string::npos, 0};
}

class DamagedData : public GrownGameTest {
protected:
    void SetUp() override {
        GrownGameTest::SetUp();
        data_ = std::make_unique<datatest::LinkedDataFolder>();
        fs::remove("SaveGame"); // the link to the shared data: the cities written here stay here
        fs::create_directory("SaveGame");
    }
    void TearDown() override {
        End();
        for (const auto& [path, bytes] : originals_)
            Replace(path, bytes);
        data_.reset();
        GrownGameTest::TearDown();
    }

    // Puts `bytes` in place of the data file `path`: its folder, a link to the shared data, becomes a
    // folder of links, and the file one of its own.
    void Replace(const fs::path& path, const std::string& bytes) {
        const fs::path folder = path.parent_path();
        if (fs::is_symlink(folder)) {
            const fs::path shared = fs::read_symlink(folder);
            fs::remove(folder);
            fs::create_directory(folder);
            for (const auto& e : fs::directory_iterator(shared))
                fs::create_symlink(e.path(), folder / e.path().filename());
        }
        if (!originals_.count(path.string()))
            originals_[path.string()] = mutate::ReadFile(path.string());
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Original(const char* path) {
        return mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/" + path);
    }

    // Opens the template as a new game does; false when the city did not open.
    bool Open() {
        End();
        fs::remove("error.lst");
        Start(MainApp::kFromTemplate, 0x101, "Lakeside");
        return game->MapReady != 0;
    }

    // What a player does with the city: every rotation drawn, a month at the fastest speed, the map
    // bulldozed, the city saved and opened again.
    void Use(const std::string& what) {
        SCOPED_TRACE(what);
        for (int rotation = 0; rotation < 4; ++rotation) {
            MapView::SetRotation(rotation);
            TheMapView.Redraw(0, 0, nullptr, 0);
            game->UpdateFrame();
        }
        MapView::SetRotation(0);
        const uint32_t start = GameDate;
        for (int frame = 0; frame < 200 && GameDate < start + 30; ++frame)
            Frame();
        EXPECT_GE(GameDate, start + 30) << "the month did not pass";
        RemoveNode(0, 0, TheMapView.width - 1, TheMapView.height - 1, 5, 0);
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        ASSERT_EQ(1, game->SaveCityAs("Used")) << data_->Log();
        End();
        Start(MainApp::kSavedCity, 0, "Used");
        ASSERT_EQ(1u, game->MapReady) << data_->Log();
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        End();
    }

    // Two service buildings that mark the land around them (a police station and a fire station),
    // side by side on open land; then the first one bulldozed, which measures their circles.
    void BuildAndBulldozeTwoServices() {
        std::vector<BuildingType*> services;
        for (BuildingType* t : GameBuildings.types) {
            BuildingInfo info{};
            t->GetInfo(&info, kInfoAll);
            if (t->readOk && (info.category == 4 || info.category == 5) && services.size() < 2)
                services.push_back(t);
        }
        ASSERT_EQ(2u, services.size());
        std::vector<BuildingUnitClass*> built;
        for (BuildingType* t : services) {
            bool placed = false;
            for (int y = 2; y + t->YSize < TheMapView.height - 2 && !placed; y += 3)
                for (int x = 2; x + t->XSize < TheMapView.width - 2 && !placed; x += 3) {
                    bool free = true;
                    for (int dy = -1; dy <= t->YSize && free; ++dy)
                        for (int dx = -1; dx <= t->XSize && free; ++dx) {
                            const _MapUnit* c = TheMapView.Cell(x + dx, y + dy);
                            free = c->TerrainKind() == 2 && c->unit == 0;
                        }
                    if (free) {
                        built.push_back(new BuildingUnitClass(x, y, 0, 0, t, 3));
                        placed = true;
                    }
                }
            ASSERT_TRUE(placed);
        }
        game->cycle.NetworkChanged = 1;
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        TilePoint16 a{built[0]->x, built[0]->y}, b{built[0]->x, built[0]->y};
        built[0]->GetArea(&a, &b);
        RemoveNode(a.x, a.y, b.x, b.y, 5, 0);
        Frame();
    }

    std::unique_ptr<datatest::LinkedDataFolder> data_;
    std::map<std::string, std::string> originals_;
};

} // namespace

// A Table.dat the game cannot run on: the city opens on the tables it had (the generated ones, read
// at the first start), the log names the reason, and service buildings built and bulldozed measure
// their circles without an overflow.
TEST_F(DamagedData, ATableTheGameCannotRunOnIsRefusedWithItsReason) {
    const std::string table = Original("SingleUnits/Table.dat");
    ASSERT_TRUE(Open()) << data_->Log(); // the generated tables
    const int32_t policeRadius = TheDevelopTables.service[4].radius;
    ASSERT_GT(policeRadius, 0);
    const auto [p2rm, p2rmLength] = ChunkOf(table, "P2RM");
    ASSERT_NE(std::string::npos, p2rm);
    auto withRadius = [&](int32_t radius) {
        std::string t = table;
        for (int kind : {4, 5}) {
            std::string v;
            PutI(v, radius);
            t.replace(p2rm + 16 + 8 * kind + 4, 4, v);
        }
        return t;
    };
    std::string withoutServices = table;
    withoutServices.erase(p2rm, p2rmLength);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"radii of 200000", withRadius(200000),
         "Table.dat: service kind 4 has radius 200000, beyond 0..1415"},
        {"a negative radius", withRadius(-3), "Table.dat: service kind 4 has radius -3"},
        {"an empty file", "", "Table.dat: the file is empty"},
        {"no service chunk", withoutServices, "Table.dat: no P2RM chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replace("SingleUnits/Table.dat", c.bytes);
        ASSERT_TRUE(Open()) << data_->Log();
        EXPECT_NE(std::string::npos, data_->Log().find(c.reason)) << data_->Log();
        EXPECT_NE(std::string::npos, data_->Log().find("refused: the development tables are kept"));
        EXPECT_EQ(policeRadius, TheDevelopTables.service[4].radius);
        ASSERT_NO_FATAL_FAILURE(BuildAndBulldozeTwoServices());
    }
}

// The start-up files of a city damaged under fixed seeds. Each mutant the city opens with is used,
// saved and opened again under the sanitizers; a refused one leaves a log line.
TEST_F(DamagedData, EveryMutantTheCityOpensWithIsUsedSavedAndReopened) {
    struct Target {
        const char* path;
        bool text;
        size_t head;
        int mutants;
    } targets[] = {
        {"SingleUnits/Table.dat", false, 64, 4},
        {"Description/BusStop1.mdl", true, 128, 3},
        {"Description/train1.rut", true, 128, 3},
    };
    int opened = 0, runs = 0;
    for (size_t t = 0; t < std::size(targets); ++t) {
        const Target& target = targets[t];
        const std::string original = Original(target.path);
        ASSERT_FALSE(original.empty()) << target.path;
        mutate::Mutator m(static_cast<uint32_t>(650 + t));
        for (int i = 0; i < target.mutants; ++i) {
            std::string what;
            const std::string bytes = m.Mutate(original, target.head, target.text, &what);
            const std::string name = std::string(target.path) + " " + std::to_string(i) + ": " + what;
            SCOPED_TRACE(name);
            Replace(target.path, bytes);
            ++runs;
            if (!Open()) {
                EXPECT_NE("", data_->Log());
                continue;
            }
            ++opened;
            ASSERT_NO_FATAL_FAILURE(Use(name));
        }
        Replace(target.path, original);
    }
    std::printf("mutants the city opened with and used: %d of %d\n", opened, runs);
    EXPECT_GT(opened, 0);
}

// A bus stop's description whose name line ends in backslashes (a Big5 trail byte may be one): the
// game's catalogue keeps the stop, as both editors keep the description, with the name as written.
TEST_F(DamagedData, ADescriptionWhoseNameEndsInBackslashesKeepsItsStop) {
    ASSERT_TRUE(Open()) << data_->Log();
    const size_t stops = GameStations.stops.size();
    ASSERT_GT(stops, 0u);
    const std::string original = Original("Description/BusStop1.mdl");
    const size_t block = original.find("infoblock");
    ASSERT_NE(std::string::npos, block);
    const size_t nameLine = original.find('\n', original.find('\n', block) + 1) + 1;
    const size_t nameEnd = original.find('\n', nameLine);
    const std::string name = original.substr(nameLine, nameEnd - nameLine);
    for (const std::string& tail : {std::string("\\"), std::string("\\\\\\"), std::string(60, '\\')}) {
        SCOPED_TRACE(tail);
        std::string bytes = original;
        bytes.insert(nameEnd, tail);
        Replace("Description/BusStop1.mdl", bytes);
        ASSERT_TRUE(Open()) << data_->Log();
        EXPECT_EQ(stops, GameStations.stops.size()) << data_->Log();
        const BuildingType* type = GameBuildings.Find("BusStop1");
        ASSERT_NE(nullptr, type);
        EXPECT_EQ((name + tail).substr(0, 63), type->info.name);
    }
}
