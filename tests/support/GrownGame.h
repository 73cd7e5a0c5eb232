// A game screen run in-process on the headless host and driven frame by frame at the fastest speed,
// for the tests that grow a city for months or years. The notices and event boxes that would wait for
// a key are answered, and everything the game leaves behind is released between tests.
#pragma once

#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "host/Release.h"
#include "platform/DeviceManager.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "world/GameFile.h"

#include <cstdint>
#include <memory>

class GrownGameTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        StartGameSpeed = 30;
        // The map is drawn as the front end has it drawn: growth waits for the first whole redraw.
        LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
        started_ = true;
    }
    void TearDown() override {
        if (!started_)
            return; // skipped before SetUp reached the game
        End();
        SafeRelease(LowerMapSurface);
        if (savedBox_)
            TheEventSeams.showBox = savedBox_;
        ControlsTest::TearDown();
    }

    // Opens a city (a template, a picture or a saved city, as MainApp's modes say) and answers what a
    // player would: the rank notice a new city opens with, later notices and the event boxes.
    void Start(uint8_t mode, uint16_t word, const char* name) {
        game = std::make_unique<MainApp>(mode, word, name);
        if (mode != MainApp::kSavedCity)
            Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        game->Initialize();
        TheLevelSeams.showNotice = nullptr;
        if (!savedBox_)
            savedBox_ = TheEventSeams.showBox;
        TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
    }
    void End() {
        if (game) {
            game->Terminate();
            game.reset();
        }
        GameFile::ReleaseCity();
        TileRequestBag.Clear();
    }
    // One frame of 50 ms on the driven clock.
    void Frame() {
        Host().AdvanceClock(50);
        TheDeviceManager.CheckEvent();
        Deliver();
        game->UpdateFrame();
    }

    std::unique_ptr<MainApp> game;

private:
    uint16_t (*savedBox_)(uint16_t, uint16_t, const char*) = nullptr;
    bool started_ = false;
};
