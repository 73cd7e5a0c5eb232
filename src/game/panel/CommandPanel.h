// The large panel at the bottom centre of the game screen through which the player picks what to
// build or do: six page buttons for the category chosen in the map toolbar, a list or a tool
// sub-panel, the pause and speed buttons, the pin box and the status strip. Every choice becomes a
// main command posted to the game screen; the statistics screens run modally from here. The panel
// slides down until only its status strip shows, and back.
#pragma once

#include "game/panel/PanelCatalogue.h"
#include "game/subpanels/SubPanelHost.h"
#include "ui/SurfaceWindow.h"

#include <cstdint>

class BitmapCheckBox;
class BitmapRadioButton;
class CaptionBitmapButton;
class EditBox;
class RadioGroup;
class SkinnedListBox;

class CommandPanel : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 11002;
    static constexpr uint16_t kNoCommand = 256;
    static constexpr uint16_t kListId = 21001;
    static constexpr uint16_t kEditId = 20072;
    static constexpr uint16_t kOkId = 20071;
    static constexpr uint16_t kPowerBoxId = 20081;
    static constexpr uint16_t kPauseId = 289;
    static constexpr uint16_t kResumeId = 290;
    static constexpr uint16_t kFirstSpeedId = 298;
    static constexpr int kSteps = 5;
    enum Slide : uint8_t { kShown = 1, kSlidingIn = 2, kDown = 3, kSlidingOut = 4 };

    // The rectangle is not used: the panel takes the size of its background picture, centred on
    // the bottom edge of the screen.
    CommandPanel(const RECT* rect, uint16_t id, Control* parent);
    ~CommandPanel() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void Refresh() override;
    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnMouseLeave() override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnNotify(WORD id, LPARAM value) override;

    // n 1 moves the panel off the screen by its status strip, 0 back; nothing when n is the last.
    void Collapse(int n);
    // Back to no command: the list, empty, in its tall rectangle.
    void Reset();
    // The six page buttons of a menu category 0..6.
    void ShowPage(int category);
    // The thirteen limits from the city level; a running tool that they change is cancelled and
    // its page shown again.
    void SetToolParams(const uint16_t* params);
    void EnablePageButtons(int category);
    const char* GetEditText() const;
    void SetFrameRate(int n);

    void ShowBuildingList(int group);
    void ShowRoadTools();
    void ShowBridgeList(int row);
    void ShowBusStopList();
    void ShowStationList(int kind);
    void ShowAirportList(int row);
    void ShowZoneTools();
    void ShowFloorTools();
    void ShowGroundTools();
    void ShowRemoveTools(uint32_t start);
    void ShowIndexStats();
    void ShowIndexMap();
    void ShowBudget();
    void ShowGrowthCurve();
    void ShowSavePage();
    void ShowDisasterTools();
    void ShowDrillTools();
    void ShowSettings();
    void FillSavedGames();
    // Kinds 1 and 2 show the list (tall or short), the others a sub-panel in its place.
    void ShowSubPanel(int kind, uint32_t value = 0);
    void ShowStatusTip(uint8_t field);
    // The catalogue entry's tooltip for the current command; it becomes the list's caption and,
    // with show 1, is shown at once.
    void ShowItemTip(int index, int show);
    // Message 1024 to the top window: wParam the panel's id, lParam command << 16 | argument.
    void Post(uint16_t command, uint32_t argument) const;

    uint8_t slide = kShown;
    int32_t stepsLeft = 0;
    int32_t stepSize = 0;
    int32_t collapsed = 0;
    uint32_t command = kNoCommand;
    int32_t category = 0;
    int32_t buildingGroup = -1;
    int32_t stationKind = -1;
    int32_t buildingRows[6] = {};
    int32_t stationRows[2] = {};
    int32_t bridgeRow = 0;
    int32_t airportRow = 0;
    uint32_t disasterChoice = 0;
    uint32_t drillChoice = 0;
    // The selected button of the public-building, transport, zoning and statistics pages.
    int32_t publicButton = 0;
    int32_t transportButton = 0;
    int32_t zoningButton = 0;
    int32_t statsButton = 0;
    uint16_t limits[PanelCatalogue::kLimits] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x041F, 0x01FF};
    uint8_t tipField = 255;
    char tipText[128] = {};
    char itemTip[256] = {};

    SubPanelHost host;
    RadioGroup* pageGroup = nullptr;
    BitmapRadioButton* pageButtons[6] = {};
    EditBox* edit = nullptr;
    CaptionBitmapButton* okButton = nullptr;
    SkinnedListBox* list = nullptr;
    BitmapCheckBox* powerBox = nullptr;
    RadioGroup* timeGroup = nullptr;
    BitmapRadioButton* resumeButton = nullptr;
    BitmapRadioButton* pauseButton = nullptr;
    RadioGroup* speedGroup = nullptr;
    BitmapRadioButton* speedButtons[4] = {};

private:
    void ListClick();
    void RunStatistics();
    // The number at the head of the selected row, or -1 when the list has no row.
    int SelectedNumber();
    // Fills the list from rows, sorted by name when asked, and selects `row` (kept within the rows).
    void FillList(const PanelCatalogue::Rows& rows, bool sort, int32_t row, int32_t offset);
    // Opens a tool that has no list: hides the edit line, sets the command, opens the sub-panel.
    bool OpenTool(uint32_t tool, int kind, uint32_t value = 0);
    void ShowEditLine(bool on);
    void PageButton(int i, uint16_t id, int column, unsigned tip, bool blank);
    void DeletePageButtons();
    LPDIRECTDRAWSURFACE back_ = nullptr;
    LPDIRECTDRAWSURFACE power_ = nullptr;
    LPDIRECTDRAWSURFACE pages_ = nullptr;
    LPDIRECTDRAWSURFACE playStop_ = nullptr;
    LPDIRECTDRAWSURFACE arrows_ = nullptr;
    LPDIRECTDRAWSURFACE ok_ = nullptr;
};

// The running city's command panel, or null.
extern CommandPanel* GameCommandPanel;
// 1 while the landmark or custom-building page is the one chosen.
extern uint32_t LandmarkPageFlag;
// The global rectangles of the list: the tall one and the one above the save page's edit line.
extern RECT CommandListRect;
extern RECT CommandSaveListRect;
