// Tests of the controls: a fresh current folder with the button captions in its string table, the
// display on the headless host (800 x 600, the default data's palette when built), the interface
// colours of the front end, and a screen drawing into the back buffer that records what reaches it.
#pragma once

#include "host/Window.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MsgPool.h"
#include "platform/WinProc.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "support/TempDir.h"
#include "ui/AppWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

struct Notice {
    UINT message; // 1024 command, 8 done
    WORD id;
    LPARAM value;
    bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{" << n.message << ", " << n.id << ", " << n.value << "}";
}

// The screen the controls live on: its surface is the back buffer, as a game screen's is.
struct ControlScreen : AppWindow {
    ControlScreen() { surface = BackBuffer; }
    ~ControlScreen() override { surface = nullptr; }
    int OnCommand(WORD id, LPARAM value) override {
        notices.push_back({MsgPool::kCommand, id, value});
        return 1;
    }
    int OnNotify(WORD id, LPARAM value) override {
        notices.push_back({MsgPool::kDone, id, value});
        return 1;
    }
    std::vector<Notice> notices;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        dir_->Write("Strings.txt", Utf8(u8"1002\t確定\n1003\t取消\n1004\t是(Y)\n1005\t否(N)\n1006\t取消\n"
                                        u8"1007\t重試\n1008\t忽略\n"));
        if (!IsWindow(MainWindow) || !host::InputWindow()) {
            ASSERT_EQ(1, InitWindow(nullptr, SW_SHOW));
        }
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        std::string mask = std::string(ZV_TEST_DATA_DIR) + "/Mask.bmp";
        if (std::filesystem::exists(mask))
            ScreenPalette = LoadPaletteFromBitmap(DirectDrawObject, mask.c_str());
        if (ScreenPalette == nullptr) {
            PALETTEENTRY e[256];
            for (int i = 0; i < 256; ++i)
                e[i] = PALETTEENTRY{BYTE(((i >> 5) & 7) * 255 / 7), BYTE(((i >> 2) & 7) * 255 / 7),
                                    BYTE((i & 3) * 255 / 3), 0};
            ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
        }
        PrimarySurface->SetPalette(ScreenPalette);
        const int32_t colours[16] = {237, 234, 191, 177, 236, 18, 73,  16,
                                     17,  225, 194, 196, 28,  19, 137, 255};
        SetUiColorTable(colours);
        Deliver();
        screen = std::make_unique<ControlScreen>();
    }
    void TearDown() override {
        Deliver();
        screen.reset();
        Deliver();
        ReleaseDirectDraw();
        dir_.reset();
    }

    // Dispatches every waiting message, as the loop would; how many.
    static int Deliver() {
        int n = 0;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                continue;
            DispatchMessageA(&m);
            ++n;
        }
        return n;
    }
    static host::HeadlessBackend& Host() { return *host::Headless(); }
    // Mouse input as the window procedure hands it to the top window.
    static void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
        CurrentTopWindow->OnMessage(MainWindow, message, keys,
                                    MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    static void Click(int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    static void Key(WPARAM key) { CurrentTopWindow->OnMessage(MainWindow, WM_KEYDOWN, key, 0); }
    static void Char(WPARAM c) { CurrentTopWindow->OnMessage(MainWindow, WM_CHAR, c, 0); }
    // The notices the screen received since the last call.
    std::vector<Notice> Notices() {
        Deliver();
        std::vector<Notice> out;
        out.swap(screen->notices);
        return out;
    }
    static uint8_t Pixel(int x, int y) { return BackBuffer->Bits()[y * BackBuffer->Pitch() + x]; }

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ControlScreen> screen;
};
