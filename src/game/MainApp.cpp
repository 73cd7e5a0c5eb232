#include "game/MainApp.h"

#include "game/DebugInfo.h"
#include "game/GameEvents.h"
#include "game/GameWorldSetup.h"
#include "game/commands/NetworkRefresh.h"
#include "game/commands/ToolState.h"
#include "game/input/BottomPanels.h"
#include "game/input/GameCursor.h"
#include "game/overview/PanelEvent.h"
#include "game/overview/PanelMap.h"
#include "game/overview/ZoomMap.h"
#include "game/panel/CommandPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordList.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/transit/AirportSeams.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/CarStepping.h"
#include "transport/vehicles/DUnitSign.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "ui/MessageStrip.h"
#include "ui/SaveFailureNotice.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"

#include <cstdio>
#include <cstring>
#include <vector>

MainApp* CurrentMainApp = nullptr;
POINT MouseCell{0, 0};
uint32_t ShowUpperMapLayer = 0;
uint32_t MoversPaused = 0;

namespace {

constexpr float kStepMs = 40.0f;
// How far off the screen a car may stand and still be drawn: its picture reaches that far.
constexpr int kCarSortMargin = 60;
constexpr int kFundsSeries = 31;
constexpr unsigned kCannotLoadText = 1332;
// Starting funds by funding level 1..3, in units of 10000.
constexpr float kStartFunds[3] = {2000000.0f, 1000000.0f, 100000.0f};

struct DebugWord {
    const char* word;
    uint32_t id;
};
constexpr DebugWord kDebugWords[] = {
    {"changesound", 16},   {"firework", 1},   {"christmas", 2},     {"rainingday", 3},   {"sunnyday", 4},
    {"dunitclear", 6},     {"dunitpause", 7}, {"levelupgrade", 17}, {"multiphoto", 22},  {"fullphoto", 23},
    {"buildinglist", 25},  {"accident", 24},  {"moneyplease", 8},   {"vitalityadd", 19}, {"vitalitysub", 20},
    {"vitalityreset", 21}, {"initdate", 5},   {"resetmapinfo", 9},  {"savetemplate", 18}};

double Since(DWORD start) {
    return static_cast<double>(GetTickCount() - start);
}

} // namespace

int FrameGate(float* last) {
    const float now = static_cast<float>(GetTickCount());
    if (now - *last < kStepMs)
        return 0;
    *last = now;
    return 1;
}

MainApp::MainApp(uint8_t mode, uint16_t levelWord, const char* name)
    : Mode(mode), StartLevel(static_cast<uint16_t>(levelWord & 0xFF)),
      GameKind(static_cast<uint16_t>(levelWord >> 8)) {
    std::snprintf(CityName, sizeof CityName, "%s", name ? name : "Default");
    BoxPauseHook = this;
    TheMapView.UnitNameFlag = 1;
    GameDate = 0;
    cycle.Reset();
    MapView::SetZoomLevel(1);
    MapView::SetRotation(0);
    GameSpeed = SelectedGameSpeed = Mode == kFromPicture ? 0 : (StartGameSpeed & 0xFFFF);
    PausedSpeed = 0;
    ResetTrafficSignals();
    ShowUpperMapLayer = MoversPaused = 0;
    ResetToolState();
    // Until the pointer is first seen it counts as resting mid-screen, so the map does not scroll by
    // itself at the start.
    MousePoint = POINT{ScreenWidth / 2, ScreenHeight / 2};
    LastStepTick = static_cast<float>(GetTickCount());
}

MainApp::~MainApp() {
    if (BoxPauseHook == this)
        BoxPauseHook = nullptr;
    // The title and its dialogs point with the arrow, not with the last tool.
    SetNormalArrow();
    DebugLog("delete MainApp\n");
}

void MainApp::PauseForBox() {
    OnMouseMove(ScreenWidth / 2, ScreenHeight / 2, 0);
    SetGameSpeed(0);
    CoverGameCursor();
}

void MainApp::ResumeAfterBox() {
    UncoverGameCursor();
    SetGameSpeed(10000);
}

void MainApp::Initialize() {
    if (PrimarySurface && ScreenPalette && FAILED(PrimarySurface->SetPalette(ScreenPalette))) {
        DebugLog("MainApp: the palette cannot be set\n");
        Quit();
        return;
    }
    surface = BackBuffer;
    CommandWords = new KeywordList;
    for (const DebugWord& w : kDebugWords)
        CommandWords->Add(w.word, w.id);
    InstallGameWorld();
    InstallCityPasses();
    SafeRelease(MapUpperSurface);
    MapUpperSurface = CreateOffscreenSurface(ScreenWidth + 1, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    LoadGameSprites(MasterIFC);
    // Before the city loads: an incident a saved city restores takes its frames from its sheet.
    SetAccidentSprites();
    TraceLabel = new TextLabel(0, 150, 330, 650, 0, this);
    TraceLabel->SetStyle(static_cast<uint32_t>(UiColorTable[15]), 0, 0, 1);
    TraceLabel->Hide();

    LoadGameCatalogues();
    // Nothing the traffic followed in another city counts here.
    TheTrafficGenerator.Reset();
    MapToolbarState = 0;
    MapReady = CreateMap();
    ZoomMap::LoadPictures();
    GamePanelMap = new PanelMap(nullptr, PanelMap::kId, this);
    GamePanelEvent = new PanelEvent(nullptr, PanelEvent::kId, this);
    GameCommandPanel = new CommandPanel(nullptr, CommandPanel::kId, this);
    TheLevelSeams.setToolParams = [](const uint16_t* params) {
        if (GameCommandPanel)
            GameCommandPanel->SetToolParams(params);
    };
    GameMapToolbar = new MapToolbar(nullptr, MapToolbar::kId, this);
    GameMessageStrip = new MessageStrip(0, 5, 0, this);
    // The grid switch as the city file stored it (0 when none was loaded).
    GameMapToolbar->SetGridBox(static_cast<int32_t>(MapToolbarState));
    InstallCityEvents(MapReady != 0);
    TheDUnitSign.Load();
    InstallBottomPanelSeams();
    frameRateStart_ = cycleRateStart_ = GetTickCount();
    cycleCountAtStart_ = 0;
    PendingScroll = POINT{0, 0}; // a whole redraw on the first frame
    DebugLog("MainApp Initialize Step1.\n");
    // The vehicles' steps are tuned for a fifth less than their base values.
    SetMotionScale(0.8f);
    ClockTimer = TheTimerManager.AddTimer(1000.0f, this, kClockTimerId, 0);
    TrafficTimer = TheTimerManager.AddTimer(100.0f, this, kTrafficTimerId, 0);
    DebugLog("Step3.\n");
    if (MusicRecord && MusicRecord->Reload("Sound", "music5.wav", SOUND_KIND_BY_LENGTH))
        TheSoundManager.Play(MusicRecord, SOUND_LOOP, 0);
    DebugLog("Step5.\n");
    if (Mode == kSavedCity)
        TheCityLevel.Start(3);
    else
        ResetNewGame();
    DebugLog("Step6\n");
    // The player is told before the screen, which then has nothing to show, leaves.
    if (!MapReady)
        TellLoadFailure();
}

void MainApp::TellLoadFailure() {
    char text[kNameSize + 128];
    const char* format = LoadStringBuf(kCannotLoadText, 1);
    std::snprintf(text, sizeof text, format ? format : "%s", CityName);
    DebugLog("MainApp: %s\n", text);
    const int32_t left = (ScreenWidth - 400) / 2, top = (ScreenHeight - 160) / 2;
    tellingFailure_ = true;
    ShowMessageBox(left, top, left + 400, top + 160, MB_OK, 16, text, nullptr, 0);
    tellingFailure_ = false;
}

int MainApp::CreateMap() {
    TheCityLevel.Start(0);
    if (Mode == kBlank || Mode == kFromPicture) {
        const int made =
            Mode == kBlank ? TheMapView.CreateBlank(500, 500) : TheMapView.CreateFromPicture(CityName);
        if (!made) {
            DebugLog("CreateMap: no map from %s\n", CityName);
            return 0;
        }
        TheMapView.Redraw(0, 0, nullptr, 0);
        return 1;
    }
    DebugLog("LoadFileBegin(MainApp::CreateMap)\n");
    const DWORD start = GetTickCount();
    if (!TheGameFile.LoadGameFile(CityName, Mode == kFromTemplate ? 1 : 0)) {
        DebugLog("LoadFile[%s] refused\n", CityName);
        return 0;
    }
    DebugLog("LoadFile[%s]:%.2fms\n", CityName, Since(start));
    const DWORD revise = GetTickCount();
    TheMapView.ReviseMapError();
    DebugLog("ReviseMapError:%.2fms\n", Since(revise));
    TerminalResearch(cycle);
    TheMapAction.Step(0);
    TheMapAction.Aggregate(4);
    const DWORD access = GetTickCount();
    DevelopManager::CalcAccess(1);
    DebugLog("CalcAccess:%.2fms\n", Since(access));
    TheMapView.Redraw(0, 0, nullptr, 0);
    DebugLog("LoadGame OK! %.2fms\n", Since(start));
    return 1;
}

void MainApp::ResetNewGame() {
    // Kind 1 is a normal game; any other kind is free development.
    TheCityLevel.Start(GameKind == 1 ? 1 : 2);
    if (StartLevel >= 1 && StartLevel <= 3) {
        const float funds = kStartFunds[StartLevel - 1];
        Census.values[kFundsSeries][0] = Census.values[kFundsSeries][1] = funds;
        Census.values[32][1] = Census.values[35][1] = Census.values[40][1] = 0.0f;
        Census.values[41][0] = Census.values[41][1] = 0.0f;
    }
    ResetCalendar();
}

void MainApp::ShowPanelsSteady() {
    RECT areas[16];
    int count = 0;
    // The message strip and the trace are written over the map itself, which is to dim.
    for (int32_t i = 0; i < childList.Count() && count < 16; ++i)
        if (Control* c = childList.At(i);
            c && c->IsVisible() && c != GameMessageStrip && c != static_cast<Control*>(TraceLabel))
            c->GetRect(&areas[count++]);
    SetInterfaceAreas(areas, count);
}

void MainApp::Terminate() {
    SetInterfaceAreas(nullptr, 0);
    ReleaseCityEvents();
    TheDUnitSign.Release();
    ReleaseBottomPanelSeams();
    SafeDelete(GameMessageStrip);
    SafeDelete(GameMapToolbar);
    TheLevelSeams.setToolParams = nullptr;
    SafeDelete(GameCommandPanel);
    SafeDelete(GamePanelMap);
    SafeDelete(GamePanelEvent);
    ZoomMap::ReleasePictures();
    ReleaseGameCity();
    ReleaseGameCatalogues();
    if (ClockTimer != TimerManager::kNone)
        TheTimerManager.RemoveTimer(ClockTimer);
    if (TrafficTimer != TimerManager::kNone)
        TheTimerManager.RemoveTimer(TrafficTimer);
    if (FireworksTimer != TimerManager::kNone)
        TheTimerManager.RemoveTimer(FireworksTimer);
    ClockTimer = TrafficTimer = FireworksTimer = TimerManager::kNone;
    FireworksShow = FireworksEndDue = 0;
    ReleaseGameSprites();
    SafeRelease(MapUpperSurface);
    SafeDelete(TraceLabel);
    SafeDelete(CommandWords);
    ResetCyclePasses();
    PendingScroll = POINT{kNoScroll, kNoScroll};
    ZoneMarkFlag = 1;
    DebugLog("terminate MainApp\n");
}

void MainApp::OnIdle() {
    if (!MapReady) {
        if (tellingFailure_) {
            // The notice's own idle turns: it is shown over what the screen held before.
            if (BackBuffer && LowerMapSurface)
                BackBuffer->Blt(&ScreenClipRect, LowerMapSurface, &ScreenClipRect, DDBLT_WAIT, nullptr);
            childList.RedrawAll();
            TheCursor.Draw();
            PresentFrame(1);
            return;
        }
        // A city that could not be made or loaded: back to the title at once.
        Quit();
        return;
    }
    if (Active == 0) {
        WaitMessage();
        return;
    }
    UpdateFrame();
}

int MainApp::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP)
        Active = wParam ? 1 : 0;
    if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
        PrimarySurface->Restore();
    return 1;
}

void MainApp::UpdateFrame() {
    FrameDue = static_cast<uint32_t>(FrameGate(&LastStepTick));
    TheDUnitSign.Update();
    ++FrameCounter;
    const DWORD now = GetTickCount();
    if (now - frameRateStart_ > 1000) {
        FrameRate = static_cast<uint32_t>(FrameCounter * 1000.0 / (now - frameRateStart_));
        frameRateStart_ = now;
        FrameCounter = 0;
    }
    if (now - cycleRateStart_ > 5000) {
        CycleRate =
            static_cast<float>((cycle.CycleCount - cycleCountAtStart_) * 1000.0 / (now - cycleRateStart_));
        cycleRateStart_ = now;
        cycleCountAtStart_ = cycle.CycleCount;
    }
    if (DeveloperLevel != 0 && GameCommandPanel)
        GameCommandPanel->SetFrameRate(static_cast<int>(FrameRate));
    CommandProcessor();
    ActionProcessor();
    // A new rank is celebrated for 12 seconds.
    if (cycle.Update(GameSpeed == 0) > 0)
        StartFireworks(0.2f);
    LPDIRECTDRAWSURFACE map = ShowUpperMapLayer ? TheMapView.Upper() : TheMapView.Lower();
    if (BackBuffer && map)
        BackBuffer->Blt(&ScreenClipRect, map, &ScreenClipRect, DDBLT_WAIT, nullptr);
    UpdateUnit();
    TheMapView.ScreenToCell(MousePoint.x, MousePoint.y, &MouseCell);
    DrawToolPreview();
    HDC dc = nullptr;
    if (TraceLabel && TraceLabel->IsVisible() && BackBuffer && SUCCEEDED(BackBuffer->GetDC(&dc))) {
        DrawDebugInfo(*this, dc, static_cast<float>(FrameRate), CycleRate);
        BackBuffer->ReleaseDC(dc);
    }
    DrawCostText();
    TheParticlePool.Draw();
    childList.RedrawAll();
    TheCursor.Draw();
    RestoreCursor();
    ShowPanelsSteady();
    PresentFrame(1);
}

namespace {

// One step of every unit of a pool; a unit whose step answers 3 has ended and is deleted.
template <class Unit> void StepPool(Pool& pool) {
    std::vector<Unit*> done;
    for (void* p = pool.First(); p; p = pool.Next()) {
        auto* unit = static_cast<Unit*>(p);
        if (unit->Update() == 3)
            done.push_back(unit);
    }
    for (Unit* unit : done)
        delete unit;
}

// Cars do not hand themselves to the depth sorter as trains do: a car that stays after its step is
// told to the private traffic, which may retire one that left its area, and only then added. One
// that arrived starts the trip that follows from there before it goes.
void StepCars() {
    StepCarPool(
        [](CarDUnitClass* car) {
            if (TheTrafficGenerator.OnCarEvent(car, 0) == 1)
                TheDUnitSorter.Add(car, kCarSortMargin, kCarSortMargin);
        },
        [](CarDUnitClass* car) { TheTrafficGenerator.OnCarEvent(car, 3); });
}

} // namespace

void MainApp::UpdateUnit() {
    if (FrameDue == 1 && !MoversPaused) {
        TheDUnitSorter.Clear();
        StepCars();
        StepPool<TrainDUnitClass>(TrainDUnitPool);
        UpdateEffectUnits();
        EffectRect::Flush();
        TheParticlePool.Update();
    }
    TheDUnitSorter.Draw(1, -1, 0);
    TheDUnitSign.DrawAll(BackBuffer);
    StepAircraft(FrameDue == 1 && !MoversPaused);
}

int MainApp::OnTimer(WORD id, LPARAM) {
    // The show's one-shot timer is gone once it fired, modal window or not: were it ignored here the
    // show would never end.
    if (id == kFireworksTimerId) {
        FireworksTimer = TimerManager::kNone;
        FireworksEndDue = FireworksShow;
    }
    // Under a modal window the clock stands still.
    if (CurrentTopWindow != this)
        return 1;
    if (FireworksEndDue) {
        FireworksEndDue = 0;
        StopFireworks();
    }
    switch (id) {
    case kClockTimerId:
        ClockTick();
        break;
    case kTrafficTimerId:
        TrafficTick();
        break;
    default:
        break;
    }
    return 1;
}

void MainApp::ClockTick() {
    GameDate += GameSpeed;
    if (!FireworksShow)
        TheEventManager.Update();
}

void MainApp::TrafficTick() {
    TickTrafficSignals();
    // The lines stand through the changeover and the first second of a phase; cars set off on
    // every second tick of the signals.
    const int ticks = TrafficSignalTicks();
    if (ticks > 10) {
        TheTransPathManager.UpdateTrains();
        TheBusPathManager.UpdateBuses();
    }
    if (ticks % 2 == 0)
        GameTrafficTick();
}

int MainApp::SaveCity(int templateFlag) {
    char path[kNameSize + 16];
    std::snprintf(path, sizeof path, templateFlag ? "maps\\%s.map" : "SaveGame\\%s.zvs", CityName);
    // The name came from a file list or a typed word: it must name a file inside its folder.
    if (std::strlen(CityName) >= static_cast<size_t>(GameFile::kNameSize) || !host::IsSafeDataPath(path) ||
        !host::IsPlainFileName(CityName)) {
        DebugLog("SaveGame refused name: %s\n", CityName);
        return 0;
    }
    if (TheGameFile.SaveGame(CityName, templateFlag ? 1 : 0))
        return 1;
    TellSaveFailure(CityName, TheGameFile.LastSaveError());
    return 0;
}

int MainApp::SaveCityAs(const char* text) {
    char name[kSaveAsLength + 1];
    CopyBig5Name(name, sizeof name, text ? text : "");
    if (!name[0])
        return 0;
    // A typed name is a file of "SaveGame" and nothing else: no separator may take it elsewhere.
    if (!host::IsPlainFileName(name) || std::strlen(name) >= static_cast<size_t>(GameFile::kNameSize)) {
        DebugLog("SaveGame refused name: %s\n", name);
        return 0;
    }
    if (!TheGameFile.SaveGame(name, 0)) {
        TellSaveFailure(name, TheGameFile.LastSaveError());
        return 0;
    }
    std::snprintf(CityName, sizeof CityName, "%s", name);
    return 1;
}
