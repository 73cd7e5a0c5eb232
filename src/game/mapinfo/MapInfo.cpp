/*
 * Builds the text of the information box for one map cell and shows it. Show opens the window,
 * Describe picks a page by the cell's land use, and the pages append their texts, loaded by number
 * from the string resources, to one string. Zoned cells get ZonePage and the bars of
 * DrawZoneFigures, both fed by FiguresOf so that they agree; cells holding something go through
 * ObjectPage, which passes the unit on to the page for its type. The window pointer is set only
 * while Show runs, and DrawZoneFigures needs it.
 */
#include "game/mapinfo/MapInfo.h"

#include "game/MainApp.h"
#include "game/mapinfo/MapInfoWindow.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/TextOut.h"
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
#include "transport/transit/TransitNet.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

MapInfo TheMapInfo;

namespace {

constexpr int kWater = 3;
constexpr unsigned kLandUseTitle = 3044;
constexpr unsigned kGradeWord = 3040;
constexpr unsigned kCategoryName = 3019;
constexpr unsigned kStationSize = 2661;
constexpr int kTitleX = 250, kTitleY = 10, kTitleColour = 255;
constexpr float kMoneyUnit = 10000.0f;
// Turns cells into metres for the texts: a radius of 12 cells reads 240.
constexpr int kMetresPerCell = 20;

// The texts share one buffer, so the pointer holds only until the next text is loaded. A caller
// that needs two at once must copy the first into a std::string. A missing text reads as empty.
const char* Text(unsigned id) {
    const char* t = LoadStringBuf(id, 2);
    return t ? t : "";
}

void Append(std::string& out, unsigned id) {
    out += Text(id);
}

// The text of `id` used as a format.
void AppendF(std::string& out, unsigned id, ...) {
    // Longer results are cut to 1023 characters and stay terminated. The arguments must match the
    // placeholders in the resource text, which the compiler can't check, so strings go in as
    // c_str() and floats as double.
    char buffer[1024];
    va_list args;
    va_start(args, id);
    std::vsnprintf(buffer, sizeof buffer, Text(id), args);
    va_end(args);
    out += buffer;
}

std::string Money(float amount) {
    int32_t step = 0;
    // FormatMoney fills in the step that GetUnitName then needs, so the number has to be formatted
    // before its unit is looked up.
    std::string s = NumberFormat::FormatMoney(amount, &step, 0);
    return s + NumberFormat::GetUnitName(step);
}

// A share in percent; a city without the divisor yet (no school, no zoned land) reads 0, not inf.
double Percent(double part, double whole) {
    return whole != 0.0 ? part / whole * 100.0 : 0.0;
}

float Series(int series, int column = 0) {
    return Census.values[series][column];
}

// The name of a line that DirectReach found: a bus route or a rail line.
const char* LineName(const void* line) {
    // The pointer carries no type of its own, so the bus manager decides: a line it has no index
    // for is read as a TransPath. A new kind of line would need its own test here.
    const auto* route = static_cast<const BusPath*>(line);
    if (TheBusPathManager.IndexOf(route) >= 0)
        return route->name;
    return static_cast<const TransPath*>(line)->name;
}

// A null type gives an all-zero record, so the pages go on with grade 0 and no cost.
BuildingInfo InfoOf(BuildingType* type) {
    BuildingInfo info{};
    if (type)
        type->GetInfo(&info, kInfoAll);
    return info;
}

// The zone page's figures of a tile: the six bars' values and what the tile's density needs.
struct ZoneFigures {
    // The order is shared with kBarMax and kBarLabel; a value that moves must move in all three.
    int value[6];
    int landValue; // what the requirement is compared with
    uint32_t services;
    uint32_t pollution; // bits 0..3
    DensityRule need;
    bool zoned;
};
// The full length of each bar, in the order of ZoneFigures::value. The small ones follow from the
// bits read in FiguresOf: four bits reach 15, six bits 63, two bits 3, and the last is 15 * 32 =
// 480.
constexpr int kBarMax[6] = {255, 255, 15, 63, 3, 480};
constexpr unsigned kBarLabel[6] = {3013, 3015, 3016, 3011, 3010, 3017};
constexpr unsigned kServiceName = 3020;
constexpr unsigned kPollutionName = 2616;
constexpr int kIndustrial = 3;

// The cell must exist, as it is read without a check; Show and Describe turn away positions off
// the map before they get here.
ZoneFigures FiguresOf(int x, int y) {
    ZoneFigures f{};
    const _MapUnit* c = TheMapView.Cell(x, y);
    const int kind = DevelopManager::ZoneKindIndex(c->LandUse());
    // Byte 17 holds two figures, the penalty in the upper four bits and value[2] in the lower
    // four. 0xA7 gives a penalty of 10, drawn as 320 in the last bar, and a value of 7.
    const int penalty = c->At(17) >> 4;
    f.value[0] = c->At(14);
    f.value[1] = c->At(16);
    f.value[2] = c->At(17) & 15;
    // Byte 12 is split as well: the upper six bits are value[3], the lower two value[4]. 14 gives
    // 3 and 2.
    f.value[3] = c->At(12) >> 2;
    f.value[4] = c->At(12) & 3;
    f.value[5] = penalty * 32;
    // Industrial land is measured against BuildingLimit, which is the same for the whole city, and
    // other land against the tile's own figure. The bar still shows the tile's figure.
    f.landValue = c->LandUse() == kIndustrial ? static_cast<int>(BuildingLimit) : f.value[1];
    f.services = c->At(21);
    f.pollution = static_cast<uint32_t>(penalty);
    f.zoned = kind >= 0;
    // A negative kind would index before the table, so the rule is read for zoned tiles only;
    // elsewhere it stays zero and Needs answers no.
    if (f.zoned)
        f.need = TheDevelopTables.density[kind][f.value[0]];
    return f;
}

// Service k sits in bit k + 1, here and in Has: service 0 is mask 2 and service 6 is mask 128. Bit
// 0 belongs to none of the seven.
bool Needs(const ZoneFigures& f, int service) {
    return f.zoned && (f.need.serviceBits & (1u << (service + 1)));
}

bool Has(const ZoneFigures& f, int service) {
    return (f.services & (1u << (service + 1))) != 0;
}

// The cause of an imbalance of workers (kind 0) or consumers (kind 1).
void Cause(std::string& out, const MapActionCell& cell, int kind, int access) {
    const auto series = [](int s) { return Census.values[s][0]; };
    // Half the cell's previous capacity is the yardstick. With a capacity of 200 it is 100: a
    // city-wide gap between the first two series below 100 gives 2608; otherwise 2609 if both
    // remaining series are below 100; otherwise `access` decides, 0 for 2608 and more for 2610.
    const float h = std::fabs(cell.PrevCapacity[kind] * 0.5f);
    const int a = kind == 0 ? 11 : 12, b = kind == 0 ? 15 : 16, c = kind == 0 ? 19 : 20,
              d = kind == 0 ? 21 : 22;
    if (h > std::fabs(series(a) - series(b)))
        Append(out, 2608);
    else if (h > series(c) && h > series(d))
        Append(out, 2609);
    else
        Append(out, access == 0 ? 2608 : 2610);
}

} // namespace

// Does nothing while a box is open or off the map. The pointer stays set until Run returns, so a
// call made from inside Run can't open a second box over the first.
void MapInfo::Show(int x, int y) {
    if (window || !TheMapView.Cell(x, y))
        return;
    window = new MapInfoWindow(MapInfoWindow::kId, CurrentMainApp);
    const std::string text = Describe(x, y);
    DebugLog("MapInfo[%d,%d]: %s\n", x, y, text.c_str());
    // The finished text goes in as an argument, because it may hold percent signs that Printf
    // would otherwise take for placeholders.
    window->text->Printf("%s", text.c_str());
    const int use = TheMapView.Cell(x, y)->LandUse();
    if (use >= 1 && use <= 3)
        DrawZoneFigures(x, y);
    const std::string title = Title(x, y);
    LPDIRECTDRAWSURFACE surface = window->GetSurface();
    HDC dc = nullptr;
    // An empty title skips the device context altogether. One that was obtained must be released
    // before Run, since DirectDraw keeps the surface locked while it is out.
    if (!title.empty() && surface && SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, UiFont);
        DrawShadowText(dc, kTitleX, kTitleY, title.c_str(), kTitleColour);
        surface->ReleaseDC(dc);
    }
    window->Run();
    // The box belongs to this method: it is deleted here and the pointer cleared, which lets the
    // next Show through.
    delete window;
    window = nullptr;
}

std::string MapInfo::Title(int x, int y) const {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c)
        return {};
    switch (c->LandUse()) {
    case 1:
    case 2:
    case 3:
        // The titles are numbered by land use from the base: use 1 reads 3045, use 13 reads 3057.
        return Text(kLandUseTitle + static_cast<unsigned>(c->LandUse()));
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
        // These uses get a title only while the cell is empty; once something stands there, the
        // object's page names it.
        if (TheMapView.GetUnit(x, y) == 0)
            return Text(kLandUseTitle + static_cast<unsigned>(c->LandUse()));
        return {};
    default:
        return {};
    }
}

std::string MapInfo::Describe(int x, int y) const {
    std::string out;
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c)
        return out;
    // The raw unit word of the cell: 0 for empty, otherwise a cell code or a unit, which
    // ObjectPage tells apart.
    const uintptr_t word = TheMapView.GetUnit(x, y);
    switch (c->LandUse()) {
    case 1:
    case 2:
    case 3:
        ZonePage(x, y, out);
        break;
    case 0:
        // Unused land gets the plain text even if the cell holds a word; only on water is the
        // object looked at, and empty water has a text of its own.
        if (c->TerrainKind() != kWater)
            Append(out, 2602);
        else if (word)
            ObjectPage(word, out);
        else
            Append(out, 2601);
        break;
    case 4:
        if (word)
            ObjectPage(word, out);
        else
            Append(out, 2603);
        break;
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
        if (word)
            ObjectPage(word, out);
        else
            Append(out, 2623);
        break;
    default:
        break;
    }
    return out;
}

// Lists what holds the tile back: workers, consumers, assembly, land value, then missing services.
// The pollution sentence follows whether or not something was listed.
void MapInfo::ZonePage(int x, int y, std::string& out) const {
    const ZoneFigures f = FiguresOf(x, y);
    // Remembered so that the end of the list can tell whether a complaint was added.
    const size_t start = out.size();
    if (MapActionCell* cell = TheMapAction.CellAtTile(x, y)) {
        const float a0 = cell->Average[0], c0 = cell->PrevCapacity[0], o0 = cell->PrevOutstanding[0];
        // A surplus counts only above 3 percent of the outstanding amount: with 200 outstanding,
        // an average of 10 is 5 percent and is listed, while 6 is exactly 3 and is not. The test
        // for zero comes first to keep the division valid.
        if (a0 > 0 && o0 != 0 && a0 / o0 * 100 > 3) {
            AppendF(out, 2604, static_cast<double>(o0), static_cast<double>(a0));
            Cause(out, *cell, 0, f.value[3]);
        } else if (a0 < 0 && c0 != 0 && a0 / c0 * 100 < -3) {
            AppendF(out, 2605, static_cast<double>(c0), static_cast<double>(-a0));
            Cause(out, *cell, 0, f.value[3]);
        }
        // The same two tests for column 1, the consumers. At most one text per column appears, as
        // the average can't be both above and below zero.
        const float a1 = cell->Average[1], c1 = cell->PrevCapacity[1], o1 = cell->PrevOutstanding[1];
        if (a1 > 0 && o1 != 0 && a1 / o1 * 100 > 3) {
            AppendF(out, 2606, static_cast<double>(o1), static_cast<double>(a1));
            Cause(out, *cell, 1, f.value[3]);
        } else if (a1 < 0 && c1 != 0 && a1 / c1 * 100 < -3) {
            AppendF(out, 2607, static_cast<double>(c1), static_cast<double>(-a1));
            Cause(out, *cell, 1, f.value[3]);
        }
    }
    if (f.zoned && f.value[2] < f.need.assembly)
        Append(out, 2611);
    // landValue holds BuildingLimit on industrial land, so the text differs there too.
    if (f.zoned && f.landValue < f.need.landValue)
        Append(out, TheMapView.Cell(x, y)->LandUse() == kIndustrial ? 2612 : 2613);
    for (int k = 0; k < 7; ++k)
        if (Needs(f, k) && !Has(f, k)) {
            // The name is copied out first: the format comes from the same buffer.
            const std::string name = Text(kServiceName + static_cast<unsigned>(k));
            AppendF(out, 2614, name.c_str());
        }
    // Nothing was added since `start`, so the page says so instead of staying blank.
    if (out.size() == start)
        Append(out, 2615);
    bool first = true;
    // The first name is led in by 2620 and later ones by 2621. Bits 0 and 2 set give 2620, 2616,
    // 2621, 2618 and the closing 2622; with no bit set the whole sentence is left out.
    for (unsigned bit = 0; bit < 4; ++bit)
        if (f.pollution & (1u << bit)) {
            Append(out, first ? 2620 : 2621);
            first = false;
            Append(out, kPollutionName + bit);
        }
    if (!first)
        Append(out, 2622);
}

// Draws in a fixed order: bars, then icons, then text. The fills and blits must come before GetDC,
// because the surface can't be blitted to while its device context is out.
void MapInfo::DrawZoneFigures(int x, int y) const {
    LPDIRECTDRAWSURFACE surface = window ? window->GetSurface() : nullptr;
    if (!surface)
        return;
    const ZoneFigures f = FiguresOf(x, y);
    const int h = MapInfoWindow::kHeight;
    for (int i = 0; i < 6; ++i) {
        // Bars are 70 wide and start 80 apart, so bar 2 runs from 175 to 245.
        RECT bar{15 + 80 * i, h - 107, 85 + 80 * i, h - 91};
        ColorFill(surface, 237, &bar);
        // The value is capped at the maximum so that the fill can't leave the bar, and multiplied
        // before the division to keep the fraction: 100 of 255 gives 7000 / 255 = 27 pixels.
        bar.right = bar.left + 70 * std::min(f.value[i], kBarMax[i]) / kBarMax[i];
        // A small value can round down to no width, and such an empty rectangle is not filled.
        if (bar.right > bar.left)
            ColorFill(surface, 191, &bar);
    }
    DDSURFACEDESC desc{};
    // Loaded anew for each drawing and released below. If the pack or the picture is missing, the
    // page appears without icons.
    LPDIRECTDRAWSURFACE icons = InterfaceIFC
                                    ? InterfaceIFC->LoadSurface("resource.bmp", &desc, DDSD_CKSRCBLT,
                                                                DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)
                                    : nullptr;
    if (icons) {
        constexpr int kIconW = 46, kIconH = 37;
        for (int k = 0; k < 7; ++k) {
            // Column 0 means the service reaches the tile, 2 that it is needed but absent, 1 that
            // it is neither there nor needed. Presence is tested first, so a need that is met
            // shows as column 0.
            const int column = Has(f, k) ? 0 : Needs(f, k) ? 2 : 1;
            const RECT source{kIconW * column, kIconH * k, kIconW * (column + 1), kIconH * (k + 1)};
            surface->BltFast(static_cast<DWORD>(25 + 68 * k), static_cast<DWORD>(h - 89), icons, &source,
                             DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        }
        icons->Release();
    }
    HDC dc = nullptr;
    // Without a device context only the labels and numbers are lost; bars and icons are already
    // drawn.
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 6; ++i) {
        // The same comparisons as in ZonePage, so a label changes colour exactly when the text
        // complains. For industrial land the colour of bar 1 follows BuildingLimit, not the number
        // drawn in it.
        const bool short1 = i == 1 && f.zoned && f.landValue < f.need.landValue;
        const bool short2 = i == 2 && f.zoned && f.value[2] < f.need.assembly;
        SetTextColours(dc, PaletteIndexToRGB(short1 || short2 ? 28 : 255), 0, 6);
        const char* label = Text(kBarLabel[i]);
        TextOutA(dc, 50 + 80 * i, h - 125, label, static_cast<int>(std::strlen(label)));
        char number[16];
        std::snprintf(number, sizeof number, "%d", f.value[i]);
        TextOutA(dc, 50 + 80 * i, h - 107, number, static_cast<int>(std::strlen(number)));
    }
    surface->ReleaseDC(dc);
}

void MapInfo::ObjectPage(uintptr_t word, std::string& out) const {
    // Tested before the word is used as a unit, since a cell code is a packed number and not a
    // pointer.
    if (MapView::IsCellCode(word)) {
        // Bits 14 and 15 choose the group. Within 0x4000, bits 6 and 7 are tested first and bits 8
        // to 11 only after that: 0x4140 gives 2631, 0x4000 gives 2632 and 0x4100 gives 2633.
        switch (word & 0xC000) {
        case 0x4000:
            Append(out, (word & 0xC0) == 0x40 ? 2631 : (word & 0xF00) == 0 ? 2632 : 2633);
            break;
        case 0x8000:
            Append(out, 2634);
            break;
        case 0xC000:
            Append(out, 2635);
            break;
        default:
            out += "ERROR: Impassable. MapInfo 399";
            break;
        }
        return;
    }
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit)
        return;
    switch (unit->type) {
    case UnitBaseClass::Node: {
        bool first = true;
        // A node chains several things on one cell. Each held word goes back through ObjectPage,
        // so codes and units are both described, with an empty line's break between them.
        for (NodeUnitClass* node = NodeOfWord(word); node; node = node->next) {
            if (!first)
                out += "\n";
            first = false;
            ObjectPage(node->held, out);
        }
        break;
    }
    case UnitBaseClass::Building:
        BuildingPage(unit, out);
        break;
    case UnitBaseClass::Station:
        StationPage(unit, out);
        break;
    case UnitBaseClass::Section:
        SectionPage(unit, out);
        break;
    case UnitBaseClass::Connection:
        ConnectionPage(unit, out);
        break;
    case UnitBaseClass::Port:
        AirportPage(unit, out);
        break;
    default:
        break;
    }
}

void MapInfo::BuildingPage(UnitBaseClass* unit, std::string& out) const {
    const BuildingInfo info = InfoOf(static_cast<BuildingUnitClass*>(unit)->buildingType);
    // A grade above 3 falls back to 0, so the text number stays among the four grade words.
    const unsigned grade = info.grade < 4 ? info.grade : 0;
    out += Text(kGradeWord + grade);
    char line[256];
    std::snprintf(line, sizeof line, "%s\n", Text(kCategoryName + info.category));
    out += line;
    // The Money strings are temporaries that live until the call ends, so their c_str() pointers
    // hold while the line is formatted.
    AppendF(out, 2641, info.name, Money(info.cost * kMoneyUnit).c_str(),
            Money(info.upkeep * kMoneyUnit).c_str());
    // Categories above 8 stop after name, cost and upkeep: no radius, no city-wide figures.
    if (info.category > 8)
        return;
    const int radius = GetBuildingServiceRadius(info.category, info.grade) * kMetresPerCell;
    // These three show only their radius; the others add their capacity.
    if (info.category == kCategoryLibrary || info.category == kCategoryLeisure ||
        info.category == kCategoryReligion)
        AppendF(out, 2642, radius);
    else
        AppendF(out, 2643, radius, static_cast<int>(info.capacity));
    CityWideFigures(info.category, out);
}

void MapInfo::CityWideFigures(int category, std::string& out) const {
    constexpr int kZonedArea = 10, kPopulation = 1;
    // The divisor for the coverage shares below. While nothing is zoned it is 0 and Percent turns
    // them into 0.
    const double area = Series(49, kZonedArea);
    switch (category) {
    case kCategorySchool:
        AppendF(out, 2644, static_cast<double>(Series(17)), static_cast<double>(Series(13)),
                Percent(Series(13), Series(17)));
        AppendF(out, 2645, Percent(Series(49, 11), area));
        break;
    case kCategoryHospital:
        AppendF(out, 2646, static_cast<double>(Series(18)), static_cast<double>(Series(14)),
                Percent(Series(14), Series(18)));
        AppendF(out, 2647, Percent(Series(49, 12), area));
        AppendF(out, 2648, MonthsSinceDrill(CensusData::kMedicalDrill),
                DrillEffectPercent(CensusData::kMedicalDrill));
        break;
    case kCategoryPolice:
        // People over capacity, as for the fire stations, so more than 100 means overload: 1200
        // people on a capacity of 1000 read 120. The school and hospital shares are not built this
        // way.
        AppendF(out, 2652, Percent(Series(kPopulation), Series(CensusData::kPoliceCapacity)));
        AppendF(out, 2653, Percent(Series(49, 14), area));
        AppendF(out, 2654, MonthsSinceDrill(CensusData::kPoliceDrill),
                DrillEffectPercent(CensusData::kPoliceDrill));
        break;
    case kCategoryFire:
        AppendF(out, 2649, Percent(Series(kPopulation), Series(CensusData::kFireCapacity)));
        AppendF(out, 2650, Percent(Series(49, 13), area));
        AppendF(out, 2651, MonthsSinceDrill(CensusData::kFireDrill),
                DrillEffectPercent(CensusData::kFireDrill));
        break;
    default:
        break;
    }
}

void MapInfo::StationPage(UnitBaseClass* unit, std::string& out) const {
    auto* station = static_cast<StationUnitClass*>(unit);
    // A station without a kind is still described, with size grade 0 and zero cost and upkeep.
    const BuildingInfo info = InfoOf(station->kind ? station->kind->GetBuildingType() : nullptr);
    const char* size = Text(kStationSize + (info.grade < 4 ? info.grade : 0));
    // Copied because AppendF loads its format into the buffer that `size` points to.
    std::string sizeWord = size;
    switch (station->GetCategory()) {
    case 1:
        AppendF(out, 2665, sizeWord.c_str());
        break;
    case 4:
        AppendF(out, 2666, sizeWord.c_str());
        break;
    case 2:
        Append(out, 2668);
        break;
    case 3:
        Append(out, 2667);
        break;
    default:
        break;
    }
    AppendF(out, 2669, station->name, station->GetServiceRadius(0) * kMetresPerCell,
            Money(info.cost * kMoneyUnit).c_str(), Money(info.upkeep * kMoneyUnit).c_str());
    StationLines(station, out);
    StationTransfers(station, out);
}

void MapInfo::StationLines(StationUnitClass* station, std::string& out) const {
    constexpr size_t kListed = 9;
    std::vector<const void*> lines;
    // Fills `lines` and returns the reach as a fraction, which is shown as a percentage only when
    // there are two or more lines.
    const double reach = TheDirectReach.Query({station}, &lines, 0);
    if (lines.empty()) {
        Append(out, 2670);
        return;
    }
    if (lines.size() == 1) {
        Append(out, 2671);
        out += LineName(lines[0]);
        Append(out, 2672);
        return;
    }
    AppendF(out, 2673, static_cast<int>(lines.size()));
    // Lists nine names at most, although the count above gives them all. The test for the last
    // line comes first, so exactly nine end normally with 2675, while twelve stop after the ninth
    // with 2674.
    for (size_t i = 0; i < lines.size(); ++i) {
        out += LineName(lines[i]);
        if (i + 1 == lines.size()) {
            Append(out, 2675);
        } else if (i + 1 == kListed) {
            Append(out, 2674);
            break;
        } else {
            Append(out, 2676);
        }
    }
    AppendF(out, 2677, reach * 100.0);
}

// The stations (or the air, through an airport) that passengers may change to: the open pairs of
// the station graph that this station is one end of.
void MapInfo::StationTransfers(StationUnitClass* station, std::string& out) const {
    constexpr unsigned kAirport = 3030;
    const uintptr_t self = reinterpret_cast<uintptr_t>(station);
    bool first = true;
    for (const TransitConnection& c : TheTransitNet.connections) {
        // Only connections with unlimited capacity that have this station at one end count as
        // transfers.
        if (c.capacity != kUnlimited || !c.Touches(self))
            continue;
        const uintptr_t other = c.Other(self);
        // Numbers below kTransitOuterNodes are not addresses, so only larger ones are cast to a
        // unit. The air is the one small number kept; the rest are skipped.
        const auto* unit =
            other >= kTransitOuterNodes ? reinterpret_cast<const UnitBaseClass*>(other) : nullptr;
        if (other != kTransitAir && !unit)
            continue;
        if (first)
            Append(out, 2678);
        first = false;
        // The air must be tested first, since `unit` may be null for it. An airport reads the same
        // as the air, by the general word and not by its name.
        if (other == kTransitAir || unit->type == UnitBaseClass::Port)
            Append(out, kAirport);
        else if (unit->type == UnitBaseClass::Station)
            out += static_cast<const StationUnitClass*>(unit)->name;
    }
    // The closing text belongs only to a list that was opened.
    if (!first)
        Append(out, 2679);
}

void MapInfo::SectionPage(UnitBaseClass* unit, std::string& out) const {
    auto* section = static_cast<SectionUnitClass*>(unit);
    if (!section->way)
        return;
    // Levels count from 0 and the height shown starts at 10: level 2 reads 30.
    const int height = (section->level + 1) * 10;
    const int kind = section->way->kind;
    switch (kind) {
    case WayTypeBase::kExpressway:
        AppendF(out, section->GetLaneCount() <= 2 ? 2680 : 2681, height);
        break;
    case WayTypeBase::kRailway:
        if (section->level == 0)
            Append(out, 2682);
        else
            AppendF(out, 2683, height);
        break;
    case WayTypeBase::kRoadBridge:
    case WayTypeBase::kRailBridge:
        // The cast checks the real type, so a way of bridge kind that is no Bridge object adds no
        // bridge lines.
        if (const auto* bridge = dynamic_cast<const Bridge*>(section->way)) {
            char line[128];
            std::snprintf(line, sizeof line, "%s\n", bridge->Name());
            out += line;
            const int length = section->GetLength();
            // The area in cells times the money unit: width 2 and length 10 make 20 cells, or
            // 200000, and a price of 1.5 then reads 300000.
            const float cells = static_cast<float>(bridge->width * length) * kMoneyUnit;
            AppendF(out, 2684, (bridge->deckHeight + 1) * 10, bridge->width * kMetresPerCell,
                    length * kMetresPerCell, Money(bridge->prices[0] * cells).c_str(),
                    Money(bridge->prices[1] * cells).c_str());
        }
        break;
    default:
        break;
    }
    // Railways and rail bridges end here; only the road kinds go on to the load of their terminal
    // connection.
    if (kind != WayTypeBase::kExpressway && kind != WayTypeBase::kRoadBridge)
        return;
    // The label names the terminal connection (index + 1); one left from a larger graph names none.
    const auto& graph = TheTransitNet.terminalConnections;
    // With three connections, a label of 3 reads entry 2, while 0 and 4 both give the text for no
    // connection. The test also keeps the index inside the list.
    if (section->connectFlag == 0 || section->connectFlag > graph.size())
        Append(out, 2685);
    else
        AppendF(out, 2686, static_cast<int>(graph[section->connectFlag - 1u].load));
}

void MapInfo::AirportPage(UnitBaseClass* unit, std::string& out) const {
    auto* port = static_cast<PortUnitClass*>(unit);
    const BuildingInfo info = InfoOf(port->kind ? port->kind->GetBuildingType() : nullptr);
    // Copied for the same reason as in StationPage: the format would overwrite it.
    const std::string size = Text(kStationSize + (info.grade < 4 ? info.grade : 0));
    const auto* routes = static_cast<const RouteList*>(port->routes);
    // An airport without a route list shows 0 for both route figures.
    AppendF(out, 2693, size.c_str(), port->name, routes ? routes->SumCapacity(-1) : 0,
            routes ? routes->CountOccupied(-1) : 0);
    AppendF(out, 2694, Money(info.cost * kMoneyUnit).c_str(), Money(info.upkeep * kMoneyUnit).c_str());
}

void MapInfo::ConnectionPage(UnitBaseClass* unit, std::string& out) const {
    // Indexed by the kind directly. The two zeros only fill places 0 and 1, which the range test
    // keeps from being read; kind 1 adds no text.
    static constexpr unsigned kTexts[8] = {0, 0, 2687, 2688, 2689, 2690, 2691, 2692};
    const int kind = static_cast<ConnectionUnitClass*>(unit)->KindByte();
    if (kind >= 2 && kind <= 7)
        Append(out, kTexts[kind]);
    else if (kind == 0)
        out += "ERROR: Impassable. CONNECTTYPE_NULL\n";
}
