/*
 * Builds the options controls for the current screen size, fills them from the values
 * TheGameOptions points at, and writes each change back through the same pointers. The constructor
 * picks one of two layouts, both of which go through CreateControls, and then runs SetStates,
 * which needs the controls to exist. From then on every change arrives in OnCommand, which reads
 * the control itself, stores the value and, where needed, passes it on to the sound manager, the
 * weather or the cursor. Control ids run in step with the array indices, so the order of the
 * arrays, ids and texts has to stay the same.
 */
#include "game/subpanels/OptionsPanel.h"

#include "game/stats/AdviserScreen.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/StringResources.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ScrollBar.h"

#include <new>

namespace {

constexpr int kBackground = 161;
constexpr int32_t kSkinStyle[20] = {0,   0,  247, 10, 247, 0,  277, 10, 277, 0,
                                    307, 10, 307, 0,  363, 10, 363, 0,  419, 10};
// Entry i is the caption of the switch with id kFireworks + i, so a new switch needs its place
// here, among the ids and in the states list of SetStates.
constexpr UINT kSwitchText[OptionsPanel::kSwitches] = {1404, 1405, 1406, 1407, 1408};

// With these behind the store, its nine value pointers can be dereferenced without a null test
// before anyone redirects them.
int32_t DefaultMusic = 1, DefaultSound = 1, DefaultMusicVolume = 100, DefaultSoundVolume = 100,
        DefaultScrollStep = 3, DefaultFireworks = 1, DefaultWeather = 1, DefaultShowScore = 1,
        DefaultPreRange = 1;

} // namespace

// Filled by position, so the entries follow the field order of GameOptionStore. The two nulls at
// the end are stopWeather and accident, which is why stopWeather is tested before it is called.
GameOptionStore TheGameOptions = {&DefaultMusic,
                                  &DefaultSound,
                                  &DefaultMusicVolume,
                                  &DefaultSoundVolume,
                                  &DefaultScrollStep,
                                  &DefaultFireworks,
                                  &DefaultWeather,
                                  &DefaultShowScore,
                                  &DefaultPreRange,
                                  nullptr,
                                  nullptr};

OptionsPanel::OptionsPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* owner)
    : SubPanel(l, t, r, b, id, owner) {
    if (Is800x600())
        CreateControls800();
    else
        CreateControls1024();
    SetStates();
}

// The controls were made with this panel as their parent, so they are deleted here, before the
// base part of the panel goes.
OptionsPanel::~OptionsPanel() {
    for (SkinnedScrollBar*& bar : bars)
        SafeDelete(bar);
    SafeDelete(music);
    SafeDelete(sound);
    for (TextCheckBox*& box : switches)
        SafeDelete(box);
}

// The three points are music volume, sound volume and scroll speed, in the order of bars. With a
// spacing of 30 the switches stand at y 10, 40, 70, 100 and 130.
void OptionsPanel::CreateControls1024() {
    const POINT at[3] = {{40, 40}, {40, 90}, {40, 140}};
    CreateControls({30, 15}, {30, 65}, at, {200, 10}, 30);
}

// Same order of points as the larger layout; a spacing of 25 puts the last switch at y 110.
void OptionsPanel::CreateControls800() {
    const POINT at[3] = {{20, 30}, {20, 75}, {20, 120}};
    CreateControls({20, 5}, {20, 50}, at, {180, 10}, 25);
}

// Allocation does not throw, so any control may end up null; SetStates, OnCommand and Draw test
// each one before using it.
void OptionsPanel::CreateControls(POINT musicAt, POINT soundAt, const POINT at[3], POINT switchesAt,
                                  int32_t spacing) {
    auto box = [this](POINT p, UINT text, uint16_t boxId) {
        const RECT r{p.x, p.y, p.x + 80, p.y + 20};
        return new (std::nothrow) TextCheckBox(&r, LoadStringBuf(text, 1), boxId, this, 1);
    };
    music = box(musicAt, 1401, kMusic);
    sound = box(soundAt, 1402, kSound);
    // All three bars share this one picture, which the panel borrows and does not release.
    LPDIRECTDRAWSURFACE skin = InterfacePictures[HScrollPicture];
    // The ids come out as 4113, 4114 and 4115, matching kMusicVolume, kSoundVolume and
    // kScrollSpeed.
    for (int i = 0; i < 3; ++i)
        bars[i] = new (std::nothrow) SkinnedScrollBar(at[i].x, at[i].y, 100, skin, kSkinStyle,
                                                      static_cast<uint16_t>(kMusicVolume + i), this);
    for (int i = 0; i < kSwitches; ++i)
        switches[i] = box({switchesAt.x, switchesAt.y + spacing * i}, kSwitchText[i],
                          static_cast<uint16_t>(kFireworks + i));
}

void OptionsPanel::SetStates() {
    const GameOptionStore& o = TheGameOptions;
    // Each bar gets its range before its position, so the position is set against the right
    // limits. The default volume of 100 is the upper end of 70 to 100.
    if (bars[0]) {
        bars[0]->SetRange(70, 100, 1, 1);
        bars[0]->SetPos(*o.musicVolume, 0);
    }
    if (bars[1]) {
        bars[1]->SetRange(70, 100, 1, 1);
        bars[1]->SetPos(*o.soundVolume, 0);
    }
    if (bars[2]) {
        bars[2]->SetRange(1, 5, 1, 1);
        bars[2]->SetPos(*o.scrollStep, 0);
    }
    // The states as they are: setting them sends the same notices a click would, which change nothing.
    if (music)
        music->SetChecked(*o.musicSwitch == 1 ? 1 : 0);
    if (sound)
        sound->SetChecked(*o.soundSwitch == 1 ? 1 : 0);
    // Listed in the order of the switch ids. The third state comes from the cursor, since the
    // store has no field for it. A value other than 1 shows as unchecked.
    const int32_t states[kSwitches] = {*o.fireworks, *o.weather, static_cast<int32_t>(TheCursor.tipEnabled),
                                       *o.showScore, *o.preRange};
    for (int i = 0; i < kSwitches; ++i)
        if (switches[i])
            switches[i]->SetChecked(states[i] == 1 ? 1 : 0);
}

// The notification code is ignored: the new state is read from the control, and a missing check
// box counts as 0.
int OptionsPanel::OnCommand(WORD id, LPARAM) {
    GameOptionStore& o = TheGameOptions;
    auto checked = [](TextCheckBox* box) { return box && box->GetChecked() ? 1 : 0; };
    switch (id) {
    case kMusic: {
        // Without this comparison a notice that changes nothing, such as one sent while SetStates
        // runs, would start the music again from Play.
        const int on = checked(music);
        if (on == *o.musicSwitch)
            break;
        *o.musicSwitch = on;
        // The number 2 selects the music and 1 the sounds, here and in SetVolume. Music is enabled
        // before Play, and nothing is played when MusicRecord is null.
        TheSoundManager.Enable(on, 2);
        if (on && MusicRecord)
            TheSoundManager.Play(MusicRecord, SOUND_LOOP, 0);
        break;
    }
    case kSound: {
        const int on = checked(sound);
        if (on == *o.soundSwitch)
            break;
        *o.soundSwitch = on;
        TheSoundManager.Enable(on, 1);
        break;
    }
    case kMusicVolume:
        // The volume is stored and passed on whether or not the music switch is on.
        if (bars[0]) {
            *o.musicVolume = bars[0]->GetPos();
            TheSoundManager.SetVolume(*o.musicVolume, 2);
        }
        break;
    case kSoundVolume:
        if (bars[1]) {
            *o.soundVolume = bars[1]->GetPos();
            TheSoundManager.SetVolume(*o.soundVolume, 1);
        }
        break;
    case kScrollSpeed:
        if (bars[2])
            *o.scrollStep = bars[2]->GetPos();
        break;
    case kFireworks:
        *o.fireworks = checked(switches[0]);
        break;
    case kWeather: {
        // Falling weather is stopped just on the change from 1 to 0, and before the new value is
        // stored, so stopWeather still finds the option at 1.
        const int on = checked(switches[1]);
        if (*o.weather == 1 && on == 0 && o.stopWeather)
            o.stopWeather();
        *o.weather = on;
        break;
    }
    case kHelp: {
        // TheCursor holds this state itself, so it is compared and changed there and not in the
        // store.
        const uint32_t on = static_cast<uint32_t>(checked(switches[2]));
        if (on != TheCursor.tipEnabled)
            TheCursor.EnableTip(on);
        break;
    }
    case kHints:
        *o.showScore = checked(switches[3]);
        break;
    case kHintRange:
        *o.preRange = checked(switches[4]);
        break;
    default:
        break;
    }
    return 1;
}

void OptionsPanel::Draw() {
    LPDIRECTDRAWSURFACE s = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    // The fill comes first because it covers the whole panel, controls included.
    FillSurfaceRect(s, x, y, x + Width(), y + Height(), kBackground);
    {
        // The block ends the text output before the controls draw: a DirectDraw surface cannot be
        // blitted to while its device context is held.
        ScreenText out(s);
        if (out.Ok()) {
            SelectClipRgn(out.dc, FullScreenRegion);
            SetBkColor(out.dc, PaletteIndexToRGB(kBackground));
            out.Font(UiFont);
            // The caption belongs to the scroll speed bar and sits just above it: y 95 over the
            // bar at 120, or y 115 over the bar at 140.
            if (Is800x600())
                out.PutId(x + 20, y + 95, 1403);
            else
                out.PutId(x + 30, y + 115, 1403);
        }
    }
    if (music)
        music->Draw();
    if (sound)
        sound->Draw();
    for (SkinnedScrollBar* bar : bars)
        if (bar)
            bar->Draw();
    for (TextCheckBox* box : switches)
        if (box)
            box->Draw();
}
