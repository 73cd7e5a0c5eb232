// Tests of the window and control classes: the main window and the loop on the headless host (from
// the shell fixture), an 800 x 600 display with a palette of 16 ramps of 16 shades, the timer
// service on the driven clock, and small spies.
#pragma once

#include "support/ShellFixture.h"

#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "ui/Control.h"
#include "ui/SurfaceWindow.h"
#include "ui/TopWindow.h"

#include <string>
#include <vector>

class UiTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        PALETTEENTRY e[256];
        for (int i = 0; i < 256; ++i)
            e[i] = RampColour(i);
        ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
        PrimarySurface->SetPalette(ScreenPalette);
        SetUiColorTable(nullptr);
        TheTimerManager.Register();
        TheTimerManager.CheckEvent(); // the timers count from now
        TheCursor.SetTip(nullptr);
        TheCursor.EnableTip(1);
        TheCursor.SetTipStyle(nullptr, 0, 0, 0, 4);
        TheCursor.SetCursor(nullptr, nullptr, 0, 0);
        TheCursor.SetPos(0, 0);
    }
    void TearDown() override {
        TheCursor.SetTip(nullptr);
        TheCursor.SetCursor(nullptr, nullptr, 0, 0);
        ReleaseDirectDraw();
        ShellTest::TearDown();
    }

    // Ramp r (grey, red, orange, yellow, green, teal, cyan, blue, violet, magenta, brown, olive, sky,
    // rose, sand, slate), shade s from dark to light.
    static PALETTEENTRY RampColour(int i) {
        static const int hue[16][3] = {{255, 255, 255}, {230, 60, 50},   {240, 140, 40},  {240, 220, 60},
                                       {70, 190, 70},   {40, 170, 150},  {60, 200, 230},  {60, 100, 220},
                                       {140, 80, 210},  {210, 70, 170},  {150, 100, 60},  {150, 160, 60},
                                       {120, 170, 230}, {230, 140, 160}, {220, 200, 150}, {110, 125, 140}};
        const int r = i / 16, s = i % 16;
        auto c = [&](int v) { return BYTE(v * (s + 1) / 16); };
        return PALETTEENTRY{c(hue[r][0]), c(hue[r][1]), c(hue[r][2]), 0};
    }

    // Moves the clock, checks the timers and delivers what they and everything else posted.
    void Step(uint32_t ms) {
        Host().AdvanceClock(ms);
        TheTimerManager.CheckEvent();
        DeliverAll();
    }
    // Dispatches the first waiting message only.
    static bool DeliverOne() {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            return false;
        DispatchMessageA(&m);
        return true;
    }
    static LRESULT Mouse(UINT message, int x, int y, WPARAM keys = 0) {
        return WinProc(MainWindow, message, keys, MAKELPARAM(x, y));
    }
    static uint8_t At(LPDIRECTDRAWSURFACE s, int x, int y) { return s->Bits()[y * s->Pitch() + x]; }
    // How many pixels of the rectangle hold the index.
    static int Count(LPDIRECTDRAWSURFACE s, const RECT& r, int index) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(s, x, y) == index;
        return n;
    }
};

// Writes what reaches it into a shared journal, by name.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    std::vector<std::string> Take() {
        auto out = lines;
        lines.clear();
        return out;
    }
};

// A control that takes (or refuses) the mouse and records what it is given.
struct SpyControl : Control {
    SpyControl(Journal& j, std::string n, int l, int t, int r, int b, Control* p, int takes = 1)
        : Control(l, t, r, b, 0, p), journal(j), name(std::move(n)), take(takes) {}
    int OnMouseMove(int x, int y, WPARAM) override { return Note("move", x, y); }
    int OnLButtonDown(int x, int y, WPARAM) override { return Note("down", x, y); }
    int OnLButtonUp(int x, int y, WPARAM) override { return Note("up", x, y); }
    int OnLButtonDblClk(int x, int y, WPARAM) override { return Note("dblclk", x, y); }
    int OnKeyDown(WPARAM k, LPARAM) override { return Note("key", static_cast<int>(k), 0); }
    int OnChar(WPARAM k, LPARAM) override { return Note("char", static_cast<int>(k), 0); }
    int OnMouseEnter() override { return journal.Add(name + " enter"), Control::OnMouseEnter(); }
    int OnMouseLeave() override { return journal.Add(name + " leave"), Control::OnMouseLeave(); }
    int OnKillFocus() override { return journal.Add(name + " killfocus"), 0; }
    int OnSetFocus() override { return journal.Add(name + " setfocus"), 1; }
    int OnCommand(WORD i, LPARAM v) override {
        journal.Add(name + " command " + std::to_string(i) + " " + std::to_string(v));
        return Control::OnCommand(i, v);
    }
    int OnNotify(WORD i, LPARAM v) override {
        journal.Add(name + " notify " + std::to_string(i) + " " + std::to_string(v));
        return Control::OnNotify(i, v);
    }
    int OnTimer(WORD i, LPARAM) override { return journal.Add(name + " timer " + std::to_string(i)), 1; }
    int Note(const char* what, int x, int y) {
        journal.Add(name + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
        return take;
    }
    Journal& journal;
    std::string name;
    int take;
};
