// Bus routes in a saved city: the PATHDATA routes come back with their names, kinds, bus counts and
// stops named through the file's station table, and measure again over the saved roads.
#include "CityHooksKept.h"
#include "WayFixture.h"

#include "support/DatagenFolder.h"
#include "transport/CityFileWiring.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/StationFileRecords.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/GameFile.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace waytest;

TEST_F(WayTest, ACityFileKeepsItsBusRoutes) {
    datatest::LinkedDataFolder data;
    const CityHooksKept kept; // everything installed here is given back for the tests after this one
    InstallCityFileRecords(nullptr);
    InstallStationFileRecords();
    InstallBusServices();
    CarBaseClass bus;
    std::snprintf(bus.name, sizeof bus.name, "雙層巴士");
    bus.vehicleClass = 2;
    ASSERT_EQ(1, RegisterCarKind(&bus));
    {
        StopType2 stop(nullptr);
        // A narrow road along y at x = 10, stops on its east side.
        for (int y = 2; y < 40; ++y)
            TheMapView.SetUnit(10, y, 0x4000 | (1 << 12) | (1 << 6));
        auto* a = new StationUnitClass(11, 5, 0, 0, &stop);
        auto* b = new StationUnitClass(11, 30, 0, 0, &stop);
        BusPath* route = TheBusPathManager.NewPath();
        std::snprintf(route->name, sizeof route->name, "市區幹線");
        route->kind = &bus;
        ASSERT_EQ(1, route->AddStop(a));
        ASSERT_EQ(1, route->AddStop(b));
        ASSERT_EQ(1, route->SetBusCount(2));
        const int32_t length = route->length;
        ASSERT_GT(length, 0);
        BusPath* empty = TheBusPathManager.NewPath();
        std::snprintf(empty->name, sizeof empty->name, "空線");

        std::FILE* f = std::tmpfile();
        ASSERT_EQ(1, TheGameFile.SaveTo(f, 0)) << data.Log();
        GameFile::ReleaseCity();
        EXPECT_EQ(0, TheBusPathManager.GetCount()) << "a released city keeps no route";
        std::rewind(f);
        ASSERT_EQ(1, TheGameFile.LoadFrom(f, 0, "test")) << data.Log();
        std::fclose(f);
        ASSERT_EQ(2, TheBusPathManager.GetCount());
        BusPath* back = TheBusPathManager.GetPath(0);
        EXPECT_STREQ("市區幹線", back->name);
        EXPECT_EQ(&bus, back->kind);
        EXPECT_EQ(2u, back->busCount);
        ASSERT_EQ(2, back->StopCount());
        auto* stopA = static_cast<StationUnitClass*>(back->GetStop(0));
        auto* stopB = static_cast<StationUnitClass*>(back->GetStop(1));
        ASSERT_EQ(UnitBaseClass::Station, stopA->type);
        EXPECT_EQ(5, stopA->y);
        EXPECT_EQ(30, stopB->y);
        EXPECT_EQ(length, back->length) << "measured again over the loaded roads";
        EXPECT_STREQ("空線", TheBusPathManager.GetPath(1)->name);
        EXPECT_EQ(0, TheBusPathManager.GetPath(1)->StopCount());
        GameFile::ReleaseCity();
    }
    ClearCarKinds();
    TheCarServices = CarServices{};
}
