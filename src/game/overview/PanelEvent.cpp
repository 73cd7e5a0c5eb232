/*
 * Slides a panel in and out at the right edge of the screen and fills it with a page about a
 * bridge, a cell's land, a building, a station or an airport, or with a logo. A page runs from
 * BeginPage, which clears the surface and the row list, through Add, which queues formatted rows,
 * to FinishPage, which writes them all and lays the frame on top. Pictures are drawn straight onto
 * the surface between those two calls. Show and Hide only start a slide; Refresh, called
 * repeatedly, moves the panel one step at a time and blits it.
 */
#include "game/overview/PanelEvent.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopTables.h"
#include "simulation/development/DirectReach.h"
#include "simulation/economy/MapAction.h"
#include "transport/network/Bridge.h"
#include "transport/transit/AirRoute.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TwoWayButton.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

PanelEvent* GamePanelEvent = nullptr;

namespace {

constexpr DWORD kPictureCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
// Row n of a page is at y = 64 + 14n, so row 8 of a building page is at 176.
constexpr int kFirstRow = 64, kRowStep = 14;
constexpr int kLeft = 40, kRight = 140;
constexpr int kMetresPerCell = 20;
constexpr float kMoneyUnit = 10000.0f;
constexpr int32_t kMoneyStep = 2;
// First ids of runs in the string table, each indexed by a limited value: a category of 0 to 15
// reaches 3034, a grade of 0 to 3 reaches 3043 and a land use of 0 to 14 reaches 3058. The service
// names lie inside the category run, so service k has the text of category k + 1.
constexpr unsigned kLandUseName = 3044, kServiceName = 3020, kCategoryName = 3019, kGradeName = 3040;
// The service bits of the cell's service byte, in the order of their names.
constexpr unsigned kServiceBits[7] = {2, 4, 8, 16, 32, 64, 128};

int32_t Layout(int entry) {
    return ScreenLayoutTable[Is800x600() ? 1 : 0][entry];
}

// The string-table text, copied: the page uses several texts at once.
std::string Text(unsigned id) {
    const char* t = LoadStringBuf(id, 2);
    // A std::string must not be built from null, so a missing text becomes an empty one.
    return t ? t : "";
}

int Colour(int entry) {
    return UiColorTable[entry];
}

LPDIRECTDRAWSURFACE LoadPicture(ImagePack* pack, const char* name) {
    if (!pack)
        return nullptr;
    DDSURFACEDESC desc{};
    return pack->LoadSurface(name, &desc, DDSD_CKSRCBLT, kPictureCaps);
}

// Without a type the info stays zeroed, so a page still prints its rows, with category 0, grade 0
// and no cost.
BuildingInfo InfoOf(BuildingType* type) {
    BuildingInfo info{};
    if (type)
        type->GetInfo(&info, kInfoAll);
    return info;
}

// A figure of 25 is formatted as 250000. FormatMoney takes the step by pointer and so gets a local
// copy; the unit name follows the constant, whatever the call leaves in the copy.
std::string Money(uint16_t figure) {
    int32_t step = kMoneyStep;
    std::string s = NumberFormat::FormatMoney(figure * kMoneyUnit, &step, 0);
    return s + NumberFormat::GetUnitName(kMoneyStep);
}

// Percentage of the whole: 30 of 120 gives 25. A zero whole gives 0 instead of a division by zero,
// as in a census without figures.
double Share(float part, float whole) {
    return whole != 0.0f ? 100.0 * part / whole : 0.0;
}

// The remaining share of workers (kind 0) or consumers (kind 1): of what was outstanding when there
// is a surplus, of the capacity otherwise.
double Remaining(const MapActionCell* cell, int kind) {
    if (!cell)
        return 0.0;
    // The sign picks the divisor: an average of 50 with 200 outstanding gives 25, while -30 with a
    // capacity of 120 gives -25. A shortage therefore prints as a negative percentage.
    const float a = cell->Average[kind];
    return Share(a, a > 0 ? cell->PrevOutstanding[kind] : cell->PrevCapacity[kind]);
}

} // namespace

// The rectangle passed in is ignored. The window starts empty and takes its place once the frame
// picture is loaded, because the picture's size decides it: the bottom right corner of the screen.
PanelEvent::PanelEvent(const RECT*, uint16_t panelId, Control* parentControl)
    : SurfaceWindow(0, 0, 0, 0, panelId, parentControl) {
    frame_ = LoadPicture(InterfaceIFC, "PanelEvent.bmp");
    mark_ = LoadPicture(MasterIFC, "zvmark.bmp");
    int w = 0, h = 0;
    GetSurfaceSize(frame_, &w, &h);
    const RECT place{ScreenWidth - w, ScreenHeight - h, ScreenWidth, ScreenHeight};
    SetRect(&place);
    SetLocked(1);
    CreateSurface();
    // The frame is keyed on the colour that BeginPage fills the page with, so Draw can lay it over
    // a finished page and the content shows through wherever the frame has that colour.
    DDCOLORKEY key{kBackground, kBackground};
    if (frame_)
        frame_->SetColorKey(DDCKEY_SRCBLT, &key);
    // Whole pixels per step: a width of 205 in 10 steps would give 20. Sliding in and out use the
    // same step, so the panel returns exactly to where it started.
    stepSize = w / kSteps;
    pictureRect = RECT{Layout(49), Layout(50), Layout(51), Layout(52)};

    // The turn button's four faces, stacked: blank when the picture is missing.
    turnFaces_ = CreateOffscreenSurface(kTurnW, kTurnH, 0, DDSCAPS_SYSTEMMEMORY);
    if (turnFaces_) {
        ColorFill(turnFaces_, 0, nullptr);
        if (LPDIRECTDRAWSURFACE faces = LoadPicture(InterfaceIFC, "PanelEventTurn.bmp")) {
            const RECT all{0, 0, kTurnW, kTurnH};
            turnFaces_->BltFast(0, 0, faces, &all, DDBLTFAST_WAIT);
            faces->Release();
        }
        // Colour 0 is also what the faces were filled with, so any part the picture did not cover
        // stays transparent.
        DDCOLORKEY black{0, 0};
        turnFaces_->SetColorKey(DDCKEY_SRCBLT, &black);
    }
    const RECT faces{0, 0, kTurnW, kTurnH};
    turnButton =
        new TwoWayButton(Layout(53), Layout(54), turnFaces_, &faces, BitmapButton::kStacked, kTurnId, this);
    turnButton->SetCaptionId(52);
    const RECT close{Layout(57), Layout(58), Layout(59), Layout(60)};
    closeButton = new CaptionButton(&close, kCloseId, this);
    // Comes last because finishing a page redraws the child controls, and the buttons have to
    // exist by then.
    ShowLogo();
}

PanelEvent::~PanelEvent() {
    // The buttons go before the surfaces, since turnButton was given turnFaces_ as its picture.
    SafeDelete(turnButton);
    SafeDelete(closeButton);
    SafeRelease(turnFaces_);
    SafeRelease(mark_);
    SafeRelease(frame_);
    SafeRelease(surface);
    // The global is cleared only if it still points here, so destroying one panel does not unhook
    // another that has taken its place.
    if (GamePanelEvent == this)
        GamePanelEvent = nullptr;
}

void PanelEvent::Show() {
    if (slide != kHidden && slide != kSlidingOut)
        return;
    slide = kSlidingIn;
    SurfaceWindow::Show();
    // Turns the steps still to go into the steps already made, so a slide reversed midway covers
    // just the way back. If kSteps were 10 and 3 were left on the way out, 7 have been made and 7
    // bring the panel in again. After a completed slide stepsLeft is 0 and the full count results.
    stepsLeft = kSteps - stepsLeft;
}

// The window stays visible while it slides out; Refresh hides it when the steps are used up. Calls
// while it is hidden or already leaving do nothing, as a second call would flip stepsLeft again.
void PanelEvent::Hide() {
    if (slide != kShown && slide != kSlidingIn)
        return;
    slide = kSlidingOut;
    stepsLeft = kSteps - stepsLeft;
}

void PanelEvent::Draw() {
    if (surface && frame_)
        surface->BltFast(0, 0, frame_, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    childList.RedrawAll();
}

// One call makes at most one step, and the state changes on the call after the last step: with 2
// steps left, two calls move the panel and the third ends the slide. The call that hides the panel
// returns without blitting it.
void PanelEvent::Refresh() {
    if (slide == kSlidingIn) {
        if (stepsLeft > 0) {
            Offset(-stepSize, 0);
            --stepsLeft;
        } else {
            slide = kShown;
        }
    } else if (slide == kSlidingOut) {
        if (stepsLeft > 0) {
            Offset(stepSize, 0);
            --stepsLeft;
        } else {
            slide = kHidden;
            SurfaceWindow::Hide();
            return;
        }
    }
    Blit();
}

int PanelEvent::OnLButtonDown(int x, int y, WPARAM) {
    // Every click on the panel is its own: it never starts a drag and never reaches the map.
    return HitTest(x, y) ? 1 : 0;
}

int PanelEvent::OnCommand(WORD control, LPARAM value) {
    if (control == kTurnId) {
        // Space with 1 turns the object one way, with 0 the other, as the game screen's key does.
        if (value == CaptionButton::kClickCode)
            TheMsgPool.Send(WM_KEYDOWN, nullptr, nullptr, VK_SPACE, 1);
        else if (value == TwoWayButton::kRightClickCode)
            TheMsgPool.Send(WM_KEYDOWN, nullptr, nullptr, VK_SPACE, 0);
    } else if (control == kCloseId) {
        // The panel does not hide itself here: it sends a command with its own id, and whoever
        // handles that decides.
        TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, id, 1);
    }
    return 1;
}

void PanelEvent::ShowBuildingPicture(int, int) {}
void PanelEvent::ShowStationPicture(int, int) {}
void PanelEvent::ShowAirportPicture(int, int) {}

void PanelEvent::BeginPage(Page kind) {
    page = kind;
    rows.clear();
    if (surface)
        ColorFill(surface, kBackground, nullptr);
}

// The row is formatted at once and stored as a copy, so callers may pass c_str() of temporaries.
// Many formats come from the string table, and their conversions must match the number and types
// of the arguments given here. Text beyond 255 characters is cut off.
void PanelEvent::Add(int x, int y, int colour, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    rows.push_back(Row{x, y, colour, line});
}

// DirectDraw allows no blit to a surface while its device context is held. That is why rows are
// queued and written in one go, pictures are drawn before this call, and the context is released
// before Draw blits the frame.
void PanelEvent::FinishPage() {
    HDC dc = nullptr;
    if (!rows.empty() && surface && SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, SmallFont);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, PaletteIndexToRGB(kBackground));
        for (const Row& r : rows) {
            SetTextColor(dc, PaletteIndexToRGB(r.colour));
            TextOutA(dc, r.x, r.y, r.text.c_str(), static_cast<int>(r.text.size()));
        }
        surface->ReleaseDC(dc);
    }
    // A held query redraws its page every frame: the log keeps only a change of page.
    static constexpr const char* kPageNames[] = {"logo", "bridge", "land", "building", "station", "airport"};
    // The page value indexes the names, so their order must follow that of the Page values.
    std::string said = kPageNames[page];
    for (const Row& r : rows)
        said += " | " + r.text;
    if (said != logged_) {
        logged_ = said;
        DebugLog("PanelEvent: %s\n", said.c_str());
    }
    Draw();
}

void PanelEvent::ShowBridgePicture(int index, int direction) {
    BeginPage(kBridgePage);
    Bridge* bridge =
        index >= 0 && index < static_cast<int>(BridgeTypes.size()) ? BridgeTypes[index] : nullptr;
    // The object's direction and the view's rotation add up in quarter turns and wrap at four:
    // direction 3 in a view turned by 2 gives 5 & 3 = 1. An index outside the bridge list leaves
    // the page blank.
    if (bridge && surface)
        bridge->DrawMemoryStats(surface, &pictureRect, (direction + ViewRotation) & 3, 0);
    FinishPage();
}

void PanelEvent::ShowLogo() {
    BeginPage(kLogoPage);
    int w = 0, h = 0;
    GetSurfaceSize(mark_, &w, &h);
    if (surface && mark_) {
        // Centred in the picture area: between 20 and 120, a mark 60 wide starts at 40. A mark
        // larger than the area can give a negative start, which is raised to 0 because BltFast
        // takes unsigned coordinates.
        const int x = (pictureRect.left + pictureRect.right - w) / 2;
        const int y = (pictureRect.top + pictureRect.bottom - h) / 2;
        surface->BltFast(static_cast<DWORD>(x < 0 ? 0 : x), static_cast<DWORD>(y < 0 ? 0 : y), mark_, nullptr,
                         DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
    FinishPage();
}

void PanelEvent::ShowLandPage(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    // A position outside the map leaves the page that is already showing untouched.
    if (!c)
        return;
    BeginPage(kLandPage);
    const int use = c->LandUse();
    const int density = c->At(14);
    const int zoneKind = DevelopManager::ZoneKindIndex(use);
    // Only land uses 1 to 3 with a valid kind have a row in the density table. The flag guards
    // that lookup and also keeps requirement colours off all other land.
    const bool zoned = use >= 1 && use <= 3 && zoneKind >= 0;
    DensityRule need{};
    if (zoned)
        need = TheDevelopTables.density[zoneKind][density];
    const int plain = Colour(15), shortOf = Colour(12), served = Colour(10);

    // Land uses from 14 up share one name. The name goes through "%s", so a percent sign in it is
    // not taken as a conversion.
    Add(kLeft, kFirstRow, plain, "%s",
        Text(kLandUseName + static_cast<unsigned>(use < 15 ? use : 14)).c_str());
    Add(kLeft, kFirstRow + kRowStep, plain, Text(2028).c_str(), density);
    // The value compared with the requirement is not the one printed: land use 3 is tested against
    // BuildingLimit and the other zones against byte 13, while the row shows byte 16 for all.
    const int valueHeld = use == 3 ? static_cast<int>(BuildingLimit) : c->At(13);
    Add(kLeft, kFirstRow + 2 * kRowStep, zoned && valueHeld < need.landValue ? shortOf : plain,
        Text(2031).c_str(), c->At(16));
    // Byte 17 holds two figures: the assembly in its low four bits and, in the high four, a count
    // of 32s printed further down. 0x35 gives assembly 5 and 3 * 32 = 96.
    const int assembly = c->At(17) & 15;
    Add(kLeft, kFirstRow + 3 * kRowStep, zoned && assembly < need.assembly ? shortOf : plain,
        Text(2030).c_str(), assembly);
    // Byte 12 is split as well, into its upper six bits and its lower two: 14 prints as 3 here and
    // 2 in the next row.
    Add(kLeft, kFirstRow + 4 * kRowStep, plain, Text(2032).c_str(), c->At(12) >> 2);
    Add(kLeft, kFirstRow + 5 * kRowStep, plain, Text(2033).c_str(), c->At(12) & 3);
    Add(kLeft, kFirstRow + 6 * kRowStep, plain, Text(2034).c_str(), (c->At(17) >> 4) * 32);
    // The narrowing to int8_t makes the figure signed, so a byte of 250 prints as -6.
    Add(kLeft, kFirstRow + 7 * kRowStep, plain, Text(2035).c_str(),
        static_cast<int>(static_cast<int8_t>(TheMapView.Vitality(c))));
    for (int k = 0; k < 7; ++k) {
        const unsigned bit = kServiceBits[k];
        // A service that reaches the cell gets the served colour whether or not the zone needs it;
        // a missing one is marked only if the zone's density requires it. With 6 in byte 21 and 12
        // in serviceBits, the first two names are served, the third is short and the rest are
        // plain.
        const int colour = (c->At(21) & bit) ? served : zoned && (need.serviceBits & bit) ? shortOf : plain;
        Add(kRight, kFirstRow + (k + 1) * kRowStep, colour, "%s",
            Text(kServiceName + static_cast<unsigned>(k)).c_str());
    }
    const MapActionCell* cell = TheMapAction.CellAtTile(x, y);
    Add(70, 194, plain, Text(2036).c_str(), Remaining(cell, 0));
    Add(70, 208, plain, Text(2037).c_str(), Remaining(cell, 1));
    if (DeveloperLevel >= 1 && cell) {
        for (int kind = 0; kind < 2; ++kind)
            Add(70, 222 + kind * kRowStep, plain, "%.0f %.0f %.0f", static_cast<double>(cell->Average[kind]),
                static_cast<double>(cell->PrevOutstanding[kind]),
                static_cast<double>(cell->PrevCapacity[kind]));
    }
    FinishPage();
}

void PanelEvent::ShowObjectPage(int x, int y) {
    if (!TheMapView.Cell(x, y))
        return;
    UnitBaseClass* object = FirstObjectOnCell(x, y);
    switch (object ? object->type : 0) {
    case UnitBaseClass::Building:
        BeginPage(kBuildingPage);
        BuildingRows(object);
        break;
    case UnitBaseClass::Station:
        BeginPage(kStationPage);
        StationRows(static_cast<StationUnitClass*>(object));
        break;
    case UnitBaseClass::Port:
        BeginPage(kAirportPage);
        AirportRows(static_cast<PortUnitClass*>(object));
        break;
    default:
        // ShowLogo begins and finishes its own page, hence the return: a break would finish the
        // page a second time.
        ShowLogo();
        return;
    }
    FinishPage();
}

void PanelEvent::BuildingRows(UnitBaseClass* unit) {
    const BuildingInfo info = InfoOf(static_cast<BuildingUnitClass*>(unit)->buildingType);
    const int plain = Colour(15);
    const unsigned category = info.category & 15, grade = info.grade & 3;
    Add(kLeft, kFirstRow, plain, Text(1501).c_str(), info.name);
    Add(kLeft, kFirstRow + kRowStep, plain, Text(1502).c_str(), Text(kCategoryName + category).c_str());
    Add(kLeft, kFirstRow + 2 * kRowStep, plain, Text(1503).c_str(), Text(kGradeName + grade).c_str());
    // The radius is counted in cells and printed in metres: 12 cells give 240.
    Add(kLeft, kFirstRow + 3 * kRowStep, plain, Text(1508).c_str(),
        GetBuildingServiceRadius(info.category, info.grade) * kMetresPerCell);
    Add(kLeft, kFirstRow + 4 * kRowStep, plain, Text(1504).c_str(), Money(info.cost).c_str());
    Add(kLeft, kFirstRow + 5 * kRowStep, plain, Text(1505).c_str(), Money(info.upkeep).c_str());
    // Row 6 appears only for these five categories, with one wording for school, library and
    // hospital and another for police and fire.
    switch (category) {
    case kCategorySchool:
    case kCategoryLibrary:
    case kCategoryHospital:
        Add(kLeft, kFirstRow + 6 * kRowStep, plain, Text(1506).c_str(), static_cast<int>(info.capacity));
        break;
    case kCategoryPolice:
    case kCategoryFire:
        Add(kLeft, kFirstRow + 6 * kRowStep, plain, Text(1507).c_str(), static_cast<int>(info.capacity));
        break;
    default:
        break;
    }
    // Use and city-wide coverage: the census series of the service, then its coverage column.
    int used = -1, of = -1, column = -1;
    switch (category) {
    case kCategorySchool:
        used = 13, of = 17, column = 11;
        break;
    case kCategoryHospital:
        used = 14, of = 18, column = 12;
        break;
    case kCategoryFire:
        used = 1, of = 23, column = 13;
        break;
    case kCategoryPolice:
        used = 1, of = 24, column = 14;
        break;
    default:
        // Every other category, the library included, ends here without the use and coverage rows,
        // so the -1 indices never reach the census.
        return;
    }
    Add(kLeft, kFirstRow + 7 * kRowStep, plain, Text(1513).c_str(),
        Share(Census.values[used][0], Census.values[of][0]));
    // Coverage is a share within census series 49: the service's own column over column 10, which
    // all four services have in common.
    Add(kLeft, kFirstRow + 8 * kRowStep, plain, Text(1510).c_str(),
        Share(Census.values[49][column], Census.values[49][10]));
}

void PanelEvent::StationRows(StationUnitClass* station) {
    const BuildingInfo info = InfoOf(station->kind ? station->kind->GetBuildingType() : nullptr);
    const int plain = Colour(15);
    // One byte longer than the name field and zeroed, so a name that fills the whole field still
    // ends in a null.
    char name[StationUnitClass::kNameSize + 1] = {};
    std::memcpy(name, station->name, StationUnitClass::kNameSize);
    Add(kLeft, kFirstRow, plain, Text(1501).c_str(), name);
    Add(kLeft, kFirstRow + kRowStep, plain, Text(1502).c_str(),
        Text(kCategoryName + (info.category & 15)).c_str());
    Add(kLeft, kFirstRow + 2 * kRowStep, plain, Text(1503).c_str(),
        Text(kGradeName + (info.grade & 3)).c_str());
    Add(kLeft, kFirstRow + 3 * kRowStep, plain, Text(1508).c_str(),
        station->GetServiceRadius(0) * kMetresPerCell);
    Add(kLeft, kFirstRow + 4 * kRowStep, plain, Text(1504).c_str(), Money(info.cost).c_str());
    Add(kLeft, kFirstRow + 5 * kRowStep, plain, Text(1505).c_str(), Money(info.upkeep).c_str());
    // The reach of the station alone; the lines through it come with it. The caches are held only
    // during a recount, so the query here always follows the lines.
    std::vector<const void*> lines;
    const double reach = TheDirectReach.Query({station}, &lines, 1);
    Add(kLeft, kFirstRow + 6 * kRowStep, plain, Text(1522).c_str(), 100.0 * reach);
    Add(kRight, kFirstRow, plain, Text(1523).c_str(), static_cast<int>(lines.size()));
    const int category = station->GetCategory();
    // The lines come back as untyped pointers, and the station's category alone tells their type:
    // TransPath for train and rapid transit, BusPath otherwise. A wrong choice would read the name
    // from the wrong object layout.
    const bool rail = category == StationTypeBase::kTrain || category == StationTypeBase::kRapidTransit;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = kFirstRow + static_cast<int>(i + 1) * kRowStep;
        // The dots take the row of the first line that does not fit. If kMaxLineRows were 8, eight
        // lines would all be named, while nine would give eight names and the dots.
        if (static_cast<int>(i) == kMaxLineRows) {
            Add(160, y, plain, "...");
            break;
        }
        const char* lineName = rail ? static_cast<const TransPath*>(lines[i])->name
                                    : static_cast<const BusPath*>(lines[i])->name;
        Add(160, y, plain, "%.31s", lineName);
    }
}

void PanelEvent::AirportRows(PortUnitClass* port) {
    const BuildingInfo info = InfoOf(port->kind ? port->kind->GetBuildingType() : nullptr);
    const int plain = Colour(15);
    char name[PortUnitClass::kNameSize + 1] = {};
    std::memcpy(name, port->name, PortUnitClass::kNameSize);
    Add(kLeft, kFirstRow, plain, Text(1501).c_str(), name);
    Add(kLeft, kFirstRow + kRowStep, plain, Text(1502).c_str(),
        Text(kCategoryName + (info.category & 15)).c_str());
    Add(kLeft, kFirstRow + 2 * kRowStep, plain, Text(1503).c_str(),
        Text(kGradeName + (info.grade & 3)).c_str());
    const auto* routes = static_cast<const RouteList*>(port->routes);
    // A port without a route list prints zeros for places and occupancy.
    const int places = routes ? routes->SumCapacity(-1) : 0;
    const int occupied = routes ? routes->CountOccupied(-1) : 0;
    Add(kLeft, kFirstRow + 3 * kRowStep, plain, Text(1511).c_str(), places);
    // Occupancy is set against 1.2 times the places, with the fraction dropped: 33 places give
    // 39.6, printed as 39.
    Add(kLeft, kFirstRow + 4 * kRowStep, plain, Text(1514).c_str(), occupied, static_cast<int>(1.2 * places));
    Add(kLeft, kFirstRow + 5 * kRowStep, plain, Text(1504).c_str(), Money(info.cost).c_str());
    Add(kLeft, kFirstRow + 6 * kRowStep, plain, Text(1505).c_str(), Money(info.upkeep).c_str());
}
