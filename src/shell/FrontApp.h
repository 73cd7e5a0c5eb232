// The front-end screen: the first screen and the last. It takes the display, loads the palette, the
// image packs, the interface pictures, cursors and sounds, plays the intro, then shows the title with
// its four animated menu buttons and the title animation; every game and editor runs modally inside it.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"
#include "platform/StartupObjects.h"
#include "ui/AppWindow.h"

#include <cstdint>

class AnimButton;
class Animator;
class BitmapStrip;
class FileData;
class KeywordList;
class MainApp;
struct SoundRecord;

class FrontApp : public AppWindow {
public:
    static constexpr int kMenuButtons = 4;
    static constexpr uint16_t kFirstMenuId = 12005; // new city, load city, options, quit
    static constexpr uint16_t kMacroEnded = 11031;
    static constexpr uint16_t kIntroTimerId = 11201;
    static constexpr uint16_t kLeaveTimerId = 11202;

    FrontApp();
    ~FrontApp() override;

    void Initialize() override;
    void Terminate() override;

    int OnKeyDown(WPARAM key, LPARAM) override;
    int OnChar(WPARAM c, LPARAM) override;
    int OnTimer(WORD id, LPARAM) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdle() override;

    void Redraw();
    void ReleaseForm();
    void RestoreForm();
    void Leave();
    // Rebuilds the title at the size of mode (0: 1024x768, 1: 800x600).
    void ChangeMode(int mode);

    uint32_t active = 1;
    AnimButton* menuButtons[kMenuButtons] = {};
    Animator* titleAnimator = nullptr;
    KeywordList* commandWords = nullptr;
    uint16_t newCityWord = 0;
    uint16_t introTimer = 0xFFFF;
    // The 32-frame title animation and the 14-frame menu button strip.
    BitmapStrip* titleStrip = nullptr;
    BitmapStrip* buttonStrip = nullptr;

private:
    // Draws the title picture into LowerMapSurface; 0 when it cannot.
    int DrawTitlePicture();
    void CreateTitleControls();
    void DeleteTitleControls();
    void StartGame(uint8_t mode, uint16_t word, LPARAM text);
    template <typename T> void RunModal(T* screen);
};

// On the running front end; nothing without one.
void ChangeMode(int mode);
