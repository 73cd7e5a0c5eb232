// The panel in the bottom-right corner of the game screen that tells the player about the current
// selection: the bridge chosen for building or the game's mark, or after a query click one page
// about the clicked land or the building, station or airport standing there. It carries the button
// that turns the object to be placed and a small close button, and slides out to the right with
// the other bottom panels.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CaptionButton;
class PortUnitClass;
class StationUnitClass;
class TwoWayButton;
class UnitBaseClass;

class PanelEvent : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 11004;
    static constexpr uint16_t kTurnId = 20102;
    static constexpr uint16_t kCloseId = 20103;
    static constexpr int kSteps = 5;
    // The page background; the frame is keyed on it, so the page shows through the frame's window.
    static constexpr uint8_t kBackground = 237;
    static constexpr int kTurnW = 35, kTurnH = 140;
    // At most this many line names on a station page; a longer list ends with "...".
    static constexpr int kMaxLineRows = 9;
    enum Slide : uint8_t { kShown = 1, kSlidingIn = 2, kHidden = 3, kSlidingOut = 4 };
    enum Page : uint8_t { kLogoPage, kBridgePage, kLandPage, kBuildingPage, kStationPage, kAirportPage };

    // One line of text of the page: where it stands and its palette colour.
    struct Row {
        int x, y;
        int colour;
        std::string text;
    };

    // The rectangle is not used: the panel takes the size of its frame picture at the bottom-right.
    PanelEvent(const RECT* rect, uint16_t id, Control* parent);
    ~PanelEvent() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void Refresh() override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM value) override;

    // The building, station and airport choices leave the page as it is.
    void ShowBuildingPicture(int index, int direction);
    void ShowStationPicture(int index, int direction);
    void ShowAirportPicture(int index, int direction);
    // The bridge's parts and its figures, turned with the view.
    void ShowBridgePicture(int index, int direction);
    void ShowLogo();
    // Nothing for a cell outside the map.
    void ShowLandPage(int x, int y);
    // The building, station or airport on the cell (the first object of a node); the logo otherwise.
    void ShowObjectPage(int x, int y);

    // The picture rectangle the pages and pictures are drawn into.
    RECT pictureRect{0, 0, 0, 0};
    Page page = kLogoPage;
    std::vector<Row> rows; // the text of the page shown
    std::string logged_;   // the last page written to the log
    uint8_t slide = kShown;
    int32_t stepsLeft = 0;
    int32_t stepSize = 0;
    TwoWayButton* turnButton = nullptr;
    CaptionButton* closeButton = nullptr;

private:
    void BeginPage(Page kind);
    void Add(int x, int y, int colour, const char* format, ...);
    // The rows onto the surface, then the frame and the buttons.
    void FinishPage();
    void BuildingRows(UnitBaseClass* building);
    void StationRows(StationUnitClass* station);
    void AirportRows(PortUnitClass* port);
    LPDIRECTDRAWSURFACE frame_ = nullptr;
    LPDIRECTDRAWSURFACE turnFaces_ = nullptr;
    LPDIRECTDRAWSURFACE mark_ = nullptr;
};

// The running city's panel, or null.
extern PanelEvent* GamePanelEvent;
