// The city's temper and career on their own: the generated texts, a recording stand-in for the
// notice boxes, the strip and the messages, and a tick count and game speed the test sets.
#pragma once

#include "host/Random.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentTexts.h"
#include "support/DatagenFolder.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cityevents {

// A single-unit cell code: it may burn and collapse.
inline constexpr uintptr_t kHouse = 0x0001;

struct Box {
    uint16_t style;
    uint16_t icon;
    std::string text;
};
// One record for all three calls on the strip. A removal has no icon or kind and leaves both 0,
// and a set does not record the position it was given.
struct StripCall {
    char what; // 'a' add, 'r' remove, 's' set
    uint16_t id;
    LPARAM param;
    int icon, kind;
};

inline std::vector<Box> Boxes;
inline std::vector<MsgRecord> Posted;
inline std::vector<StripCall> Strip;
inline std::vector<int> Exits;
inline uint32_t Speed = 1;
inline uint16_t Answer = 1;

// Puts recorders behind the event seams and starts the city from a known state. The seams are
// reset before the recorders go in, since a later reset would remove them again.
class CityEventsTest : public testing::Test {
protected:
    void SetUp() override {
        Boxes.clear();
        Posted.clear();
        Strip.clear();
        Exits.clear();
        Speed = 1;
        Answer = 1;
        ResetEconomySeams();
        ResetEventSeams();
        EventSeams& e = TheEventSeams;
        e.gameSpeed = [] { return Speed; };
        e.resumeSpeed = [] { return uint32_t{5}; };
        e.exitGame = [](int how) { Exits.push_back(how); };
        e.showBox = [](uint16_t style, uint16_t icon, const char* text) {
            Boxes.push_back({style, icon, text});
            return Answer;
        };
        e.post = [](const MsgRecord& r) {
            Posted.push_back(r);
            return uint16_t{0};
        };
        e.addMessage = [](MsgReceiver*, uint16_t id, LPARAM p, int icon, int kind) {
            Strip.push_back({'a', id, p, icon, kind});
        };
        e.removeMessage = [](MsgReceiver*, uint16_t id, LPARAM p) { Strip.push_back({'r', id, p, 0, 0}); };
        // Any message is reported as found at position 3, whatever was added or removed before.
        e.findMessage = [](MsgReceiver*, uint16_t, LPARAM) { return 3; };
        e.setMessage = [](int, MsgReceiver*, uint16_t id, LPARAM p, int icon, int kind) {
            Strip.push_back({'s', id, p, icon, kind});
        };
        TheLevelSeams = LevelSeams{nullptr, nullptr};
        TheEventManager.Reset();
        Census.Reset();
        // Mood and band are set after the two resets, so that the resets cannot overwrite them.
        Census.values[series::kMood][0] = 0.6f;
        TheEventManager.moodBand = 3;
        GameDate = 0;
        TheCityLevel.Start(0);
        TheCityLevel.Start(1);
        LoadAccidentTexts();
        // A fixed seed makes the random draws of each test repeatable and independent of the tests
        // before it.
        host::srand(1);
    }
    void TearDown() override {
        TheEventManager.Reset();
        // Pairs with the LoadAccidentTexts in SetUp, and comes after the manager's reset, when its
        // incidents are gone.
        FreeAccidentTexts();
        ResetEventSeams();
        ResetEconomySeams();
        TheLevelSeams = LevelSeams{nullptr, nullptr};
        TheCityLevel.Start(0);
        GameDate = 0;
    }
    static std::string Text(unsigned id) {
        const char* t = LoadStringBuf(id, 1);
        // A missing text becomes an empty string, because a std::string must not be built from a
        // null pointer.
        return t ? t : "";
    }
    // Moves the headless clock by hand, so that a test does not have to wait for real time to
    // pass.
    static void Tick(uint32_t ms) { host::Headless()->AdvanceClock(ms); }

    // As a member it is constructed before SetUp runs, so the data folder is in place when the
    // accident texts are loaded.
    datatest::LinkedDataFolder data;
};

} // namespace cityevents
