/*
 * Chooses the mouse cursor: an arrow while the map scrolls, a frame of the tool sheet for the
 * current command, or the normal arrow. EdgeScroll turns the mouse position into directions, moves
 * the map and calls SetCursor, which saves the present cursor before it sets another;
 * ScrollCommand does the same for a direction it is given. CursorKind tells RestoreCursor whether
 * a scroll arrow has to be undone. The cover functions keep a saved cursor and a depth of their
 * own, apart from that state.
 */
#include "game/input/GameCursor.h"

#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/commands/ToolState.h"
#include "game/subpanels/OptionsPanel.h"
#include "platform/MacroPlayer.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "transport/transit/StationCatalogue.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"

namespace {

// The hot spot lies on the side the arrow points to. At the right edge, hotX 19 in a picture 20
// wide keeps the whole arrow on the screen.
struct ScrollCursor {
    int picture;
    int32_t hotX, hotY, width, height;
};
// By scroll direction 1..8.
constexpr ScrollCursor kScrollCursors[9] = {{},
                                            {CursorLeftPicture, 0, 9, 20, 19},
                                            {CursorLDPicture, 0, 18, 17, 19},
                                            {CursorDownPicture, 9, 19, 19, 20},
                                            {CursorRDPicture, 16, 18, 17, 19},
                                            {CursorRightPicture, 19, 9, 20, 19},
                                            {CursorRUPicture, 16, 0, 17, 19},
                                            {CursorUpPicture, 9, 0, 19, 20},
                                            {CursorLUPicture, 0, 0, 17, 19}};
constexpr int kToolFrameWidth = 44;
constexpr int kToolFrameHeight = 35;
constexpr uint32_t kStationLimit = 150;
constexpr uint16_t kScrollMacroCommand = 11031;
constexpr int kMacroScrollStep = 2;

// Category -1 has a frame of its own, while a category not listed gives -1, for which SetCursor
// falls back to the normal arrow.
int BuildingFrame(int category) {
    switch (category) {
    case -1:
        return 0;
    case kCategorySchool:
    case kCategoryLibrary:
        return 4;
    case kCategoryHospital:
        return 6;
    case kCategoryPolice:
    case kCategoryFire:
        return 5;
    case kCategoryReligion:
        return 7;
    default:
        return -1;
    }
}

} // namespace

int EdgeDirections(int x, int y, int w, int h, int out[2]) {
    // The last column is w - 1: on an 800 by 600 screen, x 799 with y 0 is the top right corner
    // and gives direction 6 alone.
    const bool left = x == 0, top = y == 0, right = x == w - 1, bottom = y == h - 1;
    if ((left || right) && (top || bottom)) {
        out[0] = left ? (top ? 8 : 2) : (top ? 6 : 4);
        return 1;
    }
    // Corners have returned already, so at most two entries are written: a screen one pixel wide
    // can give left and right together, a wider and taller one gives a single edge.
    int n = 0;
    if (left)
        out[n++] = 1;
    if (top)
        out[n++] = 7;
    if (right)
        out[n++] = 5;
    if (bottom)
        out[n++] = 3;
    return n;
}

int ToolCursorFrame(int state, int category, uint32_t incident) {
    switch (state) {
    case 3:
        return BuildingFrame(category);
    case 4:
        // A negative category means no station type was found, and the result -1 leads to the
        // normal arrow.
        return category == 4 ? 13 : category >= 0 ? 12 : -1;
    case 13:
        return 1;
    case 20:
        return incident < 6 ? 3 : 2;
    case 16:
        return 8;
    case 12:
        return 9;
    case 9:
        return 10;
    case 11:
        return 11;
    case 6:
        return 14;
    case 5:
        return 15;
    case 8:
        return 16;
    case 15:
        return 17;
    case 19:
        return 18;
    default:
        return -1;
    }
}

int CurrentToolCursorFrame() {
    // -2 stands for no usable selection and must differ from -1, which has frame 0 in state 3. It
    // stays when the building kind is out of range or its slot is empty.
    int category = -2;
    if (CommandState == 3) {
        if (SelectedBuildingKind == -1)
            category = -1;
        else if (SelectedBuildingKind >= 0 &&
                 static_cast<size_t>(SelectedBuildingKind) < GameBuildings.types.size() &&
                 GameBuildings.types[static_cast<size_t>(SelectedBuildingKind)])
            category = GameBuildings.types[static_cast<size_t>(SelectedBuildingKind)]->info.category;
    } else if (CommandState == 4 && SelectedStation < kStationLimit) {
        if (StationTypeBase* type = MainApp::SelectedStationType())
            category = type->GetCategory();
    }
    return ToolCursorFrame(CommandState, category, SelectedIncident);
}

void MainApp::SetCursor(uint16_t kind, int record) {
    TheCursor.SaveState(&SavedCursor);
    CursorKind = kind;
    // A cursor picture that did not load leaves the pointer as it is rather than making it vanish.
    auto set = [](LPDIRECTDRAWSURFACE picture, const RECT& source, int hotX, int hotY) {
        if (picture)
            TheCursor.SetCursor(picture, &source, hotX, hotY);
    };
    if (kind >= 1 && kind <= 8) {
        const ScrollCursor& c = kScrollCursors[kind];
        set(InterfacePictures[c.picture], RECT{0, 0, c.width, c.height}, c.hotX, c.hotY);
    } else if (kind == kNormalCursorKind) {
        // The frames lie one below the other, 35 pixels high, so frame 4 covers rows 140 to 174 of
        // the sheet.
        const int frame = CurrentToolCursorFrame();
        if (frame >= 0)
            set(ToolCursorSheet,
                RECT{0, kToolFrameHeight * frame, kToolFrameWidth, kToolFrameHeight * (frame + 1)}, 0, 0);
        else
            set(InterfacePictures[CursorNormalPicture], RECT{0, 0, 32, 32}, 12, 1);
    }
    // Recording needs record 1 as well as the recording mode; ScrollCommand passes 0, so its
    // scrolls are not written into a macro.
    if (record == 1 && TheMacroPlayer.GetMode() == MacroPlayer::Recording)
        TheMacroPlayer.Record(WM_USER, kScrollMacroCommand, kind);
}

namespace {

CursorState CoveredCursor;
// Covers can nest: two covers bring this to 2, and the saved cursor returns when the second
// uncover brings it to 0.
int CoverDepth = 0;

} // namespace

void SetNormalArrow() {
    if (InterfacePictures[CursorNormalPicture])
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
}

void CoverGameCursor() {
    // Only the outermost cover saves; a nested one would overwrite the game's cursor with the
    // arrow.
    if (CoverDepth++ == 0)
        TheCursor.SaveState(&CoveredCursor);
    SetNormalArrow();
}

void UncoverGameCursor() {
    // An uncover without a matching cover is ignored, so the depth never goes below 0.
    if (CoverDepth > 0 && --CoverDepth == 0)
        TheCursor.RestoreState(CoveredCursor);
}

void MainApp::RestoreCursor() {
    // With the normal kind already in force the cursor is left alone, so repeated calls restore it
    // once.
    if (CursorKind != kNormalCursorKind)
        TheCursor.RestoreState(SavedCursor);
    CursorKind = kNormalCursorKind;
}

void MainApp::ScrollCommand(uint16_t kind) {
    TheMapView.EdgeScroll(kind, kMacroScrollStep);
    SetCursor(kind, 0);
}

void MainApp::EdgeScroll() {
    // During playback a mouse resting on an edge would move the map away from the recorded course.
    if (TheMacroPlayer.GetMode() == MacroPlayer::Playing)
        return;
    int directions[2];
    const int n = EdgeDirections(MousePoint.x, MousePoint.y, ScreenWidth, ScreenHeight, directions);
    // Without a scrollStep setting the map moves by 1.
    const int step = TheGameOptions.scrollStep ? *TheGameOptions.scrollStep : 1;
    for (int i = 0; i < n; ++i) {
        TheMapView.EdgeScroll(directions[i], step);
        SetCursor(static_cast<uint16_t>(directions[i]), 1);
    }
}
