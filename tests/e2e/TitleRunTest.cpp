// The real program on the headless host with the default data, driven frame by frame by scripted input:
// the title shows, the developer keyword opens captures and macros, and F12 ends the run normally.
#include "host/DDraw.h"
#include "host/headless/HeadlessBackend.h"
#include "shell/EntryPoint.h"
#include "ui/CommBox.h"
#include "ui/TopWindow.h"

#include "support/PlayFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
           (static_cast<uint8_t>(s[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

// The headless host that runs a script: after the given frame, its step injects input or looks around.
class TitleHost : public host::HeadlessBackend {
public:
    // A run that has stopped getting anywhere ends here, so a test fails instead of hanging: every
    // loop step looks for input once, and a normal run takes far fewer steps and frames than these.
    static constexpr uint64_t kMaxSteps = 2000000;
    static constexpr uint64_t kMaxFrames = 4000;
    static constexpr int kHungExit = 3;

    void PumpEvents(std::vector<MSG>& out) override {
        if (++steps > kMaxSteps)
            _exit(kHungExit);
        HeadlessBackend::PumpEvents(out);
    }
    // A machine that cannot give the display mode.
    bool SetDisplaySize(int width, int height) override {
        return !refuseDisplay && HeadlessBackend::SetDisplaySize(width, height);
    }
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (FrameCount() > kMaxFrames)
            _exit(kHungExit);
        auto it = script.find(FrameCount());
        if (it != script.end())
            it->second();
    }
    void Key(WPARAM key) { InjectMessage({nullptr, WM_KEYDOWN, key, 1, 0, {0, 0}}); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            InjectMessage({nullptr, WM_CHAR, static_cast<uint8_t>(*c), 1, 0, {0, 0}});
    }
    void Mouse(UINT message, int x, int y) {
        InjectMessage({nullptr, message, 0, MAKELPARAM(x, y), 0, {x, y}});
    }
    // The pixels of a rectangle of the last frame.
    std::string Area(int left, int top, int right, int bottom) const {
        std::string out;
        const Frame& f = LastFrame();
        for (int y = top; y < bottom && y < f.height; ++y)
            for (int x = left; x < right && x < f.width; ++x)
                out.push_back(static_cast<char>(f.pixels[static_cast<size_t>(y) * f.width + x]));
        return out;
    }

    std::map<uint64_t, std::function<void()>> script;
    uint64_t steps = 0;
    bool refuseDisplay = false;
};

class TitleRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<PlayFolder>("zv-e2e");
        ASSERT_TRUE(folder_->Made());
        dir_ = folder_->path();
        auto backend = std::make_unique<TitleHost>();
        host_ = backend.get();
        host_->SetAutoRun(2000); // a safety net: the script ends the run long before
        host::SetBackend(std::move(backend));
        // An earlier run's end leaves its quit message behind.
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
        folder_.reset();
    }

    // Runs the program in a child process that ends as the real one does, global objects destroyed
    // after main, and answers its exit code: 0 when WinMain answered `expected` and `check` holds.
    // The run's own faults show as other codes (3: it hung; sanitizer reports: 1). `before` runs in
    // the child first.
    void ExpectChildEnds(
        int expected, const std::function<bool()>& check, const std::function<void()>& before = [] {}) {
        EXPECT_EXIT(
            {
                before();
                int result = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
                std::exit(result != expected ? 4 : check() ? 0 : 5);
            },
            ::testing::ExitedWithCode(0), "");
    }

    TitleHost* host_ = nullptr;
    fs::path dir_;

private:
    std::unique_ptr<PlayFolder> folder_;
};

} // namespace

TEST_F(TitleRunTest, TheTitleTakesCapturesAndMacrosAndF12EndsTheRun) {
    // The first menu button and the title animation, at the 800x600 layout.
    const int bx = 117, by = 36, ax = 30, ay = 520;
    std::string buttonBefore, buttonHovered, animationA, animationB, log;
    uint64_t lastScripted = 0;
    auto& s = host_->script;
    s[20] = [&] {
        buttonBefore = host_->Area(bx, by, bx + 40, by + 40);
        animationA = host_->Area(ax, ay, ax + 60, ay + 60);
        host_->Type("bluefoxjumpsby");
    };
    s[25] = [&] { animationB = host_->Area(ax, ay, ax + 60, ay + 60); };
    s[30] = [&] { host_->Key(VK_F4); };
    s[40] = [&] { host_->Key(VK_F8); };
    s[45] = [&] { host_->Mouse(WM_MOUSEMOVE, bx + 10, by + 10); };
    s[90] = [&] {
        buttonHovered = host_->Area(bx, by, bx + 40, by + 40);
        host_->Mouse(WM_MOUSEMOVE, 600, 400);
    };
    s[120] = [&] { host_->Key(VK_F8); };
    s[130] = [&] { host_->Key(VK_F9); };
    s[200] = [&] { host_->Key(VK_ESCAPE); };
    s[210] = [&] {
        log = Bytes("error.lst");
        lastScripted = host_->FrameCount();
        host_->Key(VK_F12);
    };

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(210u, lastScripted) << "the run ended before its script";
    EXPECT_LT(host_->FrameCount(), 300u); // F12 ended it, not the safety net
    EXPECT_FALSE(fs::exists("error.lst"));

    // The start-up read every pack and picture it needs.
    EXPECT_NE(std::string::npos, log.find("Load InitIFC...OK!"));
    EXPECT_NE(std::string::npos, log.find("Create system Mouse OK!"));
    EXPECT_EQ(std::string::npos, log.find("MasterIFC Error"));
    EXPECT_EQ(std::string::npos, log.find("InterfaceIFC Error"));
    EXPECT_EQ(std::string::npos, log.find("LoadWave"));

    // The title shows its picture, the hover animates the button and the title animation runs.
    EXPECT_EQ(800, host_->LastFrame().width);
    EXPECT_NE(buttonBefore, buttonHovered);
    EXPECT_NE(animationA, animationB);

    std::vector<fs::path> captures;
    for (const auto& e : fs::directory_iterator("Capture"))
        captures.push_back(e.path());
    ASSERT_EQ(1u, captures.size());
    EXPECT_EQ(0u, captures[0].filename().string().rfind("ZVCap", 0));
    std::string bmp = Bytes(captures[0]);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(800u, Le32(bmp, 18));
    EXPECT_EQ(600u, Le32(bmp, 22));
    EXPECT_EQ(8, static_cast<uint8_t>(bmp[28]));

    // The macro holds the header, the two moves and the F8 that ended it.
    std::string macro = Bytes("Macro.txt");
    ASSERT_EQ(27u + 3 * 16u, macro.size());
    EXPECT_EQ("Kestoral Macro Files v0.00\n", macro.substr(0, 27));
    EXPECT_EQ(static_cast<uint32_t>(WM_MOUSEMOVE), Le32(macro, 27 + 4));
    EXPECT_EQ(static_cast<uint32_t>(MAKELPARAM(bx + 10, by + 10)), Le32(macro, 27 + 12));
    EXPECT_EQ(static_cast<uint32_t>(WM_KEYDOWN), Le32(macro, 27 + 32 + 4));
    EXPECT_EQ(static_cast<uint32_t>(VK_F8), Le32(macro, 27 + 32 + 8));
}

TEST_F(TitleRunTest, ClosingTheWindowEndsTheRunFromEveryScreenAndState) {
    // Each case closes the window at frame 60 after its own set-up, and the run must end normally:
    // every loop ends, no global object touches one already gone, and no state keeps it going.
    struct Case {
        const char* what;
        std::function<void(TitleHost&)> script;
        std::function<bool()> before; // what must hold when the window closes
    };
    const std::vector<Case> cases = {
        {"from the title", [](TitleHost&) {}, [] { return CurrentTopWindow != nullptr; }},
        {"while the typed map chooser runs", [](TitleHost& h) { h.script[20] = [&h] { h.Type("loadbmp"); }; },
         [] { return dynamic_cast<CommBox*>(CurrentTopWindow) != nullptr; }},
        {"while a recorded macro plays",
         [](TitleHost& h) {
             h.script[20] = [&h] { h.Type("bluefoxjumpsby"); };
             h.script[25] = [&h] { h.Key(VK_F8); };
             h.script[30] = [&h] { h.Mouse(WM_MOUSEMOVE, 300, 300); };
             h.script[35] = [&h] { h.Mouse(WM_MOUSEMOVE, 310, 300); };
             h.script[40] = [&h] { h.Key(VK_F8); };
             h.script[45] = [&h] { h.Key(VK_F9); };
         },
         [] { return fs::exists("Macro.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_->script.clear();
        c.script(*host_);
        bool held = false;
        host_->script[60] = [&] {
            held = c.before();
            host_->InjectMessage({nullptr, WM_CLOSE, 0, 0, 0, {0, 0}});
        };
        ExpectChildEnds(1, [&] { return held && !fs::exists("error.lst"); });
    }
}

TEST_F(TitleRunTest, AnInactiveRunWaitsAndTheFrameLimitStillEndsIt) {
    // Switched away at frame 20, the title draws no more frames; the driven clock goes on while the
    // program waits, and the frame limit closes the window.
    host_->SetAutoRun(120);
    host_->script[20] = [&] { host_->InjectMessage({nullptr, WM_ACTIVATEAPP, 0, 0, 0, {0, 0}}); };
    ExpectChildEnds(1, [&] {
        return host_->FrameCount() < 30 && host_->Ticks() >= 120 * 1000 / 60 && !fs::exists("error.lst");
    });
}

TEST_F(TitleRunTest, AFatalDisplayFailureEndsTheRunWithAFailureAndKeepsTheLog) {
    struct Case {
        const char* what;
        std::function<void(TitleHost&)> before;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the display mode is refused", [](TitleHost& h) { h.refuseDisplay = true; },
         "Couldn't set display mode.\n"},
        {"the primary surface cannot be made",
         [](TitleHost& h) {
             // Another program's primary surface holds the screen for the rest of the run.
             static LPDIRECTDRAW other = nullptr;
             static LPDIRECTDRAWSURFACE held = nullptr;
             DDSURFACEDESC desc{};
             desc.dwSize = 108;
             desc.dwFlags = DDSD_CAPS;
             desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
             if (FAILED(DirectDrawCreate(nullptr, &other, nullptr)) ||
                 FAILED(other->SetDisplayMode(800, 600, 8)) ||
                 FAILED(other->CreateSurface(&desc, &held, nullptr)))
                 std::exit(6);
             h.CloseWindow();
         },
         "Couldn't create primary surface.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectChildEnds(
            0,
            [&] {
                const std::string log = Bytes("error.lst");
                return log.find("DDraw Error Message: " + c.text) != std::string::npos &&
                       Bytes("ErrMsg.txt") == c.text + "\n";
            },
            [&] { c.before(*host_); });
    }
}
