#include "game/GameEvents.h"

#include "game/GameSpeed.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/SimulationCycle.h"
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
    e.centerViewAbove = CenterViewAbove;
    SetAccidentSprites();
    TheEventManager.LoadBitmaps();
    LoadAccidentTexts();
}

void ReleaseCityEvents() {
    TheEventManager.Reset();
    FreeAccidentTexts();
    ClearAccidentSprites();
    ResetEventSeams();
    TheLevelSeams = LevelSeams{nullptr, nullptr};
}
