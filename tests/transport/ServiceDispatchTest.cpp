// The dispatch of service vehicles on a grid of two-lane roads: which posts send to an incident, a
// vehicle that reaches its incident, reports once and drives home, vehicles called over from a drill,
// and an incident that goes while its vehicles are out.
#include "CarWorld.h"

#include "transport/transit/AccidentBase.h"
#include "transport/transit/DispatchList.h"
#include "transport/vehicles/DUnitSorter.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace cartest {
namespace {

std::vector<ServicePost> Posts;

// An incident that wants one responder of each kind of its bits and ends by sending them away.
class TestIncident final : public AccidentBase {
public:
    TestIncident(int x, int y, uint8_t type, uint8_t responders) : AccidentBase(x, y, type) {
        neededPolice = responders & kResponderPolice ? 1 : 0;
        neededFire = responders & kResponderFire ? 1 : 0;
        neededMedical = responders & kResponderAmbulance ? 1 : 0;
    }
    int Dispatch() { return TheDispatchList.Dispatch(this); }
    void Finish() override { EndDispatch(); }
};

// A two by two building of one category, written whole into its cells.
class SquareType final : public BuildingType {
public:
    explicit SquareType(uint8_t category) : BuildingType(Module) {
        XSize = YSize = 2;
        info.category = category;
    }
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override { Fill(x, y, d, WordOfUnit(unit)); }
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int) override {
        Fill(x, y, UnitDirection(unit), 0);
    }

private:
    void Fill(int x, int y, int d, uintptr_t word) {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                TheMapView.SetUnit(cx, cy, word);
    }
};

class DispatchWorld : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        savedSeams = TheDispatchSeams;
        TheDispatchSeams.posts = [](std::vector<ServicePost>* out) { *out = Posts; };
        TheDispatchSeams.radius = [](int, int level) { return 20 + 10 * level; };
        TheDispatchList.Clear();
        InstallDispatchServices();
        ambulanceKind = MakeKind(kCarClassAmbulance);
        fireKind = MakeKind(kCarClassFire);
        ClearCarKinds();
        RegisterCarKind(privateKind);
        RegisterCarKind(policeKind);
        RegisterCarKind(ambulanceKind);
        RegisterCarKind(fireKind);
        TwoLaneGrid(4, 60, 12);
        Posts.clear();
    }
    void TearDown() override {
        ClearCars();
        TheDispatchList.Clear();
        DestroyUnits<BuildingUnitClass>(BuildingUnitPool);
        BuildingUnitPool.Reset();
        TheDispatchSeams = savedSeams;
        ClearCarKinds();
        CarWorld::TearDown();
        delete ambulanceKind;
        delete fireKind;
    }
    // A post standing beside the road at x = 16..17, with its vehicles at home.
    static BuildingUnitClass* Post(int code, int y, int level = 0) {
        auto* building = new BuildingUnitClass(19, y);
        building->vehiclesAvailable = BuildingUnitClass::kServiceVehicles;
        Posts.push_back(ServicePost{building, code, level, 19, y});
        return building;
    }
    // Frames until the test holds or the bound is spent; answers whether it held.
    template <class Test> bool RunUntil(Test test, int frames = 4000) {
        for (int i = 0; i < frames; ++i) {
            if (test())
                return true;
            StepCars();
            EXPECT_EQ("", CheckInvariants());
        }
        return test();
    }

    DispatchSeams savedSeams{};
    CarBaseClass* ambulanceKind = nullptr;
    CarBaseClass* fireKind = nullptr;
};

TEST_F(DispatchWorld, FindRoadNearTakesARoadCellAtOnceAndGivesUpAfterNineRings) {
    int x = 16, y = 30;
    EXPECT_EQ(1, DispatchList::FindRoadNear(&x, &y, 0, 0));
    EXPECT_EQ(16, x);
    EXPECT_EQ(30, y);
    // The road along x at y = 28 is three cells down; the directions after it in the same ring start
    // from there, and three to the left is nearer the origin.
    x = 22, y = 25;
    EXPECT_EQ(1, DispatchList::FindRoadNear(&x, &y, 0, 0));
    EXPECT_EQ(19, x);
    EXPECT_EQ(28, y);
    TheMapView.Release();
    ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
    TheMapView.SetUnit(40, 40, Road(1, 1, 0));
    x = 30, y = 40;
    EXPECT_EQ(0, DispatchList::FindRoadNear(&x, &y, 0, 0)) << "ten cells away";
    x = 31;
    EXPECT_EQ(1, DispatchList::FindRoadNear(&x, &y, 0, 0));
    EXPECT_EQ(40, x);
}

TEST_F(DispatchWorld, OnlyPostsInReachOfTheRightServiceSendAndOnlyWhileNeeded) {
    const BuildingUnitClass* hospital = Post(kServiceHospital, 30);
    const BuildingUnitClass* police = Post(kServicePolice, 31);
    const BuildingUnitClass* secondHospital = Post(kServiceHospital, 34);
    const BuildingUnitClass* farHospital = Post(kServiceHospital, 58); // 27 cells: out of a radius of 20
    TestIncident incident(28, 34, 1, kResponderAmbulance);
    incident.Dispatch();
    ASSERT_EQ(1u, TheDispatchList.records.size()) << "one ambulance, from the first hospital";
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles - 1, TheDispatchList.Available(hospital));
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles, TheDispatchList.Available(police));
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles, TheDispatchList.Available(secondHospital));
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles, TheDispatchList.Available(farHospital));
    EXPECT_EQ(ambulanceKind, TheDispatchList.records[0].vehicle->kind);
    EXPECT_FALSE(incident.HasResponder(kResponderAmbulance));

    TestIncident fire(28, 30, 2, kResponderFire | kResponderPolice);
    fire.Dispatch();
    ASSERT_EQ(2u, TheDispatchList.records.size()) << "no fire brigade in reach: only the police";
    EXPECT_EQ(policeKind, TheDispatchList.records[1].vehicle->kind);
    EXPECT_TRUE(fire.HasResponder(kResponderFire));
    // A fire brigade built later sends at once.
    Post(kServiceFire, 20);
    EXPECT_EQ(1, TheDispatchList.DispatchFromBuilding(Posts.back()));
    EXPECT_EQ(fireKind, TheDispatchList.records[2].vehicle->kind);
}

TEST_F(DispatchWorld, AVehicleReachesItsIncidentReportsOnceAndDrivesHome) {
    const BuildingUnitClass* police = Post(kServicePolice, 30);
    TestIncident incident(36, 31, 1, kResponderPolice);
    incident.Dispatch();
    ASSERT_EQ(1u, TheDispatchList.records.size());
    CarDUnitClass* car = TheDispatchList.records[0].vehicle;
    const int homeX = TheDispatchList.records[0].homeX, homeY = TheDispatchList.records[0].homeY;
    ASSERT_TRUE(RunUntil([&] { return incident.ArrivedTotal() > 0; }));
    EXPECT_EQ(1, TheDispatchList.records[0].arrived);
    const int cx = CellOf(car->position[0]), cy = CellOf(car->position[1]);
    EXPECT_LE(std::abs(cx - car->destination[0]) + std::abs(cy - car->destination[1]), 2);
    for (int i = 0; i < 200; ++i)
        StepCars();
    EXPECT_EQ(1, incident.ArrivedTotal()) << "a vehicle that stands at its incident reports once";
    ASSERT_EQ(1u, Cars().size()) << "it waits there";

    incident.Finish();
    EXPECT_EQ(homeX, car->destination[0]);
    EXPECT_EQ(homeY, car->destination[1]);
    float lastX = 0, lastY = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (!Cars().empty())
            lastX = car->position[0], lastY = car->position[1];
        return Cars().empty();
    })) << "it drives home and is put away";
    EXPECT_LE(std::abs(CellOf(lastX) - homeX) + std::abs(CellOf(lastY) - homeY), 2);
    EXPECT_TRUE(TheDispatchList.records.empty());
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles, TheDispatchList.Available(police));
    EXPECT_EQ(1, incident.ArrivedTotal());
}

TEST_F(DispatchWorld, AnIncidentThatGoesLeavesNoRecordPointingAtIt) {
    Post(kServiceFire, 30);
    auto* gone = new TestIncident(36, 31, 1, kResponderFire);
    gone->Dispatch();
    ASSERT_EQ(1u, TheDispatchList.records.size());
    for (int i = 0; i < 20; ++i)
        StepCars();
    delete gone; // never finished: its vehicle is sent home
    ASSERT_EQ(1u, TheDispatchList.records.size());
    EXPECT_EQ(nullptr, TheDispatchList.records[0].incident);
    // A new incident in reach calls the vehicle over (no post sends one of its own: the list of
    // posts is empty now); the incident that went is never read again.
    Posts.clear();
    TestIncident next(28, 45, 1, kResponderFire);
    next.Dispatch();
    ASSERT_EQ(1u, TheDispatchList.records.size());
    EXPECT_EQ(&next, TheDispatchList.records[0].incident);
    ASSERT_TRUE(RunUntil([&] { return next.ArrivedTotal() > 0; }));

    // A drill's vehicle is called away to a real incident.
    Post(kServicePolice, 24);
    TestIncident drill(34, 20, kFirstDrillType, kResponderPolice);
    drill.Dispatch();
    ASSERT_EQ(2u, TheDispatchList.records.size());
    Posts.clear();
    TestIncident real(28, 20, 1, kResponderPolice);
    real.Dispatch();
    EXPECT_EQ(&real, TheDispatchList.records[1].incident);
    EXPECT_EQ(&next, TheDispatchList.records[0].incident) << "a vehicle at a real incident stays";
}

TEST_F(DispatchWorld, AVehicleThatGoesWithItsEndedIncidentIsNotDrawn) {
    Post(kServicePolice, 30);
    auto* incident = new TestIncident(36, 31, 1, kResponderPolice);
    incident->Dispatch();
    ASSERT_EQ(1u, TheDispatchList.records.size());
    CarDUnitClass* car = TheDispatchList.records[0].vehicle;
    for (int i = 0; i < 20; ++i)
        StepCars();
    TheDUnitSorter.Clear();
    ASSERT_EQ(1, TheDUnitSorter.Add(car, 100000, 100000));
    // Ended with its vehicle still out: the vehicle goes with it, after it was sorted for the frame.
    incident->finished = 1;
    delete incident;
    EXPECT_TRUE(Cars().empty());
    EXPECT_EQ(0u, TheDUnitSorter.Count());
    EXPECT_EQ(0, TheDUnitSorter.Draw(1, -1, 0));
}

TEST_F(DispatchWorld, APostWithNoneLeftSendsNoneAndGetsOneBackWhenItsVehicleIsPutAway) {
    TheDispatchSeams = savedSeams; // the posts are the service buildings of the building pool
    SquareType hospitalType(kCategoryHospital), shopType(kCategoryOther);
    auto* hospital = new BuildingUnitClass(18, 30, 0, 0, &hospitalType, 0);
    auto* shop = new BuildingUnitClass(18, 40, 0, 0, &shopType, 0);
    ASSERT_NE(nullptr, hospital);
    ASSERT_NE(nullptr, shop);
    EXPECT_EQ(BuildingUnitClass::kServiceVehicles, hospital->vehiclesAvailable);
    EXPECT_EQ(0, shop->vehiclesAvailable) << "only a service building has vehicles";

    std::vector<std::unique_ptr<TestIncident>> incidents;
    auto crash = [&](int x, int y) {
        incidents.push_back(std::make_unique<TestIncident>(x, y, 1, kResponderAmbulance));
        incidents.back()->Dispatch();
        return incidents.back().get();
    };
    for (int i = 0; i < 3; ++i)
        crash(28, 24 + 4 * i);
    ASSERT_EQ(3u, TheDispatchList.records.size());
    EXPECT_EQ(0, hospital->vehiclesAvailable);
    AccidentBase* waiting = crash(28, 40);
    EXPECT_EQ(3u, TheDispatchList.records.size()) << "nothing left at home: nothing sent";
    EXPECT_TRUE(waiting->HasResponder(kResponderAmbulance));

    delete TheDispatchList.records[0].vehicle;
    EXPECT_EQ(2u, TheDispatchList.records.size());
    EXPECT_EQ(1, hospital->vehiclesAvailable) << "the vehicle put away is back at its post";
    crash(28, 44);
    EXPECT_EQ(3u, TheDispatchList.records.size());
    EXPECT_EQ(0, hospital->vehiclesAvailable);

    // The hospital is pulled down while its vehicles are out and its slot goes to a new shop: the
    // vehicles put away later give nothing to the shop.
    hospital->Remove(hospital);
    auto* newShop = new BuildingUnitClass(40, 10, 0, 0, &shopType, 0);
    ASSERT_EQ(static_cast<void*>(hospital), static_cast<void*>(newShop)) << "the slot is reused";
    ClearCars();
    EXPECT_TRUE(TheDispatchList.records.empty());
    EXPECT_EQ(0, newShop->vehiclesAvailable);
    EXPECT_EQ(0, shop->vehiclesAvailable);
    DestroyUnits<BuildingUnitClass>(BuildingUnitPool); // before their types go
}

} // namespace
} // namespace cartest
