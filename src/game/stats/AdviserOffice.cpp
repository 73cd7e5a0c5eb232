/*
 * Runs the adviser screen: a side panel with tab buttons, and one report at a time beside it.
 * Initialize loads the pictures, builds the panel and buttons and checks the remembered tab;
 * OnCommand then answers button commands by replacing the current report. All reports share one
 * page surface, whose picture is reloaded before a new report is built. OnIdle repaints the whole
 * frame while the application is active, and Terminate takes everything down in dependency order.
 */
#include "game/stats/AdviserOffice.h"

#include "game/MainApp.h"
#include "game/input/GameCursor.h"
#include "game/stats/CityDevelopment.h"
#include "game/stats/FinanceReport.h"
#include "game/stats/HistoryRecord.h"
#include "game/stats/LifeIndex.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/SaveCapture.h"
#include "ui/controls/RadioButton.h"
#include "world/mapview/MapView.h"

#include <new>

namespace {

// Indices into surfaces, used by loading, drawing and the tab change alike.
enum Slot { kStrip = 0, kPage = 1, kSidePicture = 2 };

// Indexed by tab number, so the order must match the tab command ids and the switch in OnCommand.
const char* const kPagePictures[4] = {"評估財政報表.bmp", "評估都市發展.bmp", "評估生活指數.bmp",
                                      "評估歷史記錄.bmp"};

// The result is null when there is no image pack, and callers test for that. System memory
// surfaces are not lost on a mode switch, so these pictures need no restoring.
LPDIRECTDRAWSURFACE LoadPicture(const char* name) {
    if (!InterfaceIFC)
        return nullptr;
    DDSURFACEDESC desc{};
    return InterfaceIFC->LoadSurface(name, &desc, DDSD_CKSRCBLT,
                                     DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
}

// The map view's own surface serves as the backdrop: Initialize loads a picture over it and
// DrawFrame copies it out every frame.
LPDIRECTDRAWSURFACE MapSurface() {
    return TheMapView.Lower();
}

} // namespace

// The creating panel is not made the parent: a top window stops every command that reaches it.
AdviserOffice::AdviserOffice(uint32_t* tab, uint32_t* figure, uint32_t* period, uint32_t, Control*)
    : tabIndex(tab), historyFigure(figure), historyPeriod(period) {
    DebugLog("new AdviserOffice OK\n");
}

// Pictures, buttons and the open report are freed in Terminate, not here.
AdviserOffice::~AdviserOffice() = default;

void AdviserOffice::Initialize() {
    DebugLog("Initialize AdviserOffice..");
    TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    DebugLog("Reload..");
    if (InterfaceIFC && MapSurface())
        InterfaceIFC->LoadToSurface("底圖.bmp", MapSurface(), 0, 0, nullptr);
    surfaces[kStrip] = LoadPicture("統計圖表icon.bmp");
    surfaces[kSidePicture] = LoadPicture("統計圖表.bmp");
    surfaces[kPage] = LoadPicture(kPagePictures[0]);
    int pw = 0, ph = 0, sw = 0, sh = 0;
    GetSurfaceSize(surfaces[kPage], &pw, &ph);
    GetSurfaceSize(surfaces[kSidePicture], &sw, &sh);
    // The page is centred and the panel stands directly to its left, level with its top. On
    // 800x600 with a 560x480 page and a panel 110 wide, that is left 120 - 110 = 10 and top 60.
    const int32_t sideLeft = (ScreenWidth - pw) / 2 - sw, sideTop = (ScreenHeight - ph) / 2;
    side = new (std::nothrow) SurfaceWindow(sideLeft, sideTop, sideLeft + sw, sideTop + sh, 0, this);
    if (side) {
        side->CreateSurface();
        if (side->surface && surfaces[kSidePicture])
            side->surface->Blt(nullptr, surfaces[kSidePicture], nullptr, DDBLT_WAIT, nullptr);
        side->SetLocked(1);
    }
    DebugLog("NewGroup..");
    group = new (std::nothrow) RadioGroup(this);
    DebugLog("NewIRadio..");
    int stripW = 0, stripH = 0;
    GetSurfaceSize(surfaces[kStrip], &stripW, &stripH);
    // The width is shared among the five buttons, and the height is rounded down to a multiple of
    // 4, so 103 becomes 100.
    const int32_t cellW = stripW / kButtons, cellH = stripH / 4 * 4;
    // Without the panel or the strip no button is made and the array stays null. Command ids run
    // upward from kFinanceTab, which makes the fifth button kLeaveButton.
    for (int i = 0; i < kButtons && side && surfaces[kStrip]; ++i) {
        const RECT source{cellW * i, 0, cellW * (i + 1), cellH};
        buttons[i] = new (std::nothrow) BitmapRadioButton(
            13, 161 + 68 * i, surfaces[kStrip], &source, static_cast<uint16_t>(kFinanceTab + i), group, side);
        if (buttons[i])
            buttons[i]->Draw();
    }
    // A missing pointer or a stored value outside 0 to 3 falls back to the first tab.
    const uint32_t remembered = tabIndex && *tabIndex < 4 ? *tabIndex : 0;
    if (buttons[remembered])
        buttons[remembered]->SetChecked(1);
    const RECT whole{0, 0, ScreenWidth, ScreenHeight};
    SetRect(&whole);
    // The back buffer is only borrowed; Terminate clears this pointer without releasing it.
    surface = BackBuffer;
    DebugLog("OK\n");
}

void AdviserOffice::Terminate() {
    // The report goes first because it draws from the page surface, and the buttons go before the
    // group, strip and panel they were built on.
    SafeDelete(screen);
    for (BitmapRadioButton*& b : buttons)
        SafeDelete(b);
    SafeDelete(group);
    for (LPDIRECTDRAWSURFACE& s : surfaces)
        SafeRelease(s);
    if (side) {
        SafeRelease(side->surface);
        SafeDelete(side);
    }
    surface = nullptr;
    // The game screen points with its tool again.
    if (CurrentMainApp)
        CurrentMainApp->SetCursor(kNormalCursorKind, 0);
}

// Relies on each report carrying its tab number as its window id. With no report open the answer
// is 1 as well.
int AdviserOffice::CloseScreen(uint32_t index) {
    if (screen && screen->id == index)
        return 0;
    SafeDelete(screen);
    return 1;
}

int AdviserOffice::OnCommand(WORD id, LPARAM value) {
    if (id == kLeaveButton) {
        Quit();
        return 1;
    }
    // Only the four tab ids with 1 in the low word of the value get through; anything else is
    // answered without a change.
    if (id < kFinanceTab || id > kHistoryTab || (value & 0xFFFF) != 1)
        return 1;
    const uint32_t index = id - kFinanceTab;
    if (CloseScreen(index) != 1)
        return 1;
    // The picture must be in the page before the report is constructed, since the AdviserScreen
    // constructor copies it at once. For id 8195 the index is 2, so the third picture is loaded
    // and LifeIndex is created.
    LPDIRECTDRAWSURFACE page = surfaces[kPage];
    if (InterfaceIFC && page)
        InterfaceIFC->LoadToSurface(kPagePictures[index], page, 0, 0, nullptr);
    const uint16_t tab = static_cast<uint16_t>(index);
    switch (index) {
    case 0:
        screen = new (std::nothrow) FinanceReport(page, tab, this);
        break;
    case 1:
        screen = new (std::nothrow) CityDevelopment(page, tab, this);
        break;
    case 2:
        screen = new (std::nothrow) LifeIndex(page, tab, this);
        break;
    default:
        screen = new (std::nothrow) HistoryRecord(page, historyFigure, historyPeriod, tab, this);
        break;
    }
    // Written through the caller's pointer, so the next opening starts on this tab.
    if (tabIndex)
        *tabIndex = index;
    return 1;
}

int AdviserOffice::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_ESCAPE)
        Quit();
    else if (key == VK_F4)
        SaveCapture(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
    return 1;
}

int AdviserOffice::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP) {
        active = wParam ? 1 : 0;
        // Restore brings back the surface memory but not its contents; the next DrawFrame paints
        // the picture anew.
        if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
    }
    return 1;
}

void AdviserOffice::OnIdle() {
    if (active)
        DrawFrame();
    else
        WaitMessage();
}

void AdviserOffice::DrawFrame() {
    // The order is the stacking order: the backdrop erases the last frame, windows come over it,
    // the cursor goes on top, and only then is the frame presented.
    if (BackBuffer && MapSurface())
        BackBuffer->Blt(&ScreenClipRect, MapSurface(), &ScreenClipRect, DDBLT_WAIT, nullptr);
    childList.RedrawAll();
    TheCursor.Draw();
    PresentFrame(1);
}
