// The title screen's dialog of the player's options: the resolution, music and sound with their
// volumes, the scroll speed and the five game switches. Volume and music changes are heard at once;
// cancel puts the sound back as it was when the dialog opened, defaults set every control to the
// stored defaults, and OK writes the options and tells the owner, which saves them and switches the
// display mode.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class RadioGroup;
class SkinnedScrollBar;
class TextButton;
class TextCheckBox;
class TextRadioButton;

class OptionsDialog : public Form {
public:
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kHeight = 500;
    static constexpr uint16_t kOkId = 8193;
    static constexpr uint16_t kCancelId = 8194;
    static constexpr uint16_t kDefaultsId = 8195;
    // The five game switches answer with 0..4 (fireworks, weather, help, tips, range).
    static constexpr int kSwitches = 5;
    static constexpr uint16_t kResolution800 = 16;
    static constexpr uint16_t kResolution1024 = 17;
    static constexpr uint16_t kMusic = 32;
    static constexpr uint16_t kSound = 33;
    static constexpr uint16_t kMusicVolume = 48;
    static constexpr uint16_t kSoundVolume = 49;
    static constexpr uint16_t kScrollSpeed = 50;

    // One value per control.
    struct Values {
        int32_t resolution, music, musicVolume, sound, soundVolume, scrollStep;
        int32_t switches[kSwitches]; // fireworks, weather, help, tips, range
    };

    OptionsDialog(uint16_t id, Control* parent);
    ~OptionsDialog() override;

    // Builds the controls from the current options.
    void Initialize() override;
    void Terminate() override;
    int OnCommand(WORD id, LPARAM code) override;
    // Esc cancels, F4 takes a capture.
    int OnKeyDown(WPARAM key, LPARAM) override;

    // The options as they stand in their globals.
    static Values Current();

    Values opened{};
    Values working{};
    RadioGroup* resolutionGroup = nullptr;
    TextRadioButton* resolutions[2] = {};
    TextCheckBox* music = nullptr;
    TextCheckBox* sound = nullptr;
    SkinnedScrollBar* bars[3] = {};
    TextCheckBox* switches[kSwitches] = {};
    TextButton* buttons[3] = {}; // defaults, OK, cancel

private:
    void DrawLabel(int32_t x, int32_t y, unsigned textId);
    // Every control shows the values; the notices this sends apply them as a click would.
    void ShowValues(const Values& v);
    void Confirm();
    void Cancel();
};
