// The modal window that tells the player what the city's rank allows: once when a game starts and
// after every promotion. The rank's picture, a text of coloured lines and OK; the game is paused
// while it is open and gets its speed back after.
#pragma once

#include "ui/Form.h"

#include <cstdint>
#include <string>

class CaptionButton;
class TextLabel;

// The key handler of the game's notice windows: Enter and Esc close the form; F4 saves a screen
// capture for a developer. Always 1.
int NoticeKeyDown(Form* form, WPARAM key);
// The text with every "~%dd" colour field given colour and each %s the name; the rest as it stands,
// so that no text from the table is ever used as a format.
std::string ColourFields(const char* text, int colour, const char* name);
// The OK button of the notice windows at (210, top): "按鈕ok.bmp" captioned "確定" (a text button when the
// picture is missing); picture receives the surface, which the caller releases after the button.
CaptionButton* NoticeOkButton(uint16_t id, Control* parent, LPDIRECTDRAWSURFACE* picture, int32_t top = 260);

class LevelNotice : public Form {
public:
    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 300;
    static constexpr uint16_t kOkId = 52201;

    LevelNotice(uint16_t id, Control* parent);
    ~LevelNotice() override;

    int OnCommand(WORD id, LPARAM code) override;
    int OnKeyDown(WPARAM key, LPARAM) override { return NoticeKeyDown(this, key); }
    // The rank's lines with their colour words, as the text box shows them.
    static void FillText(TextLabel* label, int rank);

    TextLabel* text = nullptr;
    CaptionButton* okButton = nullptr;
    LPDIRECTDRAWSURFACE okPicture = nullptr;
};

// Creates, runs and deletes the notice (the city level's seam).
void RunLevelNotice(int id);
