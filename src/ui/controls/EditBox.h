// The one-line text field: Big5 text typed byte by byte, a blinking caret, a sunken frame, and a done
// notice (message 8) to the parent whenever the field loses the focus.
#pragma once

#include "ui/Control.h"

#include <cstdint>

class EditBox : public Control {
public:
    static constexpr int32_t kDefaultLength = 64;
    static constexpr uint32_t kBlinkMs = 400;

    EditBox(const RECT* rect, uint16_t id, const char* text, Control* parent, int32_t maxLength);
    EditBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, const char* text,
            Control* parent, int32_t maxLength);
    ~EditBox() override;

    void Hide() override;
    void Draw() override;
    // A text longer than the limit is cut at the limit, never in the middle of a character.
    void SetText(const char* text);
    const char* GetText() const { return text; }

    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    int OnChar(WPARAM code, LPARAM lParam) override;
    int OnTimer(WORD id, LPARAM lParam) override;
    int OnKillFocus() override;
    int OnSetFocus() override;

    // Big5 caret steps on a zero-terminated text: a byte above 160 starts a two-byte character.
    static int32_t PrevCharStart(const char* text, int32_t caret);
    static int32_t NextCharEnd(const char* text, int32_t caret);
    // Removes the character before the caret; returns the new caret.
    static int32_t DeleteBefore(char* text, int32_t caret);
    // The length of the longest start of text that fits in limit bytes without splitting a character.
    static int32_t FitLength(const char* text, int32_t limit);

    HPEN lightPen = nullptr;
    HPEN darkPen = nullptr;
    HPEN caretPen = nullptr;
    int32_t focused = 0;
    int32_t penWidth = 2;
    int32_t maxLength = kDefaultLength;
    int32_t caret = 0;
    char* text = nullptr; // maxLength + 2 bytes
    uint16_t blinkTimer = 0xFFFF;
    int32_t caretShown = 0;

private:
    void Init(const char* initial, int32_t length);
    void GiveFocusToParent();
    // A lead byte that was refused takes its trail byte with it.
    int32_t dropTrail_ = 0;
};
