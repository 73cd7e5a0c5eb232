// The tutorial's window for one step: the step's picture, its paragraphs of advice and OK. The game
// is paused while it is open.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class CaptionButton;
class TextLabel;

class TrainingWindow : public Form {
public:
    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 300;
    static constexpr uint16_t kOkId = 61301;
    static constexpr uint16_t kWindowId = 61302;

    TrainingWindow(uint16_t id, Control* parent, uint32_t step);
    ~TrainingWindow() override;

    int OnCommand(WORD id, LPARAM code) override;
    int OnKeyDown(WPARAM key, LPARAM) override;
    // The texts of the step, one after the other, their stressed words in the tutorial's colour.
    static void FillText(TextLabel* label, uint32_t step);

    TextLabel* text = nullptr;
    CaptionButton* okButton = nullptr;
    LPDIRECTDRAWSURFACE okPicture = nullptr;
};

// Creates, runs and deletes the window of the step (the tutorial's window runner in a game).
void RunTrainingWindow(uint32_t step);
