// The modal message boxes with Win32-style button sets (MB_OK .. MB_RETRYCANCEL) and results
// (1 OK .. 7 No): MessageBoxWindow, the game's box with Chinese captions and an optional skin, run by
// ShowMessageBox with the game paused; MessageDialog (MessageDialog.h), the editors' box.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class CaptionButton;

// The box skin the game fills when a city starts; null pictures fall back to text buttons.
struct MessageBoxSkin {
    LPDIRECTDRAWSURFACE background = nullptr;
    LPDIRECTDRAWSURFACE buttons[7] = {};
    RECT buttonRects[7] = {};
    uint8_t buttonStyles[7] = {}; // 1: the four pictures side by side, else stacked
};

// What both boxes share: the button set, the result and the keys that decide it.
class MessageBoxForm : public Form {
public:
    static constexpr int32_t kButtonHeight = 25;
    static constexpr int32_t kButtonWidth = 80;
    static constexpr int32_t kMaxButtons = 3;

    MessageBoxForm(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type);
    ~MessageBoxForm() override;

    int ButtonSet() const { return type & 0x0F; }
    // Results of Enter and Esc, and of a letter typed (0 for a letter the set does not know).
    static uint16_t EnterResult(int set);
    static uint16_t EscResult(int set);
    static uint16_t LetterResult(int set, int letter);
    // The results of a set's buttons, left to right; the count.
    static int ButtonResults(int set, uint16_t* results);
    // The left edge of button i of n in a box of the given width.
    static int32_t ButtonLeft(int32_t width, int count, int i);

    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    int OnChar(WPARAM code, LPARAM lParam) override;
    int OnCommand(WORD id, LPARAM code) override;
    // The children first, then the box onto the frame.
    void Refresh() override;

    void Decide(uint16_t answer);

    int32_t textX = 0;
    int32_t textY = 0;
    int32_t iconSize = 0;
    int32_t textHeight = 0;
    int32_t buttonHeight = kButtonHeight;
    int32_t buttonWidth = kButtonWidth;
    uint16_t type = 0;
    uint16_t result = 1;
    uint16_t shortcutKey = 0;
    CaptionButton* buttons[kMaxButtons] = {};
};

class MessageBoxWindow : public MessageBoxForm {
public:
    static constexpr int32_t kMaxText = 1024;
    static constexpr int32_t kMaxLineBytes = 125;

    MessageBoxWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type, int32_t spare,
                     const char* text, const MessageBoxSkin* skin);

    void SetText(const char* text);
    void Draw() override;
    // The box a caller asked for, shrunk about its centre to what the text and the buttons of the
    // type need, so that a short message does not float in empty space. Never larger than asked.
    static RECT FitToText(const RECT& asked, uint16_t type, const char* text);

    // Cuts text into lines at line feeds and after more than kMaxLineBytes bytes, never inside a
    // character; calls take(line, length) for each.
    template <typename Take> static void CutLines(const char* text, Take take);

    char text[kMaxText + 1] = {};
    const MessageBoxSkin* skin = nullptr;

private:
    void MakeButtons();
};

// What a running game does around a box. The game screen sets BoxPauseHook while it lives, so the
// toolkit pauses the game without knowing it.
class BoxPause {
public:
    // Panels that open under the mouse close and the game stops before the box covers them.
    virtual void PauseForBox() = 0;
    // The game gets back the speed it had.
    virtual void ResumeAfterBox() = 0;

protected:
    ~BoxPause() = default;
};

// The running game, or null.
extern BoxPause* BoxPauseHook;

// Runs a MessageBoxWindow modally; a running game is paused meanwhile and then gets its speed back.
uint16_t ShowMessageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type,
                        int32_t spare, const char* text, const MessageBoxSkin* skin, uint16_t shortcutKey);

template <typename Take> void MessageBoxWindow::CutLines(const char* s, Take take) {
    int32_t start = 0, i = 0;
    while (s[i] != 0 && i < kMaxText) {
        if (s[i] == '\n') {
            take(s + start, i - start);
            start = ++i;
            continue;
        }
        // A lead byte at the very end stands alone rather than taking the terminator with it.
        i += (static_cast<unsigned char>(s[i]) >= 0xA1 && s[i + 1] != 0 && i + 1 < kMaxText) ? 2 : 1;
        if (i - start > kMaxLineBytes) {
            take(s + start, i - start);
            start = i;
        }
    }
    if (i > start || s[0] == 0 || (i > 0 && s[i - 1] == '\n'))
        take(s + start, i - start);
}
