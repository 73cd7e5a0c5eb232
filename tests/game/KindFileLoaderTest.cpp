// The vehicle kinds the game screen loads from "DynamicUnit": every generated kind is taken, and a
// file it passes by is named in the log unless an aircraft kind draws it as its shadow.
#include "support/DisplayFixture.h"

#include "game/GameWorldSetup.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using KindFileLoaderTest = DisplayTest; // the sheets become surfaces

std::string Text(const fs::path& p) {
    return pixtest::ReadText(p.string());
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

} // namespace

TEST_F(KindFileLoaderTest, AFileTheLoaderPassesByIsNamedUnlessAnAircraftDrawsIt) {
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    fs::remove("error.lst");
    const int trains = LoadGameCatalogues();
    ASSERT_GT(trains, 0);
    const int cars = CarKindCount, planes = PlaneKindCount;
    ASSERT_GT(cars, 0);
    ASSERT_EQ(1, planes);
    ReleaseGameCatalogues();
    EXPECT_EQ(std::string::npos, Text("error.lst").find("ERROR")) << Text("error.lst");

    // A train file each way damaged before its binary part.
    const std::string train = Text("DynamicUnit/Commuter.duf");
    const size_t line = train.find('\n');
    ASSERT_NE(std::string::npos, line);
    const struct {
        const char* file;
        std::string bytes;
    } damaged[] = {
        {"Empty", ""},
        {"Cut", "ZORVA DYNAMIC UNIT"},
        {"FourWords", "ZORVA DYNAMIC UNIT DUTRAIN\n" + train.substr(line + 1)},
        {"Misspelt", "ZORVA DYNAMIC UNIT 101 DUTRIAN\n" + train.substr(line + 1)},
        {"LowerCase", "ZORVA DYNAMIC UNIT 101 dutrain\n" + train.substr(line + 1)},
    };
    for (const auto& d : damaged)
        Write(fs::path("DynamicUnit") / (std::string(d.file) + ".duf"), d.bytes);
    fs::remove("error.lst");
    EXPECT_EQ(trains, LoadGameCatalogues());
    EXPECT_EQ(cars, CarKindCount);
    EXPECT_EQ(planes, PlaneKindCount);
    ReleaseGameCatalogues();
    const std::string log = Text("error.lst");
    for (const auto& d : damaged)
        EXPECT_NE(std::string::npos, log.find(std::string("DynamicUnit\\") + d.file + ".duf"))
            << d.file << log;
    // The shadow is read by the aircraft that names it, and is no stray file.
    EXPECT_EQ(std::string::npos, log.find("LoadDynamicUnits(DynamicUnit\\AirlinerShadow.duf)")) << log;

    // Without the aircraft nothing reads the shadow: then it is named too.
    fs::remove("DynamicUnit/Airliner.duf");
    fs::remove("error.lst");
    LoadGameCatalogues();
    EXPECT_EQ(0, PlaneKindCount);
    ReleaseGameCatalogues();
    EXPECT_NE(std::string::npos, Text("error.lst").find("LoadDynamicUnits(DynamicUnit\\AirlinerShadow.duf)"))
        << Text("error.lst");
}
