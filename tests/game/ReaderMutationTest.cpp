// Every kind of file the game's catalogues read, damaged under fixed seeds and loaded through the
// real loaders: each mutant ends, and whatever it makes the catalogues lose is named in the log.
#include "support/DisplayFixture.h"

#include "game/GameWorldSetup.h"
#include "support/Mutator.h"
#include "transport/network/Bridge.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "world/buildings/BuildingCatalogue.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the catalogues hold after a load: a damaged file may only take things away with a log line.
struct Shape {
    // Each field is one count, so two loads compare equal when all eight counts agree, whatever
    // the entries themselves hold.
    size_t buildings = 0, stations = 0, stops = 0, airports = 0, bridges = 0;
    int trains = 0, cars = 0, planes = 0;
    bool operator==(const Shape&) const = default;
};

// Runs the real loaders, then copies the counts out of the global catalogues. The train count is
// the loader's return value; the others are read afterwards, so a Shape has to be taken before
// ReleaseGameCatalogues.
Shape Load() {
    Shape s;
    s.trains = LoadGameCatalogues();
    s.buildings = GameBuildings.types.size();
    s.stations = GameStations.stations.size();
    s.stops = GameStations.stops.size();
    s.airports = GameStations.airports.size();
    s.bridges = BridgeTypes.size();
    s.cars = CarKindCount;
    s.planes = PlaneKindCount;
    return s;
}

class ReaderMutation : public DisplayTest {
protected:
    // The folders are copied under the working directory because the test overwrites files in
    // them; the shared test data stays as it is.
    void SetUp() override {
        DisplayTest::SetUp();
        for (const char* folder :
             {"buildings", "Description", "SplitBuildings", "DynamicUnit", "SingleUnits"})
            fs::copy(fs::path(ZV_TEST_DATA_DIR) / folder, folder, fs::copy_options::recursive);
    }
    // Directory order is unspecified, so the file picked can differ between file systems. An empty
    // folder gives an empty path.
    static fs::path FirstOf(const char* folder) {
        for (const auto& entry : fs::directory_iterator(folder))
            return entry.path();
        return {};
    }
    static std::string Log() { return mutate::ReadFile("error.lst"); }
};

TEST_F(ReaderMutation, EveryCatalogueFileKind) {
    // An empty path means the first file of SplitBuildings; text and head are handed on to Mutate.
    struct Target {
        const char* path;
        bool text;
        size_t head;
    };
    const Target targets[] = {
        {"buildings/CityHall.bbt", true, 64},
        {"buildings/Capitol.sbf", false, 64},
        {"Description/train1.mdl", true, 128},
        {"Description/BusStop1.mdl", true, 128},
        {"Description/train1.rut", true, 128},
        {"Description/airport.rut", true, 128},
        {"", false, 64},
        {"DynamicUnit/Commuter.duf", false, 96},
        {"DynamicUnit/CarRed.duf", false, 96},
        {"DynamicUnit/Airliner.duf", false, 96},
    };
    // The baseline is taken before any file is damaged, and every mutant is measured against it.
    const Shape whole = Load();
    ReleaseGameCatalogues();
    // A count that starts at zero can never fall, so a loss there would go unseen.
    ASSERT_GT(whole.buildings, 0u);
    ASSERT_GT(whole.stations, 0u);
    ASSERT_GT(whole.airports, 0u);
    ASSERT_GT(whole.bridges, 0u);
    ASSERT_GT(whole.trains, 0);
    ASSERT_GT(whole.planes, 0);
    int refused = 0, clean = 0;
    for (size_t t = 0; t < std::size(targets); ++t) {
        const Target& target = targets[t];
        // The split buildings' names are Chinese: the first of the folder stands for them.
        const fs::path path = *target.path ? fs::path(target.path) : FirstOf("SplitBuildings");
        SCOPED_TRACE(path.string());
        const std::string original = mutate::ReadFile(path.string());
        ASSERT_FALSE(original.empty());
        // The seed follows the place in the table, 71 for the first target and 80 for the tenth,
        // so reordering the rows changes the mutants each file gets.
        mutate::Mutator m(static_cast<uint32_t>(71 + t));
        for (int i = 0; i < 12; ++i) {
            std::string what;
            // Each mutant starts from the original bytes, so damage does not pile up over the
            // twelve rounds.
            const std::string bytes = m.Mutate(original, target.head, target.text, &what);
            SCOPED_TRACE(std::to_string(i) + ": " + what);
            // The unnamed stream closes at the end of this statement, so the bytes are on file
            // before Load reads them.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            // Without this a line from an earlier mutant would pass for this one's.
            fs::remove("error.lst");
            const Shape got = Load();
            // Only a smaller count is a loss; equal or larger counts go to the clean side even if
            // an entry's contents changed.
            const bool lost = got.buildings < whole.buildings || got.stations < whole.stations ||
                              got.stops < whole.stops || got.airports < whole.airports ||
                              got.bridges < whole.bridges || got.trains < whole.trains ||
                              got.cars < whole.cars || got.planes < whole.planes;
            if (lost) {
                EXPECT_NE("", Log()) << "the catalogues lost a kind without a log line";
                ++refused;
            } else {
                ++clean;
            }
            ReleaseGameCatalogues();
        }
        // Restored so that the next target is the only damaged file, and the last load finds all
        // of them whole.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    }
    // The damage reached the readers both ways.
    EXPECT_GT(refused, 0);
    EXPECT_GT(clean, 0);
    std::printf("mutants refused: %d, loaded whole: %d\n", refused, clean);
    // With every file restored the counts must match the baseline, which also shows that 120
    // damaged loads left nothing behind in the global catalogues.
    EXPECT_EQ(whole, Load());
    ReleaseGameCatalogues();
}

} // namespace
