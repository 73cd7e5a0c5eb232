// Radio buttons: check boxes that belong to a group, where checking one unchecks the group's
// previous choice and a click can only check, never uncheck.
#pragma once

#include "ui/controls/CheckBox.h"

class RadioButton;

// Holds the selected button of a group; each button knows its group, the group lists none.
class RadioGroup : public MsgReceiver {
public:
    explicit RadioGroup(MsgReceiver* owner);
    // The previous choice is unchecked; the new one is not checked here.
    void Select(RadioButton* button);
    // The selected button's id, or 0.
    uint16_t GetSelected() const;

    RadioButton* selected = nullptr;
};

class RadioButton : public CheckBox {
public:
    RadioButton(const RECT* rect, uint16_t id, RadioGroup* group, Control* parent);
    ~RadioButton() override;
    void SetChecked(int32_t state) override;

    RadioGroup* group = nullptr;
    int32_t quiet = 0;
};

class TextRadioButton : public RadioButton {
public:
    TextRadioButton(const RECT* rect, const char* text, uint16_t id, RadioGroup* group, Control* parent,
                    uint32_t style);
    void Draw() override { look.Draw(this, 1); }
    TextCheckLook look;
};

class BitmapRadioButton : public RadioButton {
public:
    BitmapRadioButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source, uint16_t id,
                      RadioGroup* group, Control* parent);
    void Draw() override { look.Draw(this, 1); }
    BitmapCheckLook look;
};
