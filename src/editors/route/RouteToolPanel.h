// The route editor's tool panel at the right edge: file and view commands, the arrow-key mode list,
// three option boxes and the readout of the cell under the mouse. It only reports to the editor.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class TextButton;
class TextCheckBox;
class TextListBox;

class RouteToolPanel : public SurfaceWindow {
public:
    static constexpr int32_t kWidth = 120;
    static constexpr int32_t kHeight = 430;
    static constexpr int kButtons = 9;
    static constexpr int kBoxes = 3;

    RouteToolPanel(int32_t x, int32_t y, uint16_t id, Control* parent);
    ~RouteToolPanel() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM code) override;
    // Called every frame; the readout is redrawn only when the cell changes.
    void ShowCell(int32_t x, int32_t y);

    TextButton* buttons[kButtons] = {};
    TextListBox* modeList = nullptr;
    TextCheckBox* boxes[kBoxes] = {};
    TextButton* cellReadout = nullptr;

private:
    void Report(LPARAM code);

    int32_t shownX_ = INT32_MIN;
    int32_t shownY_ = INT32_MIN;
};
