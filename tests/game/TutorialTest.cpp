// The tutorial's steps on a census the test drives, and the notice windows it and the city level
// open: their text, their keys and the game speed around them.
#include "support/ControlsFixture.h"

#include "game/GameSpeed.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/TutorialState.h"
#include "simulation/CityLevel.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Windows;
int BusRoutes = 0;

class TutorialTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        for (auto& series : Census.values)
            for (float& v : series)
                v = 0.0f;
        TheCityLevel.level = 0;
        BusRoutes = 0;
        Windows.clear();
        savedRoutes_ = TheCarServices.busRouteCount;
        TheCarServices.busRouteCount = [] { return BusRoutes; };
        state.runWindow = [](uint32_t step) { Windows.push_back(step); };
        state.Start();
    }
    void TearDown() override {
        TheCarServices.busRouteCount = savedRoutes_;
        TheCityLevel.level = 0;
        ControlsTest::TearDown();
    }
    static void Set(int series, float v) { Census.values[series][0] = v; }

    TutorialState state;
    int (*savedRoutes_)() = nullptr;
};

} // namespace

// Each step's window comes on the first tick of the step while its goal is open, once; the tick a
// goal is met shows nothing; a goal met only in part holds the step; the level step never shows a
// window; after the bus line the tutorial stays finished.
TEST_F(TutorialTest, EachStepShowsItsWindowOnceWhileItsGoalIsOpenAndAdvancesWhenTheCensusMeetsIt) {
    struct Tick {
        int series;    // set to 1 before the tick (-1 none; 100 the city level; 101 a bus route)
        int answer;    // of Update
        uint32_t step; // after the tick
    };
    const Tick ticks[] = {
        {-1, 1, 0},  {-1, 0, 0}, // the step-0 window, then nothing while the city is empty
        {1, 0, 1},   {-1, 1, 1}, // residents: step 1 begins, its window on the next tick
        {2, 0, 1},   {-1, 0, 1}, // commerce alone is not enough
        {3, 0, 2},   {-1, 1, 2}, {5, 0, 3},   {-1, 1, 3},
        {4, 0, 3},   {8, 0, 3},  {9, 0, 4}, // education, fire and safety, all three
        {-1, 0, 4},  {-1, 0, 4},            // the level step shows no window
        {100, 0, 5}, {-1, 1, 5}, {101, 0, 6}, {-1, 0, 6},
    };
    int t = 0;
    for (const Tick& k : ticks) {
        if (k.series == 100)
            TheCityLevel.level = 1;
        else if (k.series == 101)
            BusRoutes = 1;
        else if (k.series >= 0)
            Set(k.series, 1.0f);
        EXPECT_EQ(k.answer, state.Update()) << "tick " << t;
        EXPECT_EQ(k.step, state.step) << "tick " << t;
        ++t;
    }
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 5}), Windows);
}

TEST_F(TutorialTest, ADevelopedCityWithABusLinePassesEveryStepInSixTicksWithoutAWindow) {
    for (int s : {1, 2, 3, 4, 5, 8, 9})
        Set(s, 10.0f);
    TheCityLevel.level = 2;
    BusRoutes = 3;
    for (uint32_t tick = 1; tick <= 6; ++tick) {
        EXPECT_EQ(0, state.Update());
        EXPECT_EQ(tick, state.step);
    }
    EXPECT_EQ(0, state.Update());
    EXPECT_EQ(6u, state.step);
    EXPECT_TRUE(Windows.empty());
}

// A promotion's fireworks hold the level step until the show ends.
TEST_F(TutorialTest, TheLevelStepWaitsForTheFireworksToEnd) {
    MainApp app;
    CurrentMainApp = &app;
    state.step = TutorialState::kLevelStep;
    TheCityLevel.level = 1;
    app.FireworksShow = 1;
    EXPECT_EQ(0, state.Update());
    EXPECT_EQ(0, state.Update());
    EXPECT_EQ(TutorialState::kLevelStep, state.step);
    app.FireworksShow = 0;
    state.Update();
    EXPECT_EQ(5u, state.step);
    CurrentMainApp = nullptr;
}

TEST_F(TutorialTest, AStoppedOrResetTutorialShowsNothingUntilStartedAgain) {
    state.Stop();
    EXPECT_EQ(0, state.Update());
    EXPECT_TRUE(Windows.empty());
    state.Start();
    EXPECT_EQ(1, state.Update());
    Set(1, 1.0f);
    state.Update();
    EXPECT_EQ(0, state.Reset());
    EXPECT_EQ(0u, state.step);
    EXPECT_EQ(0u, state.shown);
}

namespace {

class NoticeWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dir_->Write("Strings.txt",
                    Utf8(u8"1002\t確定\n2501\t歡迎\\n\n2502\t請選擇~%dd住宅區~d\\n\n2503\t道路\\n\n"));
    }
    // How many pixels of the label's box are in the colour.
    static int Count(TextLabel* label, uint8_t colour) {
        LPDIRECTDRAWSURFACE s = label->Target();
        int32_t x = 0, y = 0;
        label->GetOrigin(&x, &y);
        if (s == label->surface)
            x = y = 0;
        int n = 0;
        for (int r = 0; r < label->Height(); ++r)
            for (int c = 0; c < label->Width(); ++c)
                n += s->Bits()[(y + r) * s->Pitch() + x + c] == colour;
        return n;
    }
};

} // namespace

// The stressed word is written in the tutorial's colour: the markup's field became 236, not a
// format the label printed as it stands.
TEST_F(NoticeWindowTest, TheTrainingTextStressesItsMarkedWordsInTheTutorialColour) {
    TrainingWindow w(TrainingWindow::kWindowId, screen.get(), 0);
    EXPECT_GT(Count(w.text, 237), 0);
    EXPECT_GT(Count(w.text, 236), 0);
    EXPECT_EQ("~236d", ColourFields("~%dd", 236, nullptr));
    EXPECT_EQ("a~28dCity~d 5%", ColourFields("a~%dd%s~d 5%", 28, "City"));
}

// Both windows pause the game and give it back the speed it had: a game paused before stays paused.
// Enter and Esc close them, and so does their OK button.
TEST_F(NoticeWindowTest, TheNoticesPauseTheGameCloseByKeyOrOkAndRestoreTheSpeedTheyFound) {
    MainApp app;
    CurrentMainApp = &app;
    for (uint32_t before : {15u, 0u}) {
        for (int kind = 0; kind < 2; ++kind) {
            for (int how = 0; how < 3; ++how) {
                GameSpeed = SelectedGameSpeed = before;
                PausedSpeed = 0;
                Form* w = kind == 0
                              ? static_cast<Form*>(new TrainingWindow(TrainingWindow::kWindowId, &app, 0))
                              : new LevelNotice(52202, &app);
                EXPECT_EQ(0u, GameSpeed);
                w->running = 1;
                if (how == 2)
                    w->OnCommand(kind == 0 ? TrainingWindow::kOkId : LevelNotice::kOkId,
                                 CaptionButton::kClickCode);
                else
                    w->OnKeyDown(how == 0 ? VK_RETURN : VK_ESCAPE, 0);
                EXPECT_EQ(0u, w->running) << kind << " " << how;
                w->OnKeyDown('A', 0);
                delete w;
                EXPECT_EQ(before, GameSpeed) << kind << " " << how;
            }
        }
    }
    CurrentMainApp = nullptr;
}
