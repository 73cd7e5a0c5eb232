// The shape every tool and figure sub-panel of the command panel shares: a plain control in the
// panel's fixed rectangle that takes every mouse message over its background, so a click between its
// buttons never reaches the map, and reports a choice to its owner as one deferred notification.
#pragma once

#include "ui/Control.h"

#include <cstdint>

class SubPanel : public Control {
public:
    SubPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* owner);
    ~SubPanel() override;

    int OnMouseMove(int, int, WPARAM) override { return 1; }
    int OnLButtonDown(int, int, WPARAM) override { return 1; }
    int OnLButtonUp(int, int, WPARAM) override { return 1; }

    // Message 1024 to the owner: wParam the sub-panel's id, lParam the value.
    void SendChoice(LPARAM value);
    // 1 when a child's notification says it became checked.
    static bool BecameChecked(LPARAM code);
};

// The month a live sub-panel last painted, and whether the game month has moved on since.
struct MonthGate {
    int32_t last = -1;
    // 1 (and the month stored) when the month differs from the one last painted.
    bool Due();
};
