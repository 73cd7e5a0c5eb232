// The line editor: a full-screen screen on which the player adds and removes the city's rail,
// rapid-transit and bus lines, picks their stops on an overview map, sets their vehicle kind, count
// and carriages and sees what the changes cost. Every change acts on the lines themselves at once;
// the vehicles bought and sold are charged when the editor closes.
#pragma once

#include "editors/line/LineCounts.h"
#include "editors/line/VehicleKindIcons.h"
#include "ui/AppWindow.h"

#include <cstdint>
#include <string>

class BusPath;
class CheckBox;
class ImageMapButton;
class LineOverview;
class RadioButton;
class RadioGroup;
class ScrollList;
class SkinnedListBox;
class StationUnitClass;
class TextButton;
class TextLabel;
class TransPath;
class Track;
class BitmapButton;

class PathEditor : public AppWindow {
public:
    enum Id : uint16_t {
        kPanel = 9900,
        kList = 9901,
        kNew = 9904,
        kDelete = 9905,
        kRename = 9906,
        kBack = 9907,
        kEdit = 9908,
        kMap = 9909,
        kKinds = 9911,
        kNameDialog = 9912,
        kCost = 9913,
        kInsert = 9915,
        kLineLoad = 9916,
        kElevatedLoad = 9917,
        kCount = 9918,
        kCarriages = 9919,
        kCurrentLine = 9920,
        kRailList = 9921,
        kRapidList = 9922,
        kBusList = 9923,
        kNorth = 9925,
        kEast = 9928,
        kDataView = 9930,
        kLastDataView = 9937,
        kService = 9940,
        kLastService = 9946,
        kNoDemand = 9948,
        kLastDemand = 9952,
    };
    enum Flag : uint32_t { kRedraw = 1, kEditMode = 2, kViewChanged = 4 };
    enum Area : int { kDecrease = 0, kIncrease = 1, kMinimum = 2, kMaximum = 3 };

    PathEditor();
    ~PathEditor() override;

    void Initialize() override;
    void Terminate() override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    int OnChar(WPARAM code, LPARAM lParam) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdle() override;
    int OnNotify(WORD, LPARAM) override { return 1; }

    // 0 rail, 1 rapid transit, 2 bus.
    int GetListKind() const;
    int GetRowLine(int row) const;
    int GetKindIndex() const;
    void FillLineList(int row);
    void FillKindList();
    void RenameLine();
    int32_t ShowMonthlyCost();
    // The stop under the mouse becomes part of the edited line, as a click on the map does.
    void AddPendingStop();
    void AddOuterLine(int which);

    // One frame and its parts.
    void UpdateFrame();
    void RedrawMap();
    void DrawHover();
    void PickPlatform(StationUnitClass* station, int mx, int my);
    RECT GetTrackRect(const Track* t) const;
    void DrawRailLine();
    void DrawBusRoute();
    void DrawLegSegment(int fromX, int fromY, int toX, int toY);
    // The cell under the map point (x, y) of the screen; false off the map.
    bool CellAt(int x, int y, int* cx, int* cy) const;
    // The pending stop for the cell under the screen point, as the hover finds it.
    void HoverAt(int x, int y);

    // The controls; the panel owns them.
    Control* panel = nullptr;
    SkinnedListBox* list = nullptr;
    ScrollList* kinds = nullptr;
    TextButton* buttons[5] = {}; // new, delete, rename, back, edit
    CheckBox* insertBox = nullptr;
    CheckBox* overlayBoxes[3] = {}; // line load, elevated load, current line
    ImageMapButton* countButton = nullptr;
    ImageMapButton* carriageButton = nullptr;
    BitmapButton* outerButtons[4] = {};
    RadioGroup* listGroup = nullptr;
    RadioGroup* viewGroup = nullptr;
    RadioGroup* demandGroup = nullptr;
    RadioButton* listButtons[3] = {};
    RadioButton* viewButtons[17] = {}; // 0..7 data views, 10..16 services
    RadioButton* demandButtons[5] = {};
    LineOverview* overview = nullptr;
    TextLabel* costLabel = nullptr;

    BusPath* bus = nullptr;
    TransPath* rail = nullptr;
    StationUnitClass* pendingStation = nullptr;
    uint8_t pendingSlot = 0;
    uint32_t flags = 0;
    LineCounts counts;
    LPDIRECTDRAWSURFACE directionPictures[4] = {};
    std::string lastNotice; // the last notice this editor showed

private:
    TextButton* Button(uint16_t id) const { return buttons[id == kEdit ? 4 : id - kNew]; }
    void ShowNotice(const std::string& text);
    void HideCountButtons();
    void Erase(const Control* c);
    void LeaveEditMode();
    void EnterEditMode();
    void DeleteSelected();
    void PickKind(int row);
    void ChangeCount(int area);
    void ChangeCarriages(int area);
    void SetCountCaptions();
    void SelectedLine();
    std::string StopRow(int i) const;
    RECT PlaceRect(int x, int y, int w, int h) const;

    int32_t originX_ = 0, originY_ = 0;
    LPDIRECTDRAWSURFACE backdrop_ = nullptr;
    LPDIRECTDRAWSURFACE picture_ = nullptr;
    LPDIRECTDRAWSURFACE background_ = nullptr;
    VehicleKindIcons kindIcons_;
    int mouseX_ = 0, mouseY_ = 0;
};

// Set while the editor runs; the lines then report no surplus vehicles.
extern bool& LineEditorOpen;
