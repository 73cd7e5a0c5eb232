// The memory of a removed station: a stop rebuilt close by takes back its name and its places on the
// bus routes, a train station its places on the lines with platforms that still exist; a deleted
// route or line is forgotten, and a place past the end of a route that has since grown shorter is
// dropped.
#include "CarWorld.h"

#include "support/DatagenFolder.h"
#include "transport/BusPath.h"
#include "transport/RailRoad.h"
#include "transport/RebuildMemo.h"
#include "transport/TransPath.h"
#include "transport/TransitStationType.h"
#include "world/StationTypes.h"
#include "world/StationUnitClass.h"

#include <gtest/gtest.h>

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

TEST_F(RebuildWorld, AStopRebuiltCloseByTakesBackItsNameAndBothPlaces) {
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* x = Stop(13, 26);
    StationUnitClass* b = Stop(29, 42);
    std::strcpy(x->name, "公車站前");
    BusPath* route = Route({a, x, b, x});
    BusPath* other = Route({b, a});
    Remove(x);
    ASSERT_EQ((std::vector<UnitBaseClass*>{a, b}), route->stops) << "the removed stop left its route";
    EXPECT_EQ(StationTypeBase::kBusStop, TheRebuildMemo.kind);

    StationUnitClass* far = Stop(21, 38); // 8 + 12 = 20 tiles away
    EXPECT_FALSE(TheRebuildMemo.Matches(far));
    StationUnitClass* near = Stop(21, 37); // 19 tiles
    ASSERT_TRUE(TheRebuildMemo.Matches(near));
    EXPECT_EQ(2, TheRebuildMemo.Restore(near));
    EXPECT_STREQ("公車站前", near->name);
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, near, b, near}), route->stops);
    EXPECT_EQ((std::vector<UnitBaseClass*>{b, a}), other->stops);
    EXPECT_EQ(0, TheRebuildMemo.kind) << "the memory is given once";
    EXPECT_FALSE(TheRebuildMemo.Matches(far));
}

TEST_F(RebuildWorld, ADeletedRouteIsForgottenAndAPlacePastTheEndIsDropped) {
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* b = Stop(29, 42);
    StationUnitClass* c = Stop(45, 18);
    StationUnitClass* x = Stop(13, 26);
    Route({a, x, b});
    BusPath* kept = Route({a, b, c, x});
    Remove(x);
    ASSERT_EQ(2u, TheRebuildMemo.links.size());
    TheBusPathManager.DeletePathAt(0);
    EXPECT_EQ(1u, TheRebuildMemo.links.size()) << "the deleted route's place is forgotten";
    ASSERT_EQ(1, kept->RemoveStop(2)); // the route is now a, b: the saved place 3 is past its end
    StationUnitClass* again = Stop(13, 27);
    ASSERT_TRUE(TheRebuildMemo.Matches(again));
    EXPECT_EQ(0, TheRebuildMemo.Restore(again));
    EXPECT_EQ((std::vector<UnitBaseClass*>{a, b}), kept->stops);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("past the 2 stops"));
}

TEST_F(RebuildWorld, ATrainStationTakesBackItsLinesOnPlatformsThatStillExist) {
    datatest::LinkedDataFolder data;
    TransitStationType train("train1", nullptr);
    train.category = StationTypeBase::kTrain;
    TransitStationType rapid("train1", nullptr);
    rapid.category = StationTypeBase::kRapidTransit;
    auto* old = new StationUnitClass(30, 50, 0, 1, &train);
    ASSERT_NE(nullptr, old->layout);
    const int tracks = old->layout->trackCount;
    ASSERT_GE(tracks, 1);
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

    auto* subway = new StationUnitClass(31, 50, 0, 1, &rapid);
    EXPECT_FALSE(TheRebuildMemo.Matches(subway)) << "another kind of station";
    auto* rebuilt = new StationUnitClass(32, 50, 0, 1, &train);
    ASSERT_TRUE(TheRebuildMemo.Matches(rebuilt));
    EXPECT_EQ(2, TheRebuildMemo.Restore(rebuilt));
    EXPECT_STREQ("中央站", rebuilt->name);
    ASSERT_EQ(3, line->StopCount());
    EXPECT_EQ(rebuilt, line->Stop(0)->object);
    EXPECT_EQ(tracks, line->Stop(0)->slot) << "a platform the layout has keeps its number";
    EXPECT_EQ(other, line->Stop(1)->object);
    EXPECT_EQ(rebuilt, line->Stop(2)->object);
    EXPECT_EQ(1, line->Stop(2)->slot) << "a platform the layout lacks becomes platform 1";
    // The station types live in this body: their stations go first.
    TheTransPathManager.Clear();
    for (StationUnitClass* s : {subway, rebuilt, other})
        delete s;
}

} // namespace
} // namespace cartest
