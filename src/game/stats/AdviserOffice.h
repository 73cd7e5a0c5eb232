// The statistics and evaluation screen of a running city: a side panel of five tab buttons beside
// one tab screen at a time (finance report, city development, life index, history), run modally
// over a backdrop that covers the map while it runs. The caller keeps the last tab and the history
// screen's two choices between openings.
#pragma once

#include "ui/AppWindow.h"

#include <cstdint>

class AdviserScreen;
class BitmapRadioButton;
class RadioGroup;

class AdviserOffice : public AppWindow {
public:
    static constexpr uint16_t kFinanceTab = 8193;
    static constexpr uint16_t kDevelopmentTab = 8194;
    static constexpr uint16_t kLifeIndexTab = 8195;
    static constexpr uint16_t kHistoryTab = 8196;
    static constexpr uint16_t kLeaveButton = 8197;
    static constexpr int kButtons = 5;

    // tab: the last tab shown (0..3); figure and period: the history screen's choices.
    AdviserOffice(uint32_t* tab, uint32_t* figure, uint32_t* period, uint32_t unused, Control* parent);
    ~AdviserOffice() override;

    int Run() override { return RunLoop(); }
    void Initialize() override;
    void Terminate() override;

    int OnKeyDown(WPARAM key, LPARAM) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdle() override;

    // 0 when the tab of that index is already shown; else the shown one is deleted and the answer is 1.
    int CloseScreen(uint32_t tabIndex);
    void DrawFrame();

    uint32_t active = 1;
    // The tab-button strip, the page, the side panel; the fourth stays empty.
    LPDIRECTDRAWSURFACE surfaces[4] = {};
    RadioGroup* group = nullptr;
    BitmapRadioButton* buttons[kButtons] = {};
    AdviserScreen* screen = nullptr;
    class SurfaceWindow* side = nullptr;
    uint32_t* tabIndex = nullptr;
    uint32_t* historyFigure = nullptr;
    uint32_t* historyPeriod = nullptr;
};
