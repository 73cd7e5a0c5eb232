// The sound manager on the headless host: waves written into a fresh folder, audio pulled by hand,
// the clock moved by hand, end notices read back from the message queue.
#pragma once

#include "host/headless/HeadlessBackend.h"
#include "platform/DeviceManager.h"
#include "platform/MsgPool.h"
#include "platform/WinProc.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"
#include "support/TempDir.h"
#include "support/WaveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::GetBackend();
        headless = host::Headless();
        ASSERT_NE(headless, nullptr);
        // Notices are posted to the main window; a child window is enough and shows nothing.
        MainWindow =
            CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(MainWindow, nullptr);
        // The manager is one object for the whole program: start from its first settings, whatever
        // an earlier test switched off or turned down.
        TheSoundManager.enableMask = 3;
        TheSoundManager.soundVolume = 100;
        TheSoundManager.musicVolume = 100;
        TheSoundManager.SetFolder(".");
        InitSound();
        ASSERT_NE(SoundDevice, nullptr);
    }
    void TearDown() override {
        ShutdownSound();
        Notices();
        DestroyWindow(MainWindow);
        MainWindow = nullptr;
    }

    void WriteWave(const std::string& name, const std::string& bytes) { dir.Write("Sound/" + name, bytes); }
    // A mono 16-bit wave at 22050 Hz of the test sequence, `frames` long.
    void WriteSequence(const std::string& name, uint32_t frames) {
        WriteWave(name, wavefixture::Wave(1, 22050, 16,
                                          wavefixture::Samples16(wavefixture::SequenceSamples(frames))));
    }
    SoundRecord* Load(const std::string& name, int kind) {
        return TheSoundManager.LoadWave("Sound", name.c_str(), nullptr, kind);
    }

    // Pulls frames from the device and polls the manager, as the loop would.
    std::vector<int16_t> Run(int frames, int step = 1102) {
        std::vector<int16_t> out;
        for (int done = 0; done < frames;) {
            int n = std::min(step, frames - done);
            std::vector<int16_t> part(static_cast<size_t>(n) * 2);
            headless->MixAudio(part.data(), n);
            out.insert(out.end(), part.begin(), part.end());
            done += n;
            TheSoundManager.OnEvent();
        }
        return out;
    }

    static uint32_t InUse() { return SoundRecordPool.capacity - SoundRecordPool.freeCount; }
    static int Playing() { return TheSoundManager.playing ? TheSoundManager.playing->count : 0; }
    static bool Polled() { return TheDeviceManager.Contains(&TheSoundManager); }

    // The end notices delivered since the last call, by notify value.
    static std::vector<LPARAM> Notices() {
        std::vector<LPARAM> values;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            MsgRecord r{};
            if (m.message == WM_USER && m.wParam == MsgPool::kDeferred && TheMsgPool.Get(m.lParam, &r) &&
                r.message == 1024 && r.wParam == 0x8000 && r.target == nullptr)
                values.push_back(r.lParam);
        }
        return values;
    }

    TempDir dir;
    host::HeadlessBackend* headless = nullptr;
};
