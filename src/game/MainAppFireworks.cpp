// The fireworks show of the game screen: a new rank, or the typed word, pauses the city and lets the
// particles burst until the show's timer, the right button or Esc ends it.
#include "game/GameSpeed.h"
#include "game/MainApp.h"
#include "platform/DebugLog.h"
#include "platform/TimerManager.h"
#include "simulation/events/EventManager.h"
#include "simulation/weather/ParticlePool.h"
#include "world/CityState.h"

void MainApp::StartFireworks(float minutes) {
    // A timed show is the fireworks option's; an open-ended one is asked for and always runs.
    if (minutes > 0.0f && !(CityOptionFlags[0] && *CityOptionFlags[0] == 1))
        return;
    if (FireworksShow || TheEventManager.weatherRunning)
        return;
    SetGameSpeed(0);
    FireworksSpeed = PausedSpeed;
    FireworksShow = 1;
    DebugLog("Fireworks: start\n");
    FireworksEndDue = 0;
    TheParticlePool.StartFireworks();
    if (minutes > 0.0f)
        FireworksTimer = TheTimerManager.AddOneShotTimer(minutes * 60000.0f, this, kFireworksTimerId);
}

void MainApp::StopFireworks() {
    if (!FireworksShow)
        return;
    PausedSpeed = FireworksSpeed;
    SetGameSpeed(10000);
    FireworksShow = 0;
    FireworksEndDue = 0;
    DebugLog("Fireworks: end\n");
    TheParticlePool.Stop();
    if (FireworksTimer != TimerManager::kNone)
        TheTimerManager.RemoveTimer(FireworksTimer);
    FireworksTimer = TimerManager::kNone;
}
