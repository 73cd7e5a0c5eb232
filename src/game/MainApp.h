// The screen of one running city: it makes or loads the city, runs it frame by frame (the map, the
// moving units, one slice of the city model, the windows and the cursor), keeps its clock and its
// speed, and empties everything it filled when it ends.
#pragma once

#include "game/GameSpeed.h"
#include "game/SimulationCycle.h"
#include "ui/AppWindow.h"
#include "ui/MessageBoxWindow.h"

#include <cstdint>

class BuildingType;
class KeywordList;
class StationTypeBase;
class UnitBaseClass;

// The map cell under the mouse, refreshed every frame; it may lie outside the map.
extern POINT MouseCell;
// 1 shows the upper map surface instead of the lower one.
extern uint32_t ShowUpperMapLayer;
// 1 freezes the moving units.
extern uint32_t MoversPaused;
// The traffic signals the cars read: 0 at the start, 1 and 2 alternate, 3 the changeover between.
// 1 and *last set to now when at least 40 ms passed since *last.
int FrameGate(float* last);

class MainApp : public AppWindow, public BoxPause {
public:
    static constexpr uint16_t kClockTimerId = 11101;
    static constexpr uint16_t kTrafficTimerId = 11102;
    static constexpr uint16_t kFireworksTimerId = 11103;
    static constexpr int kNameSize = 128;
    static constexpr int kSaveAsLength = 40;
    enum Mode : uint8_t { kBlank = 0, kFromPicture = 1, kFromTemplate = 2, kSavedCity = 3 };

    // The level word: low byte the funding level 1..3, high byte the game kind (1 normal game).
    MainApp(uint8_t mode = kBlank, uint16_t levelWord = 0, const char* name = nullptr);
    ~MainApp() override;

    int Run() override { return RunLoop(); }
    void Initialize() override;
    void Terminate() override;

    int OnKeyDown(WPARAM key, LPARAM) override;
    // Feeds the typed debug words; those whose effects exist so far run.
    int OnChar(WPARAM c, LPARAM) override;
    int OnTimer(WORD id, LPARAM) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnNotify(WORD, LPARAM) override { return 1; }
    int OnCommand(WORD id, LPARAM value) override;
    void OnIdle() override;

    // The player's tools (game/commands/): choosing one, the mouse on the map, the preview with its
    // cost each frame, and the build command the next frame carries out.
    static constexpr uint16_t kMenuCommandId = 11001;
    static constexpr uint16_t kMainCommandId = 11002;
    // Posted by the map view after a whole repaint.
    static constexpr uint16_t kViewMovedCommand = 21001;
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int, int, WPARAM) override { return 1; }
    int OnRButtonUp(int x, int y, WPARAM keys) override;
    void MenuCommand(uint32_t menu);
    // High 16 bits the command, low 16 bits its argument.
    void MainCommand(uint32_t value);
    void ChangeSelect();
    int IsPlacementTool(int state = -1) const;
    void DrawToolPreview();
    void DrawCostText();
    void CommandProcessor();
    // The new building unit, or none when the custom table or a pool is full.
    UnitBaseClass* CreateShellBuilding(int x, int y, int direction, BuildingType* inner);
    // The building editor on the reserved site under the cell, then the building it left.
    void EditReservedSite(int x, int y);
    // Result 2 replaces the object with the editor's building, 1 builds it on the empty site.
    void ModifyBuilding(uint32_t result, int x, int y, UnitBaseClass* object);
    POINT SiteOrigin{0, 0};
    // Asks the player for the name of a station, port or custom building (a node: its station).
    void CreateNamedObject(UnitBaseClass* object, int offerRestore);
    // Saves the city under a typed name, which then becomes the city's name; 1 written. A name that
    // would leave "SaveGame" is refused.
    int SaveCityAs(const char* text);
    static StationTypeBase* SelectedStationType();
    static StationTypeBase* SelectedAirportType();
    static StationTypeBase* SelectedStopType();
    static class Bridge* SelectedBridgeType();
    // The save page's name field, read by the save-as command; none until the command panel sets it.
    const char* SaveAsField = nullptr;

    // 1, 5, 15, 30 choose a speed (while paused only preselect it); 0 pauses; -1 resumes; 10000
    // restores what the last pause saved; any other value changes nothing.
    virtual void SetGameSpeed(int speed);
    void PauseForBox() override;
    void ResumeAfterBox() override;

    // Steps of Initialize, callable on their own.
    int CreateMap();
    void ResetNewGame();
    void UpdateFrame();
    void UpdateUnit();
    // The clock timer's second and the traffic timer's tenth.
    void ClockTick();
    void TrafficTick();
    // The notice that the city could not be made or loaded; it waits for the player.
    void TellLoadFailure();
    // F2: the city under its name in "SaveGame"; 1 written.
    int SaveCity();

    uint32_t Active = 1;
    uint16_t ClockTimer = 0xFFFF;
    uint16_t TrafficTimer = 0xFFFF;
    uint16_t FireworksTimer = 0xFFFF;
    char CityName[kNameSize] = {};
    uint8_t Mode = kBlank;
    float LastStepTick = 0.0f;
    uint32_t FrameDue = 1;
    uint32_t FireworksShow = 0;
    uint16_t StartLevel = 0;
    uint16_t GameKind = 0;
    KeywordList* CommandWords = nullptr;
    // 1 once the city was made or loaded; a game screen without one leaves at its first frame.
    uint32_t MapReady = 0;
    SimulationCycle cycle;
    uint32_t FrameRate = 0;
    float CycleRate = 0.0f;
    uint32_t FrameCounter = 0;

private:
    void ReleaseLineAction();
    void ReleaseAreaAction();
    void ReleaseObjectAction();
    void BuildBridge();
    DWORD frameRateStart_ = 0;
    DWORD cycleRateStart_ = 0;
    uint32_t cycleCountAtStart_ = 0;
    bool tellingFailure_ = false;
};

// The running game screen, or null.
extern MainApp* CurrentMainApp;
