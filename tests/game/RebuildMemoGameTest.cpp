// The game's world as the game screen installs it: a train station of the generated catalogue,
// removed from its line and rebuilt a few tiles off, takes back its name and its stop.
#include "game/GameWorldSetup.h"
#include "support/DatagenFolder.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RebuildMemoGameTest, AStationRebuiltInTheGameWorldTakesBackItsNameAndItsStop) {
    datatest::LinkedDataFolder data;
    InstallGameWorld();
    LoadGameCatalogues();
    TransitStationType* train = nullptr;
    for (TransitStationType* kind : GameStations.stations)
        if (kind->GetCategory() == StationTypeBase::kTrain && !train)
            train = kind;
    ASSERT_NE(nullptr, train) << data.Log();
    ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
    auto* old = new StationUnitClass(10, 10, 0, 1, train);
    auto* other = new StationUnitClass(10, 40, 0, 1, train);
    std::strcpy(old->name, "北門站");
    TransPath* line = TheTransPathManager.NewPath(0);
    line->AddStop(new StopDataClass(old, 1));
    line->AddStop(new StopDataClass(other, 1));
    old->Remove(old);
    ASSERT_EQ(1, line->StopCount());

    auto* rebuilt = new StationUnitClass(13, 12, 0, 1, train);
    EXPECT_STREQ("北門站", rebuilt->name);
    ASSERT_EQ(2, line->StopCount());
    EXPECT_EQ(rebuilt, line->Stop(0)->object);
    EXPECT_EQ(other, line->Stop(1)->object);
    EXPECT_EQ(0, TheRebuildMemo.kind);
    ReleaseGameCity();
    ReleaseGameCatalogues();
}
