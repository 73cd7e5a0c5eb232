// Each incident type from its start to its end: the responders it asks for, its effect cells, its
// strip entry, the mood it costs and its result, and the event manager's two messages that end and
// delete it.
#include "CityEventsFixture.h"

#include "simulation/incidents/AccidentEffects.h"
#include "simulation/incidents/Accidents.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/transit/DispatchList.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <memory>

namespace cityevents {
namespace {

// A two by two building of plain kind, written whole into its cells.
class SquareType final : public BuildingType {
public:
    // The footprint is 2 by 2, so placing one building writes four map cells.
    SquareType() : BuildingType(Module) { XSize = YSize = 2; }
    void PlaceOnMap(int x, int y, int d, UnitBaseClass* unit) override { Fill(x, y, d, WordOfUnit(unit)); }
    // The direction comes from the unit because the call does not pass one. It must match the
    // direction used when placing, or cells of the old footprint would keep the word of a building
    // that is gone.
    void RemoveFromMap(int x, int y, UnitBaseClass* unit, int) override {
        Fill(x, y, UnitDirection(unit), 0);
    }
    int IsCustomZone() override { return 0; }
    int IsPublic() override { return 0; }

private:
    // Writes one word into each cell of the footprint: a unit's word places it, 0 clears it.
    // Nothing is clipped here, so the caller keeps the rectangle on the map.
    void Fill(int x, int y, int d, uintptr_t word) {
        for (int cy = y; cy < y + GetYSize(d); ++cy)
            for (int cx = x; cx < x + GetXSize(d); ++cx)
                TheMapView.SetUnit(cx, cy, word);
    }
};

// Runs each incident on a 40 by 40 map with a 10 by 10 block of houses and an otherwise empty
// surface. With no posts to send responders from, tests set the arrival counts by hand.
class IncidentTest : public CityEventsTest {
protected:
    void SetUp() override {
        CityEventsTest::SetUp();
        // Saved before the line below replaces a member, so that TearDown can put the whole set
        // back.
        savedSeams = TheDispatchSeams;
        TheDispatchSeams.posts = [](std::vector<ServicePost>*) {}; // nobody to send
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(40, 40));
        // The block spans 5 to 14 both ways, so a fire at (10, 10) has houses on every side, while
        // (20, 20) and (25, 25) lie on empty land.
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                TheMapView.SetUnit(x, y, kHouse);
        V() = 0.6f;
    }
    void TearDown() override {
        // Effect units are released while the map still exists.
        ReleaseEffectUnits();
        TheMapView.Release();
        TheDispatchSeams = savedSeams;
        CityEventsTest::TearDown();
    }
    static float& V() { return Census.values[series::kMood][0]; }
    // The strip calls for this incident.
    static std::vector<StripCall> StripOf(const AccidentBase* a) {
        std::vector<StripCall> out;
        for (const StripCall& c : Strip)
            if (c.param == reinterpret_cast<LPARAM>(a) || c.what == 's')
                out.push_back(c);
        return out;
    }
    DispatchSeams savedSeams{};
};

// Counts per service, used both for the responders an incident asks for and for those that
// arrived.
struct Needs {
    int police, fire, medical;
};

// The three real incidents here cost 0.02 of mood at their start, and the drills cost nothing.
// Fire is left out because its needs depend on its size.
TEST_F(IncidentTest, EachTypeStartsWithItsNeedsEffectStripAndMood) {
    struct Case {
        uint8_t type;
        Needs needs;
        int stripIcon;
        float mood;
    } cases[] = {{kCarAccident, {1, 0, 1}, 6, -0.02f},       {kCrimeAccident, {3, 0, 1}, 3, -0.02f},
                 {kEpidemicAccident, {0, 0, 1}, 11, -0.02f}, {kFireDrill, {5, 5, 5}, 14, 0},
                 {kPoliceDrill, {5, 0, 5}, 15, 0},           {kMedicalDrill, {0, 0, 5}, 16, 0}};
    for (const Case& c : cases) {
        // Each start adds a strip entry and may lower the mood, so both begin afresh for each
        // case.
        Strip.clear();
        V() = 0.6f;
        std::unique_ptr<AccidentBase> a;
        switch (c.type) {
        case kCarAccident:
            a = std::make_unique<CarAccident>(10, 10);
            break;
        case kCrimeAccident:
            a = std::make_unique<CrimeAccident>(10, 10);
            break;
        case kEpidemicAccident:
            a = std::make_unique<EpidemicAccident>(10, 10);
            break;
        // The three drills share one class and differ by the type passed in.
        default:
            a = std::make_unique<DrillAccident>(10, 10, c.type);
        }
        EXPECT_EQ(c.type, a->type);
        EXPECT_EQ(c.needs.police, a->neededPolice) << int(c.type);
        EXPECT_EQ(c.needs.fire, a->neededFire) << int(c.type);
        EXPECT_EQ(c.needs.medical, a->neededMedical) << int(c.type);
        EXPECT_EQ(1, CountEffects(a->chain)) << "one effect on its cell";
        EXPECT_TRUE(HasEffectMark(10, 10));
        ASSERT_EQ(1u, Strip.size());
        EXPECT_EQ(EventManager::kIncidentNotice, Strip[0].id);
        EXPECT_EQ(c.stripIcon, Strip[0].icon);
        EXPECT_NEAR(0.6f + c.mood, V(), 1e-6);
        EXPECT_EQ(0, a->finished);
        // Deleting the incident must also free its mark: the next case uses the same cell, and a
        // marked cell gives a new incident no effect.
        a.reset();
        EXPECT_FALSE(HasEffectMark(10, 10)) << "its cell is free again";
    }
}

// In every row the result is 1, badly handled, where the penalty is 4 or more, and 0 where it is 2
// or less. The bad icon is the good one plus 1.
TEST_F(IncidentTest, AFinishJudgesByTheRespondersThatNeverCame) {
    // Arrivals as police, fire, medical; the mood paid; the result; the strip icon at the end.
    struct Case {
        uint8_t type;
        Needs came;
        // In hundredths of mood: a crash that nobody reached pays 2 for the police and 2 for the
        // ambulance, so 4 means 0.04.
        int penalty;
        int result;
        int icon;
    } cases[] = {
        {kCarAccident, {0, 0, 0}, 4, 1, 8},       {kCarAccident, {1, 0, 0}, 2, 0, 7},
        {kCarAccident, {0, 0, 1}, 2, 0, 7},       {kCarAccident, {1, 0, 1}, 0, 0, 7},
        {kCrimeAccident, {0, 0, 1}, 5, 1, 5},     {kCrimeAccident, {3, 0, 0}, 2, 0, 4},
        {kEpidemicAccident, {0, 0, 0}, 5, 1, 13}, {kEpidemicAccident, {0, 0, 1}, 0, 0, 12},
        {kFireAccident, {1, 1, 1}, 0, 0, 1},      {kFireAccident, {0, 1, 0}, 4, 1, 2},
        {kFireAccident, {1, 1, 0}, 2, 0, 1},      {kFireAccident, {1, 0, 1}, 5, 1, 2},
    };
    for (const Case& c : cases) {
        // There is no delete in this loop: the second kIncidentTime message frees the incident.
        AccidentBase* a = c.type == kCarAccident     ? static_cast<AccidentBase*>(new CarAccident(10, 10))
                          : c.type == kCrimeAccident ? static_cast<AccidentBase*>(new CrimeAccident(10, 10))
                          : c.type == kFireAccident
                              ? static_cast<AccidentBase*>(new FireAccident(10, 10, 1))
                              : static_cast<AccidentBase*>(new EpidemicAccident(10, 10));
        a->arrivedPolice = static_cast<uint8_t>(c.came.police);
        a->arrivedFire = static_cast<uint8_t>(c.came.fire);
        a->arrivedMedical = static_cast<uint8_t>(c.came.medical);
        Strip.clear();
        // Set again after the constructor, so the 0.02 paid at the start is not counted. A crime
        // without police then ends at 0.6 - 0.05 = 0.55.
        V() = 0.6f;
        TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(a));
        EXPECT_EQ(1, a->finished);
        EXPECT_NEAR(0.6f - c.penalty / 100.0f, V(), 1e-6) << int(c.type) << " penalty";
        EXPECT_EQ(c.result, a->sizeOrResult) << int(c.type);
        ASSERT_FALSE(Strip.empty());
        EXPECT_EQ(c.icon, Strip.back().icon) << int(c.type);
        EXPECT_EQ(c.result ? 2 : 0, Strip.back().kind);
        // The first message removes the effects but keeps the incident itself, which is still read
        // here.
        EXPECT_EQ(0, CountEffects(a->chain));
        // The span after its end: it stays listed, then the second message deletes it.
        ASSERT_EQ(1, TheEventManager.QueuedCount());
        EXPECT_EQ(30, TheEventManager.DaysUntil(TheEventManager.QueuedAt(0)));
        Strip.clear();
        TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(a));
        // From here on the pointer may only be compared, not followed, so the checks below use the
        // table's values.
        EXPECT_FALSE(IsLiveAccident(a));
        ASSERT_EQ(1u, Strip.size());
        if (c.result) {
            // The strip keeps the bad-handling entry at the incident's cell.
            EXPECT_EQ('s', Strip[0].what);
            EXPECT_EQ(EventManager::kBadlyHandled - 1 + c.type, Strip[0].id);
            // The shift binds before the or: one coordinate sits in the low 16 bits and the other
            // above them, 10 + 10 * 65536 = 655370.
            EXPECT_EQ(10 | 10 << 16, Strip[0].param);
            EXPECT_EQ(c.icon, Strip[0].icon);
        } else {
            EXPECT_EQ('r', Strip[0].what);
        }
        // Empties the queue, since each case expects exactly one queued entry.
        TheEventManager.Reset();
    }
}

TEST_F(IncidentTest, ADrillNeverChangesTheMoodNorLeavesABadEntry) {
    for (uint8_t type : {kFireDrill, kPoliceDrill, kMedicalDrill}) {
        auto* drill = new DrillAccident(10, 10, type);
        V() = 0.6f;
        Strip.clear();
        TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(drill));
        EXPECT_FLOAT_EQ(0.6f, V());
        ASSERT_EQ(1u, Strip.size());
        EXPECT_EQ(type + 8, Strip[0].icon);
        Boxes.clear();
        // Describe has to run between the two messages, while the finished drill still exists.
        EXPECT_EQ(1u, drill->Describe(0, 0));
        ASSERT_EQ(1u, Boxes.size());
        // The text numbers do not follow the order fire, police, medical: police is 2232 and
        // medical 2231.
        const unsigned missing = type == kFireDrill ? 2230 : type == kPoliceDrill ? 2232 : 2231;
        EXPECT_NE(std::string::npos, Boxes[0].text.find(Text(missing)));
        Strip.clear();
        TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(drill));
        ASSERT_EQ(1u, Strip.size());
        EXPECT_EQ('r', Strip[0].what);
        TheEventManager.Reset();
    }
}

// The size passed in is an upper limit. Engines follow what really burns: size 10 on a single
// house asks for 1 engine, while sizes 5 and 11 inside the block ask for 2 and 3.
TEST_F(IncidentTest, AFireCoversItsBurnableCellsNearestFirstAndNeedsEnginesBySize) {
    auto* lone = new FireAccident(20, 20, 10);
    EXPECT_EQ(0, CountEffects(lone->chain)) << "nothing burns on empty land";
    delete lone;
    TheMapView.SetUnit(25, 25, kHouse);
    auto* one = new FireAccident(25, 25, 10);
    EXPECT_EQ(1, CountEffects(one->chain)) << "its cell is the only one that burns";
    EXPECT_EQ(1, one->neededFire);
    delete one;
    auto* big = new FireAccident(10, 10, 11);
    EXPECT_EQ(11, CountEffects(big->chain));
    EXPECT_EQ(3, big->neededFire);
    Boxes.clear();
    Answer = 2;
    EXPECT_EQ(0u, big->Describe(0, 0));
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_NE(std::string::npos, Boxes[0].text.find(Text(2203))) << "火勢猛烈";
    EXPECT_NE(std::string::npos, Boxes[0].text.find(Text(2209))) << "nobody could be sent";
    // Deleted before the next fire starts on the same cell, because cells still marked would get
    // no effect.
    delete big;
    auto* five = new FireAccident(10, 10, 5);
    EXPECT_EQ(2, five->neededFire);
    delete five;
}

TEST_F(IncidentTest, AFireNoEngineReachedBurnsDownOnlyTheCellsItCovered) {
    // A two by two building north of the fire: the fire's second cell takes the building's whole
    // area, so its chain holds five units over two spiral cells.
    for (int y = 8; y <= 9; ++y)
        for (int x = 10; x <= 11; ++x)
            TheMapView.SetUnit(x, y, 0);
    SquareType square;
    auto* building = new BuildingUnitClass(10, 8, 0, 0, &square, 0);
    ASSERT_EQ(WordOfUnit(building), TheMapView.GetUnit(10, 9));
    auto* fire = new FireAccident(10, 10, 2);
    // One unit for the house at (10, 10) plus four for the building's area.
    ASSERT_EQ(5, CountEffects(fire->chain));
    TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(fire));
    EXPECT_NE(kHouse, TheMapView.GetUnit(10, 10)) << "the fire's own cell burned down";
    EXPECT_NE(WordOfUnit(building), TheMapView.GetUnit(10, 9)) << "the building burned down";
    // These are the fire's other direct neighbours. They would burn too if the five units in the
    // chain were taken for five spiral cells.
    for (auto [x, y] : {std::pair{9, 10}, std::pair{11, 10}, std::pair{10, 11}})
        EXPECT_EQ(kHouse, TheMapView.GetUnit(x, y)) << "never burned: " << x << ", " << y;
    // The mood is not reset after the start, so 0.02 for the start is followed by 0.09 at the end:
    // 5 for the missing engine, 2 for police and 2 for medical. It ends at 0.49.
    EXPECT_NEAR(0.6f - 0.02f - 0.09f, V(), 1e-6);
    EXPECT_EQ(1, fire->sizeOrResult);
    TheEventManager.Reset();
}

TEST_F(IncidentTest, TheResultStandsWithoutAStrip) {
    // Cleared before the incidents are made, so neither their start nor their end reaches the
    // strip.
    TheEventSeams.addMessage = nullptr;
    TheEventSeams.removeMessage = nullptr;
    auto* fire = new FireAccident(10, 10, 9); // its size byte would otherwise stand as the result
    auto* crash = new CarAccident(11, 11);
    // Only the fire gets its responders, so the two incidents must end with opposite results.
    fire->arrivedPolice = fire->arrivedFire = fire->arrivedMedical = 1;
    TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(fire));
    TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(crash));
    EXPECT_EQ(0, fire->sizeOrResult) << "everyone came";
    EXPECT_EQ(1, crash->sizeOrResult) << "nobody came";
    EXPECT_TRUE(Strip.empty());
}

TEST_F(IncidentTest, AMarkedCellGetsNoSecondEffect) {
    auto* crime = new CrimeAccident(10, 10);
    auto* crash = new CarAccident(10, 10);
    EXPECT_EQ(1, CountEffects(crime->chain));
    EXPECT_EQ(nullptr, crash->chain);
    // The crash never owned the mark, so deleting it first must leave the crime's effect in place.
    delete crash;
    EXPECT_TRUE(HasEffectMark(10, 10)) << "the crime's mark stays";
    delete crime;
}

TEST_F(IncidentTest, AnIncidentEndedWhilePausedIsStillDeletedLater) {
    auto* crash = new CarAccident(10, 10);
    // Paused only after the start, so it is the finish that has to queue the deletion at speed 0.
    Speed = 0;
    TheEventManager.OnCommand(EventManager::kIncidentTime, reinterpret_cast<LPARAM>(crash));
    EXPECT_EQ(1, crash->finished);
    ASSERT_EQ(1, TheEventManager.QueuedCount()) << "queued again at the speed the game resumes with";
    // 150 days, five times the 30 expected when an incident ends at the fixture's own speed.
    EXPECT_EQ(5 * 30, TheEventManager.DaysUntil(TheEventManager.QueuedAt(0)));
    EXPECT_EQ(EventManager::kIncidentTime, TheEventManager.Entry(TheEventManager.QueuedAt(0))->messageId);
}

TEST_F(IncidentTest, TheNoticeOfARunningIncidentSaysWhoCameAndNoRemovesItsEntry) {
    auto* crime = new CrimeAccident(10, 10);
    // A crime starts by asking for 3 police and 1 ambulance. With 2 police arrived and none still
    // needed, 3 - 2 - 0 = 1 is on its way; for medical it is 1 - 0 - 0 = 1.
    crime->arrivedPolice = 2;
    crime->neededPolice = 0;
    crime->neededMedical = 0; // one ambulance and one police car on the way
    // 7 is IDNO, the No button of a Windows message box.
    Answer = 7;
    Strip.clear();
    TheEventManager.OnCommand(EventManager::kIncidentNotice, reinterpret_cast<LPARAM>(crime));
    ASSERT_EQ(1u, Boxes.size());
    char line[64];
    std::snprintf(line, sizeof line, Text(2204).c_str(), 2);
    const std::string& t = Boxes[0].text;
    // Position 0 means the message must begin with this text; the other parts may stand anywhere.
    EXPECT_EQ(0u, t.find(Text(2220)));
    EXPECT_NE(std::string::npos, t.find(line));
    EXPECT_NE(std::string::npos, t.find(Text(2207)));
    std::snprintf(line, sizeof line, Text(2204).c_str(), 1);
    EXPECT_NE(std::string::npos, t.find(line)) << "one police car on its way";
    EXPECT_NE(std::string::npos, t.find(Text(2208)));
    ASSERT_EQ(1u, Strip.size());
    EXPECT_EQ('r', Strip[0].what);
    TheEventManager.Reset();
}

} // namespace
} // namespace cityevents
