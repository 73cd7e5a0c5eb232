// What the map information window says about one cell: the land use, and for what stands on the
// cell what it is, what it costs and how it serves. Every sentence comes from the string table.
#pragma once

#include <cstdint>
#include <string>

class MapInfoWindow;
class StationUnitClass;
class UnitBaseClass;

class MapInfo {
public:
    // Nothing while a window is shown or outside the map; otherwise the window for the cell, run
    // modally and deleted.
    void Show(int x, int y);
    // The sentences of the cell's page in the order the window prints them; a page title (drawn,
    // not printed) is left out.
    std::string Describe(int x, int y) const;
    // The page title of the cell, or "" when its page has none.
    std::string Title(int x, int y) const;

    MapInfoWindow* window = nullptr;

private:
    void ZonePage(int x, int y, std::string& out) const;
    // The bars, their labels and the service icons of a zone page, onto the window's surface.
    void DrawZoneFigures(int x, int y) const;
    void ObjectPage(uintptr_t word, std::string& out) const;
    void BuildingPage(UnitBaseClass* unit, std::string& out) const;
    // The school, hospital, police and fire figures of the whole city.
    void CityWideFigures(int category, std::string& out) const;
    void StationPage(UnitBaseClass* unit, std::string& out) const;
    void StationLines(StationUnitClass* station, std::string& out) const;
    void StationTransfers(StationUnitClass* station, std::string& out) const;
    void SectionPage(UnitBaseClass* unit, std::string& out) const;
    void ConnectionPage(UnitBaseClass* unit, std::string& out) const;
    void AirportPage(UnitBaseClass* unit, std::string& out) const;
};

extern MapInfo TheMapInfo;
