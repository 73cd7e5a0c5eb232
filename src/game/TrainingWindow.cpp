/*
 * Builds a modal notice for one tutorial step and ties the game clock to its lifetime: the
 * constructor sets speed 0 and the destructor sets it going again. RunTrainingWindow owns the
 * window from new to delete, so the clock restarts only after the modal loop has ended and the
 * game cursor is uncovered.
 */
#include "game/TrainingWindow.h"

#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/input/GameCursor.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TextLabel.h"

#include <cstdio>

namespace {

int32_t Left() {
    return (ScreenWidth - TrainingWindow::kWidth) / 2;
}
int32_t Top() {
    return (ScreenHeight - TrainingWindow::kHeight) / 2;
}

struct Texts {
    unsigned from, to;
};
// By step; step 4 has no window.
constexpr Texts kTexts[6] = {{2501, 2508}, {2511, 2517}, {2521, 2526}, {2531, 2535}, {0, 0}, {2541, 2545}};
constexpr uint32_t kInk = 237;
constexpr uint8_t kPlainPaper = 225;
constexpr int kStress = 236;

} // namespace

TrainingWindow::TrainingWindow(uint16_t windowId, Control* parentControl, uint32_t step)
    : Form(Left(), Top(), Left() + kWidth, Top() + kHeight, windowId, parentControl) {
    if (CurrentMainApp) {
        // The game's mouse point is put in the middle of the screen before the clock stops.
        CurrentMainApp->OnMouseMove(ScreenWidth / 2, ScreenHeight / 2, 0);
        CurrentMainApp->SetGameSpeed(0);
    }
    text = new TextLabel(10, 10, 490, 250, 0, this);
    char picture[32];
    std::snprintf(picture, sizeof picture, "Training%03u.bmp", step);
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (own && (!InterfaceIFC || !InterfaceIFC->LoadToSurface(picture, own, 0, 0, nullptr)))
        DebugLog("TrainingWindow: %s missing\n", picture);
    // The label clears to the paper of the picture, never to the transparent index.
    const uint8_t paper = own ? own->Bits()[12 * own->Pitch() + 12] : 0;
    // The paper was sampled at pixel (12, 12), just inside the label's corner at (10, 10). Without
    // a surface, or with index 0 there, 225 is used.
    text->SetStyle(kInk, paper != 0 ? paper : kPlainPaper, 0, 0);
    okButton = NoticeOkButton(kOkId, this, &okPicture);
    FillText(text, step);
}

TrainingWindow::~TrainingWindow() {
    delete text;
    delete okButton;
    SafeRelease(okPicture);
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(10000);
}

void TrainingWindow::FillText(TextLabel* label, uint32_t step) {
    // kTexts has six rows, so a step past 5 leaves the label untouched.
    if (!label || step >= 6)
        return;
    label->Redraw();
    // The range includes both ends: step 0 prints strings 2501 to 2508, eight in all. Step 4 holds
    // {0, 0}, and the test for id 0 keeps it from printing string 0.
    for (unsigned id = kTexts[step].from; id != 0 && id <= kTexts[step].to; ++id)
        label->Printf("%s", ColourFields(LoadStringBuf(id, 2), kStress, nullptr).c_str());
}

int TrainingWindow::OnCommand(WORD id, LPARAM code) {
    if (id == kOkId && code == CaptionButton::kClickCode)
        Quit();
    return 1;
}

int TrainingWindow::OnKeyDown(WPARAM key, LPARAM) {
    return NoticeKeyDown(this, key);
}

void RunTrainingWindow(uint32_t step) {
    DebugLog("TrainingWindow: step %u\n", step);
    auto* window = new TrainingWindow(TrainingWindow::kWindowId, CurrentMainApp, step);
    CoverGameCursor();
    window->Run();
    UncoverGameCursor();
    delete window;
    DebugLog("TrainingWindow: closed\n");
}
