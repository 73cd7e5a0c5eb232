/*
 * Lets the player edit the options on a working copy while keeping a second copy of the values
 * found on opening. Initialize builds the controls and ShowValues sets them; from then on each
 * control's notice reaches OnCommand, which updates the working copy. Sound and music changes are
 * applied to the sound manager at once so they can be heard. Confirm copies the working values to
 * the option globals, while Cancel puts the sound manager back as it was.
 */
#include "shell/OptionsDialog.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/TextOut.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/StringResources.h"
#include "shell/Options.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/TextButton.h"

#include <cstring>
#include <new>

namespace {

constexpr uint8_t kPlainBackground = 225;
constexpr int32_t kSkinStyle[20] = {0,   0,  247, 10, 247, 0,  277, 10, 277, 0,
                                    307, 10, 307, 0,  363, 10, 363, 0,  419, 10};
// One text per switch, in the order used throughout the dialog: fireworks, weather, description,
// score, range. The index is also the switch's control id and its place in Values::switches.
constexpr unsigned kSwitchText[OptionsDialog::kSwitches] = {1325, 1326, 1327, 1328, 1329};
// Where the controls stand on the dialog's picture.
constexpr int32_t kLeft = 50, kBarLeft = 230, kBarLength = 300;
// The system rows stand 36 apart: music at 160, sound at 196 and scroll speed at 232.
constexpr int32_t kResolutionTop = 88, kSystemTop = 160, kRowStep = 36, kGameTop = 322;
// Three switches in the left column and two in the right: switch 2 stands at (50, 382), switch 4
// at (310, 352).
constexpr POINT kSwitchAt[OptionsDialog::kSwitches] = {
    {kLeft, kGameTop}, {kLeft, kGameTop + 30}, {kLeft, kGameTop + 60}, {310, kGameTop}, {310, kGameTop + 30}};

int32_t Left() {
    return (ScreenWidth - OptionsDialog::kWidth) / 2;
}
int32_t Top() {
    return (ScreenHeight - OptionsDialog::kHeight) / 2;
}

// OptionDefaults in the dialog's order.
OptionsDialog::Values Defaults() {
    // Unit names, d[4], has no control here and is left out. With the present table the result is
    // resolution 1, music on at 96, sound on at 85, scroll step 2 and all five switches on.
    const int32_t* d = OptionDefaults;
    // The stored order: weather, fireworks, tips, range, unit names, scroll, help, sound volume, music
    // volume, sound, music, resolution.
    return {d[11], d[10], d[8], d[9], d[7], d[5], {d[1], d[0], d[6], d[2], d[3]}};
}

void RestartMusic() {
    // A record that is already playing is left alone, so switching or cancelling does not start it
    // over from the beginning.
    if (MusicRecord && !MusicRecord->IsPlaying())
        TheSoundManager.Play(MusicRecord, SOUND_LOOP, 0);
}

} // namespace

OptionsDialog::OptionsDialog(uint16_t dialogId, Control* parentControl)
    : Form(Left(), Top(), Left() + kWidth, Top() + kHeight, dialogId, parentControl) {}

OptionsDialog::~OptionsDialog() {
    // The controls have this form as their parent, so they go while it is still whole, before the
    // base destructor runs.
    Terminate();
}

OptionsDialog::Values OptionsDialog::Current() {
    // Any value but 0 counts as 800x600. The fields are filled by position, so this list and the
    // one in Defaults must keep the same order.
    return {Resolution == 0 ? 0 : 1,
            MusicSwitch,
            MusicVolume,
            SoundSwitch,
            SoundVolume,
            ScrollStep,
            {FireWorkFlag, WeatherFlag, DescriptionFlag, ShowScoreFlag, PreRangeFlag}};
}

void OptionsDialog::DrawLabel(int32_t x, int32_t y, unsigned textId) {
    LPDIRECTDRAWSURFACE own = GetSurface();
    const char* text = LoadStringBuf(textId, 1);
    HDC dc = nullptr;
    // GetDC is tried last, so no early return leaves a device context unreleased.
    if (!own || !text || FAILED(own->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    // DirectDraw keeps the surface locked while its device context is out, so it must be given
    // back before anything else draws there.
    own->ReleaseDC(dc);
}

void OptionsDialog::Initialize() {
    // Clears away controls of an earlier call, which the assignments below would otherwise leak.
    Terminate();
    // opened stays unchanged from here on: Cancel restores the sound from it and Confirm compares
    // against it.
    opened = working = Current();
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (own) {
        // The plain fill comes first so that the form still has a background when the picture is
        // missing.
        FillSurface(own, nullptr, kPlainBackground);
        if (!InterfaceIFC || !InterfaceIFC->LoadToSurface("遊戲選項設定.bmp", own, 0, 0, nullptr))
            DebugLog("OptionsDialog: 遊戲選項設定.bmp missing\n");
    }
    // The labels are drawn into the same surface as the picture, so they have to follow it or be
    // covered.
    DrawLabel(30, 15, 1301);
    DrawLabel(30, kResolutionTop - 28, 1317);
    DrawLabel(30, kSystemTop - 28, 1318);
    DrawLabel(30, kGameTop - 28, 1319);
    DrawLabel(kLeft, kSystemTop + 2 * kRowStep, 1324);

    // Every row is 20 pixels high: rect(50, 88, 150) gives {50, 88, 200, 108}.
    auto rect = [](int32_t x, int32_t y, int32_t w) { return RECT{x, y, x + w, y + 20}; };
    resolutionGroup = new RadioGroup(this);
    // Index 0 is the 800x600 button and index 1 the 1024x768 one, the reverse of Resolution, where
    // 0 means 1024x768.
    for (int i = 0; i < 2; ++i) {
        const RECT r = rect(i == 0 ? kLeft : 260, kResolutionTop, 150);
        resolutions[i] =
            new TextRadioButton(&r, LoadStringBuf(1320 + i, 1), i == 0 ? kResolution800 : kResolution1024,
                                resolutionGroup, this, 1);
    }
    const RECT musicRect = rect(kLeft, kSystemTop, 160), soundRect = rect(kLeft, kSystemTop + kRowStep, 160);
    music = new TextCheckBox(&musicRect, LoadStringBuf(1322, 1), kMusic, this, 1);
    sound = new TextCheckBox(&soundRect, LoadStringBuf(1323, 1), kSound, this, 1);
    LPDIRECTDRAWSURFACE skin = InterfacePictures[HScrollPicture];
    // The ids count up from kMusicVolume, so kSoundVolume and kScrollSpeed have to follow it
    // directly, in the order of bars that OnCommand expects.
    for (int i = 0; i < 3; ++i)
        bars[i] = new SkinnedScrollBar(kBarLeft, kSystemTop + i * kRowStep, kBarLength, skin, kSkinStyle,
                                       static_cast<uint16_t>(kMusicVolume + i), this);
    bars[0]->SetRange(70, 100, 1, 1);
    bars[1]->SetRange(70, 100, 1, 1);
    // The same 1..5 that OpenOption enforces for ScrollStep; change both together.
    bars[2]->SetRange(1, 5, 1, 1);
    // The loop index doubles as control id, so ids 0 to 4 are taken and no other control here may
    // use them.
    for (int i = 0; i < kSwitches; ++i) {
        const RECT r = rect(kSwitchAt[i].x, kSwitchAt[i].y, 200);
        switches[i] =
            new TextCheckBox(&r, LoadStringBuf(kSwitchText[i], 1), static_cast<uint16_t>(i), this, 1);
    }
    static constexpr uint16_t kButtonIds[3] = {kDefaultsId, kOkId, kCancelId};
    static constexpr unsigned kButtonText[3] = {1009, 1002, 1006};
    for (int i = 0; i < 3; ++i) {
        // Gives left edges of 90, 240 and 390; buttons 120 wide leave gaps of 30.
        const int32_t x = 90 + i * 150;
        buttons[i] = new TextButton(x, 440, x + 120, 470, "", kButtonIds[i], this);
        buttons[i]->SetTextId(kButtonText[i], 1);
    }
    // Comes last because ShowValues touches every option control, testing only music for null.
    ShowValues(working);
}

void OptionsDialog::Terminate() {
    for (TextButton*& b : buttons)
        SafeDelete(b);
    for (TextCheckBox*& box : switches)
        SafeDelete(box);
    for (SkinnedScrollBar*& bar : bars)
        SafeDelete(bar);
    SafeDelete(music);
    SafeDelete(sound);
    // The radio buttons were built with the group, so they are deleted before it.
    for (TextRadioButton*& r : resolutions)
        SafeDelete(r);
    SafeDelete(resolutionGroup);
}

// Sets every control from v, then reads working back from the controls, so that it matches what
// the dialog shows rather than what was asked for.
void OptionsDialog::ShowValues(const Values& v) {
    // The controls are built and deleted together, so music stands for them all.
    if (!music)
        return;
    // The index is crossed: resolution 0 checks resolutions[1], the 1024x768 button. The chosen
    // button is set before the other is cleared.
    resolutions[v.resolution == 0 ? 1 : 0]->SetChecked(1);
    resolutions[v.resolution == 0 ? 0 : 1]->SetChecked(0);
    music->SetChecked(v.music == 1 ? 1 : 0);
    sound->SetChecked(v.sound == 1 ? 1 : 0);
    bars[0]->SetPos(v.musicVolume, 1);
    bars[1]->SetPos(v.soundVolume, 1);
    bars[2]->SetPos(v.scrollStep, 1);
    for (int i = 0; i < kSwitches; ++i)
        switches[i]->SetChecked(v.switches[i] == 1 ? 1 : 0);
    // The notices of the calls above apply the sound when they arrive; the values are the controls' now.
    working.resolution = resolutions[0]->GetChecked() ? 1 : 0;
    working.music = music->GetChecked();
    working.sound = sound->GetChecked();
    working.musicVolume = bars[0]->GetPos();
    working.soundVolume = bars[1]->GetPos();
    working.scrollStep = bars[2]->GetPos();
    for (int i = 0; i < kSwitches; ++i)
        working.switches[i] = switches[i]->GetChecked();
}

int OptionsDialog::OnCommand(WORD id, LPARAM code) {
    // A missing control counts as unchecked, so a notice without its control does no harm.
    auto checked = [](CheckBox* box) { return box && box->GetChecked() ? 1 : 0; };
    // The switches' ids are their indexes, so this one test covers them all before the named ids
    // are looked at.
    if (id < kSwitches) {
        working.switches[id] = checked(switches[id]);
        return 1;
    }
    switch (id) {
    case kResolution800:
    case kResolution1024:
        // Only a notice with 1 in its low word changes the choice; any other is taken as handled
        // without effect.
        if ((code & 0xFFFF) == 1)
            working.resolution = id == kResolution800 ? 1 : 0;
        return 1;
    case kMusic: {
        const int on = checked(music);
        working.music = on;
        // In these calls to the sound manager 2 selects the music and 1 the sound effects.
        TheSoundManager.Enable(on, 2);
        if (on)
            RestartMusic();
        return 1;
    }
    case kSound:
        working.sound = checked(sound);
        TheSoundManager.Enable(working.sound, 1);
        return 1;
    case kMusicVolume:
        if (bars[0]) {
            working.musicVolume = bars[0]->GetPos();
            TheSoundManager.SetVolume(working.musicVolume, 2);
        }
        return 1;
    case kSoundVolume:
        if (bars[1]) {
            working.soundVolume = bars[1]->GetPos();
            TheSoundManager.SetVolume(working.soundVolume, 1);
        }
        return 1;
    case kScrollSpeed:
        if (bars[2])
            working.scrollStep = bars[2]->GetPos();
        return 1;
    case kDefaultsId:
        // Only the dialog changes here; the option globals keep their values until Confirm.
        if (code == CaptionButton::kClickCode)
            ShowValues(Defaults());
        return 1;
    case kCancelId:
        if (code == CaptionButton::kClickCode)
            Cancel();
        return 1;
    case kOkId:
        if (code == CaptionButton::kClickCode)
            Confirm();
        return 1;
    default:
        return Form::OnCommand(id, code);
    }
}

// Only the sound manager was changed while the dialog was open, so it alone needs restoring; the
// option globals were never touched.
void OptionsDialog::Cancel() {
    TheSoundManager.SetVolume(opened.soundVolume, 1);
    TheSoundManager.SetVolume(opened.musicVolume, 2);
    TheSoundManager.Enable(opened.sound, 1);
    TheSoundManager.Enable(opened.music, 2);
    if (opened.music)
        RestartMusic();
    Close();
}

void OptionsDialog::Confirm() {
    // Tells the parent under the dialog's own id that the choice was accepted; Cancel sends no
    // such notice itself.
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, 0);
    const Values& w = working;
    const Values& o = opened;
    // From here to the tip switch, each value is written only if it differs from the one on
    // opening. The indexes follow the dialog's order, so weather is switches[1] and fireworks
    // switches[0].
    if (w.scrollStep != o.scrollStep)
        ScrollStep = w.scrollStep;
    if (w.switches[1] != o.switches[1])
        WeatherFlag = w.switches[1];
    if (w.switches[0] != o.switches[0])
        FireWorkFlag = w.switches[0];
    if (w.switches[3] != o.switches[3])
        ShowScoreFlag = w.switches[3];
    if (w.switches[4] != o.switches[4])
        PreRangeFlag = w.switches[4];
    // The cursor's tips are turned on or off only on a real change, while the flag itself is
    // stored in any case.
    if (w.switches[2] != o.switches[2])
        TheCursor.EnableTip(static_cast<uint32_t>(w.switches[2]));
    DescriptionFlag = w.switches[2];
    // OnCommand has already applied the sound settings; this only records them. Nothing here
    // writes the registry, which takes a call to SaveOption.
    SoundSwitch = w.sound;
    MusicSwitch = w.music;
    SoundVolume = w.soundVolume;
    MusicVolume = w.musicVolume;
    // Only the stored choice changes; the display mode is not switched here.
    Resolution = w.resolution;
    Close();
}

int OptionsDialog::OnKeyDown(WPARAM key, LPARAM) {
    // Escape sends the same command as a click on the cancel button, so both ways end in Cancel
    // through OnCommand.
    if (key == VK_ESCAPE)
        TheMsgPool.Send(MsgPool::kCommand, this, this, kCancelId, CaptionButton::kClickCode);
    else if (key == VK_F4)
        LoadRandomBitmap(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
    // Every key counts as handled, and none is passed on to Form.
    return 1;
}
