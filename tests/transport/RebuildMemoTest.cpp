// The memory of a removed station, given through the placing constructor: a stop built close by takes
// back its name and its places on the bus routes, a train station its places on the lines with
// platforms that still exist; a station too far off or of another kind forgets the memory; a deleted
// route or line is forgotten, and a place past the end of a route that has since grown shorter is
// dropped; a city read from its file builds no station anew.
#include "CarWorld.h"
#include "CityHooksKept.h"

#include "support/DatagenFolder.h"
#include "transport/CityFileWiring.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/StationFileRecords.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitStationType.h"
#include "world/GameFile.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace cartest {
namespace {

class RebuildWorld : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        StationUnitPool.Reset();
        TheBusPathManager.Clear();
        TheTransPathManager.Clear();
        TheRebuildMemo.Clear();
        InstallBusServices();
        InstallRebuildMemo();
        NarrowGrid(4, 60, 8);
    }
    void TearDown() override {
        TheBusPathManager.Clear();
        TheTransPathManager.Clear();
        TheRebuildMemo.Clear();
        for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
            delete static_cast<StationUnitClass*>(p);
        StationUnitPool.Reset();
        TheStationHooks.remember = nullptr;
        TheStationHooks.placed = nullptr;
        CarWorld::TearDown();
    }
    StationUnitClass* Stop(int x, int y) { return new StationUnitClass(x, y, 0, 0, &stopKind); }
    // The player removes the station: it remembers itself, leaves the map and its lines.
    static void Remove(StationUnitClass* s) { s->Remove(s); }
    BusPath* Route(std::vector<StationUnitClass*> stops) {
        BusPath* r = TheBusPathManager.NewPath();
        for (StationUnitClass* s : stops)
            EXPECT_EQ(1, r->AddStop(s));
        return r;
    }

    StopType2 stopKind{nullptr};
};

TEST_F(RebuildWorld, AStopBuiltCloseByTakesBackItsNameAndBothPlacesOneFartherOffForgetsThem) {
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* x = Stop(13, 26);
    StationUnitClass* b = Stop(29, 42);
    std::strcpy(x->name, "公車站前");
    BusPath* route = Route({a, x, b, x});
    BusPath* other = Route({b, a});
    Remove(x);
    ASSERT_EQ((std::vector<UnitBaseClass*>{a, b}), route->stops) << "the removed stop left its route";
    EXPECT_EQ(StationTypeBase::kBusStop, TheRebuildMemo.kind);

    StationUnitClass* near = Stop(21, 37); // 8 + 11 = 19 tiles away
    EXPECT_STREQ("公車站前", near->name);
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, near, b, near}), route->stops);
    EXPECT_EQ((std::vector<UnitBaseClass*>{b, a}), other->stops);
    EXPECT_EQ(0, TheRebuildMemo.kind) << "the memory is given once";

    Remove(near);
    ASSERT_EQ(2u, TheRebuildMemo.links.size());
    StationUnitClass* far = Stop(29, 49); // 8 + 12 = 20 tiles away
    EXPECT_STRNE("公車站前", far->name) << "a stop too far off keeps the name of its own slot";
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, b}), route->stops);
    EXPECT_EQ(0, TheRebuildMemo.kind) << "a stop that does not match forgets the memory";
    EXPECT_TRUE(TheRebuildMemo.links.empty());
    StationUnitClass* late = Stop(21, 37);
    EXPECT_STRNE("公車站前", late->name) << "nothing is left for a later stop on the old place";
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, b}), route->stops);
}

TEST_F(RebuildWorld, ADeletedRouteIsForgottenAndAPlacePastTheEndIsDropped) {
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* b = Stop(29, 42);
    StationUnitClass* c = Stop(45, 18);
    StationUnitClass* x = Stop(13, 26);
    std::strcpy(x->name, "公車站前");
    Route({a, x, b});
    BusPath* kept = Route({a, b, c, x});
    Remove(x);
    ASSERT_EQ(2u, TheRebuildMemo.links.size());
    TheBusPathManager.DeletePathAt(0);
    EXPECT_EQ(1u, TheRebuildMemo.links.size()) << "the deleted route's place is forgotten";
    ASSERT_EQ(1, kept->RemoveStop(2)); // the route is now a, b: the saved place 3 is past its end
    StationUnitClass* again = Stop(13, 27);
    EXPECT_STREQ("公車站前", again->name);
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, b}), kept->stops);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("past the 2 stops"));
    EXPECT_EQ(0, TheRebuildMemo.kind);
}

TEST_F(RebuildWorld, ATrainStationRebuiltWithin19TilesTakesBackItsStopsAt20ItDoesNot) {
    datatest::LinkedDataFolder data;
    TransitStationType train("train1", nullptr);
    train.category = StationTypeBase::kTrain;
    TransitStationType rapid("train1", nullptr);
    rapid.category = StationTypeBase::kRapidTransit;
    auto* old = new StationUnitClass(30, 50, 0, 1, &train);
    ASSERT_NE(nullptr, old->layout);
    const int tracks = old->layout->trackCount;
    ASSERT_GE(tracks, 1);
    ASSERT_EQ(10, old->GetXSize()); // the distances below are counted on this footprint
    ASSERT_EQ(4, old->GetYSize());
    std::strcpy(old->name, "中央站");
    auto* other = new StationUnitClass(50, 50, 0, 1, &train);
    TransPath* line = TheTransPathManager.NewPath(0);
    TransPath* gone = TheTransPathManager.NewPath(0);
    line->AddStop(new StopDataClass(old, static_cast<uint8_t>(tracks)));
    line->AddStop(new StopDataClass(other, 1));
    line->AddStop(new StopDataClass(old, static_cast<uint8_t>(tracks + 3)));
    gone->AddStop(new StopDataClass(old, 1));
    Remove(old);
    ASSERT_EQ(1, line->StopCount());
    ASSERT_EQ(3u, TheRebuildMemo.links.size());
    TheTransPathManager.DeletePath(0, gone);
    ASSERT_EQ(2u, TheRebuildMemo.links.size());

    // The old centre is (34, 51); the new one (43, 41).
    auto* rebuilt = new StationUnitClass(39, 40, 0, 1, &train);
    EXPECT_STREQ("中央站", rebuilt->name);
    ASSERT_EQ(3, line->StopCount());
    EXPECT_EQ(rebuilt, line->Stop(0)->object);
    EXPECT_EQ(tracks, line->Stop(0)->slot) << "a platform the layout has keeps its number";
    EXPECT_EQ(other, line->Stop(1)->object);
    EXPECT_EQ(rebuilt, line->Stop(2)->object);
    EXPECT_EQ(1, line->Stop(2)->slot) << "a platform the layout lacks becomes platform 1";
    EXPECT_EQ(0, TheRebuildMemo.kind);

    Remove(rebuilt);
    ASSERT_EQ(1, line->StopCount());
    ASSERT_EQ(2u, TheRebuildMemo.links.size());
    auto* far = new StationUnitClass(53, 46, 0, 1, &train); // centre (57, 47): 14 + 6 = 20 tiles
    EXPECT_STRNE("中央站", far->name);
    EXPECT_EQ(1, line->StopCount());
    EXPECT_EQ(0, TheRebuildMemo.kind) << "the memory is cleared";
    EXPECT_TRUE(TheRebuildMemo.links.empty());

    // A rapid-transit station on the very place of a removed train station inherits nothing, and
    // the memory does not wait for a later train station.
    line->AddStop(new StopDataClass(far, 1));
    Remove(far);
    ASSERT_EQ(StationTypeBase::kTrain, TheRebuildMemo.kind);
    auto* subway = new StationUnitClass(53, 46, 0, 1, &rapid);
    EXPECT_EQ(0, TheRebuildMemo.kind);
    EXPECT_EQ(1, line->StopCount());
    EXPECT_EQ(0, TheTransPathManager.GetCount(1)) << "no rapid-transit line was touched";
    // The station types live in this body: their stations go first.
    TheTransPathManager.Clear();
    for (StationUnitClass* s : {subway, other})
        delete s;
}

TEST_F(RebuildWorld, ALoadedCityNeverTakesTheMemory) {
    datatest::LinkedDataFolder data;
    const CityHooksKept kept; // everything installed here is given back for the tests after this one
    InstallCityFileRecords(nullptr);
    InstallStationFileRecords();
    InstallRebuildMemo();
    static int placed;
    placed = 0;
    TheStationHooks.placed = [](StationUnitClass* s) {
        ++placed;
        TheRebuildMemo.GiveTo(s);
    };
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* x = Stop(13, 26);
    std::strcpy(x->name, "公車站前");
    Route({a, x});
    ASSERT_EQ(2, placed);
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(1, TheGameFile.SaveTo(f, 0)) << data.Log();
    std::rewind(f);
    ASSERT_EQ(1, TheGameFile.LoadFrom(f, 0, "test")) << data.Log();
    std::fclose(f);
    EXPECT_EQ(2, placed) << "the file's stations were not built anew";
    ASSERT_EQ(1, TheBusPathManager.GetCount());
    BusPath* back = TheBusPathManager.GetPath(0);
    ASSERT_EQ(2, back->StopCount());
    EXPECT_STREQ("公車站前", static_cast<StationUnitClass*>(back->GetStop(1))->name);
    GameFile::ReleaseCity();
}

} // namespace
} // namespace cartest
