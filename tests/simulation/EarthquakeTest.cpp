// The earthquake: its shake on the frame and the clock, the buildings it brings down, the fires it
// sets and its notice.
#include "CityEventsFixture.h"

#include "platform/graphics/Display.h"
#include "simulation/incidents/Earthquake.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/transit/DispatchList.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <memory>

namespace cityevents {
namespace {

// A public building of two by two cells of one kind.
class HallType final : public BuildingType {
public:
    // The category is written straight into the type's info. The damage notice of a public
    // building adds it to its id, which lets the test tell these halls apart.
    explicit HallType(uint8_t category) : BuildingType(Module) {
        XSize = YSize = 2;
        info.category = category;
    }
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override { Fill(x, y, d, WordOfUnit(unit)); }
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int) override {
        // The direction is read back from the unit, so the cells cleared are the same ones that
        // were filled.
        Fill(x, y, UnitDirection(unit), 0);
    }
    int IsCustomZone() override { return 0; }
    int IsPublic() override { return 1; }

private:
    // The size is asked for by direction, and cells are not checked against the map's edge, so a
    // hall has to be placed wholly inside it.
    void Fill(int x, int y, int d, uintptr_t word) {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                TheMapView.SetUnit(cx, cy, word);
    }
};

uint32_t ClockSteps = 0;

class EarthquakeTest : public CityEventsTest {
protected:
    void SetUp() override {
        CityEventsTest::SetUp();
        saved = TheDispatchSeams;
        // Leaves the list of service posts empty, so no vehicles are sent out to the fires during
        // a test.
        TheDispatchSeams.posts = [](std::vector<ServicePost>*) {};
        ClockSteps = 0;
        // The shake waits on the driven clock, a millisecond at a time.
        TheShakeSeams.waitStep = [] {
            ++ClockSteps;
            host::Headless()->AdvanceClock(1);
        };
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
    }
    void TearDown() override {
        // The order matters: the halls go while the map still stands, since their removal writes
        // to its cells.
        TheEventManager.Reset();
        DropHalls();
        ReleaseEffectUnits();
        TheMapView.Release();
        ReleaseDirectDraw();
        ResetShakeSeams();
        TheDispatchSeams = saved;
        CityEventsTest::TearDown();
    }
    void Display() {
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        // Frames are counted here and not looked at, so a palette of zeros is enough for the 8-bit
        // display.
        PALETTEENTRY e[256] = {};
        ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
    }
    // Houses over the whole inner map and, with halls, public buildings among them.
    void City(bool withHalls) {
        // The outermost ring of cells stays empty, so houses stand on 1 to 38 in both directions.
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 39; ++x)
                TheMapView.SetUnit(x, y, kHouse);
        if (!withHalls)
            return;
        for (int i = 0; i < 40; ++i) {
            const int x = 2 + (i % 8) * 4, y = 2 + (i / 8) * 7;
            // The houses on the plot are cleared first, so that no cell counts as a house and a
            // hall at once.
            for (int cy = y; cy < y + 2; ++cy)
                for (int cx = x; cx < x + 2; ++cx)
                    TheMapView.SetUnit(cx, cy, 0);
            // The pointer is not kept: the building is in the pool, where DropHalls finds and
            // deletes it.
            new BuildingUnitClass(x, y, 0, 0, &hall, 0);
        }
    }
    static int Houses() {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                n += TheMapView.GetUnit(x, y) == kHouse ? 1 : 0;
        return n;
    }
    static int Fires() {
        return static_cast<int>(
            std::count_if(AccidentPool.begin(), AccidentPool.end(),
                          [](const AccidentBase* a) { return a->type == kFireAccident; }));
    }
    // The halls still standing go before their type.
    static void DropHalls() {
        // Gathered first, because deleting a building changes the pool being walked.
        std::vector<BuildingUnitClass*> left;
        for (void* p = BuildingUnitPool.First(); p; p = BuildingUnitPool.Next())
            left.push_back(static_cast<BuildingUnitClass*>(p));
        for (BuildingUnitClass* b : left)
            delete b;
    }
    HallType hall{3};
    DispatchSeams saved{};
};

// Even steps rest at 0. Odd ones swing between 2 and -2 up to 29, then grow to 6 by step 49. The
// length is ten times the magnitude less twenty: 30, 40 and 50.
TEST(EarthquakeShake, OffsetsAndLengths) {
    EXPECT_EQ(2, Earthquake::ShakeOffset(1));
    EXPECT_EQ(-2, Earthquake::ShakeOffset(3));
    EXPECT_EQ(2, Earthquake::ShakeOffset(29));
    for (int i = 0; i <= 50; i += 2)
        EXPECT_EQ(0, Earthquake::ShakeOffset(i));
    const int late[] = {-3, 3, -4, 4, -4, 6, -6, 6, -6, 6};
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(late[j], Earthquake::ShakeOffset(31 + 2 * j));
    EXPECT_EQ(30, Earthquake::ShakeLength(5));
    EXPECT_EQ(40, Earthquake::ShakeLength(6));
    EXPECT_EQ(50, Earthquake::ShakeLength(7));
}

TEST_F(EarthquakeTest, EachMagnitudeShakesDamagesAndSetsFires) {
    struct Case {
        uint8_t magnitude;
        int frames;
        int publicLimit;
    };
    for (const Case& c : {Case{5, 60, 1}, Case{6, 80, 2}, Case{7, 100, 2}}) {
        SCOPED_TRACE(c.magnitude);
        Display();
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
        City(true);
        Strip.clear();
        // A fixed seed for each magnitude makes the choice of buildings and fires repeatable.
        host::srand(11 + c.magnitude);
        const int housesBefore = Houses();
        const uint64_t framesBefore = host::Headless()->FrameCount();
        const uint32_t clockBefore = GetTickCount();
        // The whole quake runs inside the constructor, shake included, so its results can be read
        // as soon as it returns.
        auto* quake = new Earthquake(20, 20, c.magnitude);
        // Two L frames, each but the last waited out on the clock past 30 ms.
        EXPECT_EQ(static_cast<uint64_t>(c.frames), host::Headless()->FrameCount() - framesBefore);
        // Waiting past 30 ms on a clock that moves 1 ms at a time takes 31 ms. Magnitude 5 has 60
        // frames and so at least 59 * 31 = 1829 ms.
        EXPECT_GE(GetTickCount() - clockBefore, static_cast<uint32_t>((c.frames - 1) * 31));
        EXPECT_GT(ClockSteps, 0u);
        EXPECT_EQ(1, quake->finished);
        EXPECT_LE(quake->PublicDamaged(), c.publicLimit);
        // The magnitude is also the number of buildings brought down, public ones and houses
        // together, with the public share limited by the case.
        EXPECT_EQ(c.magnitude, quake->PublicDamaged() + quake->HousesCollapsed()) << "plenty to bring down";
        EXPECT_EQ(housesBefore - quake->HousesCollapsed(), Houses()) << "each collapse takes one house";
        EXPECT_EQ(c.magnitude, quake->FiresStarted());
        EXPECT_EQ(c.magnitude, Fires()) << "every fire is a fire incident";
        // Its strip entry, and one damage entry per public building.
        int notices = 0, damages = 0;
        for (const StripCall& s : Strip) {
            // The entry carries the quake's own address, which ties the notice to this incident.
            if (s.what == 'a' && s.id == EventManager::kIncidentNotice &&
                s.param == reinterpret_cast<LPARAM>(quake) && s.icon == 17)
                ++notices;
            if (s.what == 'a' && s.id == EventManager::kBuildingDamaged + 3 && s.icon == 9 && s.kind == 2)
                ++damages;
        }
        EXPECT_EQ(1, notices);
        EXPECT_EQ(quake->PublicDamaged(), damages);
        Boxes.clear();
        EXPECT_EQ(1u, quake->Describe(0, 0));
        ASSERT_EQ(1u, Boxes.size());
        char first[64];
        std::snprintf(first, sizeof first, Text(2233).c_str(), c.magnitude);
        // Position 0 means that the text opens with the magnitude line, while the line about fires
        // may stand anywhere after it.
        EXPECT_EQ(0u, Boxes[0].text.find(first));
        char fires[64];
        std::snprintf(fires, sizeof fires, Text(2236).c_str(), c.magnitude);
        EXPECT_NE(std::string::npos, Boxes[0].text.find(fires));
        TheEventManager.Reset();
        // The next round lays a new map, so the halls of this one have to be gone before that.
        DropHalls();
        ReleaseDirectDraw();
    }
}

TEST_F(EarthquakeTest, NothingToDamageOnAnEmptyOrTinyMap) {
    // Maps of side 2 and 1 have no inner cells at all, so the search for targets has to end
    // without finding one.
    for (int side : {40, 2, 1}) {
        SCOPED_TRACE(side);
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(side, side));
        auto* quake = new Earthquake(0, 0, 6);
        EXPECT_EQ(0, quake->PublicDamaged() + quake->HousesCollapsed() + quake->FiresStarted());
        Boxes.clear();
        quake->Describe(0, 0);
        char only[64];
        std::snprintf(only, sizeof only, Text(2233).c_str(), 6);
        ASSERT_EQ(1u, Boxes.size());
        // The whole text is the magnitude line: with counts of 0, no lines about damage or fires
        // are added.
        EXPECT_EQ(only, Boxes[0].text);
        delete quake;
    }
}

TEST_F(EarthquakeTest, WithoutAShakeSurfaceTheDamageStillComesAndTheLogSaysWhy) {
    City(false);
    // This test never calls Display, and the check makes sure that no earlier test left a surface
    // behind.
    ASSERT_EQ(nullptr, DirectDrawObject);
    const uint64_t framesBefore = host::Headless()->FrameCount();
    auto* quake = new Earthquake(20, 20, 5);
    EXPECT_EQ(framesBefore, host::Headless()->FrameCount());
    // The city has no halls, so all five collapses fall on houses.
    EXPECT_EQ(5, quake->HousesCollapsed());
    EXPECT_EQ(5, quake->FiresStarted());
    EXPECT_NE(std::string::npos, data.Log().find("surface for the shake"));
}

TEST_F(EarthquakeTest, FiresAreCountedEvenWhenThePoolIsFull) {
    City(false);
    // One slot is left free, and the quake takes it for itself, so none remains for a fire.
    while (AccidentPool.size() < static_cast<size_t>(kAccidentPoolSize) - 1)
        new CarAccident(1 + static_cast<int>(AccidentPool.size()) % 38, 1);
    auto* quake = new Earthquake(20, 20, 7);
    // The count tells the fires the quake set off, not the incidents that found room. It reaches 7
    // although the pool holds none of them.
    EXPECT_EQ(7, quake->FiresStarted());
    EXPECT_EQ(0, Fires());
    EXPECT_EQ(static_cast<size_t>(kAccidentPoolSize), AccidentPool.size());
}

} // namespace
} // namespace cityevents
