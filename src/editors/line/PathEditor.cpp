/*
 * Runs the line editor's screen. Initialize builds the controls on one panel and restores the
 * remembered view, OnCommand turns control messages into changes of the selected line, and
 * Terminate books the visit, stores the view and frees the controls. The selected line is held in
 * bus or rail, and setting one clears the other; kEditMode decides whether the list shows lines or
 * the stops of that line. Changes reach the real lines at once, while the counts object collects
 * the vehicle differences that are charged on closing. Handlers leave drawing requests in flags,
 * and OnIdle runs UpdateFrame.
 */
#include "editors/line/PathEditor.h"

#include "editors/line/LineJoin.h"
#include "editors/line/LineOverview.h"
#include "editors/line/VehicleKindIcons.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/WinProc.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "ui/CommBox.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ImageMapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollList.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"
#include "world/units/StationUnitClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Null until the program fills them in, so each one is tested before it is called.
LineEditorSeams TheLineEditorSeams = {nullptr, nullptr, nullptr};
// A reference and not a second flag: what Initialize and Terminate store here is what readers of
// BusEditorOpen see.
bool& LineEditorOpen = BusEditorOpen;

namespace {

// The push buttons' commands act only when they carry this value; other notifications from the
// same buttons are ignored.
constexpr LPARAM kPressed = 10003;
// Used both for the lists' row length and for the buffers the rows are formatted in, so the two
// stay in step.
constexpr int kRowLength = 96;
// The naming dialog is told it may fill this many bytes, so the name fields of both line types
// must be at least this large.
constexpr int kNameSize = 31;
constexpr UINT kPlatformRow = 1025;
constexpr UINT kOuterRows = 1225;
constexpr UINT kDuplicateName = 2102;
constexpr UINT kUseAnyway = 2103;
// The overview map's place from the origin of the editor's picture.
constexpr RECT kMapRect{279, 20, 779, 520};
// The four areas of the count buttons over the number picture, which reads [max][+] n [-][min] since
// the button draws its "+" left and its "-" right of the number. The whole button is area 0, so the
// number and the "-" decrease.
constexpr int32_t kCountAreas[16] = {0, 0, 110, 18, 14, 0, 36, 18, 96, 0, 110, 18, 0, 0, 14, 18};
constexpr int kCountWidth = 110;
// The left column: list kinds, the stop list, its buttons, the vehicle kinds, the counts, the cost.
constexpr int kColumnLeft = 16;
constexpr int kColumnRight = 262;
// The radio rows run under the whole picture, 100 pixels apart, wrapping to the next row past 740.
constexpr int kRadioLeft = 40;
constexpr int kRadioTop = 542;
constexpr int kRadioStep = 100;
constexpr int kRadioWrap = 740;
constexpr int kRadioWidth = 58;
constexpr int kRowHeight = 20;
constexpr const char* kDirectionPictures[4] = {"ndir.bmp", "wdir.bmp", "sdir.bmp", "edir.bmp"};
// In button order: the first four buttons take the ids from kNew upwards and the fifth takes
// kEdit. The last two numbers are therefore out of sequence, and reordering one table means
// reordering the tips as well.
constexpr UINT kButtonTexts[5] = {1201, 1202, 1203, 1205, 1204};
constexpr UINT kButtonTips[5] = {58, 59, 60, 62, 61};
constexpr UINT kOverlayTexts[3] = {1207, 1208, 1209};
constexpr UINT kOverlayTips[3] = {63, 64, 65};
constexpr uint16_t kOverlayIds[3] = {PathEditor::kLineLoad, PathEditor::kElevatedLoad,
                                     PathEditor::kCurrentLine};
// Entries 0 to 7 are the data views and 10 to 16 the services. A zero makes no button, so
// viewButtons has null entries that each loop over it must skip.
constexpr UINT kViewTexts[17] = {3008, 3010, 3011, 3013, 3014, 3015, 3016, 3017, 0,
                                 0,    1213, 1214, 1215, 1216, 1217, 1218, 1219};
constexpr UINT kDemandTips[5] = {323, 324, 325, 326, 327};

// The caller owns the surface; Terminate releases those kept in members. Without a DirectDraw
// interface the answer is null, and the panel is then built without that picture.
LPDIRECTDRAWSURFACE LoadPicture(const char* name) {
    if (!InterfaceIFC)
        return nullptr;
    DDSURFACEDESC desc{};
    return InterfaceIFC->LoadSurface(name, &desc, DDSD_CKSRCBLT,
                                     DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
}

const char* Text(UINT number) {
    const char* s = LoadStringBuf(number, 1);
    return s ? s : "";
}

} // namespace

PathEditor::PathEditor() {
    DebugLog("new PathEditor...");
    SubScreenActive = 1;
    DebugLog("OK\n");
}

PathEditor::~PathEditor() {
    // Terminate normally released everything already.
    if (panel)
        Terminate();
}

// Turns a place in the editor's picture into screen coordinates. With the origin at 112, 84, the
// place 16, 304 of size 46 x 22 becomes 128, 388 to 174, 410.
RECT PathEditor::PlaceRect(int x, int y, int w, int h) const {
    return RECT{originX_ + x, originY_ + y, originX_ + x + w, originY_ + y + h};
}

// The order matters: the panel comes first because the controls are its children, then the copy of
// its bare background, then the controls, and last the remembered settings, whose commands already
// use those controls.
void PathEditor::Initialize() {
    DebugLog("Initialize PathEditor...");
    surface = BackBuffer;
    const RECT whole{0, 0, ScreenWidth, ScreenHeight};
    SetRect(&whole);
    if (InterfacePictures[CursorNormalPicture])
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    for (int i = 0; i < 4; ++i)
        directionPictures[i] = LoadPicture(kDirectionPictures[i]);

    // The panel covers the screen; on the large screen the picture stands in its middle.
    const bool large = ScreenWidth >= 1024;
    // Half of what 1024 x 768 leaves around 800 x 600: 224 / 2 = 112 and 168 / 2 = 84.
    originX_ = large ? 112 : 0;
    originY_ = large ? 84 : 0;
    auto* p = new SurfaceWindow(0, 0, ScreenWidth, ScreenHeight, kPanel, this);
    p->CreateSurface();
    if (p->surface) {
        // Painted from back to front: the plain fill, the backdrop stretched over the whole panel,
        // then the editor's picture at its origin. A picture that fails to load leaves the layer
        // beneath it visible.
        FillSurface(p->surface, nullptr, 0);
        if (large && (backdrop_ = LoadPicture("底圖.bmp")))
            p->surface->Blt(nullptr, backdrop_, nullptr, DDBLT_WAIT, nullptr);
        if ((picture_ = LoadPicture("路線編輯器.bmp"))) {
            int pw = 0, ph = 0;
            GetSurfaceSize(picture_, &pw, &ph);
            RECT dest{originX_, originY_, originX_ + pw, originY_ + ph};
            p->surface->Blt(&dest, picture_, nullptr, DDBLT_WAIT, nullptr);
        }
    }
    p->SetLocked(1);
    panel = p;
    // What stands under the controls, to put back where one is hidden or redrawn with less.
    int pw = 0, ph = 0;
    GetSurfaceSize(p->surface, &pw, &ph);
    // The copy must be taken before any control draws on the panel, otherwise Erase would put old
    // control pixels back.
    if (p->surface && (background_ = CreateOffscreenSurface(pw, ph, 0, DDSCAPS_SYSTEMMEMORY)))
        background_->Blt(nullptr, p->surface, nullptr, DDBLT_WAIT, nullptr);
    // The global now points into this object, so Terminate has to clear it before the editor is
    // destroyed.
    ScrollListKinds = &kindIcons_;

    list = new SkinnedListBox(originX_ + kColumnLeft, originY_ + 42, originX_ + kColumnRight, originY_ + 298,
                              kRowHeight, kRowLength, VScrollSkin, VScrollStyle, kList, panel);
    kinds = new ScrollList(originX_ + kColumnLeft, originY_ + 332, originX_ + kColumnRight, originY_ + 430,
                           32, kRowLength, VScrollSkin, VScrollStyle, kKinds, panel);
    for (int i = 0; i < 5; ++i) {
        const RECT r = PlaceRect(kColumnLeft + 50 * i, 304, 46, 22);
        const uint16_t id = static_cast<uint16_t>(i == 4 ? int{kEdit} : kNew + i);
        buttons[i] = new TextButton(&r, Text(kButtonTexts[i]), id, panel);
        buttons[i]->SetCaptionId(kButtonTips[i]);
    }
    {
        const RECT r = PlaceRect(kColumnLeft, 20, 60, 18);
        insertBox = new TextCheckBox(&r, Text(1206), kInsert, panel, 1);
        insertBox->SetCaptionId(57);
    }
    // The overlay boxes stand above the map, right of the north outer-line button.
    static constexpr int kOverlayPlace[3][2] = {{570, 56}, {630, 70}, {704, 86}};
    for (int i = 0; i < 3; ++i) {
        const RECT r = PlaceRect(kOverlayPlace[i][0], 1, kOverlayPlace[i][1], 18);
        overlayBoxes[i] = new TextCheckBox(&r, Text(kOverlayTexts[i]), kOverlayIds[i], panel, 1);
        overlayBoxes[i]->SetCaptionId(kOverlayTips[i]);
    }
    countButton = new ImageMapButton(originX_ + kColumnLeft, originY_ + 436, NumButtonSurface, kCountAreas, 4,
                                     0, kCount, panel);
    countButton->SetCaptionId(70);
    carriageButton = new ImageMapButton(originX_ + kColumnRight - kCountWidth, originY_ + 436,
                                        NumButtonSurface, kCountAreas, 4, 0, kCarriages, panel);
    carriageButton->SetCaptionId(71);
    // The outer-line buttons stand at the map's four edges.
    const int nx = kMapRect.left + (kMapRect.right - kMapRect.left) / 2 - 20;
    const int wy = kMapRect.top + (kMapRect.bottom - kMapRect.top) / 2 - 19;
    // North, west, south, east: the pictures, the ids from kNorth and the slots from kEdgeSlot use
    // the same order. With the map at 279 to 779 across and 20 to 520 down, nx is 509 and wy is
    // 251, which centres a button 40 wide or 38 high on its edge.
    const POINT outer[4] = {{nx, kMapRect.top - 15},
                            {kMapRect.left - 15, wy},
                            {nx, kMapRect.bottom + 2},
                            {kMapRect.right + 2, wy}};
    for (int i = 0; i < 4; ++i) {
        const bool across = i == 0 || i == 2;
        const RECT source{0, 0, across ? 40 : 13, across ? 13 : 38};
        outerButtons[i] =
            new BitmapButton(originX_ + outer[i].x, originY_ + outer[i].y, directionPictures[i], &source,
                             BitmapButton::kStacked, static_cast<uint16_t>(kNorth + i), panel);
        outerButtons[i]->SetCaptionId(66 + static_cast<UINT>(i));
    }
    listGroup = new RadioGroup(panel);
    viewGroup = new RadioGroup(panel);
    demandGroup = new RadioGroup(panel);
    for (int i = 0; i < 3; ++i) {
        const RECT r = PlaceRect(kColumnLeft + 80 * i, 1, 76, 18);
        listButtons[i] = new TextRadioButton(&r, Text(1210 + static_cast<UINT>(i)),
                                             static_cast<uint16_t>(kRailList + i), listGroup, panel, 1);
        listButtons[i]->SetCaptionId(1210 + static_cast<UINT>(i));
    }
    int rx = kRadioLeft, ry = kRadioTop;
    // Wraps before placing, so a row holds eight buttons, at 40 to 740, and the ninth would stand
    // at 840 and moves down. The eight data views fill the row at 542, the seven services the row
    // at 562, and the demand buttons then start a new row at 582.
    auto next = [&](int& x, int& y) {
        if (x > kRadioWrap) {
            x = kRadioLeft;
            y += kRowHeight;
        }
        const RECT r = PlaceRect(x, y, kRadioWidth, 18);
        x += kRadioStep;
        return r;
    };
    for (int i = 0; i < 17; ++i) {
        if (!kViewTexts[i])
            continue;
        const RECT r = next(rx, ry);
        const uint16_t id = static_cast<uint16_t>(i < 8 ? kDataView + i : kService + (i - 10));
        viewButtons[i] = new TextRadioButton(&r, Text(kViewTexts[i]), id, viewGroup, panel, 1);
        viewButtons[i]->SetCaptionId(kViewTexts[i]);
    }
    rx = kRadioLeft;
    ry += kRowHeight;
    for (int i = 0; i < 5; ++i) {
        const RECT r = next(rx, ry);
        demandButtons[i] = new TextRadioButton(&r, Text(1220 + static_cast<UINT>(i)),
                                               static_cast<uint16_t>(kNoDemand + i), demandGroup, panel, 1);
        demandButtons[i]->SetCaptionId(kDemandTips[i]);
    }
    if (TheLineEditorSeams.newOverview) {
        const RECT drawing = PlaceRect(kMapRect.left, kMapRect.top, kMapRect.right - kMapRect.left,
                                       kMapRect.bottom - kMapRect.top);
        overview = TheLineEditorSeams.newOverview(static_cast<SurfaceWindow*>(panel)->surface, &drawing, kMap,
                                                  panel);
    }
    {
        const RECT r = PlaceRect(kColumnLeft, 460, kColumnRight - kColumnLeft, 78);
        costLabel = new TextLabel(r.left, r.top, r.right, r.bottom, kCost, panel);
    }

    // Every control that OnCommand works on must exist by now: checking a list button, for
    // example, can run LeaveEditMode and FillLineList, which use the count buttons, the insert box
    // and the outer-line buttons. A negative level means that no map view has been remembered.
    const LineEditorView& v = TheLineEditorView;
    if (overview && v.level >= 0)
        overview->SetView(v.level, v.left, v.top);
    for (int i = 0; i < 3; ++i)
        overlayBoxes[i]->SetChecked(v.overlays[i]);
    if (v.dataView >= 0 && v.dataView < 17 && viewButtons[v.dataView])
        viewButtons[v.dataView]->SetChecked(1);
    if (v.demand >= 0 && v.demand < 5)
        demandButtons[v.demand]->SetChecked(1);
    if (v.list >= 0 && v.list < 3)
        listButtons[v.list]->SetChecked(1);
    // Checking the remembered boxes sent their commands; the state starts here.
    flags = 0;
    kinds->ResetContent();
    HideCountButtons();
    TheTransPathManager.ResetTrainCounts();
    TheBusPathManager.ResetBusCounts();
    FillLineList(0);
    pendingStation = nullptr;
    pendingSlot = 0;
    flags |= kRedraw;
    if (TraceLabel)
        TraceLabel->SetStyle(static_cast<uint32_t>(UiColorTable[4]), 0, 0, 0);
    LineEditorOpen = true;
    // Until this call the tallies have no entries, and AddBuses and AddCarriages would drop a
    // change without a sign.
    counts.Allocate();
    ShowMonthlyCost();
    DebugLog("OK\n");
}

// Charges the visit, then reads the view from the controls while they still exist, and only then
// deletes them. The panel goes after its children, and its null pointer makes a second call, such
// as the destructor's, do nothing.
void PathEditor::Terminate() {
    if (!panel)
        return;
    const int32_t b = counts.Balance();
    LineCounts::Book(b);
    if (TraceLabel)
        TraceLabel->SetStyle(static_cast<uint32_t>(UiColorTable[15]), 0, 0, 0);
    LineEditorView& v = TheLineEditorView;
    if (overview)
        overview->GetView(&v.level, &v.left, &v.top);
    for (int i = 0; i < 3; ++i)
        v.overlays[i] = overlayBoxes[i]->GetChecked();
    // Null entries are the gaps in kViewTexts. If no button is checked, the earlier remembered
    // view stays.
    for (int i = 0; i < 17; ++i)
        if (viewButtons[i] && viewButtons[i]->GetChecked())
            v.dataView = i;
    for (int i = 0; i < 5; ++i)
        if (demandButtons[i]->GetChecked())
            v.demand = i;
    v.list = GetListKind();

    // The map draws into the panel's surface, so it has to go before that surface is released.
    SafeDelete(overview);
    SafeDelete(costLabel);
    for (RadioButton*& b2 : listButtons)
        SafeDelete(b2);
    for (RadioButton*& b2 : viewButtons)
        SafeDelete(b2);
    for (RadioButton*& b2 : demandButtons)
        SafeDelete(b2);
    // The buttons were built with a pointer to their group, so each group outlives its buttons.
    SafeDelete(listGroup);
    SafeDelete(viewGroup);
    SafeDelete(demandGroup);
    for (BitmapButton*& b2 : outerButtons)
        SafeDelete(b2);
    SafeDelete(countButton);
    SafeDelete(carriageButton);
    for (CheckBox*& c : overlayBoxes)
        SafeDelete(c);
    SafeDelete(insertBox);
    for (TextButton*& t : buttons)
        SafeDelete(t);
    SafeDelete(kinds);
    SafeDelete(list);
    if (auto* p = static_cast<SurfaceWindow*>(panel)) {
        SafeRelease(p->surface);
        delete p;
        panel = nullptr;
    }
    // The outer-line buttons were built on these surfaces and are already deleted here.
    for (LPDIRECTDRAWSURFACE& s : directionPictures)
        SafeRelease(s);
    SafeRelease(backdrop_);
    SafeRelease(background_);
    // Cleared only if it still points to this editor's icons, so a setting made by someone else
    // survives.
    if (ScrollListKinds == &kindIcons_)
        ScrollListKinds = nullptr;
    SafeRelease(picture_);
    counts.Release();
    // A tooltip of the editor's controls must not stay on the game screen.
    TheCursor.SetTip(nullptr);
    LineEditorOpen = false;
    // Borrowed from BackBuffer in Initialize, so it is forgotten and not released.
    surface = nullptr;
    if (TheLineEditorSeams.restoreGameCursor)
        TheLineEditorSeams.restoreGameCursor();
}

// The number is 2 for buses; 0 and 1 are also the trainType values compared with the train kinds.
// With no button checked the answer is 0.
int PathEditor::GetListKind() const {
    for (int i = 0; i < 3; ++i)
        if (listButtons[i] && listButtons[i]->GetChecked())
            return i;
    return 0;
}

// Reads the line number from the start of the row's text, so \"012 ...\" gives 12. The row's
// position would not do, because FillLineList leaves some lines out. This works only while the
// list shows lines, since stop rows begin with a name; a missing row gives -1.
int PathEditor::GetRowLine(int row) const {
    const char* text = list ? list->GetString(row) : nullptr;
    return text ? std::atoi(text) : -1;
}

// Counts only the kinds offered in the current list, so the answer is a row and not a table index.
// With train types 0, 1, 0 in the table, a type 0 line of the third kind gives 1. A kind not found
// gives 0, the same as the first row.
int PathEditor::GetKindIndex() const {
    if (GetListKind() == 2) {
        if (!bus)
            return 0;
        int n = 0;
        for (int i = 0; i < CarKindCount && CarKinds[i]; ++i) {
            if (CarKinds[i]->vehicleClass != 0)
                continue;
            if (CarKinds[i] == bus->kind)
                return n;
            ++n;
        }
        return 0;
    }
    if (!rail)
        return 0;
    int n = 0;
    for (int i = 0; i < TrainKindCount && TrainKinds[i]; ++i) {
        if (TrainKinds[i]->trainType != GetListKind())
            continue;
        if (TrainKinds[i] == rail->kind)
            return n;
        ++n;
    }
    return 0;
}

std::string PathEditor::StopRow(int i) const {
    char text[kRowLength];
    if (GetListKind() == 2) {
        auto* s = bus ? static_cast<StationUnitClass*>(bus->GetStop(i)) : nullptr;
        std::snprintf(text, sizeof text, "%s", s ? s->name : "");
        return text;
    }
    const StopDataClass* stop = rail ? rail->Stop(i) : nullptr;
    if (!stop)
        return "";
    // Must come before the cast below: an outer-line stop keeps a track in object, not a station.
    if (stop->IsEdge())
        return Text(kOuterRows + static_cast<UINT>(stop->slot - kEdgeSlot));
    const auto* s = static_cast<const StationUnitClass*>(stop->object);
    std::snprintf(text, sizeof text, Text(kPlatformRow), s ? s->name : "", stop->slot);
    return text;
}

// Rebuilds the list for the current mode, sets the buttons that mode allows and selects the given
// row. Outside edit mode this also changes the current line through SelectedLine; in edit mode bus
// and rail must stay, as they are the line whose stops are shown.
void PathEditor::FillLineList(int row) {
    const int kind = GetListKind();
    list->ResetContent();
    char text[kRowLength];
    if (flags & kEditMode) {
        const int n = kind == 2 ? (bus ? bus->StopCount() : 0) : (rail ? rail->StopCount() : 0);
        for (int i = 0; i < n; ++i)
            list->AddString(StopRow(i).c_str(), 0);
        Button(kNew)->SetEnabled(0);
        Button(kEdit)->SetEnabled(0);
        insertBox->SetEnabled(1);
        for (BitmapButton* b : outerButtons)
            b->SetEnabled(kind == 0);
    } else {
        if (kind == 2) {
            for (int i = 0; i < TheBusPathManager.GetCount(); ++i) {
                BusPath* p = TheBusPathManager.GetPath(i);
                // The length is worked out again on each fill, and the character it answers with
                // is printed behind the line number.
                const char usable = p->CalcLength();
                std::snprintf(text, sizeof text, "%03d %c %s %d/%d  %d", i, usable, p->name,
                              static_cast<int>(p->running), static_cast<int>(p->busCount),
                              static_cast<int>(p->BusValue()));
                list->AddString(text, 0);
            }
        } else {
            for (int i = 0; i < TheTransPathManager.GetCount(kind); ++i) {
                TransPath* p = TheTransPathManager.GetPath(kind, i);
                // Lines of the first high-speed kind are left out but keep their numbers, so from
                // here on a row and its line number can differ.
                if (HighSpeedTrainKindCount > 0 && p->kind == HighSpeedTrainKinds[0])
                    continue;
                const char usable = p->CalcLength();
                std::snprintf(text, sizeof text, "%03d %c %s %d/%d  %d", i, usable, p->name,
                              static_cast<int>(p->running), static_cast<int>(p->trainCount),
                              static_cast<int>(p->CarriageValue()));
                list->AddString(text, 0);
            }
        }
        Button(kEdit)->SetEnabled(list->GetCount() > 0);
        Button(kNew)->SetEnabled(1);
        insertBox->SetEnabled(0);
        for (BitmapButton* b : outerButtons)
            b->SetEnabled(0);
    }
    // Brings the row into range: row 7 of a list of five becomes 4. In an empty list the count
    // gives -1, which becomes 0.
    if (row >= list->GetCount())
        row = list->GetCount() - 1;
    if (row < 0)
        row = 0;
    list->SetCurSel(row);
    if (!(flags & kEditMode))
        SelectedLine();
    flags |= kRedraw;
}

// Makes the highlighted row the current line and clears the pointer of the other type, which the
// later tests on bus and rail rely on. A rail list without a readable row leaves both null.
void PathEditor::SelectedLine() {
    const int line = GetRowLine(list->selectedRow);
    if (GetListKind() == 2) {
        bus = TheBusPathManager.GetPath(line);
        rail = nullptr;
    } else {
        rail = line >= 0 ? TheTransPathManager.GetPath(GetListKind(), line) : nullptr;
        bus = nullptr;
    }
}

// Lists the kinds that fit the current list, each row starting with its table index: \"05 1\" is
// entry 5, of train type 1. PickKind reads that index back. The counter n follows the rows,
// because skipped kinds make them differ from the table.
void PathEditor::FillKindList() {
    kinds->ResetContent();
    const int kind = GetListKind();
    char text[32];
    int selected = -1, n = 0;
    if (kind == 2) {
        for (int i = 0; i < CarKindCount && CarKinds[i]; ++i) {
            if (CarKinds[i]->vehicleClass != 0)
                continue;
            std::snprintf(text, sizeof text, "%02d %d", i, 2);
            kinds->AddString(text, 0);
            if (bus && bus->kind == CarKinds[i])
                selected = n;
            ++n;
        }
    } else {
        for (int i = 0; i < TrainKindCount && TrainKinds[i]; ++i) {
            if (TrainKinds[i]->trainType != kind)
                continue;
            std::snprintf(text, sizeof text, "%02d %d", i, kind);
            kinds->AddString(text, 0);
            if (rail && rail->kind == TrainKinds[i])
                selected = n;
            ++n;
        }
    }
    if (kinds->GetCount() == 0)
        return;
    if (selected < 0) {
        // A line of a kind not offered here takes the first one offered.
        selected = 0;
        const int k = std::atoi(kinds->GetString(0));
        if (bus)
            bus->kind = CarKinds[k];
        else if (rail)
            rail->MaxCarriagesFor(TrainKinds[k]);
    }
    kinds->SetCurSel(selected);
}

// Copies the control's rectangle from the background copy, which has the panel's size and so needs
// no shift. Only pixels change; the control itself stays as it is.
void PathEditor::Erase(const Control* c) {
    auto* p = static_cast<SurfaceWindow*>(panel);
    if (!p || !p->surface || !background_ || !c)
        return;
    RECT r{c->left, c->top, c->right, c->bottom};
    p->surface->Blt(&r, background_, &r, DDBLT_WAIT, nullptr);
}

void PathEditor::HideCountButtons() {
    countButton->Hide();
    carriageButton->Hide();
    Erase(countButton);
    Erase(carriageButton);
}

// Reads the counts back from the line, so it has to follow a change. A bus line has no carriage
// count and leaves that button alone.
void PathEditor::SetCountCaptions() {
    char text[16];
    if (bus) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(bus->busCount));
        countButton->SetText(text, 1);
    } else if (rail) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(rail->trainCount));
        countButton->SetText(text, 1);
        std::snprintf(text, sizeof text, "%d", static_cast<int>(rail->carriages));
        carriageButton->SetText(text, 1);
    }
}

// Works on the line already in bus or rail. The kind list is filled while kEditMode is still
// clear, so PickKind would ignore a selection reported meanwhile; the flag must then be set before
// FillLineList, which would otherwise list the lines again.
void PathEditor::EnterEditMode() {
    if (!bus && !rail)
        return;
    countButton->Show();
    if (rail)
        carriageButton->Show();
    SetCountCaptions();
    FillKindList();
    flags |= kEditMode;
    // In edit mode these two buttons remove a stop and return to the line list, so their tips
    // change with the mode. LeaveEditMode puts the first ones back.
    Button(kDelete)->SetCaptionId(73);
    Button(kBack)->SetCaptionId(74);
    FillLineList(0);
}

// Resets the mode but leaves the list showing stops; the callers follow it with FillLineList,
// which also picks a current line again.
void PathEditor::LeaveEditMode() {
    flags &= ~kEditMode;
    kinds->ResetContent();
    HideCountButtons();
    Button(kDelete)->SetCaptionId(59);
    Button(kBack)->SetCaptionId(62);
    pendingStation = nullptr;
    pendingSlot = 0;
}

void PathEditor::ShowNotice(const std::string& text) {
    lastNotice = text;
    LineNoticeBox(text.c_str(), 0);
}

// The dialog writes straight into the line's own name buffer, so the new name is in place before
// it is tested. A no to the question opens the dialog again. Bus names are accepted without the
// test.
void PathEditor::RenameLine() {
    char* name = bus ? bus->name : rail ? rail->name : nullptr;
    if (!name)
        return;
    const int kind = GetListKind();
    for (;;) {
        if (TheLineEditorSeams.editName)
            TheLineEditorSeams.editName(name, kNameSize, this);
        if (bus || !TheTransPathManager.NameExists(kind, name))
            break;
        // Another line of the list already has the name; only a yes keeps it.
        char text[256];
        std::snprintf(text, sizeof text, Text(kDuplicateName), name);
        std::string question = std::string(text) + "\n" + Text(kUseAnyway);
        lastNotice = question;
        if (LineNoticeBox(question.c_str(), 1) == 1)
            break;
    }
    // The name is part of the row's text, so the list is rebuilt with the same row selected.
    FillLineList(list->selectedRow);
}

// Deletes a whole line from the line list, or one stop in edit mode. Vehicles that disappear with
// it are counted as sold.
void PathEditor::DeleteSelected() {
    const int kind = GetListKind();
    if (!(flags & kEditMode)) {
        const int line = GetRowLine(list->selectedRow);
        if (kind == 2) {
            if (BusPath* p = TheBusPathManager.GetPath(line)) {
                counts.AddBuses(p->kind, -static_cast<int>(p->busCount));
                TheBusPathManager.DeletePathAt(line);
            }
        } else if (TransPath* p = TheTransPathManager.GetPath(kind, line)) {
            // Counted before the deletion, while the line's kind and numbers can still be read:
            // four trains of six carriages enter as -24.
            counts.AddCarriages(p->kind, -static_cast<int>(p->trainCount * p->carriages));
            TheTransPathManager.DeletePathAt(kind, line);
        }
        // Either pointer could still name the deleted line, so both are cleared before the list is
        // filled.
        bus = nullptr;
        rail = nullptr;
        FillLineList(0);
        ShowMonthlyCost();
        return;
    }
    const int row = list->selectedRow;
    if (row < 0 || row >= list->GetCount())
        return;
    if (bus) {
        const int before = static_cast<int>(bus->busCount);
        if (!bus->RemoveStop(row))
            return;
        // Removing a stop may change the number of buses, so the difference is counted: from 5 to
        // 3 enters as -2. The train branch multiplies its difference by the carriages of each
        // train.
        counts.AddBuses(bus->kind, static_cast<int>(bus->busCount) - before);
    } else if (rail) {
        const int before = static_cast<int>(rail->trainCount);
        if (!rail->RemoveStop(row))
            return;
        counts.AddCarriages(rail->kind, (static_cast<int>(rail->trainCount) - before) *
                                            static_cast<int>(rail->carriages));
    } else {
        return;
    }
    SetCountCaptions();
    ShowMonthlyCost();
    // The row goes only after the line has given up the stop; a refusal returned above and left
    // list and line alike.
    list->DeleteString(row, 1);
    flags |= kRedraw;
}

void PathEditor::PickKind(int row) {
    if (!(flags & kEditMode))
        return;
    const char* text = kinds->GetString(row);
    if (!text)
        return;
    const int k = std::atoi(text);
    if (bus) {
        if (k < 0 || k >= CarKindCount)
            return;
        // A change of kind sells all the line's buses and buys as many of the new kind. Four buses
        // the line already had at price 10, exchanged for price 15, give -32 + 60 = 28. Buses
        // bought during this visit simply cancel out in the old kind's tally.
        counts.AddBuses(bus->kind, -static_cast<int>(bus->busCount));
        bus->kind = CarKinds[k];
        counts.AddBuses(bus->kind, static_cast<int>(bus->busCount));
    } else if (rail) {
        if (k < 0 || k >= TrainKindCount)
            return;
        // Kept because MaxCarriagesFor replaces the line's kind when it accepts the new one.
        TrainBaseClass* old = rail->kind;
        // On a refusal the kind list is filled again, which moves the selection back to the kind
        // the line still has.
        if (!rail->MaxCarriagesFor(TrainKinds[k])) {
            FillKindList();
        } else {
            const int n = static_cast<int>(rail->trainCount * rail->carriages);
            counts.AddCarriages(old, -n);
            counts.AddCarriages(rail->kind, n);
        }
    }
    ShowMonthlyCost();
}

// The area number says which part of the button was hit. The new count is worked out first, then
// offered to the line, and the tally takes the difference the line really shows afterwards.
void PathEditor::ChangeCount(int area) {
    if (TraceLabel)
        TraceLabel->Printf("Area Button MSG. = %d \n", area);
    if (bus) {
        const int n = static_cast<int>(bus->busCount);
        const int wanted = area == kDecrease   ? (n > 0 ? n - 1 : n)
                           : area == kIncrease ? n + 1
                           : area == kMinimum  ? 0
                                               : bus->MaxBuses();
        // The last choice above also catches numbers outside 0 to 3, so the range is tested first
        // and such a number never reaches SetBusCount.
        if (area < 0 || area > 3 || !bus->SetBusCount(wanted))
            return;
        counts.AddBuses(bus->kind, static_cast<int>(bus->busCount) - n);
    } else if (rail) {
        const int n = static_cast<int>(rail->trainCount);
        const int wanted = area == kDecrease   ? (n > 0 ? n - 1 : n)
                           : area == kIncrease ? n + 1
                           : area == kMinimum  ? 0
                                               : rail->MaxTrains();
        if (area < 0 || area > 3 || !rail->SetTrainCount(wanted))
            return;
        // Carriages are what is paid for: going from 3 to 4 trains of six carriages adds 6.
        counts.AddCarriages(rail->kind,
                            (static_cast<int>(rail->trainCount) - n) * static_cast<int>(rail->carriages));
    } else {
        return;
    }
    SetCountCaptions();
    ShowMonthlyCost();
}

// A train keeps at least one carriage, so both decrease and minimum stop at 1, while the train
// count may fall to 0.
void PathEditor::ChangeCarriages(int area) {
    if (!rail || area < 0 || area > 3)
        return;
    const int c = static_cast<int>(rail->carriages);
    const int t = static_cast<int>(rail->trainCount);
    const int wanted = area == kDecrease   ? (c > 1 ? c - 1 : c)
                       : area == kIncrease ? c + 1
                       : area == kMinimum  ? 1
                                           : rail->MaxCarriages();
    if (!rail->SetCarriages(wanted))
        return;
    SetCountCaptions();
    // Compares whole products, which also covers a train count that changes along with the length.
    // Three trains going from 4 to 5 carriages give 15 - 12 = 3.
    counts.AddCarriages(rail->kind,
                        static_cast<int>(rail->trainCount) * static_cast<int>(rail->carriages) - t * c);
    ShowMonthlyCost();
}

// Puts the pending station on the line being edited, before the selected row when the insert box
// is checked and otherwise at the end. Without edit mode or a pending station a click does
// nothing.
void PathEditor::AddPendingStop() {
    if (!(flags & kEditMode) || !pendingStation)
        return;
    const int insert = insertBox->GetChecked();
    const int row = list->selectedRow;
    std::string name;
    if (bus) {
        const int ok = insert && list->GetCount() > 0 ? bus->InsertStop(pendingStation, row)
                                                      : bus->AddStop(pendingStation);
        if (!ok)
            return;
        name = pendingStation->name;
    } else if (rail) {
        // Slot 0 stands for no platform, and a rail stop needs one.
        if (pendingSlot == 0)
            return;
        Track* edge = nullptr;
        std::string notice;
        // Tested before a stop is created, so a refusal has nothing to undo. The edge track is not
        // used here, because the pending stop is a platform.
        if (!LineJoin::Check(rail, pendingStation, pendingSlot, insert, row, &edge, &notice)) {
            ShowNotice(notice);
            return;
        }
        auto* stop = new StopDataClass(pendingStation, pendingSlot);
        if (!stop)
            return;
        // A successful call leaves the stop with the line; after a failure it still belongs here
        // and is deleted.
        const int ok = insert && list->GetCount() > 0 ? rail->InsertStop(stop, row) : rail->AddStop(stop);
        if (!ok) {
            delete stop;
            return;
        }
        char text[kRowLength];
        std::snprintf(text, sizeof text, Text(kPlatformRow), pendingStation->name, pendingSlot);
        name = text;
    } else {
        return;
    }
    // The same condition as for the line itself, so rows and stops keep the same order. Inserting
    // at row 2 makes the new stop row 2 and moves the old one to row 3.
    if (insert && list->GetCount() > 0) {
        list->InsertString(name.c_str(), row, 1);
        list->SetCurSel(row);
    } else {
        list->SetCurSel(list->AddString(name.c_str(), 1));
    }
    flags |= kRedraw;
    RedrawMap();
}

// Outer lines can join only the lines of the first rail list. The button's number is added to the
// first edge slot, so 2 gives slot 252, the south edge.
void PathEditor::AddOuterLine(int which) {
    if (!(flags & kEditMode) || !rail || GetListKind() != 0 || which < 0 || which > 3)
        return;
    pendingStation = nullptr;
    pendingSlot = static_cast<uint8_t>(kEdgeSlot + which);
    const int insert = insertBox->GetChecked();
    const int row = list->selectedRow;
    Track* edge = nullptr;
    std::string notice;
    if (!LineJoin::Check(rail, nullptr, pendingSlot, insert, row, &edge, &notice)) {
        ShowNotice(notice);
        return;
    }
    // The stop is given the edge track the check found. On an empty line there is none yet, and
    // LineJoin fills it in once a neighbouring stop gives it something to join.
    auto* stop = new StopDataClass(edge, pendingSlot);
    if (!stop)
        return;
    const std::string name = Text(kOuterRows + static_cast<UINT>(which));
    if (insert && list->GetCount() > 0) {
        DebugLog("Insert Stop...");
        if (!rail->InsertStop(stop, row)) {
            DebugLog("FALSE\n");
            delete stop;
            return;
        }
        DebugLog("[%d]TRUE\n", row);
        list->InsertString(name.c_str(), row, 1);
        list->SetCurSel(row);
    } else {
        if (!rail->AddStop(stop)) {
            delete stop;
            return;
        }
        list->SetCurSel(list->AddString(name.c_str(), 1));
    }
    flags |= kRedraw;
}

// The label's old area is restored first, so a shorter text leaves nothing of a longer one behind.
// The balance is returned as well, even when there is no label.
int32_t PathEditor::ShowMonthlyCost() {
    if (costLabel) {
        Erase(costLabel);
        costLabel->SetText(counts.Summary().c_str());
    }
    return counts.Balance();
}

// The position is not used: the stop comes from the pending station, which is why the map's click
// can be passed on with zeros.
int PathEditor::OnLButtonUp(int, int, WPARAM) {
    AddPendingStop();
    return 1;
}

int PathEditor::OnCommand(WORD id, LPARAM value) {
    // For the radio buttons the low 16 bits hold the check state, and the branches that change
    // list or view act only on 1.
    const int state = static_cast<int>(value & 0xFFFF);
    const int kind = GetListKind();
    switch (id) {
    case kList:
        // In edit mode the rows are stops, so a selection there must not be read as a line number.
        if (value == ListBox::kSelectCode && !(flags & kEditMode)) {
            SelectedLine();
            flags |= kRedraw;
        }
        break;
    case kNew:
        if (value != kPressed)
            break;
        if (kind == 2) {
            BusPath* p = TheBusPathManager.NewPath();
            if (!p)
                break;
            // A new line takes the kind selected in the kind list if there is one. That list is
            // emptied on leaving edit mode, so the usual case is the first bus kind in the table.
            const char* row = kinds->GetCount() > 0 ? kinds->GetString(kinds->selectedRow) : nullptr;
            const int k = row ? std::atoi(row) : -1;
            if (k >= 0 && k < CarKindCount)
                p->kind = CarKinds[k];
            else
                for (int i = 0; i < CarKindCount && !p->kind; ++i)
                    if (CarKinds[i] && CarKinds[i]->vehicleClass == 0)
                        p->kind = CarKinds[i];
            bus = p;
            rail = nullptr;
        } else {
            TransPath* p = TheTransPathManager.NewPath(kind);
            if (!p)
                break;
            const char* row = kinds->GetCount() > 0 ? kinds->GetString(kinds->selectedRow) : nullptr;
            int k = row ? std::atoi(row) : -1;
            if (k < 0 || k >= TrainKindCount)
                for (int i = 0; i < TrainKindCount && k < 0; ++i)
                    if (TrainKinds[i] && TrainKinds[i]->trainType == kind)
                        k = i;
            if (k >= 0)
                p->MaxCarriagesFor(TrainKinds[k]);
            rail = p;
            bus = nullptr;
        }
        // Works on the line just stored in bus or rail. Its own refill selects the old row again
        // and makes that the current line, so the list has to be filled once more afterwards with
        // the last row.
        RenameLine();
        // The new line is the last row of its list.
        FillLineList(list->GetCount() - 1);
        break;
    case kDelete:
        if (value == kPressed)
            DeleteSelected();
        break;
    case kRename:
        if (value == kPressed)
            RenameLine();
        break;
    case kBack:
        if (value != kPressed)
            break;
        // The same button steps back one level: from the stops to the lines, and from the lines
        // out of the editor.
        if (flags & kEditMode) {
            LeaveEditMode();
            FillLineList(0);
        } else {
            Quit();
        }
        break;
    case kEdit:
        if (value == kPressed && !(flags & kEditMode)) {
            // Reads the highlighted row again, so the line opened is the one shown as selected.
            SelectedLine();
            EnterEditMode();
        }
        break;
    case kMap:
        if (value == LineOverview::kLeftClick) {
            OnLButtonUp(0, 0, 0);
        } else if (value == LineOverview::kRightClick) {
            if (overview)
                overview->ZoomToFit();
            flags |= kRedraw;
        } else {
            // What is left is zooming and dragging, where the map has already moved.
            flags |= kViewChanged;
        }
        break;
    case kKinds:
        if (value == ListBox::kSelectCode)
            PickKind(kinds->selectedRow);
        break;
    case kInsert:
        insertBox->SetCaptionId(insertBox->GetChecked() ? 72 : 57);
        break;
    case kLineLoad:
    case kElevatedLoad:
    case kCurrentLine:
        flags |= kRedraw;
        break;
    case kCount:
        ChangeCount(static_cast<int>(value));
        break;
    case kCarriages:
        ChangeCarriages(static_cast<int>(value));
        break;
    case kRailList:
    case kRapidList:
    case kBusList:
        if (state == 1) {
            // Edit mode ends before the fill, since the line being edited belongs to the list just
            // left.
            LeaveEditMode();
            FillLineList(0);
        }
        break;
    default:
        // These groups have one id for each button in a row, so the distance from the first id is
        // the button's number.
        if (id >= kNorth && id <= kEast) {
            if (value == kPressed)
                AddOuterLine(id - kNorth);
        } else if (id >= kDataView && id <= kLastDataView) {
            // The map counts its data views from 1, so the first button asks for view 1.
            if (state == 1 && overview)
                overview->SetDataView(id - kDataView + 1, 0);
            flags |= kRedraw;
        } else if (id >= kService && id <= kLastService) {
            // The services share view 9 and are told apart by one bit, starting at bit 1: the
            // first button passes 2, the third 8 and the seventh 128.
            if (state == 1 && overview)
                overview->SetDataView(9, 1 << (id - (kService - 1)));
            flags |= kRedraw;
        } else if (id >= kNoDemand && id <= kLastDemand) {
            flags |= kRedraw;
        }
        break;
    }
    return 1;
}

int PathEditor::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP) {
        // wParam is nonzero when the program becomes active and 0 when it loses the screen.
        // Switching away can cost DirectDraw its surface memory; Restore brings back the memory
        // but not the picture in it.
        SubScreenActive = static_cast<uint32_t>(wParam);
        if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
    }
    return 1;
}

void PathEditor::OnIdle() {
    UpdateFrame();
}
