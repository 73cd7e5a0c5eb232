// The game screen's keys and typed debug words. Developer level 2 opens the diagnostic keys, level 1
// the movers' keys; the typed words need no level, except the recomputation of the map fields.
#include "game/GameWorldSetup.h"
#include "game/MainApp.h"
#include "game/Photos.h"
#include "game/commands/RoadLaying.h"
#include "game/commands/ToolState.h"
#include "game/input/BuildingList.h"
#include "game/input/DebugListings.h"
#include "game/input/PanelAutoHide.h"
#include "game/subpanels/OptionsPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/SaveCapture.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordList.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopSeamsSetup.h"
#include "simulation/events/EventManager.h"
#include "transport/transit/AccidentBase.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"

#include <cstring>

namespace {

// The row of Census.values that "moneyplease" adds kGift to, in column 0.
constexpr int kFundsSeries = 31;
constexpr float kGift = 1000000.0f;
constexpr unsigned kLeaveQuestion = 2051;
constexpr uint16_t kQuestionIcon = 28;
// ExitGame treats this answer alone as a refusal; whatever else the box returns lets the game
// quit.
constexpr uint16_t kNoAnswer = 7;
// Command 11012's one notice: the custom-building tool clicked where no site is reserved.
constexpr int kSiteNotice = 17;
constexpr unsigned kSiteNoticeText = 2055;
// The capture names carry four digits, which gives 10000 numbers, 0000 to 9999.
constexpr int kCaptureCount = 10000;

// Drops the message when there is no trace label, so callers need no check of their own.
template <class... Args> void Trace(const char* format, Args... args) {
    if (TraceLabel)
        TraceLabel->Printf(format, args...);
}

// The cell under the middle of the screen, and the cell the view turns and zooms about.
struct ViewCells {
    // Both cells start at (0, 0), so the log has defined numbers even if the map view leaves a
    // cell unset.
    POINT middle{0, 0};
    POINT pivot{0, 0};
};

// Reads the view as it stands now. The view keys call it before they turn or zoom, and
// LogViewChange calls it again afterwards.
ViewCells TakeViewCells() {
    ViewCells cells;
    TheMapView.ScreenToCell(ScreenWidth / 2, ScreenHeight / 2, &cells.middle);
    TheMapView.GetViewOrigin(&cells.pivot);
    return cells;
}

// Takes the "after" cells itself, so it must run once the view has changed, with `before` taken
// ahead of the change. Called too early, it would log the same cells twice.
void LogViewChange(const char* change, const ViewCells& before) {
    const ViewCells after = TakeViewCells();
    DebugLog(
        "View %s: rotation %d, zoom %d, middle cell (%ld, %ld) -> (%ld, %ld), turning cell (%ld, %ld) -> "
        "(%ld, %ld)\n",
        change, static_cast<int>(ViewRotation), static_cast<int>(ZoomLevel),
        static_cast<long>(before.middle.x), static_cast<long>(before.middle.y),
        static_cast<long>(after.middle.x), static_cast<long>(after.middle.y),
        static_cast<long>(before.pivot.x), static_cast<long>(before.pivot.y),
        static_cast<long>(after.pivot.x), static_cast<long>(after.pivot.y));
}

// Stops the music record if it is playing and starts it otherwise; without a record nothing
// happens.
void ToggleMusic() {
    if (!MusicRecord)
        return;
    if (MusicRecord->IsPlaying())
        TheSoundManager.StopRecord(MusicRecord);
    else
        TheSoundManager.Play(MusicRecord, 0, 0);
}

// Flips an option held by pointer: any non-zero value becomes 0, and 0 becomes 1. A null pointer
// is ignored.
void ToggleOption(int32_t* option) {
    if (option)
        *option = *option ? 0 : 1;
}

// '1': the average and the peak of every stage of the cycle; the peaks start again from 0.
void ListStageTimes(SimulationCycle& cycle, const char* city) {
    Trace("%s\n", city);
    // Stages are numbered from 1 up to and including kStages, so entry 0 of StageTimes is not
    // listed.
    for (uint32_t stage = 1; stage <= SimulationCycle::kStages; ++stage) {
        SimulationCycle::StageTime& t = cycle.StageTimes[stage];
        Trace("[Cycle %s] AVG:%.4f,MAX:%.2f\n", SimulationCycle::StageName(stage),
              static_cast<double>(t.average), static_cast<double>(t.maximum));
        t.maximum = 0.0f;
    }
}

} // namespace

// Mode 1 asks first and stays in the game on kNoAnswer. Any other mode quits without a question.
void MainApp::ExitGame(int mode) {
    if (mode == 1) {
        const char* question = LoadStringBuf(kLeaveQuestion, 1);
        // Centres a box of 470 x 255. On a 1024 x 768 screen the integer halves give left 277 and
        // top 256.
        const int32_t left = (ScreenWidth - 470) / 2, top = (ScreenHeight - 255) / 2;
        if (ShowMessageBox(left, top, left + 470, top + 255, MB_YESNO, kQuestionIcon,
                           question ? question : "", &TheEventManager.NoticeImages, 0) == kNoAnswer)
            return;
    }
    Quit();
}

void MainApp::ShowNotice(int id) {
    if (id != kSiteNotice)
        return;
    const char* text = LoadStringBuf(kSiteNoticeText, 1);
    const char* shown = text ? text : "";
    // Logs the first line of the notice only: strcspn gives the length up to the first line break,
    // or the whole length if there is none, and the precision in the format cuts the text there.
    DebugLog("GameNotice %d: %.*s\n", id, static_cast<int>(std::strcspn(shown, "\n")), shown);
    const int32_t left = (ScreenWidth - 470) / 2, top = (ScreenHeight - 255) / 2;
    ShowMessageBox(left, top, left + 470, top + 255, MB_OK, kQuestionIcon, shown,
                   &TheEventManager.NoticeImages, 0);
}

// Answers 1 for every key, whether it did something or not. `second` matters to the space key
// alone, where it picks the way the placing direction turns.
int MainApp::OnKeyDown(WPARAM key, LPARAM second) {
    // During a show only Esc acts: it ends the show.
    if (FireworksShow) {
        if (key == VK_ESCAPE)
            StopFireworks();
        return 1;
    }
    // Level 2 satisfies both tests, so a developer also has the tester's keys.
    const bool developer = DeveloperLevel >= 2, tester = DeveloperLevel >= 1;
    switch (key) {
    case VK_ESCAPE:
        ExitGame(1);
        break;
    case VK_UP:
        // The arrow keys use the numbering of the scroll directions, which starts at 1 for west
        // and goes round by the south: up is 7 north, right 5 east, down 3 south and left 1 west.
        TheMapView.EdgeScroll(7, 1);
        break;
    case VK_RIGHT:
        TheMapView.EdgeScroll(5, 1);
        break;
    case VK_DOWN:
        TheMapView.EdgeScroll(3, 1);
        break;
    case VK_LEFT:
        TheMapView.EdgeScroll(1, 1);
        break;
    case VK_PRIOR: {
        // The cells must be read before Rotate, because LogViewChange can only see the view as it
        // is after the turn.
        const ViewCells before = TakeViewCells();
        TheMapView.Rotate(1);
        // Both turns call ChangeSelect once the map has rotated, as the space key does after a new
        // PlaceDirection. Zooming does without it.
        ChangeSelect();
        LogViewChange("turned right", before);
        break;
    }
    case VK_HOME: {
        const ViewCells before = TakeViewCells();
        TheMapView.Rotate(-1);
        ChangeSelect();
        LogViewChange("turned left", before);
        break;
    }
    case VK_END: {
        const ViewCells before = TakeViewCells();
        TheMapView.Zoom(1);
        LogViewChange("zoomed", before);
        break;
    }
    case VK_NEXT: {
        const ViewCells before = TakeViewCells();
        TheMapView.Zoom(-1);
        LogViewChange("zoomed", before);
        break;
    }
    case VK_SPACE:
        // Turns through the four directions 0 to 3. Adding 3 modulo 4 is one step back without a
        // negative number: from 0, `second` equal to 1 leads to 1, and any other value leads to 3.
        PlaceDirection = static_cast<uint16_t>((PlaceDirection + (second == 1 ? 1 : 3)) % 4);
        ChangeSelect();
        Trace("sdir:%d\n", static_cast<int>(PlaceDirection));
        break;
    case VK_RETURN:
        // The seam is empty until a panel fills it, and Enter then does nothing.
        if (TheBottomPanelSeams.togglePin)
            TheBottomPanelSeams.togglePin();
        break;
    case VK_INSERT:
        if (GameMapToolbar) {
            // The box only holds the setting; the redraw after it brings the map in line with it.
            GameMapToolbar->SetGridBox(GameMapToolbar->GridBox() ? 0 : 1);
            TheMapView.Redraw(0, 0, nullptr, 1);
        }
        break;
    case VK_DELETE:
        if (developer)
            ShowUpperMapLayer = ShowUpperMapLayer ? 0 : 1;
        break;
    case VK_F1:
        if (developer && TraceLabel) {
            if (TraceLabel->IsVisible())
                TraceLabel->Hide();
            else
                TraceLabel->Show();
        }
        break;
    case VK_F2:
        SaveCity();
        break;
    case VK_F3:
        TheEventManager.CreateAccident(MouseCell.x, MouseCell.y, kEarthquake);
        break;
    case VK_F4:
        if (developer)
            SaveCapture(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", kCaptureCount);
        break;
    // F5 needs level 2 and then shares F10's code, which runs at any level.
    case VK_F5:
        if (!developer)
            break;
        [[fallthrough]];
    case VK_F10:
        Trace("TestBulletSection1\n");
        LayBulletTracks(cycle, MouseCell, 0, 1);
        break;
    case VK_F6:
        if (tester)
            ReleaseDynamicUnits(0);
        break;
    case VK_F7:
        if (tester) {
            // The same flag that the typed word "dunitpause" flips, so key and word can undo each
            // other.
            MoversPaused = MoversPaused ? 0 : 1;
            Trace("TestFlag = %s\n", MoversPaused ? "TRUE" : "FALSE");
        }
        break;
    default:
        break;
    }
    return 1;
}

// Carries out a word that OnChar has recognised. The ids must match those the keyword list gives
// its words; an id without a case is ignored.
void MainApp::RunTypedWord(uint32_t id) {
    switch (id) {
    case 1: // "firework": a show without an end, ended by the right button or Esc
        StartFireworks(0.0f);
        break;
    case 2: // "christmas"
        TheEventManager.StartWeather(2, 0.0f);
        break;
    case 3: // "rainingday"
        TheEventManager.StartWeather(1, 0.0f);
        break;
    case 4: // "sunnyday"
        TheEventManager.StopWeather();
        break;
    case 5: // "initdate"
        ResetCalendar();
        break;
    case 6: // "dunitclear"
        ReleaseDynamicUnits(0);
        break;
    case 7: // "dunitpause"
        MoversPaused = MoversPaused ? 0 : 1;
        break;
    case 8: // "moneyplease"
        Census.values[kFundsSeries][0] += kGift;
        break;
    case 9: // "resetmapinfo"
        // The one typed word with a level check of its own; below level 2 it is ignored silently.
        if (DeveloperLevel >= 2)
            ResetMapInfo();
        break;
    case 16: // "changesound"
        ToggleMusic();
        break;
    case 17: { // "levelupgrade"
        // Advance may leave the level as it was, so the fireworks start only if the number really
        // changed.
        const int32_t before = TheCityLevel.level;
        TheCityLevel.Advance();
        if (TheCityLevel.level != before)
            StartFireworks(0.2f);
        break;
    }
    case 18: // "savetemplate"
        SaveCity(1);
        break;
    case 19: // "vitalityadd"
        // The bias has the opposite sign to the word: "vitalityadd" passes -20, "vitalitysub" 20,
        // and "vitalityreset" goes back to 0.
        DevelopManager::SetDevelopBias(-20, -1);
        break;
    case 20: // "vitalitysub"
        DevelopManager::SetDevelopBias(20, -1);
        break;
    case 21: // "vitalityreset"
        DevelopManager::SetDevelopBias(0, -1);
        break;
    case 22: // "multiphoto"
        SaveMultiPhoto();
        break;
    case 23: // "fullphoto"
        SaveFullPhoto();
        break;
    case 24: // "accident"
        ToggleOption(TheGameOptions.accident);
        break;
    case 25: // "buildinglist"
        ExportBuildingList();
        break;
    default:
        break;
    }
}

// Each character goes to the word matcher first and may then also ask for a listing. Nothing is
// matched during a fireworks show or without a keyword list.
int MainApp::OnChar(WPARAM c, LPARAM) {
    if (FireworksShow || !CommandWords)
        return 1;
    const int32_t id = CommandWords->FeedChar(static_cast<uint8_t>(c));
    // Only a positive id stands for a finished word; anything else means there is nothing to run
    // yet.
    if (id > 0)
        RunTypedWord(static_cast<uint32_t>(id));
    // The listing characters, each into a cleared trace label; the cycle's timings need level 2.
    const bool developer = DeveloperLevel >= 2;
    // Without a label no listing is built at all. The characters 3 to 5 work at any level.
    if (!TraceLabel || ((c == '1' || c == '2') && !developer))
        return 1;
    std::string listing;
    switch (c) {
    case '1':
        TraceLabel->Redraw();
        // This listing writes its lines straight to the label and returns, so it skips the shared
        // printing and the debug log below.
        ListStageTimes(cycle, CityName);
        return 1;
    case '2':
        listing = SliceTimesListing(cycle);
        break;
    case '3':
        listing = DemandRatesListing();
        break;
    case '4':
        listing = RecordSizesListing();
        break;
    case '5':
        listing = ColourTableListing();
        break;
    default:
        // Leaves before the redraw, so ordinary typing doesn't wipe the listing that is on the
        // label.
        return 1;
    }
    TraceLabel->Redraw();
    // The listing goes in as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    TraceLabel->Printf("%s", listing.c_str());
    DebugLog("%s", listing.c_str());
    return 1;
}
