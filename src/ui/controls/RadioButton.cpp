/*
 * Keeps at most one button of a group selected. A button that becomes checked reports to its
 * RadioGroup, which records it and unchecks the previous one through the same SetChecked.
 */
#include "ui/controls/RadioButton.h"

#include "platform/graphics/Display.h"

#include <iterator>

RadioGroup::RadioGroup(MsgReceiver* owner) {
    parent = owner;
}

void RadioGroup::Select(RadioButton* button) {
    // Without this, selecting the current button again would uncheck it.
    if (button == selected)
        return;
    RadioButton* previous = selected;
    // Stored before the old button is unchecked, so whoever handles that button's notice finds the
    // new choice in GetSelected.
    selected = button;
    if (previous != nullptr)
        previous->SetChecked(0);
}

uint16_t RadioGroup::GetSelected() const {
    return selected != nullptr ? selected->GetId() : 0;
}

RadioButton::RadioButton(const RECT* rect, uint16_t buttonId, RadioGroup* buttonGroup, Control* parentControl)
    : CheckBox(rect, buttonId, parentControl), group(buttonGroup) {}

RadioButton::~RadioButton() {
    // Select(nullptr) comes back to this button's SetChecked(0), and quiet stops the notice it
    // would send. The group must outlive its buttons, since it is used here.
    quiet = 1;
    if (checked && group != nullptr && group->selected == this)
        group->Select(nullptr);
}

void RadioButton::SetChecked(int32_t state) {
    if (state != 0)
        state = 1;
    if (state == checked)
        return;
    checked = state;
    Draw();
    // Sent before the group is told, so a receiver may still read the old choice from GetSelected
    // at this point.
    if (!quiet)
        Notify((kChangedCode << 16) | state);
    if (checked && group != nullptr)
        group->Select(this);
}

TextRadioButton::TextRadioButton(const RECT* rect, const char* s, uint16_t buttonId, RadioGroup* buttonGroup,
                                 Control* parentControl, uint32_t styleWord)
    : RadioButton(rect, buttonId, buttonGroup, parentControl) {
    look.style = styleWord;
    SetText(s != nullptr ? s : "", 1);
}

// The braced list gives the temporary rectangle an address that stays valid until the base
// constructor returns.
BitmapRadioButton::BitmapRadioButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source,
                                     uint16_t buttonId, RadioGroup* buttonGroup, Control* parentControl)
    : RadioButton(std::data({BitmapCheckRect(x, y, surface, source)}), buttonId, buttonGroup, parentControl) {
    look.surface = surface;
    RECT whole{0, 0, 0, 0};
    if (source == nullptr && surface != nullptr)
        GetSurfaceRect(surface, &whole);
    look.source = source != nullptr ? *source : whole;
    SetText("", 1);
}
