#include "game/mapinfo/MapInfo.h"

#include "game/MainApp.h"
#include "game/mapinfo/MapInfoWindow.h"
#include "platform/graphics/Display.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/development/DevelopManager.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <cstdarg>
#include <cstdio>

MapInfo TheMapInfo;

namespace {

constexpr int kWater = 3;
constexpr unsigned kLandUseTitle = 3044;
constexpr unsigned kGradeWord = 3040;
constexpr unsigned kCategoryName = 3019;
constexpr unsigned kStationSize = 2661;
constexpr int kTitleX = 250, kTitleY = 10, kTitleColour = 255;
constexpr float kMoneyUnit = 10000.0f;
constexpr int kMetresPerCell = 20;

const char* Text(unsigned id) {
    const char* t = LoadStringBuf(id, 2);
    return t ? t : "";
}

void Append(std::string& out, unsigned id) {
    out += Text(id);
}

// The text of `id` used as a format.
void AppendF(std::string& out, unsigned id, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, id);
    std::vsnprintf(buffer, sizeof buffer, Text(id), args);
    va_end(args);
    out += buffer;
}

std::string Money(float amount) {
    int32_t step = 0;
    std::string s = NumberFormat::FormatMoney(amount, &step, 0);
    return s + NumberFormat::GetUnitName(step);
}

BuildingInfo InfoOf(BuildingType* type) {
    BuildingInfo info{};
    if (type)
        type->GetInfo(&info, kInfoAll);
    return info;
}

} // namespace

void MapInfo::Show(int x, int y) {
    if (window || !TheMapView.Cell(x, y))
        return;
    window = new MapInfoWindow(MapInfoWindow::kId, CurrentMainApp);
    window->text->Printf("%s", Describe(x, y).c_str());
    const std::string title = Title(x, y);
    LPDIRECTDRAWSURFACE surface = window->GetSurface();
    HDC dc = nullptr;
    if (!title.empty() && surface && SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, UiFont);
        DrawShadowText(dc, kTitleX, kTitleY, title.c_str(), kTitleColour);
        surface->ReleaseDC(dc);
    }
    window->Run();
    delete window;
    window = nullptr;
}

std::string MapInfo::Title(int x, int y) const {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c)
        return {};
    switch (c->LandUse()) {
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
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
    const uintptr_t word = TheMapView.GetUnit(x, y);
    switch (c->LandUse()) {
    case 0:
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

void MapInfo::ObjectPage(uintptr_t word, std::string& out) const {
    if (MapView::IsCellCode(word)) {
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
    default:
        break;
    }
}

void MapInfo::BuildingPage(UnitBaseClass* unit, std::string& out) const {
    const BuildingInfo info = InfoOf(static_cast<BuildingUnitClass*>(unit)->buildingType);
    const unsigned grade = info.grade < 4 ? info.grade : 0;
    out += Text(kGradeWord + grade);
    char line[256];
    std::snprintf(line, sizeof line, "%s\n", Text(kCategoryName + info.category));
    out += line;
    AppendF(out, 2641, info.name, Money(info.cost * kMoneyUnit).c_str(),
            Money(info.upkeep * kMoneyUnit).c_str());
    if (info.category > 8)
        return;
    const int radius = GetBuildingServiceRadius(info.category, info.grade) * kMetresPerCell;
    if (info.category == kCategoryLibrary || info.category == kCategoryLeisure ||
        info.category == kCategoryReligion)
        AppendF(out, 2642, radius);
    else
        AppendF(out, 2643, radius, static_cast<int>(info.capacity));
}

void MapInfo::StationPage(UnitBaseClass* unit, std::string& out) const {
    auto* station = static_cast<StationUnitClass*>(unit);
    const BuildingInfo info = InfoOf(station->kind ? station->kind->GetBuildingType() : nullptr);
    const char* size = Text(kStationSize + (info.grade < 4 ? info.grade : 0));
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
}

void MapInfo::SectionPage(UnitBaseClass* unit, std::string& out) const {
    auto* section = static_cast<SectionUnitClass*>(unit);
    if (!section->way)
        return;
    const int height = (section->level + 1) * 10;
    switch (section->way->kind) {
    case WayTypeBase::kExpressway:
        AppendF(out, section->GetLaneCount() <= 2 ? 2680 : 2681, height);
        break;
    case WayTypeBase::kRailway:
        if (section->level == 0)
            Append(out, 2682);
        else
            AppendF(out, 2683, height);
        break;
    default:
        break;
    }
}

void MapInfo::ConnectionPage(UnitBaseClass* unit, std::string& out) const {
    static constexpr unsigned kTexts[8] = {0, 0, 2687, 2688, 2689, 2690, 2691, 2692};
    const int kind = static_cast<ConnectionUnitClass*>(unit)->KindByte();
    if (kind >= 2 && kind <= 7)
        Append(out, kTexts[kind]);
    else if (kind == 0)
        out += "ERROR: Impassable. CONNECTTYPE_NULL\n";
}
