// The screen of one running city: it makes or loads the city, runs it frame by frame (the map, the
// moving units, one slice of the city model, the windows and the cursor), keeps its clock and its
// speed, and empties everything it filled when it ends.
#pragma once

#include "game/GameSpeed.h"
#include "game/SimulationCycle.h"
#include "game/input/PanelAutoHide.h"
#include "platform/graphics/Cursor.h"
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

    // The keys of the game screen (game/input/GameKeys.cpp); a second parameter of exactly 1 turns
    // the building the other way with Space.
    int OnKeyDown(WPARAM key, LPARAM second) override;
    // Feeds the typed debug words and answers the listing characters '1' to '5'.
    int OnChar(WPARAM c, LPARAM) override;
    // The word's effect, by its id in CommandWords.
    void RunTypedWord(uint32_t id);
    // Mode 1 asks first and stays on No; any other mode leaves at once.
    void ExitGame(int mode);
    // Command 11012: notice 17 (no reserved site under the custom-building tool); other ids nothing.
    void ShowNotice(int id);
    static constexpr uint16_t kNoticeCommand = 11012;
    // Kind 1..8 the scroll arrow of that direction, 9 the current tool's cursor; the cursor shown
    // before is kept for RestoreCursor. With record 1 a macro being recorded gets the change.
    void SetCursor(uint16_t kind, int record);
    // The end of a frame: a cursor other than the tool's lasted this frame only.
    void RestoreCursor();
    // The shown panels keep the colours they are drawn in while rain or fireworks dim the map.
    void ShowPanelsSteady();
    // A recorded edge scroll played back.
    void ScrollCommand(uint16_t kind);
    // Scrolls by the screen edge under the mouse, unless a macro plays.
    void EdgeScroll();
    // The bottom panels' auto-hide, once a frame.
    void ActionProcessor();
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
    // An edge scroll recorded into a macro, by direction.
    static constexpr uint16_t kScrollCommand = 11031;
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
    // The selection panel: 1 brings it back when it is hidden or hiding; 0 sends it away unless the
    // panels are pinned.
    void ShowInfoPanel(int show);
    // The pin box went on or off: the bottom panels come or go together, with their sound.
    void TogglePanels();
    // The page of the cell under a query: the object standing there, the land, or the mark.
    void QueryCell(int x, int y);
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
    // F2: the city under its name in "SaveGame"; with the template flag the map template of that
    // name in "maps". 1 written; a name that would leave its folder is refused; a write that failed
    // is told to the player in a box that names the city and the cause, and the old file stays.
    int SaveCity(int templateFlag = 0);
    // The fireworks show (MainAppFireworks.cpp): the game paused and the palette dimmed while the
    // particles burst. Minutes above 0 need the fireworks option and end the show by a timer; 0 runs
    // until stopped. Nothing while a show runs or weather is on.
    void StartFireworks(float minutes);
    void StopFireworks();

    uint32_t Active = 1;
    uint16_t ClockTimer = 0xFFFF;
    uint16_t TrafficTimer = 0xFFFF;
    uint16_t FireworksTimer = 0xFFFF;
    char CityName[kNameSize] = {};
    uint8_t Mode = kBlank;
    float LastStepTick = 0.0f;
    uint32_t FrameDue = 1;
    uint32_t FireworksShow = 0;
    // The show's timer fired while a modal window was open: the show ends when the game screen is
    // on top again, after the window gave back its own pause.
    uint32_t FireworksEndDue = 0;
    // The speed the show's pause saved: a box opened during the show pauses again and saves 0 over it.
    uint32_t FireworksSpeed = 0;
    uint16_t StartLevel = 0;
    uint16_t GameKind = 0;
    KeywordList* CommandWords = nullptr;
    // 1 once the city was made or loaded; a game screen without one leaves at its first frame.
    uint32_t MapReady = 0;
    SimulationCycle cycle;
    uint16_t CursorKind = 9;
    CursorState SavedCursor;
    PanelAutoHide AutoHide;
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
