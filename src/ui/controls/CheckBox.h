// Two-state controls: CheckBox holds the state, the enable flag, the text and the notices; its
// looks draw a bevelled box with a cross and a text, or one picture of a strip.
#pragma once

#include "ui/Control.h"

#include <cstdint>

class CheckBox : public Control {
public:
    static constexpr int32_t kTextSize = 64;
    static constexpr LPARAM kChangedCode = 10003;
    static constexpr LPARAM kDisabledCode = 10004;

    CheckBox(const RECT* rect, uint16_t id, Control* parent);

    virtual void SetChecked(int32_t state);
    virtual void SetTextId(UINT number, int show);
    // Copied at most kTextSize - 1 bytes, never ending in half a character.
    virtual void SetText(const char* s, int draw);
    void SetEnabled(int32_t flag);
    int32_t GetChecked() const { return checked; }

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;

    int32_t checked = 0;
    int32_t enabled = 1;
    char text[kTextSize] = {};

protected:
    void Notify(LPARAM code);
};

// The sunken 10-pixel box and the text of a text check box or radio button.
struct TextCheckLook {
    TextCheckLook();
    ~TextCheckLook();
    void Draw(CheckBox* box, int radio);

    HPEN lightPen = nullptr;
    HPEN darkPen = nullptr;
    uint32_t style = 0; // 1: transparent
};

// One of the stacked pictures (0 unchecked, 1 checked, 2 disabled) of a bitmap look.
struct BitmapCheckLook {
    void Draw(CheckBox* box, int withText);

    LPDIRECTDRAWSURFACE surface = nullptr;
    RECT source{0, 0, 0, 0};
};

// The control's rectangle for a strip of four stacked pictures at (x, y).
RECT BitmapCheckRect(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source);

class TextCheckBox : public CheckBox {
public:
    TextCheckBox(const RECT* rect, const char* text, uint16_t id, Control* parent, uint32_t style);
    void Draw() override { look.Draw(this, 0); }
    TextCheckLook look;
};

class BitmapCheckBox : public CheckBox {
public:
    BitmapCheckBox(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source, uint16_t id,
                   Control* parent);
    void Draw() override { look.Draw(this, 1); }
    BitmapCheckLook look;
};
