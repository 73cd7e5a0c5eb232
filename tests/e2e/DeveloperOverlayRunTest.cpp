// The real program on the headless host: a developer (the title's keyword) presses the trace key in a
// city, and the overlay of figures covers the screen's top-left corner until the key is pressed again.
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "shell/EntryPoint.h"

#include "support/ScriptedHost.h"

#include <vector>

using namespace scripted;

namespace {

class DeveloperOverlayRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-overlay", 3000); }
};

// The top-left corner of the frame, every third pixel.
std::vector<int> Corner() {
    std::vector<int> pixels;
    for (int y = 0; y < 9 * 13; y += 3)
        for (int x = 0; x < 600; x += 3)
            pixels.push_back(GetSurfacePixel(BackBuffer, x, y));
    return pixels;
}

double Differing(const std::vector<int>& a, const std::vector<int>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return a.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(a.size());
}

} // namespace

TEST_F(DeveloperOverlayRunTest, TheTraceKeyShowsTheFiguresOverTheMap) {
    std::vector<int> plain, shown, hidden;
    host_->Then(30, OnTitle, [this] { host_->Type("bluefoxjumpsby"); });
    FoundFirstCity();
    host_->Then(20, InGame, [&] {
        CurrentMainApp->SetGameSpeed(0);
        host_->Mouse(WM_MOUSEMOVE, POINT{ScreenWidth / 2, ScreenHeight / 2});
    });
    host_->Then(10, InGame, [&] {
        plain = Corner();
        host_->Key(VK_F1);
    });
    host_->Then(5, InGame, [&] {
        shown = Corner();
        host_->Key(VK_F1);
    });
    host_->Then(5, InGame, [&] {
        hidden = Corner();
        host_->Key(VK_ESCAPE);
        host_->Key(VK_RETURN);
    });
    host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    ASSERT_FALSE(hidden.empty()) << "the run ended before its script";
    EXPECT_GT(Differing(plain, shown), 0.1) << "no figures over the map";
    EXPECT_LT(Differing(plain, hidden), Differing(plain, shown) / 4) << "the figures stay after the key";
}
