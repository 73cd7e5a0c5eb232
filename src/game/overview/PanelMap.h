// The panel in the bottom-left corner of the game screen that holds the overview map in its frame.
// It outlines what the main view shows, moves the main view to a clicked cell, and slides out to
// the left with the other bottom panels.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class ZoomMap;

class PanelMap : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 11003;
    static constexpr uint16_t kMapId = 21015;
    static constexpr int kSteps = 5;
    static constexpr int kOutlineColour = 236;
    enum Slide : uint8_t { kShown = 1, kSlidingIn = 2, kHidden = 3, kSlidingOut = 4 };

    // The rectangle is not used: the panel takes the size of its frame picture at the bottom-left.
    PanelMap(const RECT* rect, uint16_t id, Control* parent);
    ~PanelMap() override;

    void Show() override;
    void Hide() override;
    // The whole overview painted again, or only what the view change uncovered while a redraw is
    // requested, then the outline and the frame.
    void Draw() override;
    void Refresh() override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM value) override;

    // The overview picture with the main view's outline, under the frame.
    void DrawFrame();
    // The signs of the running fires, crimes and epidemics over the overview, onto the back buffer.
    void DrawIncidentSigns();
    // The outline's four corners in the panel, by the main view's centre and rotation.
    void OutlineCorners(int32_t corners[8]) const;
    // The main view centre that shows a cell of the overview in its middle.
    static POINT ViewCentreFor(int cx, int cy);

    ZoomMap* map = nullptr;
    RECT mapRect{0, 0, 0, 0};
    uint32_t redrawRequest = 0;
    uint8_t slide = kShown;
    int32_t stepsLeft = 0;
    int32_t stepSize = 0;

private:
    LPDIRECTDRAWSURFACE frame_ = nullptr;
    LPDIRECTDRAWSURFACE picture_ = nullptr; // the overview itself, as large as the map rectangle
};

// The running city's panel, or null.
extern PanelMap* GamePanelMap;
