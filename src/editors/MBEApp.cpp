/*
 * Runs a screen where a building is put together from modules, floor by floor, either stand-alone
 * or for one site of the map. Initialize loads the module list and builds the controls; what they
 * report arrives in OnCommand, where tool bar codes go on to a second switch. EditView holds the
 * building, so SyncToolBar copies its values back after edits that change sizes or floors. Ready
 * stays false after a failed start, and handlers test it before using the controls. On a site,
 * LoadSite fills the grid, and ConfirmQuit and SaveSite give back a file, a moved cell and a
 * result code.
 */
#include "editors/MBEApp.h"

#include "editors/mbe/MBECheckQuit.h"
#include "editors/mbe/MbeDescPanel.h"
#include "editors/mbe/MbeEditView.h"
#include "editors/mbe/MbeFileDialog.h"
#include "editors/mbe/MbeInfoPanel.h"
#include "editors/mbe/MbeModuleRecord.h"
#include "editors/mbe/MbeToolBar.h"
#include "editors/mbe/MbeViewer.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/FileData.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/SaveCapture.h"
#include "platform/text/StringResources.h"
#include "ui/CommBox.h"
#include "ui/MessageDialog.h"
#include "ui/SaveFailureNotice.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Longest module list line accepted, and so the longest name. ModuleNames and the name box are
// sized from it, but the %79s in ReadModuleRecord repeats the number and must change with it.
constexpr size_t kLineLimit = 79;
// The side column and bottom strip are cut from the screen and the edit view gets the rest: on 800
// by 600 that is 604 by 440.
constexpr int32_t kSideWidth = 196;
constexpr int32_t kStripHeight = 160;
// CoverList and TreeList both use this id, because a pick in either one means the same ground list
// to OnCommand and GroundValue.
constexpr uint16_t kCoverListId = 13011;
constexpr uint16_t kBaseListId = 13012;
constexpr uint16_t kDescPanelId = 13001;
// The pointer must move more than this to count as a drag: 10 pixels are still a click, 11 are
// not.
constexpr int kDragSlop = 10;
constexpr WPARAM kKeypadAdd = 0x6B;
constexpr WPARAM kKeypadSubtract = 0x6D;
constexpr int32_t kEditorColours[16] = {237, 234, 191, 177, 236, 18, 73,  16,
                                        17,  225, 194, 196, 28,  19, 137, 255};

// One line without its line end, however long; false at the end of the file.
bool ReadLine(std::FILE* file, std::string* line) {
    // A blank line in the middle still counts as read, because its '\n' was seen. A last line
    // without a line end counts too, because it has text. A carriage return is dropped, so files
    // with either kind of line end read alike.
    line->clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return c != EOF || !line->empty();
}

// Tests the first three characters alone, so "000" and "0001" both end the list, while an empty or
// shorter line does not.
bool EndsList(const std::string& line) {
    return line.compare(0, 3, "000") == 0;
}

// The ground pictures the editor draws with, and where the game keeps them.
struct GroundPicture {
    const char* name;
    // A pointer to member, so that Initialize and Terminate can walk the same table to fill and
    // empty the map's slots.
    FileData* MapView::Sheets::*slot;
};
constexpr GroundPicture kGroundPictures[] = {
    {"stone.bmp", &MapView::Sheets::stone},      {"bound1.bmp", &MapView::Sheets::bound},
    {"行道樹.bmp", &MapView::Sheets::roadTrees}, {"椰子樹.bmp", &MapView::Sheets::palms},
    {"green3.bmp", &MapView::Sheets::green},     {"land1.bmp", &MapView::Sheets::land},
    {"field1.bmp", &MapView::Sheets::field},     {"water1.bmp", &MapView::Sheets::water},
};

// Gives an empty string instead of null, so the result can go straight to snprintf as a format or
// as an argument.
const char* Text(UINT number) {
    const char* t = LoadStringBuf(number, 2);
    return t ? t : "";
}

} // namespace

// Anything other than kSite becomes kStandAlone. The clicked cell is copied for LoadSite, and the
// pointer to it is kept as well, because SaveSite moves the caller's cell.
MBEApp::MBEApp(uint32_t mode, uint32_t* result, int32_t* siteCell)
    : ModuleNames(1000, 500, static_cast<int32_t>(kLineLimit + 1)), Mode(mode == kSite ? kSite : kStandAlone),
      ResultPtr(result), SiteCellPtr(siteCell) {
    if (siteCell) {
        SiteX = siteCell[0];
        SiteY = siteCell[1];
    }
    std::snprintf(SiteTitle, sizeof SiteTitle, "%s", Text(1127));
}

// Works after Terminate too: ReleaseModules leaves a null list and a zero count behind, so a
// second call has nothing to delete.
MBEApp::~MBEApp() {
    DeleteControls();
    ReleaseModules();
}

// The three lists go before GroundPanel, which is their parent, and the panel's surface is
// released while the panel that holds the pointer still exists.
void MBEApp::DeleteControls() {
    SafeDelete(CoverList);
    SafeDelete(TreeList);
    SafeDelete(BaseList);
    if (GroundPanel)
        SafeRelease(GroundPanel->surface);
    SafeDelete(GroundPanel);
    SafeDelete(ToolBar);
    SafeDelete(DescPanel);
    SafeDelete(NoticeLabel);
    SafeDelete(EditView);
    SafeDelete(PreviewView);
    SafeDelete(ModulePicker);
    SafeDelete(ModuleNameBox);
    SafeDelete(BuildingNameBox);
}

// Stand-alone, or with no place given for the result, the code is dropped, so callers need not
// test the mode first.
void MBEApp::SetResult(uint32_t code) {
    if (Mode == kSite && ResultPtr)
        *ResultPtr = code;
}

// The order matters: screen size, ground pictures, module list, then the controls laid out from
// that size. Without a back buffer or a module list it returns early with Ready false, and the
// screen can then do little more than draw and be left with Escape.
void MBEApp::Initialize() {
    surface = BackBuffer;
    if (InterfacePictures[CursorNormalPicture])
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    if (BackBuffer) {
        int w = 0, h = 0;
        GetSurfaceSize(BackBuffer, &w, &h);
        // A size that could not be read leaves ScreenWidth and ScreenHeight as they were, since
        // the whole layout is computed from them.
        if (w > 0 && h > 0) {
            ScreenWidth = w;
            ScreenHeight = h;
        }
    }
    if (Mode == kStandAlone && MasterIFC) {
        for (const GroundPicture& g : kGroundPictures) {
            FileData*& slot = TheMapView.sheets.*g.slot;
            // A picture the map already has is kept and not loaded a second time.
            if (slot)
                continue;
            DDSURFACEDESC desc{};
            slot = MasterIFC->LoadFileData(g.name, &desc, DDSD_CKSRCBLT,
                                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
            FileData::SetColorKey(slot, 0, -1);
            // Once one picture has been loaded here the flag stays set, so a missing file later in
            // the table does not cancel the clean-up in Terminate.
            ownGround_ = ownGround_ || slot;
            if (!slot)
                DebugLog("MBE: %s missing\n", g.name);
        }
    }
    SetUiColorTable(kEditorColours);
    if (!BackBuffer) {
        DebugLog("Couldn't get surface description.\n");
        return;
    }
    FillSurface(BackBuffer, nullptr, 0);
    const int32_t W = ScreenWidth, H = ScreenHeight;
    ModuleCount = LoadModuleList("description\\module1.lst", nullptr, &ModuleRecords);
    // The loader reports failure as -1. The count is set back to 0 because it serves as a loop
    // limit and an index range elsewhere.
    if (ModuleCount < 0) {
        ModuleCount = 0;
        DebugLog("Load module list failed.\n");
        return;
    }
    ModulePicker = new MbeViewer(0, H - kStripHeight, W - kSideWidth, H, kPickerId, this);
    for (int i = 0; i < ModuleCount; ++i) {
        FileData* picture = ModuleRecords[i].Picture[0];
        // Called once for each record in list order, because OnCommand uses the number that comes
        // with kPickerId directly as an index into ModuleRecords.
        ModulePicker->AddModule(picture ? picture->surfaces[0] : nullptr);
    }
    ModulePicker->ClearSelection();
    ModulePicker->ShowFrom(0);
    EditView = new MbeEditView(0, 0, W - kSideWidth, H - kStripHeight, 64, 32, kMaxSize, kMaxSize, kMaxFloors,
                               Mode == kSite ? 15 : 7, 237, this, 0);
    EditView->SiteMask = SiteMask;
    PreviewView = new MbeEditView(W - kSideWidth, 400, W, H, 64, 32, 4, 4, 1, 0, 16, this, 0);
    // Both views are handed the same array that ReleaseModules deletes, so the destructor and
    // Terminate delete the views before the records.
    for (MbeEditView* v : {EditView, PreviewView}) {
        v->Modules = ModuleRecords;
        v->ModuleCount = ModuleCount;
        v->CreateSurface();
    }
    // Moves the preview's origin with the screen height: at 600 it is 136 / 32 = 4, giving (4,
    // -4), and at 768 it is 304 / 32 = 9, giving (9, -9).
    const int n = (H - 464) / 32;
    PreviewView->OriginX = n;
    PreviewView->OriginY = -n;
    PreviewView->Render();
    ToolBar = new MbeToolBar(W - kSideWidth, 0, W, 400, Mode == kSite ? 1 : 0, MbeToolBar::kId, this);
    BuildingNameBox = new EditBox(W - kSideWidth, 0, W - 25, 20, 0, "", this, 60);
    ModuleNameBox = new EditBox(W - kSideWidth, H - 20, W, H, kModuleNameBoxId, "NULL", this,
                                static_cast<int32_t>(kLineLimit));
    // Takes the same rectangle as the preview and starts hidden. Whether it is visible also
    // decides if a click places a module or paints the ground, see OnLButtonUp.
    GroundPanel = new SurfaceWindow(W - kSideWidth, 400, W, H, 0, this);
    GroundPanel->CreateSurface();
    FillSurface(GroundPanel->surface, nullptr, 16);
    CoverList = new TextListBox(10, 10, 100, 185, 16, kCoverListId, GroundPanel);
    // The order of the rows is part of the data: GroundValue passes row numbers to PaintGround, so
    // adding or moving a string changes what is painted.
    for (UINT t : {1135u, 1136u, 1137u, 1138u, 1139u, 1140u, 1141u, 1142u, 1143u, 1144u})
        CoverList->AddString(Text(t), 0);
    TreeList = new TextListBox(110, 10, 190, 80, 16, kCoverListId, GroundPanel);
    for (UINT t : {1134u, 1145u, 1146u})
        TreeList->AddString(Text(t), 0);
    BaseList = new TextListBox(110, 90, 190, 185, 16, kBaseListId, GroundPanel);
    for (UINT t : {1135u, 1147u, 1148u, 1149u})
        BaseList->AddString(Text(t), 0);
    GroundPanel->Hide();
    GroundPanel->SetLocked(1);
    DescPanel = new MbeDescPanel(W - 326, 0, Mode == kSite ? 1 : 0, kDescPanelId, this);
    if (Mode == kSite)
        DescPanel->Hide();
    NoticeLabel = new TextLabel((W - 446) / 2, H - 185, (W - 446) / 2 + 250, H - 165, 0, this);
    NoticeLabel->SetStyle(255, 0, 0, 0);
    CurrentName.clear();
    // Must come before the calls below, since NewSite and SyncToolBar do nothing until it is set.
    // LoadSite follows NewSite, which would otherwise clear the building just copied in.
    Ready = true;
    NewSite(0);
    if (Mode == kSite)
        LoadSite();
    SyncToolBar();
    DebugLog("MBE: ready, mode %u, site %dx%d\n", Mode, EditView->X, EditView->Y);
}

// Controls go first, then the ground pictures and the module records they were given. The notice
// timer is removed as well, because it names this object as its receiver.
void MBEApp::Terminate() {
    DebugLog("MBE Terminate...");
    DeleteControls();
    if (ownGround_) {
        DebugLog("ProgramMode delete...");
        for (const GroundPicture& g : kGroundPictures) {
            FileData*& slot = TheMapView.sheets.*g.slot;
            delete slot;
            slot = nullptr;
        }
        ownGround_ = false;
    }
    if (ModuleRecords) {
        DebugLog("ModuleList delete...");
        ReleaseModules();
    }
    if (InterfacePictures[CursorNormalPicture])
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    DebugLog("RemoveTimer[%d]...", NoticeTimer);
    if (NoticeTimer != kNoTimer)
        TheTimerManager.RemoveTimer(NoticeTimer);
    NoticeTimer = kNoTimer;
    Ready = false;
    DebugLog("OK\n");
}

// Empties the grid and sets it to the site's size, or to 16 by 16 when stand-alone. With
// keepFloors nonzero the floor count is left alone in both the view and the tool bar; otherwise it
// becomes 1.
void MBEApp::NewSite(int keepFloors) {
    if (!Ready)
        return;
    const int x = Mode == kSite ? SiteWidth : 16, y = Mode == kSite ? SiteHeight : 16;
    ToolBar->SetValue(MbeToolBar::kSizeX, x);
    ToolBar->SetValue(MbeToolBar::kSizeY, y);
    if (!keepFloors)
        ToolBar->SetValue(MbeToolBar::kFloorCount, 1);
    ToolBar->SetValue(MbeToolBar::kFloorHeight, EditView->GetFloorHeight(0));
    EditView->Clear(keepFloors);
    EditView->SetSize(MbeEditView::kAxisX, x);
    EditView->SetSize(MbeEditView::kAxisY, y);
    if (!keepFloors)
        EditView->SetSize(MbeEditView::kAxisFloorCount, 1);
    EditView->CenterView();
    EditView->SetBaseHeight(0);
}

// Reports kStarted first and kCopied after a building has been put in the grid. An early return
// therefore means an empty grid with kStarted as the result.
void MBEApp::LoadSite() {
    SetResult(kStarted);
    const _MapUnit* cell = TheMapView.Cell(SiteX, SiteY);
    if (!cell)
        return;
    // Takes bits 8 to 11 of the word: 0x0A35 gives 10. It is read before the unit is looked at, so
    // that a site without a building also has its kind ready for SaveSite.
    SiteKind = static_cast<uint32_t>((cell->Word(2) >> 8) & 15);
    UnitBaseClass* unit = UnitOfWord(cell->unit);
    if (!unit || unit->type != UnitBaseClass::Building)
        return;
    BuildingType* type = static_cast<BuildingUnitClass*>(unit)->buildingType;
    if (!type || type->kind != BuildingType::Module)
        return;
    // The grid is the site, whose corner lies the site tool's column and row before the clicked cell:
    // the building opens where it stands on it, so that saving it unchanged rebuilds it in place.
    const int left = SiteX - TheAreaSelection.column, top = SiteY - TheAreaSelection.row;
    // Clicked cell (50, 40) with column 2 and row 1 puts the corner at (48, 39), so a building at
    // (49, 40) opens at grid cell (1, 1).
    static_cast<ModuleBuilding*>(type)->ExportToEditView(EditView, unit->x - left, unit->y - top);
    BuildingInfo info{};
    type->GetInfo(&info, kInfoName);
    std::snprintf(SiteTitle, sizeof SiteTitle, "%s", info.name);
    ToolBar->SetValue(MbeToolBar::kFloorCount, EditView->Floors);
    ToolBar->SetValue(MbeToolBar::kFloorHeight, EditView->GetFloorHeight(-1));
    int ox = 0, oy = 0;
    EditView->GetFloorOffsets(&ox, &oy, -1);
    // The offset boxes are switches: an offset other than zero shows as 1, whatever its size.
    ToolBar->SetValue(MbeToolBar::kOffsetX, ox != 0);
    ToolBar->SetValue(MbeToolBar::kOffsetY, oy != 0);
    SetResult(kCopied);
}

// Shows the module's different pictures side by side, one for each rotation passed as the last
// argument. An index outside the list, such as the -1 from ClearPick, leaves the preview empty.
void MBEApp::SelectModule(int index) {
    if (!PreviewView)
        return;
    PreviewView->Clear(1);
    if (index >= 0 && index < ModuleCount) {
        switch (ModuleRecords[index].PictureCount) {
        case 1:
            PreviewView->PlaceModule(1, 2, 0, index, 0);
            break;
        case 2:
            PreviewView->PlaceModule(0, 2, 0, index, 0);
            PreviewView->PlaceModule(2, 3, 0, index, 1);
            break;
        // Three or four different pictures. All four rotations can be asked for even with three,
        // because ReadModuleRecord fills each of the four entries and repeats a picture where the
        // numbers are equal.
        default:
            PreviewView->PlaceModule(1, 1, 0, index, 0);
            PreviewView->PlaceModule(3, 1, 0, index, 1);
            PreviewView->PlaceModule(2, 3, 0, index, 2);
            PreviewView->PlaceModule(0, 3, 0, index, 3);
            break;
        }
    }
    PreviewView->Render();
}

// Turns an index outside the list into -1, the value for no module, before it is stored. The name
// is found by the same index because ReadModuleRecord adds one name for each record it accepts.
void MBEApp::ShowPicked(int index) {
    PickedModule = index >= 0 && index < ModuleCount ? index : -1;
    if (ModuleNameBox)
        ModuleNameBox->SetText(PickedModule >= 0 ? ModuleNames.At(PickedModule) : "NULL");
}

void MBEApp::ClearPick() {
    SelectModule(-1);
    if (ModulePicker) {
        ModulePicker->ClearSelection();
        // Shows the strip again from its present first module, so that dropping the pick does not
        // scroll it.
        ModulePicker->ShowFrom(ModulePicker->first);
    }
    ShowPicked(-1);
}

// The view is the source here and the boxes are the copy. Call it after anything that may change
// size, floors or the current floor, or the next edit made through a box starts from an old
// number.
void MBEApp::SyncToolBar() {
    if (!Ready)
        return;
    ToolBar->SetValue(MbeToolBar::kSizeX, EditView->X);
    ToolBar->SetValue(MbeToolBar::kSizeY, EditView->Y);
    ToolBar->SetValue(MbeToolBar::kFloorCount, EditView->Floors);
    ToolBar->SetValue(MbeToolBar::kFloorHeight, EditView->GetFloorHeight(-1));
    ToolBar->SetValue(MbeToolBar::kDirection, EditView->GetRotation(12000));
    int ox = 0, oy = 0;
    EditView->GetFloorOffsets(&ox, &oy, -1);
    ToolBar->SetValue(MbeToolBar::kOffsetX, ox != 0);
    ToolBar->SetValue(MbeToolBar::kOffsetY, oy != 0);
    const int c = EditView->CurrentFloor;
    ToolBar->SetCurrentFloor(c, c, c);
}

// Returns an empty path for a refused name, which SaveTo and OnCommand take as nothing to do.
// Folder "Towers" and name "gate" give "Towers\gate.mdl"; "a/b", "c:gate" and ".." are refused.
std::string MBEApp::DescriptionPath(const char* folder, const char* name) const {
    if (!name || !name[0])
        return {};
    // A typed name is one file of the folder: no separators, no way up, nothing absolute.
    if (std::strpbrk(name, "\\/:") || std::strstr(name, "..") || !host::IsSafeDataPath(name)) {
        DebugLog("MBE: refused description name %.64s\n", name);
        return {};
    }
    return std::string(folder) + "\\" + name + ".mdl";
}

// Writes the whole building, or the floor range chosen in the tool bar. An empty path or a bad
// range returns false without a message, so a caller that wants the user told must do it itself.
bool MBEApp::SaveTo(const std::string& path, bool whole) {
    if (path.empty())
        return false;
    int first = 0, last = 0;
    if (!whole) {
        ToolBar->GetFloorRange(&first, &last);
        // Floors count from 0 and both ends are included: with 3 floors, 0 to 2 passes and 1 to 3
        // is refused.
        if (first < 0 || last < first || last >= EditView->Floors)
            return false;
    }
    if (EditView->Save(path.c_str(), whole ? 0 : 1, first, last))
        return true;
    // The disk refused the bytes: the designer is told, and the old description stays.
    if (EditView->SaveError)
        TellSaveFailure(path.c_str(), EditView->SaveError);
    return false;
}

// Trims the building, writes it under Temp and moves the caller's cell to match. Measure runs
// before Shrink and RemoveEmptyFloors change the grid, since its two numbers describe the grid as
// the user left it.
bool MBEApp::SaveSite(const char* name) {
    int mx = 0, my = 0;
    EditView->Measure(&mx, &my);
    EditView->Shrink(nullptr, nullptr, nullptr);
    EditView->RemoveEmptyFloors();
    EditView->ComputeSiteInfo(name, static_cast<int>(SiteKind));
    // The result is not tested: the call also fails when the folder exists, and a folder that
    // could not be made shows up as a failed save below.
    CreateDirectoryA("Temp", nullptr);
    const std::string path = std::string("Temp\\") + TempName + ".mdl";
    if (!SaveTo(path, true)) {
        DebugLog("MBE: %s not written\n", path.c_str());
        return false;
    }
    // Done after the file is written, so a failed save leaves the caller's cell as it was. With
    // cell (30, 40) and measured offsets 2 and 1, the caller gets (32, 41).
    if (SiteCellPtr) {
        SiteCellPtr[0] += mx;
        SiteCellPtr[1] += my;
    }
    return true;
}

// Returns 0 when the user cancels and 1 when the screen may close. Stand-alone, or with an empty
// building, nothing is asked. After a successful save no code is set, so the one from LoadSite
// stands.
int MBEApp::ConfirmQuit() {
    if (Mode == kSite && TempName[0] && Ready && !EditView->IsEmpty()) {
        auto* dialog = new MBECheckQuit((ScreenWidth - 100) / 2, 100, SiteTitle, 0, this);
        dialog->Run();
        const uint16_t answer = dialog->answer;
        char name[sizeof SiteTitle];
        // Copied while the dialog exists, because SaveSite needs the name after the dialog is
        // deleted.
        std::snprintf(name, sizeof name, "%s", dialog->GetName());
        DebugLog("delete MBECheckQuit[%p] Parent[%p]\n", static_cast<void*>(dialog),
                 static_cast<void*>(this));
        delete dialog;
        if (answer == MBECheckQuit::kCancel)
            return 0;
        if (answer == MBECheckQuit::kYes) {
            // A building that could not be written must not replace the one on the site.
            if (!SaveSite(name))
                SetResult(kLeftUnsaved);
            return 1;
        }
        SetResult(kLeftUnsaved);
        return 1;
    }
    SetResult(kLeftUnsaved);
    return 1;
}

void MBEApp::RunFileDialog(int style, uint16_t id) {
    // Stops the edge scrolling in OnIdle while the dialog runs, when the pointer may well rest at
    // the screen's edge.
    DialogOpen = 1;
    auto* dialog = new MbeFileDialog(ScreenWidth - kSideWidth, ScreenHeight - kStripHeight,
                                     CurrentName.c_str(), Folder.c_str(), style, id, this);
    dialog->Run();
    delete dialog;
    DialogOpen = 0;
}

// Packs the chosen rows into one number. Cover row 3 with tree row 2 gives 3 | (2 << 16) = 131075;
// cover rows 0 and 1 leave the tree row out. A list with nothing selected counts as row 0.
uint32_t MBEApp::GroundValue() const {
    if (GroundList == 1)
        return static_cast<uint32_t>(std::max(0, BaseList->selectedRow));
    const uint32_t cover = static_cast<uint32_t>(std::max(0, CoverList->selectedRow));
    if (cover > 1)
        return cover | (static_cast<uint32_t>(std::max(0, TreeList->selectedRow)) << 16);
    return cover;
}

// The string resource is the format and name its argument. The finished line is printed through
// "%s", so a percent sign in a name is not read as a format again.
void MBEApp::Notice(UINT text, const char* name) {
    char line[TextLabel::kFormatSize];
    std::snprintf(line, sizeof line, Text(text), name ? name : "");
    NoticeLabel->Printf("%s", line);
    DebugLog("MBE notice: %s\n", line);
    // The timer of an earlier notice is removed, or it would blank this one before its time.
    if (NoticeTimer != kNoTimer)
        TheTimerManager.RemoveTimer(NoticeTimer);
    NoticeTimer = TheTimerManager.AddOneShotTimer(5000, this, kNoticeTimerId);
}

void MBEApp::TellSizeLimit() {
    // The game reads no building wider than this: the designer hears it as the box snaps back.
    Notice(1150, std::to_string(kMaxSize).c_str());
}

// The meaning of value depends on id: some commands send a number, others a pointer to text. Both
// readings are made here, but text may be used just in the cases whose sender passes a string.
int MBEApp::OnCommand(WORD id, LPARAM value) {
    if (!Ready)
        return 1;
    const int v = static_cast<int>(value);
    const char* text = reinterpret_cast<const char*>(value);
    MbeEditView& view = *EditView;
    const int32_t W = ScreenWidth, H = ScreenHeight;
    switch (id) {
    case kPickerId:
        SelectModule(v);
        ShowPicked(v);
        return 1;
    case kFloorBarCommand: {
        ToolBar->SetValue(MbeToolBar::kFloorHeight, v);
        int ox = 0, oy = 0;
        view.GetFloorOffsets(&ox, &oy, -1);
        ToolBar->SetValue(MbeToolBar::kOffsetX, ox != 0);
        ToolBar->SetValue(MbeToolBar::kOffsetY, oy != 0);
        ToolBar->SetCurrentFloor(view.CurrentFloor, view.CurrentFloor, view.CurrentFloor);
        return 1;
    }
    // The one case that leaves this switch by break: v is then a button code for the second switch
    // below.
    case MbeToolBar::kId:
        break;
    case kDescPanelId:
        switch (v) {
        case 20070:
        case 20071:
            view.ShiftModuleNumbers(v == 20070 ? 1 : -1);
            break;
        case 20080:
            view.Shrink(nullptr, nullptr, nullptr);
            view.RemoveEmptyFloors();
            view.CenterView();
            // Trimming can change both the size and the number of floors, so the boxes are read
            // again from the view.
            SyncToolBar();
            break;
        case MbeDescPanel::kInfoId: {
            auto* panel =
                new MbeInfoPanel(W - 518, 10, "Building Info", &view.Info, MbeDescPanel::kInfoId, this);
            DialogOpen = 1;
            panel->Run();
            delete panel;
            DialogOpen = 0;
            break;
        }
        case MbeDescPanel::kCloseId:
            DescPanel->Hide();
            break;
        case MbeDescPanel::kFolderListId:
            Folder = DescPanel->GetFolder();
            break;
        default:
            break;
        }
        return 1;
    case kSaveChooser:
    case kLoadChooser:
    case kImportName: {
        if (!text)
            return 1;
        // Copied at once, so that the steps below, which change the name box and may load a file,
        // do not depend on the sender's buffer.
        const std::string name = text;
        const std::string path = DescriptionPath(Folder.c_str(), name.c_str());
        if (path.empty())
            return 1;
        CurrentName = name;
        if (id == kSaveChooser) {
            SaveTo(path, true);
        } else if (id == kLoadChooser) {
            if (view.Load(path.c_str(), nullptr, nullptr, nullptr))
                SyncToolBar();
        } else if (view.Import(path.c_str())) {
            // An import goes on as a paste: code 20062 starts it, and the next left press puts the
            // floors down.
            TheMsgPool.Send(MsgPool::kCommand, this, this, MbeToolBar::kId, 20062);
        }
        BuildingNameBox->SetText(CurrentName.c_str());
        BuildingNameBox->Draw();
        return 1;
    }
    case kExportChooser:
        // This text is a path with its folder, so it is tested as a whole and skips
        // DescriptionPath, which refuses separators.
        if (text && host::IsSafeDataPath(text)) {
            const std::string path = text;
            view.RemoveEmptyFloors();
            // SaveTo reads the floor range from the tool bar, which must first learn how many
            // floors are left.
            SyncToolBar();
            SaveTo(path, false);
        }
        return 1;
    case 13120:
    case 13130:
        if (text) {
            // Static because the message carries just a pointer, which has to stay good after this
            // call and after the dialog that owns text is gone. A later forward overwrites it.
            static char forwarded[256];
            std::snprintf(forwarded, sizeof forwarded, "%s", text);
            TheMsgPool.Send(MsgPool::kCommand, this, this, id == 13120 ? kLoadChooser : kImportName,
                            reinterpret_cast<LPARAM>(forwarded));
        }
        return 1;
    case kCoverListId:
    case kBaseListId:
        GroundList = id == kBaseListId ? 1 : 0;
        return 1;
    case MbeToolBar::kDirection:
        view.ResetRotation();
        return 1;
    case 40010:
    case 40011: {
        // v is a side of the grid as seen on screen, and adding the rotation gives the side of the
        // building. Rotation 3 and side 2 give 5 & 3 = 1, the X axis. Growing from 10 then calls
        // SetSize with -11, as sides 0 and 1 pass a negative size, while the box shows 11.
        const int k = (view.EditRotation + v) & 3;
        const int box = k & 1 ? MbeToolBar::kSizeX : MbeToolBar::kSizeY;
        const int size = ToolBar->GetValue(box) + (id == 40010 ? 1 : -1);
        if (size > kMaxSize)
            TellSizeLimit();
        // A size below 1 is refused silently; the notice is for the upper limit.
        if (size < 1 || size > kMaxSize)
            return 1;
        static constexpr int kAxis[4] = {MbeEditView::kAxisY, MbeEditView::kAxisX, MbeEditView::kAxisY,
                                         MbeEditView::kAxisX};
        view.SetSize(kAxis[k], k < 2 ? -size : size);
        ToolBar->SetValue(box, size);
        return 1;
    }
    case 40050:
        view.SetZoom(v);
        view.CenterView();
        return 1;
    case MbeToolBar::kSizeX:
    case MbeToolBar::kSizeY: {
        const bool isX = id == MbeToolBar::kSizeX;
        const int site = isX ? SiteWidth : SiteHeight;
        // On a site the grid must keep the site's own size, so no other number is taken.
        // Stand-alone, 1 to kMaxSize is accepted. A refused number is replaced in the box by the
        // view's present size.
        const bool ok = Mode == kSite ? v == site : v >= 1 && v <= kMaxSize;
        if (ok) {
            view.SetSize(isX ? MbeEditView::kAxisX : MbeEditView::kAxisY, v);
        } else {
            ToolBar->SetValue(id, isX ? view.X : view.Y);
            if (Mode != kSite && v > kMaxSize)
                TellSizeLimit();
        }
        return 1;
    }
    case MbeToolBar::kFloorCount:
        // Negative counts pass as far as -kMaxFloors and go to SetSize with their sign; zero is
        // refused. The boxes are then read back from the view, not set from v.
        if (v == 0 || std::abs(v) > kMaxFloors) {
            ToolBar->SetValue(id, view.Floors);
            return 1;
        }
        view.SetSize(MbeEditView::kAxisFloors, v);
        SyncToolBar();
        return 1;
    case MbeToolBar::kFloorHeight:
        if (v >= 0) {
            view.SetFloorHeight(v, -1);
            // A height past what the floors' tops can hold is cut to it: the box shows what was set.
            ToolBar->SetValue(MbeToolBar::kFloorHeight, view.GetFloorHeight(-1));
        }
        return 1;
    case 50020:
        view.SetBaseHeight(v);
        return 1;
    default:
        return 1;
    }
    // Tool bar codes.
    int first = -1, last = -1;
    switch (v) {
    case 20002:
        // The name box is read before it is emptied below: with a name in it the floor count is
        // kept, with an empty box the new site starts with one floor.
        NewSite(BuildingNameBox->GetText()[0] != 0);
        CurrentName.clear();
        BuildingNameBox->SetText("");
        BuildingNameBox->Draw();
        [[fallthrough]];
    case 20001:
        ToolBar->GetFloorRange(&first, &last);
        // One button has two uses: with a selection it deletes that, and without one it drops the
        // picked module.
        if (view.HasSelection()) {
            if (first >= 0 && view.DeleteSelection(first, last)) {
                view.RemoveEmptyFloors();
                SyncToolBar();
            }
        } else {
            ClearPick();
        }
        break;
    case 20011:
    case 20012:
        view.Rotate(v == 20011 ? -1 : 1, 1);
        ToolBar->SetValue(MbeToolBar::kDirection, view.GetRotation(12000));
        break;
    case 20040:
        if (ConfirmQuit())
            Quit();
        break;
    // Both choosers send their choice to OnCommand under kSaveChooser or kLoadChooser, where the
    // path is built and the file is written or read.
    case 20050:
    case 20051: {
        auto* chooser = new CommBox((W - 400) / 2, (H - 300) / 2, (W + 400) / 2, (H + 300) / 2,
                                    v == 20050 ? "SAVE Building to .." : "LOAD Building from ..",
                                    Folder.c_str(), "mdl", nullptr, v == 20050 ? kSaveChooser : kLoadChooser,
                                    v == 20050 ? 0 : CommBox::kStayOpen, this);
        // Saving offers the building's own name, never the first of the folder's, so that OK
        // overwrites no other building.
        if (v == 20050)
            chooser->nameField->SetText(CurrentName.c_str());
        DialogOpen = 1;
        chooser->Run();
        delete chooser;
        DialogOpen = 0;
        break;
    }
    case 20101:
        RunFileDialog(MbeFileDialog::kImport, 13130);
        break;
    case 20100: {
        auto* chooser = new CommBox((W - 400) / 2, (H - 300) / 2, (W + 400) / 2, (H + 300) / 2, "EXPORT ...",
                                    Folder.c_str(), "mdl", nullptr, kExportChooser,
                                    CommBox::kAddExtension | CommBox::kWithFolder, this);
        DialogOpen = 1;
        chooser->Run();
        delete chooser;
        DialogOpen = 0;
        break;
    }
    case 20060:
    case 20061:
        ToolBar->GetFloorRange(&first, &last);
        if (first < 0 || last < 0)
            break;
        // Copying comes first for both codes, because cutting deletes the same selection right
        // after.
        view.CopySelection(first, last);
        if (v == 20060) {
            view.ClearSelection();
        } else {
            view.DeleteSelection(first, last);
            view.RemoveEmptyFloors();
            SyncToolBar();
        }
        break;
    case 20062:
        view.ClearSelection();
        // The paste is not done here: the flag makes the next left press in OnLButtonDown choose
        // the cell.
        if (view.StartPaste(1))
            PastePending = 1;
        break;
    case 40000:
    case 40001:
        view.SetShowFullBuilding(v == 40000);
        break;
    case 40020:
    case 40021:
        // The box's state picks an offset of 10 or 0, the reverse of SyncToolBar, which shows an
        // offset as on or off.
        view.SetFloorInfo(v == 40020 ? 1 : 2, ToolBar->GetValue(v) ? 10 : 0, -1);
        break;
    case 40030:
    case 40031:
        view.SetShowOffsets(v == 40030);
        break;
    case 40040:
    case 40041:
        ZSwapMode = v == 40040;
        break;
    case 40060:
    case 40061:
        view.SetShowGround(v == 40060);
        break;
    case 40070:
        GroundPanel->Show();
        break;
    case 40071:
        GroundPanel->Hide();
        break;
    default:
        break;
    }
    return 1;
}

int MBEApp::OnNotify(WORD, LPARAM) {
    return 1;
}

int MBEApp::OnKeyDown(WPARAM key, LPARAM) {
    const int32_t W = ScreenWidth, H = ScreenHeight;
    switch (key) {
    case VK_ESCAPE:
        // Asked here when stand-alone, because ConfirmQuit has no question for that mode. On a
        // site Escape goes straight on, and ConfirmQuit offers to save.
        if (Mode == kStandAlone &&
            MessageBox((W - 400) / 2, (H - 200) / 2, (W + 400) / 2, (H + 200) / 2, MB_YESNO, 0, Text(1128),
                       nullptr, nullptr, nullptr, nullptr, 0) != IDYES)
            break;
        // OnCommand ignores commands until Ready is set, so sending the quit code would leave the
        // user unable to get out.
        if (!Ready) {
            // Without its controls the screen only leaves.
            SetResult(kLeftUnsaved);
            Quit();
            break;
        }
        TheMsgPool.Send(MsgPool::kCommand, this, CurrentTopWindow, MbeToolBar::kId, 20040);
        break;
    case VK_PRIOR:
        TheMsgPool.Send(MsgPool::kCommand, this, this, MbeToolBar::kId, 20012);
        break;
    case VK_HOME:
        TheMsgPool.Send(MsgPool::kCommand, this, this, MbeToolBar::kId, 20011);
        break;
    case kKeypadAdd:
    case kKeypadSubtract:
        if (Ready)
            EditView->ShiftModuleNumbers(key == kKeypadAdd ? 1 : -1);
        break;
    case VK_F2:
        if (Mode == kStandAlone && Ready) {
            const std::string path = DescriptionPath(Folder.c_str(), CurrentName.c_str());
            // With no current name the path is empty and SaveTo returns false, so the failure
            // notice covers that case too.
            if (SaveTo(path, true))
                Notice(1130, CurrentName.c_str());
            else
                Notice(1129, nullptr);
        }
        break;
    case VK_F1:
        if (Mode == kStandAlone && Ready)
            RunFileDialog(MbeFileDialog::kLoad, 13120);
        break;
    case VK_F5:
        if (Mode == kStandAlone && DescPanel)
            DescPanel->IsVisible() ? DescPanel->Hide() : DescPanel->Show();
        break;
    case VK_F4:
        CreateDirectoryA("Capture", nullptr);
        SaveCapture(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
        break;
    default:
        break;
    }
    return 1;
}

int MBEApp::OnTimer(WORD id, LPARAM) {
    if (id == kNoticeTimerId) {
        // The one-shot timer has run out, so its number is forgotten before Notice or Terminate
        // could try to remove it.
        NoticeTimer = kNoTimer;
        if (NoticeLabel) {
            NoticeLabel->Printf("%s", "");
            NoticeLabel->Draw();
        }
    }
    return 1;
}

int MBEApp::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP) {
        // Zero when another program comes to the front; OnIdle then waits for messages and stops
        // drawing. A lost DirectDraw surface gets its memory back from Restore but not its
        // picture, which the next frame draws again.
        Active = static_cast<uint32_t>(wParam);
        if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
    }
    return 1;
}

int MBEApp::OnRButtonDown(int x, int y, WPARAM) {
    DownX = x;
    DownY = y;
    // A press records its point and its button. OnMouseMove adds kMoved once the pointer has gone
    // far enough, and the handlers compare the whole value, so a click and a drag never take the
    // same branch.
    MouseState = kRightDown;
    return 1;
}

int MBEApp::OnMouseMove(int x, int y, WPARAM) {
    MouseX = x;
    MouseY = y;
    if (!Ready)
        return 1;
    if (MouseState == kRightDown) {
        // Just the vertical distance counts, as this drag sets a height. The move that starts the
        // drag fixes the anchor and returns; the height changes from the next move on.
        if (std::abs(y - DownY) > kDragSlop) {
            MouseState |= kMoved;
            // The height is measured from a point as far above the press as the floor is high.
            DragAnchorY = y + EditView->GetFloorHeight(-1);
        }
        return 1;
    }
    if (MouseState == kLeftDown) {
        if (std::abs(x - DownX) > kDragSlop || std::abs(y - DownY) > kDragSlop) {
            MouseState |= kMoved;
            childList.SetCapture(this);
            // The selection starts at the press point, not where the drag was noticed. This move
            // then goes on to TrackMouse with the present point, and the capture keeps the moves
            // and the release coming to this window.
            EditView->BeginSelection(DownX, DownY);
        }
    }
    if (MouseState == (kRightDown | kMoved)) {
        // Moving up raises the floor. With a height of 30 and the drag noticed at y 189 the anchor
        // is 219, so y 179 gives 40, and y 230 gives -11, which is cut to 0.
        const int height = std::clamp(DragAnchorY - y, 0, MbeToolBar::kMaxFloorHeight);
        EditView->SetFloorHeight(height, -1);
        ToolBar->SetValue(MbeToolBar::kFloorHeight, height);
        return 1;
    }
    EditView->TrackMouse(x, y);
    return 1;
}

int MBEApp::OnRButtonUp(int x, int y, WPARAM) {
    // Still exactly kRightDown means the pointer did not move far enough for a height drag, so the
    // click turns the module under it.
    if (Ready && MouseState == kRightDown) {
        int cx = 0, cy = 0;
        if (EditView->ScreenToCell(x, y, &cx, &cy, nullptr))
            EditView->TurnModule(cx, cy, -1, 1);
    }
    MouseState = 0;
    return 1;
}

int MBEApp::OnLButtonDown(int x, int y, WPARAM) {
    // In Z swap mode the press does nothing, and OnLButtonUp does the work on release.
    if (!Ready || ZSwapMode)
        return 1;
    DownX = x;
    DownY = y;
    MouseState = kLeftDown;
    if (!PastePending)
        return 1;
    const int needed = EditView->PasteFloorsNeeded();
    // Too many floors cancels the paste with a message that gives the number needed; nothing is
    // put down.
    if (needed > kMaxFloors) {
        char line[128];
        std::snprintf(line, sizeof line, Text(1131), needed);
        const std::string first = line;
        MessageBox((ScreenWidth - 400) / 2, (ScreenHeight - 200) / 2, (ScreenWidth + 400) / 2,
                   (ScreenHeight + 200) / 2, MB_OK, 0, first.c_str(), Text(1132), nullptr, nullptr, nullptr,
                   0);
    } else {
        int cx = 0, cy = 0;
        EditView->ScreenToCell(x, y, &cx, &cy, nullptr);
        EditView->Paste(cx, cy);
        SyncToolBar();
    }
    // Pasting ends here whether it was done or refused. MouseState goes to 0 so that the release
    // of this same click does not place a module as well.
    EditView->StartPaste(0);
    PastePending = 0;
    MouseState = 0;
    return 1;
}

// The release decides what the press meant: a Z swap, a click that places a module or paints one
// cell, or the end of a drag that selects or paints an area.
int MBEApp::OnLButtonUp(int x, int y, WPARAM) {
    if (!Ready)
        return 1;
    int cx = 0, cy = 0;
    const int in = EditView->ScreenToCell(x, y, &cx, &cy, nullptr);
    if (ZSwapMode) {
        if (in)
            EditView->ToggleZSwap(cx, cy, -1, EditView->GetRotation(12000));
    } else if (MouseState == kLeftDown) {
        if (in && !GroundPanel->IsVisible())
            EditView->PlaceModule(cx, cy, -1, PickedModule, 0);
        else if (in)
            EditView->PaintGround(static_cast<int>(GroundList), GroundValue(), cx, cy);
    } else if (MouseState == (kLeftDown | kMoved)) {
        childList.ReleaseCapture();
        EditView->EndSelection();
        if (GroundPanel->IsVisible()) {
            // A drag passes -1, -1 in place of a cell, after EndSelection, and the selection is
            // dropped once painted. With the ground panel hidden it stays for copying, cutting or
            // deleting.
            EditView->PaintGround(static_cast<int>(GroundList), GroundValue(), -1, -1);
            EditView->ClearSelection();
        }
    }
    MouseState = 0;
    return 1;
}

void MBEApp::OnIdle() {
    if (!Active) {
        // Sleeps until a message arrives, so the editor uses no processor time in the background.
        WaitMessage();
        return;
    }
    // The tests are separate, so a pointer in a corner scrolls both ways. On a screen 800 wide the
    // right edge is x 799. A negative MouseX stops the scrolling altogether.
    if (Ready && !DialogOpen && MouseX >= 0) {
        const int32_t W = ScreenWidth, H = ScreenHeight;
        if (MouseX <= 0)
            EditView->ScrollX(-1);
        if (MouseY <= 0)
            EditView->ScrollY(-1);
        if (MouseX >= W - 1)
            EditView->ScrollX(1);
        if (MouseY >= H - 1)
            EditView->ScrollY(1);
    }
    Render();
}

void MBEApp::Render() {
    if (EditView)
        EditView->Render();
    // The screen's own windows, and over them the forms it runs (its children too): the top window's
    // list alone would leave a running form's own picture out.
    childList.RedrawAll();
    // Drawn after the windows so that it lies on top, and before the frame is shown.
    TheCursor.Draw();
    PresentFrame(1);
}

// Returns 1 for a good line and 0 for a refused one. The record and the name are stored at the
// very end, so a refused line changes neither.
int MBEApp::ReadModuleRecord(const char* line, MbeModuleRecord* record) {
    int kind = 0, p[4] = {};
    char name[kLineLimit + 1] = {};
    int used = 0;
    // %n is not counted in the result, so six means that all the fields were read. The blank
    // before it skips trailing spaces, and line[used] must then be the end: extra text refuses the
    // line. The length test keeps %79s from cutting a name.
    if (std::strlen(line) > kLineLimit ||
        std::sscanf(line, "%d %79s %d %d %d %d %n", &kind, name, &p[0], &p[1], &p[2], &p[3], &used) != 6 ||
        kind <= 0 || line[used] != 0)
        return 0;
    size_t length = std::strlen(name);
    // One star at the end of a name is dropped, so "wall*" is stored as "wall", and a name that is
    // just a star is refused.
    if (length > 0 && name[length - 1] == '*')
        name[--length] = 0;
    if (length == 0)
        return 0;
    MbeModuleRecord r;
    r.Kind = kind;
    for (int d = 0; d < 4; ++d) {
        int e = 0;
        // Looks for an earlier direction with the same number. For 1 2 1 2 the third and fourth
        // reuse the first and second, and PictureCount ends at 2, which SelectModule uses to lay
        // out the preview.
        while (e < d && p[e] != p[d])
            ++e;
        if (e < d) {
            r.Picture[d] = r.Picture[e];
            r.Size[d] = r.Size[e];
            r.Shared[d] = 1;
            continue;
        }
        // A picture number names one of the kind's rotation pictures (1 the first); a tens digit is the
        // map's mask code, which the editor has no use for.
        FileData* sprite = TheMapView.GetKindSprite(kind, p[d] % 10 - 1);
        if (!sprite)
            return 0;
        r.Picture[d] = sprite;
        r.Size[d] = {sprite->width, sprite->height};
        // Marked as shared because the sprite comes from the map, so ReleaseModules must not
        // delete it.
        r.Shared[d] = 1;
        ++r.PictureCount;
    }
    *record = r;
    ModuleNames.Add(name);
    return 1;
}

// Reads the file twice: once to count the records up to the end mark, then again to fill an array
// of that size. Returns the count, or -1 with *records null. On success the caller owns the array.
int MBEApp::LoadModuleList(const char* path, const char*, MbeModuleRecord** records) {
    *records = nullptr;
    std::FILE* file = host::OpenFile(path, "rb");
    if (!file) {
        DebugLog("Can't open file.\n");
        return -1;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    std::string line;
    if (!ReadLine(file, &line)) {
        DebugLog("fget error.\n");
        return -1;
    }
    if (line.compare(0, 5, "ZORVA") != 0) {
        DebugLog("Not description file.\n");
        return -1;
    }
    // The file is open in binary mode, so this is a plain byte position, and the second pass can
    // start right after the header line.
    const long start = std::ftell(file);
    int count = 0;
    while (ReadLine(file, &line) && !EndsList(line))
        ++count;
    if (count == 0) {
        DebugLog("No module list.\n");
        return -1;
    }
    auto* list = new MbeModuleRecord[count]();
    std::fseek(file, start, SEEK_SET);
    const RECT area{100, ScreenHeight - 110, ScreenWidth - 100, ScreenHeight - 80};
    auto bar = std::make_unique<ProgressBar>(&area, count, this);
    // Lets a refused list take back the names it added, so that names and modules keep the same
    // numbers.
    const int32_t namesBefore = ModuleNames.count;
    for (int i = 0; i < count; ++i) {
        ReadLine(file, &line);
        bar->SetPos(i + 1);
        bar->Draw();
        if (PrimarySurface)
            PresentFrame(0);
        // Events are handled between records, as the main loop does not run during a long load.
        TheDeviceManager.CheckEvent();
        if (!ReadModuleRecord(line.c_str(), &list[i])) {
            // A line left out would give every later module the number of the one before it.
            DebugLog("Module list line %d refused: \"%.79s\"\n", i + 2, line.c_str());
            while (ModuleNames.count > namesBefore)
                ModuleNames.RemoveAt(ModuleNames.count - 1);
            // Deleting the array is enough, since the pictures in it belong to the map.
            delete[] list;
            return -1;
        }
        if (list[i].Kind != i + 1)
            DebugLog("Module list line %d: kind %d is saved as module %d\n", i + 2, list[i].Kind, i + 1);
    }
    *records = list;
    return count;
}

void MBEApp::ReleaseModules() {
    for (int i = 0; ModuleRecords && i < ModuleCount; ++i)
        for (int d = 0; d < 4; ++d)
            if (!ModuleRecords[i].Shared[d])
                delete ModuleRecords[i].Picture[d];
    delete[] ModuleRecords;
    ModuleRecords = nullptr;
    ModuleCount = 0;
}
