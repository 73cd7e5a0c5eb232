/*
 * Builds and runs the bottom panel: it turns clicks on buttons, list rows and sub-panels into
 * command numbers posted to the game screen. ShowPage rebuilds the six page buttons and checks the
 * remembered one, which reaches OnCommand like a click and opens that tool through one of the Show
 * functions. The field command names the running tool; it decides what a list click means, which
 * tip is built and whether a tool needs opening again. The Show functions set it before the list
 * is filled, and Reset returns it to 256. Refresh runs the slide animation and draws the panel,
 * while SetToolParams takes new limits and reopens a tool affected by them.
 */
#include "game/panel/CommandPanel.h"

#include "game/GameWorldSetup.h"
#include "game/Photos.h"
#include "game/commands/LineEditorCommand.h"
#include "game/panel/PanelStatus.h"
#include "game/stats/StatisticsCommand.h"
#include "game/subpanels/FinancePanel.h"
#include "game/subpanels/HistoryGraphPanel.h"
#include "game/subpanels/IndicatorChartPanel.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/network/Bridge.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/TransitStationType.h"
#include "ui/CommBox.h"
#include "ui/TopWindow.h"
#include "ui/controls/CaptionBitmapButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/units/StationTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

CommandPanel* GameCommandPanel = nullptr;
uint32_t LandmarkPageFlag = 0;
// Both rectangles stay empty until a panel has been constructed, because the constructor fills
// them from the layout table for the current screen size.
RECT CommandListRect{0, 0, 0, 0};
RECT CommandSaveListRect{0, 0, 0, 0};

namespace {

// DirectDraw does not lose system-memory surfaces on a mode change as it can lose video-memory
// ones, so these pictures need no restoring.
constexpr DWORD kPictureCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
constexpr int32_t kListRowHeight = 20;
constexpr int32_t kListRowLength = 40;
constexpr int32_t kEditLength = 40;
// The zone code the game screen uses for each button of the zoning sub-panel.
constexpr uint16_t kZoneCodes[10] = {0, 1, 2, 3, 9, 4, 5, 6, 7, 8};
// Indexed by the choice the sub-panel reports. Disasters and drills are both posted as command 304
// and the two tables share no value, so the argument alone tells them apart.
constexpr uint16_t kDisasterTypes[4] = {1, 4, 3, 5};
constexpr uint16_t kDrillTypes[3] = {6, 8, 7};

// Returns null when DirectDraw is not set up. The caller owns the surface; the destructor releases
// the six that the panel keeps.
LPDIRECTDRAWSURFACE LoadPicture(const char* name) {
    if (!InterfaceIFC)
        return nullptr;
    DDSURFACEDESC desc{};
    return InterfaceIFC->LoadSurface(name, &desc, DDSD_CKSRCBLT, kPictureCaps);
}

// Row 1 of the table serves 800x600 and row 0 the other screen size. The entry is not range
// checked.
int32_t Layout(int entry) {
    return ScreenLayoutTable[Is800x600() ? 1 : 0][entry];
}

} // namespace

// The host starts without a list because the list does not exist yet; it is handed over further
// down, once created. The pictures come first, since the panel and its buttons are all sized from
// them.
CommandPanel::CommandPanel(const RECT*, uint16_t panelId, Control* parentControl)
    : SurfaceWindow(0, 0, 0, 0, panelId, parentControl), host(this, nullptr) {
    back_ = LoadPicture("UIM202.bmp");
    power_ = LoadPicture("電源鈕.bmp");
    pages_ = LoadPicture("UIB203.bmp");
    playStop_ = LoadPicture("playstop.bmp");
    arrows_ = LoadPicture("arrow.bmp");
    ok_ = LoadPicture("按鈕ok2.bmp");
    int w = 0, h = 0;
    GetSurfaceSize(back_, &w, &h);
    // With a screen 800 wide and a picture 600 wide, the panel spans x 100 to 700.
    const RECT place{ScreenWidth / 2 - w / 2, ScreenHeight - h, ScreenWidth / 2 - w / 2 + w, ScreenHeight};
    SetRect(&place);
    SetLocked(1);
    CreateSurface();
    if (surface) {
        // Source colour keying on this surface treats pixel value 0 as transparent.
        DDCOLORKEY key{0, 0};
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    // The slide covers the panel's height less the strip that stays visible, in five equal steps.
    // The division drops a remainder, but both directions use the same step, so the panel returns
    // to exactly where it started.
    stepSize = (h - Layout(15) - Layout(31)) / kSteps;
    CommandListRect = RECT{Layout(22), Layout(23), Layout(24), Layout(25)};
    CommandSaveListRect = CommandListRect;
    CommandSaveListRect.bottom -= 34;

    pageGroup = new RadioGroup(this);
    // A reference to the global rectangle, so the rectangle must be filled before the controls
    // below are placed from it.
    const RECT& L = CommandListRect;
    edit =
        new EditBox(L.left + 10, L.bottom - 30, L.right - 80, L.bottom - 5, kEditId, "", this, kEditLength);
    edit->Hide();
    okButton = new CaptionBitmapButton(L.right - 70, L.bottom - 30, LoadStringBuf(1002, 1), ok_, nullptr,
                                       BitmapButton::kStacked, kOkId, this);
    okButton->Hide();
    list = new SkinnedListBox(L.left, L.top, L.right, L.bottom, kListRowHeight, kListRowLength, VScrollSkin,
                              VScrollStyle, kListId, this);
    host.list = list;
    int pw = 0, ph = 0;
    GetSurfaceSize(power_, &pw, &ph);
    powerBox = new BitmapCheckBox(w - pw - 8, 8, power_, nullptr, kPowerBoxId, this);
    powerBox->SetCaptionId(9);

    timeGroup = new RadioGroup(this);
    int sw = 0, sh = 0;
    GetSurfaceSize(playStop_, &sw, &sh);
    // The picture holds the two buttons side by side. Halving rounds down: for a width of 41 the
    // halves are 0 to 20 and 20 to 40, and the last column is not used.
    const RECT resumeSource{0, 0, sw / 2, sh}, pauseSource{sw / 2, 0, sw / 2 * 2, sh};
    resumeButton = new BitmapRadioButton(Layout(34) + 5, Layout(40), playStop_, &resumeSource, kResumeId,
                                         timeGroup, this);
    resumeButton->SetCaptionId(10);
    pauseButton = new BitmapRadioButton(Layout(34) + sw / 2 + 5, Layout(40), playStop_, &pauseSource,
                                        kPauseId, timeGroup, this);
    pauseButton->SetCaptionId(11);
    speedGroup = new RadioGroup(this);
    int aw = 0, ah = 0;
    GetSurfaceSize(arrows_, &aw, &ah);
    // Button i shows quarter i of the arrow picture and gets command 298 + i and tip 12 + i, so
    // the third has id 300 and tip 14. OnCommand posts the id unchanged, so the numbering must
    // stay in step with its cases.
    for (int i = 0; i < 4; ++i) {
        const RECT source{i * (aw / 4), 0, (i + 1) * (aw / 4), ah};
        speedButtons[i] = new BitmapRadioButton(Layout(34) + i * (aw / 4), Layout(40) + 12, arrows_, &source,
                                                static_cast<uint16_t>(kFirstSpeedId + i), speedGroup, this);
        speedButtons[i]->SetCaptionId(static_cast<UINT>(12 + i));
    }
    // The starting states are the game's own: nothing is posted for them.
    for (CheckBox* box : {static_cast<CheckBox*>(powerBox), static_cast<CheckBox*>(resumeButton),
                          static_cast<CheckBox*>(speedButtons[1])}) {
        // While quiet is set, checking a radio button sends no notification; it is cleared at once
        // so that the player's clicks are reported.
        if (auto* radio = dynamic_cast<RadioButton*>(box))
            radio->quiet = 1;
        box->SetChecked(1);
        if (auto* radio = dynamic_cast<RadioButton*>(box))
            radio->quiet = 0;
    }
    ResetAdviserTabState();
    // Needs the page picture, the radio group and the list, so it comes after all of them have
    // been created.
    ShowPage(0);
    Draw();
}

// The order matters. The host loses its list pointer before the list is deleted, and the page
// buttons go before pageGroup because DeletePageButtons still reads the group. The cursor's tip is
// cleared first, since it is set from text buffers inside this object.
CommandPanel::~CommandPanel() {
    TheCursor.SetTip(nullptr);
    host.list = nullptr;
    SafeDelete(host.current);
    DeletePageButtons();
    SafeDelete(pageGroup);
    SafeDelete(edit);
    SafeDelete(okButton);
    SafeDelete(list);
    SafeDelete(powerBox);
    SafeDelete(resumeButton);
    SafeDelete(pauseButton);
    for (BitmapRadioButton*& b : speedButtons)
        SafeDelete(b);
    SafeDelete(timeGroup);
    SafeDelete(speedGroup);
    SafeRelease(back_);
    SafeRelease(power_);
    SafeRelease(pages_);
    SafeRelease(playStop_);
    SafeRelease(arrows_);
    SafeRelease(ok_);
    SafeRelease(surface);
    if (GameCommandPanel == this)
        GameCommandPanel = nullptr;
}

// Only the low 16 bits of the argument are sent, beneath the command. Post(257, 3) sends
// 0x01010003, and an argument of -1 arrives as 65535.
void CommandPanel::Post(uint16_t cmd, uint32_t argument) const {
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, id,
                    static_cast<LPARAM>(static_cast<uint32_t>(cmd) << 16 | (argument & 0xFFFF)));
}

void CommandPanel::Show() {
    if (slide == kShown || slide == kSlidingIn)
        return;
    slide = kSlidingIn;
    SurfaceWindow::Show();
    Draw();
    // Turns the steps still to go in one direction into the steps to go in the other. From rest, 0
    // becomes 5. If Hide had made two of its five steps, 3 remain, and Show then needs 5 - 3 = 2
    // to come back up.
    stepsLeft = kSteps - stepsLeft;
}

void CommandPanel::Hide() {
    if (slide == kDown || slide == kSlidingOut)
        return;
    slide = kSlidingOut;
    stepsLeft = kSteps - stepsLeft;
}

// Moves by the height of the strip that a finished slide leaves visible, independently of the
// slide itself. Pass only 0 or 1: another changed value would move the panel up again, since just
// 1 means down.
void CommandPanel::Collapse(int n) {
    if (n == collapsed)
        return;
    collapsed = n;
    const int32_t strip = Layout(31) + Layout(15);
    Offset(0, n == 1 ? strip : -strip);
}

// The background covers the whole surface, so the child controls have to be redrawn after it.
void CommandPanel::Draw() {
    if (surface && back_)
        surface->BltFast(0, 0, back_, nullptr, DDBLTFAST_WAIT);
    // The figure sub-panels paint once a month; over a fresh background they paint now.
    if (command == 274 || command == 278 || command == 279) {
        if (auto* finance = dynamic_cast<FinancePanel*>(host.current))
            finance->month.last = -1;
        else if (host.current)
            host.current->Show();
    }
    childList.RedrawAll();
}

// Makes at most one slide step per call. A full slide takes six calls: five that move the panel
// and one that finds stepsLeft at 0 and settles the state.
void CommandPanel::Refresh() {
    if (slide == kSlidingIn) {
        if (stepsLeft > 0) {
            Offset(0, -stepSize);
            --stepsLeft;
        } else {
            slide = kShown;
        }
    } else if (slide == kSlidingOut) {
        if (stepsLeft > 0) {
            Offset(0, stepSize);
            --stepsLeft;
        } else {
            slide = kDown;
        }
    }
    // A live sub-panel is redrawn on each call, but only while the panel is fully up. The status
    // strip is drawn in any state, as it stays visible when the panel is down.
    if (slide == kShown && host.live && host.current)
        host.current->Draw();
    PanelStatus::DrawStatus(surface);
    Blit();
}

int CommandPanel::OnLButtonDown(int x, int y, WPARAM) {
    // Every click on the panel is its own: it never starts a drag and never reaches the map.
    return HitTest(x, y) ? 1 : 0;
}

int CommandPanel::OnMouseMove(int x, int y, WPARAM) {
    int32_t lx = x, ly = y;
    ScreenToLocal(&lx, &ly);
    ShowStatusTip(PanelStatus::FieldAt(lx, ly));
    return 1;
}

// Forgetting the field makes the tip appear again when the mouse returns to the same one;
// otherwise ShowStatusTip would see no change and do nothing.
int CommandPanel::OnMouseLeave() {
    tipField = PanelStatus::kNoField;
    TheCursor.SetTip(nullptr);
    return SurfaceWindow::OnMouseLeave();
}

// Called on each mouse move, so the text is built only when the field changes.
void CommandPanel::ShowStatusTip(uint8_t field) {
    if (field == tipField)
        return;
    tipField = field;
    if (field == PanelStatus::kNoField) {
        TheCursor.SetTip(nullptr);
        return;
    }
    PanelStatus::StatusTipText(field, tipText, sizeof tipText);
    TheCursor.SetTip(tipText);
}

void CommandPanel::SetFrameRate(int n) {
    DrawDigits3(10, 20, surface, n);
}

const char* CommandPanel::GetEditText() const {
    return edit ? edit->GetText() : "";
}

void CommandPanel::ShowEditLine(bool on) {
    if (!edit || !okButton)
        return;
    if (on) {
        edit->Show();
        okButton->Show();
    } else {
        edit->Hide();
        okButton->Hide();
    }
}

// Does nothing when no tool is open. The remembered rows and page buttons are kept, so a tool
// opened later comes back to its old selection.
void CommandPanel::Reset() {
    if (command == kNoCommand || !list)
        return;
    ShowEditLine(false);
    list->SetCaption(nullptr);
    command = kNoCommand;
    ShowSubPanel(SubPanelHost::kList);
    list->ResetContent();
    Draw();
}

void CommandPanel::ShowSubPanel(int kind, uint32_t value) {
    host.ShowSubPanel(kind, value);
    if (!list)
        return;
    if (kind == SubPanelHost::kList || kind == SubPanelHost::kShortList)
        list->Show();
    else
        list->Hide();
}

// Takes the catalogue number from the row's text, not from its position. Sorted lists put entries
// in a different order from the catalogue, so the row index would name the wrong entry.
int CommandPanel::SelectedNumber() {
    if (!list || list->GetCount() == 0 || list->selectedRow < 0 || list->selectedRow >= list->GetCount())
        return -1;
    return PanelCatalogue::RowNumber(list->GetString(list->selectedRow));
}

// The running tool is closed before the modal screens open. They return a change of mood, and 0
// means there is nothing to add.
void CommandPanel::RunStatistics() {
    Reset();
    const float mood = RunStatisticsScreens(this);
    if (mood != 0.0f)
        AddMood(mood);
}

void CommandPanel::ListClick() {
    if (!list)
        return;
    // A click on an empty list names no row: nothing to read, copy or post.
    if (list->GetCount() == 0)
        return;
    // Commands without a case of their own, such as the bus stops of 265, send the row index
    // itself. The cases below replace it with a catalogue number and remember the row for the next
    // time the list is opened.
    int argument = list->selectedRow;
    switch (command) {
    case 257:
        argument = SelectedNumber();
        if (publicButton >= 0 && publicButton < 6)
            buildingRows[publicButton] = list->selectedRow;
        break;
    case 263:
        argument = SelectedNumber();
        if (stationKind >= 0 && stationKind < 2)
            stationRows[stationKind] = list->selectedRow;
        break;
    case 264:
        argument = SelectedNumber();
        airportRow = list->selectedRow;
        break;
    case 266:
        argument = SelectedNumber();
        bridgeRow = list->selectedRow;
        break;
    case 291:
    case 292:
        // On the save pages a click only copies the name into the edit line and moves the focus
        // there. Nothing is posted until Enter or the OK button confirms it.
        if (edit) {
            edit->SetText(list->GetString(list->selectedRow));
            if (CurrentTopWindow)
                CurrentTopWindow->childList.SetFocus(edit);
        }
        return;
    default:
        break;
    }
    ShowItemTip(argument, 1);
    Post(static_cast<uint16_t>(command), static_cast<uint32_t>(argument));
}

int CommandPanel::OnNotify(WORD control, LPARAM) {
    if (control != kEditId)
        return 1;
    // Must come before Reset, which sets command to 256; after it the confirmed command would be
    // lost.
    Post(static_cast<uint16_t>(command), 0);
    Reset();
    return 1;
}

// Page buttons and the pause and speed buttons act only when value reports them checked, so the
// button that loses its check in the same click does nothing. Sub-panels pack their choice into
// the low word and, for some, a mode into the high word.
int CommandPanel::OnCommand(WORD control, LPARAM value) {
    const bool on = LOWORD(value) == 1;
    const uint32_t low = static_cast<uint32_t>(value) & 0xFFFF;
    const uint32_t high = static_cast<uint32_t>(value) >> 16;
    switch (control) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        if (on) {
            ShowBuildingList(control - 1);
            ShowItemTip(SelectedNumber(), 0);
            LandmarkPageFlag = control == 5 ? 1 : 0;
        }
        break;
    case 6:
        if (on) {
            // This button has no list. Reset sets command to 256, so the tip call below finds no
            // entry and clears the list's caption.
            Reset();
            publicButton = control - 1;
            Post(294, 0);
            ShowItemTip(0, 0);
            LandmarkPageFlag = 1;
        }
        break;
    case 17:
        if (on) {
            // The general transport command goes out before the tool posts its own, here and in
            // the cases below, so the game screen receives the specific choice last.
            Post(275, 0);
            ShowRoadTools();
        }
        break;
    case 18:
        if (on) {
            Post(275, 1);
            ShowBridgeList(bridgeRow);
            ShowItemTip(SelectedNumber(), 0);
        }
        break;
    case 19:
        if (on) {
            Post(275, 2);
            ShowBusStopList();
            ShowItemTip(SelectedNumber(), 0);
        }
        break;
    case 20:
    case 21:
        if (on) {
            // Both station kinds share argument 3. ShowStationList then opens the list for kind 0
            // or 1 and posts the chosen station's number.
            Post(275, 3);
            ShowStationList(control - 20);
            ShowItemTip(SelectedNumber(), 0);
        }
        break;
    case 22:
        if (on) {
            Post(275, 5);
            ShowAirportList(airportRow);
            ShowItemTip(SelectedNumber(), 0);
        }
        break;
    case 33:
        if (on) {
            Post(276, 1);
            ShowZoneTools();
        }
        break;
    case 34:
        if (on) {
            Post(276, 2);
            ShowFloorTools();
        }
        break;
    case 35:
        if (on) {
            Post(276, 0);
            ShowGroundTools();
        }
        break;
    case 49:
        if (on)
            Post(288, 49);
        break;
    case 50:
        if (on)
            ShowSavePage();
        // The game screen is told that no tool is active, while the panel itself holds 291. That
        // number is posted later, when the name is confirmed.
        Post(256, 0);
        ShowItemTip(0, 0);
        break;
    case 51:
        if (on) {
            Post(256, 0);
            SaveGalleryPhoto();
        }
        break;
    case 52:
        if (on)
            ShowDisasterTools();
        break;
    case 53:
        if (on)
            ShowDrillTools();
        break;
    case 54:
        if (on) {
            Post(256, 0);
            ShowSettings();
        }
        break;
    case 65:
        if (on)
            ShowIndexStats();
        break;
    case 66:
        if (on)
            ShowIndexMap();
        break;
    case 67:
        if (on)
            ShowBudget();
        break;
    case 68:
        if (on)
            ShowGrowthCurve();
        break;
    case 69:
        if (on)
            RunStatistics();
        break;
    case kLineEditorCommand:
        if (on) {
            Reset();
            RunLineEditor();
        }
        break;
    case kPauseId:
    case kResumeId:
        // The ids of the pause, resume and speed buttons are themselves the command numbers.
        if (on)
            Post(control, 0);
        break;
    case 298:
    case 299:
    case 300:
    case 301:
        if (on)
            Post(control, 0);
        break;
    case 20022:
        host.Remember(control, static_cast<uint32_t>(value));
        break;
    case 20031:
        // The full value is remembered, but only the low word is posted; the high word picks the
        // command. A value of 0x00020003 posts command 267 with argument 3.
        host.Remember(control, static_cast<uint32_t>(value));
        if (high == 1)
            Post(258, low);
        else if (high == 2)
            Post(267, low);
        break;
    case 20041:
        host.Remember(control, low);
        Post(260, low);
        break;
    case 20042:
        host.Remember(control, low);
        // Translates the button's position into a zone code: button 3 posts 3, button 4 posts 9
        // and button 5 posts 4. The check keeps the index inside the table.
        if (low < 10)
            Post(261, kZoneCodes[low]);
        break;
    case 20043:
        host.Remember(control, static_cast<uint32_t>(value));
        Post(259, low);
        break;
    case 20051:
        Post(272, low);
        break;
    case 20061:
        host.Remember(control, low);
        Post(273, low);
        break;
    case 20062:
        host.Remember(control, low);
        Post(274, low);
        break;
    case kOkId:
        if (value == CheckBox::kChangedCode) {
            Post(static_cast<uint16_t>(command), 0);
            Reset();
        }
        break;
    case kPowerBoxId:
        // Tip 9 belongs to the checked box and tip 8 to the unchecked one, matching the
        // constructor, which starts with a checked box and tip 9.
        if (powerBox)
            powerBox->SetCaptionId(powerBox->GetChecked() ? 9 : 8);
        Post(295, powerBox ? static_cast<uint32_t>(powerBox->GetChecked()) : 0);
        break;
    case 20091:
        host.Remember(control, low);
        // Choice 1 posts disaster type 4. The choice is remembered even when it lies outside the
        // table, but then nothing is posted.
        if (low < 4)
            Post(304, kDisasterTypes[low]);
        break;
    case 20092:
        host.Remember(control, low);
        if (low < 3)
            Post(304, kDrillTypes[low]);
        break;
    case kListId:
        if (value == ListBox::kSelectCode)
            ListClick();
        break;
    default:
        break;
    }
    return 1;
}

namespace {

// One page of buttons: the command id, the column in the page picture and the tip's string number
// for each place. Entries from count onward are zero and not used.
struct PageRow {
    uint16_t ids[6];
    int columns[6];
    unsigned tips[6];
    int count;
};
// Pages 0..6; page 0 (removal) and page 4 show only blank places.
constexpr PageRow kPages[7] = {
    {{}, {}, {}, 0},
    {{1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}, {24, 23, 22, 25, 26, 27}, 6},
    {{17, 18, 19, 20, 21, 22}, {6, 7, 8, 9, 10, 11}, {28, 29, 30, 31, 32, 33}, 6},
    {{33, 34, 35}, {12, 13, 14}, {35, 36, 34}, 3},
    {{}, {}, {}, 0},
    {{65, 66, 67, 68, 69, 70}, {22, 23, 24, 25, 26, 27}, {44, 43, 45, 46, 47, 83}, 6},
    {{49, 50, 51, 52, 53, 54}, {16, 17, 18, 19, 20, 21}, {37, 40, 84, 85, 86, 42}, 6},
};
// Column of the page picture used for places without a button; the real buttons use columns up to
// 27.
constexpr int kBlankColumn = 28;

} // namespace

// The group's selection is cleared before its button is deleted, so that the group does not keep a
// pointer to freed memory when the next page's buttons join it.
void CommandPanel::DeletePageButtons() {
    for (BitmapRadioButton*& b : pageButtons) {
        if (b && pageGroup && pageGroup->selected == b)
            pageGroup->selected = nullptr;
        SafeDelete(b);
    }
}

// Each column of the picture is one button wide and the full picture high, so column 3 starts at x
// = 3 * w. The six places share the height of the button area equally. Place i must already be
// empty, as the old pointer is overwritten.
void CommandPanel::PageButton(int i, uint16_t buttonId, int column, unsigned tip, bool blank) {
    const int32_t w = Layout(28) - Layout(26), h = (Layout(29) - Layout(27)) / 6;
    int pw = 0, ph = 0;
    GetSurfaceSize(pages_, &pw, &ph);
    const RECT source{column * w, 0, (column + 1) * w, ph};
    pageButtons[i] =
        new BitmapRadioButton(Layout(26), Layout(27) + i * h, pages_, &source, buttonId, pageGroup, this);
    if (blank)
        pageButtons[i]->SetEnabled(0);
    else
        pageButtons[i]->SetCaptionId(tip);
}

void CommandPanel::ShowPage(int page) {
    if (page < 0 || page > 6)
        return;
    DeletePageButtons();
    category = page;
    const PageRow& row = kPages[page];
    if (page == 0)
        Reset();
    for (int i = 0; i < row.count; ++i)
        PageButton(i, row.ids[i], row.columns[i], row.tips[i], false);
    // Runs once the real buttons exist and before a remembered one is checked, so that a tool
    // ruled out by the limits is not opened.
    EnablePageButtons(page);
    // Pages without the whole row of six fill the rest with blank, disabled places.
    if (page != 4)
        for (int i = row.count; i < 6; ++i)
            PageButton(i, 0, kBlankColumn, 0, true);
    // Stays -1 on pages that remember no button, so those open without starting a tool. On page 5,
    // RunStatistics does not change statsButton, so coming back reopens the last statistics
    // sub-panel and not the modal screens.
    int remembered = -1;
    switch (page) {
    case 1:
        remembered = publicButton;
        break;
    case 2:
        remembered = transportButton;
        break;
    case 3:
        remembered = zoningButton;
        break;
    case 5:
        remembered = statsButton;
        break;
    default:
        break;
    }
    // Checking the remembered button again opens its list or tool, as a click would.
    if (remembered >= 0 && remembered < row.count && pageButtons[remembered] &&
        pageButtons[remembered]->enabled)
        pageButtons[remembered]->SetChecked(1);
    Draw();
}

// Only ever disables. A button becomes usable again when ShowPage creates it anew under higher
// limits.
void CommandPanel::EnablePageButtons(int page) {
    int counts[6];
    PanelCatalogue::PageCounts(page, limits, counts);
    for (int i = 0; i < 6; ++i)
        if (pageButtons[i] && counts[i] == 0)
            pageButtons[i]->SetEnabled(0);
}

// The array must hold as many entries as limits, since that many bytes are copied without a check.
// With another tool or none running, the new limits are just stored and take effect when a page or
// list is next opened.
void CommandPanel::SetToolParams(const uint16_t* params) {
    if (!params)
        return;
    std::memcpy(limits, params, sizeof limits);
    host.wayEnable = limits[PanelCatalogue::kWayEnable];
    host.zoningEnable = limits[PanelCatalogue::kZoningEnable];
    int page = -1;
    switch (command) {
    case 257:
        // New limits can change which entries a list holds, so an old row might select a different
        // one; the selection starts again from the top.
        std::fill(std::begin(buildingRows), std::end(buildingRows), 0);
        stationRows[0] = 0;
        page = 1;
        break;
    case 258:
        host.wayChoice = 0;
        page = 2;
        break;
    case 263:
        stationRows[0] = stationRows[1] = 0;
        page = 2;
        break;
    case 264:
        airportRow = 0;
        page = 2;
        break;
    case 266:
        bridgeRow = 0;
        page = 2;
        break;
    case 265:
        page = 2;
        break;
    case 261:
        page = 3;
        break;
    default:
        return;
    }
    // Without this the Show functions would take the tool as already open and skip rebuilding it.
    // The group and kind below are cleared for the same reason.
    command = kNoCommand;
    // The cancelled tool's sub-panel goes; the page opens it again under the new limits.
    host.kind = 0;
    SafeDelete(host.current);
    host.live = 0;
    buildingGroup = stationKind = -1;
    ShowPage(page);
}

// A row outside the list selects the first one, not the nearest: row 5 of a three-row list becomes
// row 0. An empty list gets no selection, and SelectedNumber then returns -1.
void CommandPanel::FillList(const PanelCatalogue::Rows& rows, bool sort, int32_t row, int32_t offset) {
    if (!list)
        return;
    list->ResetContent();
    for (const std::string& r : rows)
        list->AddString(r.c_str(), 0);
    if (sort)
        list->SetString(4, 0);
    list->textOffset = offset;
    if (list->GetCount() > 0)
        list->SetCurSel(row >= 0 && row < list->GetCount() ? row : 0);
}

// Returns false when the tool is already running, leaving its sub-panel and selection as they are.
// On true, callers with a list still have to fill it.
bool CommandPanel::OpenTool(uint32_t tool, int kind, uint32_t value) {
    if (command == tool)
        return false;
    ShowEditLine(false);
    command = tool;
    ShowSubPanel(kind, value);
    return true;
}

// The group indexes buildingRows unchecked, so it must lie within 0 to 5. OpenTool does not fit
// here, because all groups share command 257 and switching between them has to refill the list.
void CommandPanel::ShowBuildingList(int group) {
    publicButton = group;
    if (command == 257 && buildingGroup == group)
        return;
    ShowEditLine(false);
    command = 257;
    buildingGroup = group;
    ShowSubPanel(SubPanelHost::kList);
    FillList(PanelCatalogue::BuildingRows(group, limits), true, buildingRows[group], 4);
    const int number = SelectedNumber();
    // An empty list names no building: the tool stays without a kind.
    if (number >= 0)
        Post(257, static_cast<uint32_t>(number));
    Draw();
}

void CommandPanel::ShowRoadTools() {
    transportButton = 0;
    if (OpenTool(258, SubPanelHost::kWays))
        Draw();
}

void CommandPanel::ShowBridgeList(int row) {
    transportButton = 1;
    if (OpenTool(266, SubPanelHost::kList)) {
        FillList(PanelCatalogue::BridgeRows(limits), true, row, 4);
        Draw();
    }
    // Posted even when the list was already open, so the game screen gets the selected bridge
    // again after the button's 275. An empty list posts nothing.
    const int number = SelectedNumber();
    if (number >= 0)
        Post(266, static_cast<uint32_t>(number));
}

void CommandPanel::ShowBusStopList() {
    transportButton = 2;
    if (OpenTool(265, SubPanelHost::kList)) {
        // Left unsorted because ListClick posts the row index for this command, so the order of
        // the rows carries the meaning. Opening selects row 0.
        FillList(PanelCatalogue::BusStopRows(limits), false, 0, 0);
        Draw();
    }
    Post(265, 0);
}

// Kinds 0 and 1 belong to page places 3 and 4. They share command 263, so stationKind is compared
// as well; otherwise switching kinds would leave the other kind's list on show.
void CommandPanel::ShowStationList(int kind) {
    transportButton = 3 + kind;
    if (command != 263 || stationKind != kind) {
        ShowEditLine(false);
        command = 263;
        stationKind = kind;
        ShowSubPanel(SubPanelHost::kList);
        FillList(PanelCatalogue::StationRows(kind, limits), true, stationRows[kind & 1], 4);
        Draw();
    }
    const int number = SelectedNumber();
    if (number >= 0)
        Post(263, static_cast<uint32_t>(number));
}

void CommandPanel::ShowAirportList(int row) {
    transportButton = 5;
    if (OpenTool(264, SubPanelHost::kList)) {
        FillList(PanelCatalogue::AirportRows(limits), true, row, 4);
        Draw();
    }
    const int number = SelectedNumber();
    if (number >= 0)
        Post(264, static_cast<uint32_t>(number));
}

// Posts no zone itself. The sub-panel reports the player's choice as 20042, and OnCommand turns
// that into command 261.
void CommandPanel::ShowZoneTools() {
    zoningButton = 0;
    if (OpenTool(261, SubPanelHost::kZoning))
        Draw();
}

void CommandPanel::ShowFloorTools() {
    zoningButton = 1;
    if (OpenTool(259, SubPanelHost::kLayers))
        Draw();
}

void CommandPanel::ShowGroundTools() {
    zoningButton = 2;
    if (OpenTool(260, SubPanelHost::kTerrain))
        Draw();
}

// The start value only counts when the tool is being opened; it is ignored while 272 is already
// running. No page button is remembered, as page 0 has none.
void CommandPanel::ShowRemoveTools(uint32_t start) {
    if (OpenTool(272, SubPanelHost::kDemolition, start))
        Draw();
}

void CommandPanel::ShowIndexStats() {
    statsButton = 0;
    if (OpenTool(274, SubPanelHost::kIndicators))
        Draw();
}

void CommandPanel::ShowIndexMap() {
    statsButton = 1;
    if (OpenTool(273, SubPanelHost::kDataView))
        Draw();
}

void CommandPanel::ShowBudget() {
    statsButton = 2;
    if (OpenTool(278, SubPanelHost::kFinance))
        Draw();
}

void CommandPanel::ShowGrowthCurve() {
    statsButton = 3;
    if (OpenTool(279, SubPanelHost::kHistoryGraph))
        Draw();
}

void CommandPanel::ShowDisasterTools() {
    if (OpenTool(305, SubPanelHost::kDisasters))
        Draw();
}

void CommandPanel::ShowDrillTools() {
    if (OpenTool(306, SubPanelHost::kDrills))
        Draw();
}

void CommandPanel::ShowSettings() {
    if (OpenTool(293, SubPanelHost::kOptions))
        Draw();
}

void CommandPanel::ShowSavePage() {
    if (command == 291)
        return;
    // Set directly and not through OpenTool, which would hide the edit line this page needs.
    command = 291;
    ShowSubPanel(SubPanelHost::kShortList);
    // An earlier tool may have left an offset of 4, which suits rows that begin with a number;
    // file names are shown from their first character.
    if (list)
        list->textOffset = 0;
    FillSavedGames();
    ShowEditLine(true);
    Draw();
}

// Lists the .zvs files in SaveGame, relative to the current directory. When the folder is absent
// or holds no match, the list stays empty.
void CommandPanel::FillSavedGames() {
    if (!list)
        return;
    list->ResetContent();
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s\\*.zvs", "SaveGame");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            char name[sizeof found.cFileName];
            std::snprintf(name, sizeof name, "%s", found.cFileName);
            // The name ends at its first dot, so the list shows "city" for city.zvs.
            if (char* dot = std::strchr(name, '.'))
                *dot = '\0';
            list->AddString(name, 1);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    list->SetString(0, 0);
    // Selects the save whose name stands in the edit line. Without a match the selection is
    // cleared, so no row looks chosen.
    const int32_t row = list->FindString(GetEditText());
    if (row >= 0)
        list->SetCurSel(row);
    else
        list->ClearSelection();
}

namespace {

// Catalogue prices count in units of ten thousand: a value of 25 is formatted as 250000, followed
// by the unit name.
std::string Money(int value) {
    int32_t step = 2;
    std::string s = NumberFormat::FormatMoney(static_cast<float>(value) * 10000.0f, &step, 0);
    return s + NumberFormat::GetUnitName(2);
}

// Into a buffer of its own: the tip's format stands in the shared one while both are read.
std::string GradeName(int grade) {
    char text[StringBufferSize] = {};
    const char* s = LoadStringBuf(static_cast<UINT>(3040 + (grade >= 0 && grade <= 3 ? grade : 0)), text);
    return s ? s : "";
}

const char* Format(UINT number) {
    const char* s = LoadStringBuf(number, 1);
    return s ? s : "";
}

// Gives null for an index outside the catalogue. This lets ShowItemTip take the -1 that
// SelectedNumber returns for an empty list and simply build no tip.
template <class T> T* At(const std::vector<T*>& v, int index) {
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<size_t>(index)] : nullptr;
}

} // namespace

// What index refers to depends on the current command, so command must be set before the call. The
// tip stays empty for tools without catalogue entries, for a bad index and for a station without a
// building type.
void CommandPanel::ShowItemTip(int index, int show) {
    itemTip[0] = '\0';
    const BuildingType* type = nullptr;
    switch (command) {
    case 257:
        if ((type = At(GameBuildings.types, index))) {
            const BuildingInfo& info = type->info;
            std::snprintf(itemTip, sizeof itemTip, Format(2024), GradeName(info.grade).c_str(),
                          GetBuildingServiceRadius(info.category, info.grade) * 20, Money(info.cost).c_str(),
                          Money(info.upkeep).c_str());
        }
        break;
    case 263:
    case 264: {
        const StationTypeBase* station =
            command == 263 ? static_cast<const StationTypeBase*>(At(GameStations.stations, index))
                           : static_cast<const StationTypeBase*>(At(GameStations.airports, index));
        if (station && (type = station->GetBuildingType()))
            std::snprintf(itemTip, sizeof itemTip, Format(command == 263 ? 2025 : 2026),
                          GradeName(type->info.grade).c_str(), Money(type->info.cost).c_str(),
                          Money(type->info.upkeep).c_str());
        break;
    }
    case 266:
        if (const Bridge* bridge = At(BridgeTypes, index))
            std::snprintf(itemTip, sizeof itemTip, Format(2027), GradeName(bridge->extraByte).c_str(),
                          bridge->deckHeight, bridge->width, Money(bridge->prices[0]).c_str(),
                          Money(bridge->prices[1]).c_str());
        break;
    default:
        break;
    }
    if (!list)
        return;
    // Without a tip only the list's caption is cleared; the cursor's tip is left as it was.
    if (!itemTip[0]) {
        list->SetCaption(nullptr);
        return;
    }
    list->SetCaption(itemTip);
    if (show == 1)
        TheCursor.SetTip(itemTip);
}
