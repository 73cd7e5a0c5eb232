// The real program on the headless host: the fireworks typed in a new city dim the map through the
// palette, while the panels stay in the colours they were drawn in, so their figures read; once the
// show has faded out the whole frame is shown through the one palette again.
#include "game/panel/CommandPanel.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/graphics/Display.h"
#include "shell/EntryPoint.h"
#include "simulation/weather/ParticlePool.h"

#include "support/ScriptedHost.h"

#include <cstdint>

using namespace scripted;

namespace {

class SteadyPanelsRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-steady-panels", 6000); }
};

uint32_t SteadyPanelsRgb(const PALETTEENTRY& e) {
    return static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
}

struct SteadyPanelsSeen {
    int panelPixels = 0, kept = 0, light = 0, mapPixels = 0, dimmed = 0;
};

// The frame shown last against the palette from before the show.
SteadyPanelsSeen SteadyPanelsLook(const host::HeadlessBackend::Frame& f, const PALETTEENTRY* before) {
    SteadyPanelsSeen s;
    RECT panel;
    GameCommandPanel->GetRect(&panel);
    for (int y = panel.top; y < panel.bottom; ++y)
        for (int x = panel.left; x < panel.right; ++x) {
            const PALETTEENTRY& was = before[f.pixels[static_cast<size_t>(y) * f.width + x]];
            ++s.panelPixels;
            s.kept += f.Shown(x, y) == SteadyPanelsRgb(was);
            s.light += was.peRed + was.peGreen + was.peBlue > 600;
        }
    // The map above the panels, away from the sparks' own colours.
    for (int y = 60; y < panel.top - 60; y += 9)
        for (int x = 0; x < f.width; x += 7) {
            const uint8_t index = f.pixels[static_cast<size_t>(y) * f.width + x];
            const PALETTEENTRY& was = before[index];
            if (index >= 247 || was.peRed + was.peGreen + was.peBlue < 90)
                continue;
            ++s.mapPixels;
            s.dimmed +=
                f.Shown(x, y) == (f.palette[index] & 0x00FFFFFFu) && f.Shown(x, y) != SteadyPanelsRgb(was);
        }
    return s;
}

} // namespace

TEST_F(SteadyPanelsRunTest, UnderTheFireworksThePanelsKeepTheirColours) {
    PALETTEENTRY before[256] = {};
    SteadyPanelsSeen seen;
    bool steadyAfter = true;
    FoundFirstCity();
    host_->Then(20, InGame, [&] {
        CurrentMainApp->SetGameSpeed(0);
        host_->Mouse(WM_MOUSEMOVE, POINT{ScreenWidth / 2, ScreenHeight / 3});
    });
    host_->Then(10, InGame, [&] {
        ScreenPalette->GetEntries(0, 0, 256, before);
        host_->Type("firework");
    });
    host_->Then(
        2, [] { return TheParticlePool.mode == ParticlePool::kFireworks && TheParticlePool.fade == 0; },
        [&] {
            seen = SteadyPanelsLook(host_->LastFrame(), before);
            host_->Key(VK_ESCAPE); // ends the show
        });
    host_->Then(
        2, [] { return TheParticlePool.mode == ParticlePool::kNone; },
        [&] { steadyAfter = !host_->LastFrame().steadyAreas.empty(); });
    host_->Then(2, InGame, [this] {
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_GT(seen.panelPixels, 10000) << "the run ended before the show";
    EXPECT_EQ(seen.panelPixels, seen.kept) << "the command panel is shown as drawn";
    EXPECT_GT(seen.light, 200) << "its light figures and frames";
    EXPECT_GT(seen.mapPixels, 500);
    EXPECT_EQ(seen.mapPixels, seen.dimmed) << "the map is shown through the faded palette";
    EXPECT_FALSE(steadyAfter) << "nothing is held once the show has ended";
}
