// The category bar along the bottom edge of the game screen: six categories as radio buttons, the
// auto-hide box, the grid-and-names box and the rotate and zoom buttons, which answer the left and
// the right mouse button with the keys the game screen turns and zooms the view with. It slides
// down out of the screen and back in three steps.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class BitmapCheckBox;
class BitmapRadioButton;
class RadioGroup;
class TwoWayButton;

class MapToolbar : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 11001;
    static constexpr uint16_t kAutoHideId = 22001;
    static constexpr uint16_t kRotateId = 22011;
    static constexpr uint16_t kZoomId = 22012;
    static constexpr uint16_t kGridId = 22013;
    // Slide states, shared with the other bottom panels.
    enum Slide : uint8_t { kShown = 1, kSlidingIn = 2, kHidden = 3, kSlidingOut = 4 };
    static constexpr int kSteps = 3;

    // The rectangle is not used: the toolbar takes the size of its background picture, centred on
    // the bottom edge of the screen.
    MapToolbar(const RECT* rect, uint16_t id, Control* parent);
    ~MapToolbar() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void Refresh() override;
    int OnCommand(WORD id, LPARAM value) override;

    // Draws, then tells the game screen the selected category (message 1024, the toolbar's id).
    void SendCategory();
    // The grid-and-names box to a state (0 or 1) with the map flags that follow it.
    void SetGridBox(int32_t state);
    int32_t AutoHide() const;
    int32_t GridBox() const;

    uint32_t selected = 0;
    uint8_t slide = kShown;
    int32_t stepsLeft = 0;
    int32_t stepSize = 0;
    RadioGroup* group = nullptr;
    BitmapRadioButton* categories[6] = {};
    BitmapCheckBox* autoHideBox = nullptr;
    BitmapCheckBox* gridBox = nullptr;
    TwoWayButton* rotateButton = nullptr;
    TwoWayButton* zoomButton = nullptr;

private:
    void ApplyGridBox();
    LPDIRECTDRAWSURFACE back_ = nullptr;
    LPDIRECTDRAWSURFACE categoryPictures_ = nullptr;
    LPDIRECTDRAWSURFACE autoHidePicture_ = nullptr;
    LPDIRECTDRAWSURFACE turnPictures_ = nullptr;
    LPDIRECTDRAWSURFACE gridPicture_ = nullptr;
};

// The running city's toolbar, or null.
extern MapToolbar* GameMapToolbar;
