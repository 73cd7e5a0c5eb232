/*
 * Connects the simulation to the game screen through replaceable function hooks. InstallCityEvents
 * fills the hooks, loads the pictures and texts and starts the tutorial; ReleaseCityEvents stops
 * the tutorial, frees the accident texts and sprites and puts neutral hooks back for events,
 * crashes and level notices. The hooks look up the main app and the message strip when they are
 * called, not when installed, so either may come and go in between.
 */
#include "game/GameEvents.h"

#include "game/GameSpeed.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/SimulationCycle.h"
#include "game/TrainingWindow.h"
#include "game/TutorialState.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "simulation/incidents/AccidentTexts.h"
#include "simulation/incidents/Earthquake.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "ui/MessageStrip.h"

namespace {

int TrainCrash(int x, int y, TrainDUnitClass* train) {
    return TheEventManager.CrashOnCell(x, y, train);
}

} // namespace

void InstallCityEvents(bool cityReady) {
    InstallMoodSeams();
    TheEconomySeams.checkBankrupt = [](float funds) { TheEventManager.CheckBankrupt(funds); };
    TheCyclePasses.checkLevel = [] { return TheCityLevel.Check(); };
    TheLevelSeams.showNotice = cityReady ? RunLevelNotice : nullptr;
    EventSeams& e = TheEventSeams;
    e.gameSpeed = [] { return GameSpeed; };
    // A nonzero PausedSpeed wins: 2 with a selected speed of 3 resumes at 2, while 0 resumes at 3.
    e.resumeSpeed = [] { return PausedSpeed != 0 ? PausedSpeed : SelectedGameSpeed; };
    // Game over leaves the game screen for the title.
    e.exitGame = [](int) {
        if (CurrentMainApp)
            CurrentMainApp->Quit();
    };
    // The strip of the game screen, while it stands.
    e.addMessage = [](MsgReceiver* target, uint16_t id, LPARAM param, int icon, int kind) {
        if (GameMessageStrip)
            GameMessageStrip->AddMessage(target, id, param, static_cast<uint8_t>(icon),
                                         static_cast<uint8_t>(kind));
    };
    e.removeMessage = [](MsgReceiver* target, uint16_t id, LPARAM param) {
        if (GameMessageStrip)
            GameMessageStrip->RemoveMessage(target, id, param);
    };
    e.findMessage = [](MsgReceiver* target, uint16_t id, LPARAM param) {
        // Without a strip the answer is -1, since 0 could be a real index.
        return GameMessageStrip ? GameMessageStrip->FindMessage(target, id, param) : -1;
    };
    e.setMessage = [](int index, MsgReceiver* target, uint16_t id, LPARAM param, int icon, int kind) {
        if (GameMessageStrip)
            GameMessageStrip->SetMessage(index, target, id, param, static_cast<uint8_t>(icon),
                                         static_cast<uint8_t>(kind));
    };
    CrashOnCell = TrainCrash;
    e.centerViewAbove = CenterViewAbove;
    TheEventManager.startWeather = [](int kind, float minutes) {
        TheEventManager.StartWeather(kind, minutes);
    };
    // The new earthquake goes to the caller and no pointer to it is kept here.
    TheEventManager.startEarthquake = [](int x, int y, int magnitude) -> AccidentBase* {
        return new Earthquake(x, y, static_cast<uint8_t>(magnitude));
    };
    // Every city starts the tutorial from its first step; a screen without a city shows no window.
    TheTutorialState.runWindow = cityReady ? RunTrainingWindow : nullptr;
    if (cityReady)
        e.tutorialUpdate = [] { return TheTutorialState.Update(); };
    SetAccidentSprites();
    TheEventManager.LoadBitmaps();
    // The window hook is set before this point, so it is already in place when the tutorial
    // starts.
    TheTutorialState.Reset();
    TheTutorialState.Start();
    LoadAccidentTexts();
}

void ReleaseCityEvents() {
    // Runs while the event hooks are still installed; ResetEventSeams comes further down.
    TheEventManager.Reset();
    TheTutorialState.Stop();
    TheTutorialState.runWindow = nullptr;
    FreeAccidentTexts();
    ClearAccidentSprites();
    ResetEventSeams();
    // A stub that reports 0 instead of a null pointer, so a call made without a city still has a
    // function to reach.
    CrashOnCell = [](int, int, TrainDUnitClass*) { return 0; };
    TheLevelSeams = LevelSeams{nullptr, nullptr};
}
