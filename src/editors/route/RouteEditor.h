// The route editor: a full-screen screen for drawing the node graphs aircraft follow inside an airport
// building over a cell grid and the building's footprint, and saving them as route list files in
// "description".
#pragma once

#include "editors/route/RouteGraph.h"
#include "ui/AppWindow.h"

#include <cstdint>

class RouteToolPanel;
class TextLabel;

class RouteEditor : public AppWindow {
public:
    static constexpr uint16_t kPanelId = 18001;
    static constexpr uint16_t kLoadFootprint = 18011;
    static constexpr uint16_t kLoadRoute = 18012;
    static constexpr uint16_t kSaveRoute = 18013;
    static constexpr uint16_t kSaveCompleteRoute = 18014;
    static constexpr uint16_t kRemoveNode = 20003;

    // Mouse state bits.
    static constexpr uint32_t kLeftDown = 1;
    static constexpr uint32_t kLeftLeft = 4;
    static constexpr uint32_t kRightDown = 16;
    static constexpr uint32_t kRightLeft = 64;
    static constexpr uint32_t kNodeMoved = 4096;
    static constexpr uint32_t kOnNode = 32768;

    RouteEditor();
    ~RouteEditor() override;

    int Run() override { return RunLoop(); }
    void Initialize() override;
    void Terminate() override;

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;
    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    int OnChar(WPARAM code, LPARAM lParam) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdle() override;
    int OnMouseLeave() override;
    int OnMouseEnter() override;
    int OnNotify(WORD, LPARAM) override { return 1; }

    void DrawFrame();
    void DrawView();
    void ScreenToCell(int32_t x, int32_t y, POINT* cell) const;
    void ScrollX(int32_t delta, uint32_t mode);
    void ScrollY(int32_t delta, uint32_t mode);
    void DrawGrid(LPDIRECTDRAWSURFACE picture);
    // A building description's floors as one pixel a cell: 16 on the ground floor, 236 above; none
    // when the file cannot be opened or its sizes are not those of a building.
    static LPDIRECTDRAWSURFACE LoadFootprint(const char* path);

    // Where the node panel opens for a right click at (x, y): at the mouse, put back left of or above
    // it near the right and bottom edges so that the whole panel stays on the screen.
    POINT NodePanelPlace(int32_t x, int32_t y) const;
    int32_t CellSize() const { return 20 / static_cast<int32_t>(divisor); }
    // Zooms in (-1) or out (+1) keeping the cell under (x, y) in place, and redraws the grid.
    void Zoom(int step, int32_t x, int32_t y);

    uint32_t active = 1;
    int32_t mouseX = 100, mouseY = 100;
    LPDIRECTDRAWSURFACE footprint = nullptr;
    LPDIRECTDRAWSURFACE grid = nullptr;
    RouteToolPanel* toolPanel = nullptr;
    RouteGraph* graph = nullptr;
    int32_t viewX = 0, viewY = 0;
    int32_t footprintX = 0, footprintY = 0;
    int32_t originX = 0, originY = 0;
    int32_t pressedX = 0, pressedY = 0;
    uint32_t mouseState = 0;
    uint16_t viewFlags = 0;   // 1 the mouse is off the editor's own area, 2 cross cursor
    uint16_t optionFlags = 0; // 1 zoom lock, 2 run test
    uint32_t arrowMode = 0;   // 0 none, 1 origin, 2 building, 3 route
    uint32_t divisor = 1;
    char* fileName = nullptr; // 256 bytes
    int32_t viewWidth = 0, viewHeight = 0;
    uint32_t frameRate = 0;

private:
    // The cell under (x, y) in graph cells.
    POINT GraphCell(int32_t x, int32_t y) const;
    // A button pressed on the graph: where, and whether on a node.
    void Press(int x, int y, uint32_t button);
    void StoreFileName(const char* path);
    void SaveComplete(const char* path);
    void OpenChooser(const char* title, const char* extension, uint16_t result);
    void OpenNodePanel(RouteGraphNode* node);

    TextLabel* gameTrace_ = nullptr;
    int gameTraceVisible_ = 0;
    uint32_t frames_ = 0;
    uint32_t frameClock_ = 0;
};
