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
#include "simulation/mood/CitizenMood.h"

void InstallCityEvents(bool cityReady) {
    InstallMoodSeams();
    TheEconomySeams.checkBankrupt = [](float funds) { TheEventManager.CheckBankrupt(funds); };
    TheCyclePasses.checkLevel = [] { return TheCityLevel.Check(); };
    TheLevelSeams.showNotice = cityReady ? RunLevelNotice : nullptr;
    EventSeams& e = TheEventSeams;
    e.gameSpeed = [] { return GameSpeed; };
    e.resumeSpeed = [] { return PausedSpeed != 0 ? PausedSpeed : SelectedGameSpeed; };
    // Game over leaves the game screen for the title.
    e.exitGame = [](int) {
        if (CurrentMainApp)
            CurrentMainApp->Quit();
    };
    // Every city starts the tutorial from its first step; a screen without a city shows no window.
    TheTutorialState.runWindow = cityReady ? RunTrainingWindow : nullptr;
    if (cityReady)
        e.tutorialUpdate = [] { return TheTutorialState.Update(); };
    SetAccidentSprites();
    TheEventManager.LoadBitmaps();
    TheTutorialState.Reset();
    TheTutorialState.Start();
    LoadAccidentTexts();
}

void ReleaseCityEvents() {
    TheEventManager.Reset();
    TheTutorialState.Stop();
    TheTutorialState.runWindow = nullptr;
    FreeAccidentTexts();
    ClearAccidentSprites();
    ResetEventSeams();
    TheLevelSeams = LevelSeams{nullptr, nullptr};
}
