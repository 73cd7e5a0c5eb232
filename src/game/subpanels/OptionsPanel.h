// The in-game options sub-panel: music and sound on or off, their volumes, the edge-scroll speed and
// five switches, each acting at once on its option. The values stay in memory; nothing is written to
// the registry from here.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>

class SkinnedScrollBar;
class TextCheckBox;

// The option store is the front end's: it points these at its values when it starts. Until then
// (or in a test) they point at plain defaults of their own.
struct GameOptionStore {
    int32_t* musicSwitch;
    int32_t* soundSwitch;
    int32_t* musicVolume;
    int32_t* soundVolume;
    int32_t* scrollStep;
    int32_t* fireworks;
    int32_t* weather;
    int32_t* showScore;
    int32_t* preRange;
    // Ends the weather that is falling; null while the city has no weather control.
    void (*stopWeather)();
    // Random incidents on (1) or off; null where nobody keeps the option.
    int32_t* accident;
};
extern GameOptionStore TheGameOptions;

class OptionsPanel : public SubPanel {
public:
    static constexpr uint16_t kMusic = 4097;
    static constexpr uint16_t kSound = 4098;
    static constexpr uint16_t kMusicVolume = 4113;
    static constexpr uint16_t kSoundVolume = 4114;
    static constexpr uint16_t kScrollSpeed = 4115;
    static constexpr uint16_t kFireworks = 4129;
    static constexpr uint16_t kWeather = 4130;
    static constexpr uint16_t kHelp = 4131;
    static constexpr uint16_t kHints = 4132;
    static constexpr uint16_t kHintRange = 4133;
    static constexpr int kSwitches = 5;

    OptionsPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* owner);
    ~OptionsPanel() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM code) override;

    SkinnedScrollBar* bars[3] = {};
    TextCheckBox* music = nullptr;
    TextCheckBox* sound = nullptr;
    TextCheckBox* switches[kSwitches] = {};

private:
    void CreateControls1024();
    void CreateControls800();
    void CreateControls(POINT musicAt, POINT soundAt, const POINT bars[3], POINT switchesAt, int32_t spacing);
    void SetStates();
};
