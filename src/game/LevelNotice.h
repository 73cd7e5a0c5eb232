// The modal window that tells the player what the city's rank allows: once when a game starts and
// after every promotion. The rank's picture, a text of coloured lines and OK; the game is paused
// while it is open and gets its speed back after.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class TextButton;
class TextLabel;

class LevelNotice : public Form {
public:
    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 300;
    static constexpr uint16_t kOkId = 52201;

    LevelNotice(uint16_t id, Control* parent);
    ~LevelNotice() override;

    int OnCommand(WORD id, LPARAM code) override;
    // Enter and Esc close it.
    int OnKeyDown(WPARAM key, LPARAM) override;
    // The rank's lines with their colour words, as the text box shows them.
    static void FillText(TextLabel* label, int rank);

    TextLabel* text = nullptr;
    TextButton* okButton = nullptr;
};

// Creates, runs and deletes the notice (the city level's seam).
void RunLevelNotice(int id);
