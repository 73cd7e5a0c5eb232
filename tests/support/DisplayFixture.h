// A display set up on the recording back end inside a fresh current folder.
#pragma once

#include "host/headless/HeadlessBackend.h"
#include "platform/graphics/Display.h"
#include "support/PixelsTestSupport.h"

#include <gtest/gtest.h>

class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<pixtest::RecordingBackend>();
        // SetBackend takes ownership, so the plain pointer is taken before the move. It is valid
        // until TearDown installs another back end.
        backend_ = backend.get();
        host::SetBackend(std::move(backend));
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        PALETTEENTRY e[256];
        // The index is read as three bits of red, three of green and two of blue, each scaled to
        // 0..255: index 224 is pure red, 3 pure blue.
        for (int i = 0; i < 256; ++i)
            e[i] = PALETTEENTRY{BYTE(((i >> 5) & 7) * 255 / 7), BYTE(((i >> 2) & 7) * 255 / 7),
                                BYTE((i & 3) * 255 / 3), 0};
        ASSERT_EQ(DD_OK, DirectDrawObject->CreatePalette(DDPCAPS_8BIT, e, &ScreenPalette, nullptr));
        PrimarySurface->SetPalette(ScreenPalette);
    }
    void TearDown() override {
        // The display is released while the back end it was set up on still exists.
        ReleaseDirectDraw();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }
    static uint8_t At(LPDIRECTDRAWSURFACE s, int x, int y) { return s->Bits()[y * s->Pitch() + x]; }

    pixtest::TempFolder folder_;
    pixtest::RecordingBackend* backend_ = nullptr;
};
