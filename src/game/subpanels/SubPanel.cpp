/*
 * Passes a sub-panel's choice to its parent and detects a change of game month.
 */
#include "game/subpanels/SubPanel.h"

#include "platform/MsgPool.h"
#include "ui/controls/CheckBox.h"
#include "world/CityState.h"

SubPanel::SubPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* owner)
    : Control(l, t, r, b, id, owner) {}

SubPanel::~SubPanel() = default;

void SubPanel::SendChoice(LPARAM value) {
    if (parent && parent != this)
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, value);
}

// The high word must be the changed code and the low word the new state 1, so unchecking gives
// false.
bool SubPanel::BecameChecked(LPARAM code) {
    return (code >> 16) == CheckBox::kChangedCode && (code & 0xFFFF) == 1;
}

bool MonthGate::Due() {
    // Dates 30 to 59 give month 1. Since last starts at -1, the first call is due even in month 0.
    const int32_t month = static_cast<int32_t>(GameDate / 30);
    if (month == last)
        return false;
    last = month;
    return true;
}
