// The press, hover, click and enable logic of every push button. A click reaches the parent as a
// deferred command notification (the button's id, 10003).
#pragma once

#include "ui/Control.h"

class CaptionButton : public Control {
public:
    enum State : int32_t { Normal = 0, Pressed = 1, Hover = 3 };
    static constexpr LPARAM kClickCode = 10003;
    static constexpr size_t kTextSize = 64;

    CaptionButton(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    CaptionButton(const RECT* rect, uint16_t id, Control* parent);

    void Draw() override;
    virtual void DrawNormal() {}
    virtual void DrawPressed() {}
    virtual void DrawDisabled() {}
    virtual void DrawHover() {}
    virtual void OnPressDown();
    virtual void OnClick();
    // The string-table text, cut to the text buffer; show = 1 then shows the button.
    virtual void SetTextId(UINT number, int show);
    // A bounded copy, cut without splitting a two-byte character; nothing for a null text.
    virtual void SetText(const char* newText, int show);
    void SetEnabled(int32_t flag);

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnMouseEnter() override;
    int OnMouseLeave() override;

    int32_t state = Normal;
    int32_t enabled = 1;
    int32_t busy = 0; // while set, presses and clicks are ignored
    char text[kTextSize] = {};

protected:
    // The font, the enabled or disabled ink, a transparent background, centre-bottom alignment.
    void PrepareText(HDC dc) const;
    // The text centred on r, its baseline half a text height below the middle.
    void DrawTextCentred(HDC dc, const RECT& r) const;
};
