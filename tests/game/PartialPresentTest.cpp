// The present converts only the rows a frame changed; after every kind of change the player sees (a
// map scroll, a window shown and hidden, the cursor moved, the palette changed, moving units) the
// picture on the screen is the one a whole conversion of the frame gives.
#include "host/headless/HeadlessBackend.h"
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "host/FrameConvert.h"
#include "host/FramePresenter.h"
#include "host/Release.h"
#include "platform/DeviceManager.h"
#include "platform/graphics/Cursor.h"
#include "support/DatagenFolder.h"
#include "ui/Control.h"
#include "ui/TopWindow.h"
#include "world/mapview/MapView.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// The SDL back end's present with the texture replaced by a picture in memory.
class PictureBackend : public host::HeadlessBackend, private host::FramePresenter::Target {
public:
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override {
        PresentChanged(pixels, pitch, width, height, palette, nullptr);
    }
    void PresentChanged(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                        const uint8_t* changed) override {
        HeadlessBackend::Present(pixels, pitch, width, height, palette);
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            picture.assign(static_cast<size_t>(width) * height, 0);
        }
        lastRows = presenter_.Present(pixels, pitch, width, height, palette, changed, *this);
    }
    std::vector<uint32_t> picture;
    int lastRows = 0;

private:
    uint32_t* LockRows(int first, int, size_t* pitch) override {
        *pitch = static_cast<size_t>(width_) * 4;
        return picture.data() + static_cast<size_t>(first) * width_;
    }
    void UnlockRows() override {}
    host::FramePresenter presenter_;
    int width_ = 0, height_ = 0;
};

// A window that covers its rectangle with one colour.
struct Panel : Control {
    // Over the map, which each frame draws afresh, so that hiding it shows the map again.
    explicit Panel(Control* parent)
        : Control(ScreenClipRect.left + 100, ScreenClipRect.top + 120, ScreenClipRect.left + 300,
                  ScreenClipRect.top + 180, 77, parent) {}
    void Draw() override {
        RECT r{left, top, right, bottom};
        ColorFill(GetSurface(), 123, &r);
    }
};

class PartialPresentTest : public ControlsTest {
protected:
    void SetUp() override {
        auto owned = std::make_unique<PictureBackend>();
        backend = owned.get();
        host::SetBackend(std::move(owned));
        ControlsTest::SetUp();
    }
    void TearDown() override {
        if (game) {
            game->Terminate();
            game.reset();
        }
        ControlsTest::TearDown();
        host::SetBackend(std::make_unique<host::HeadlessBackend>());
    }
    // One frame of the game after ms of the driven clock.
    void Frame(uint32_t ms) {
        if (ms) {
            Host().AdvanceClock(ms);
            TheDeviceManager.CheckEvent();
            Deliver();
        }
        game->UpdateFrame();
    }
    // How many pixels of the shown picture differ from a whole conversion of the back buffer.
    int Differences() const {
        uint32_t rgb[256];
        PrimarySurface->Palette()->ToRgb(rgb);
        const int w = BackBuffer->Width(), h = BackBuffer->Height();
        std::vector<uint32_t> whole(static_cast<size_t>(w) * h);
        host::ConvertFrame(BackBuffer->Bits(), BackBuffer->Pitch(), w, h, rgb, whole.data(), w * 4u);
        int differ = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += whole[i] != backend->picture[i];
        return differ;
    }
    PictureBackend* backend = nullptr;
    std::unique_ptr<MainApp> game;
};

} // namespace

TEST_F(PartialPresentTest, EveryKindOfChangeShowsTheWholeConversionsPixels) {
    datatest::LinkedDataFolder data;
    // The map covers the screen, as the front end sets it before a game starts.
    ScreenClipRect = ScreenFullRect = RECT{0, 0, BackBuffer->Width(), BackBuffer->Height()};
    LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    game = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, "Lakeside");
    host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}); // the rank notice
    game->Initialize();
    ASSERT_EQ(1u, game->MapReady) << data.Log();
    const int height = BackBuffer->Height();
    auto panel = std::make_unique<Panel>(game.get());
    // The game screen's own windows are drawn each frame; it is not the top window here.
    if (CurrentTopWindow != game.get())
        game->childList.Add(panel.get());
    panel->Hide();
    LPDIRECTDRAWSURFACE arrow = CreateOffscreenSurface(16, 16, 0, DDSCAPS_SYSTEMMEMORY);
    ColorFill(arrow, 201, nullptr);
    CursorState cursor;
    TheCursor.SaveState(&cursor);
    TheCursor.SetCursor(arrow, nullptr, 0, 0);
    TheCursor.SetPos(200, 200);
    for (int i = 0; i < 30; ++i)
        Frame(17);
    EXPECT_EQ(0, Differences()) << "moving units";
    // Nothing moves while the clock stands: nothing is converted.
    Frame(0);
    Frame(0);
    EXPECT_EQ(0, backend->lastRows);
    EXPECT_EQ(0, Differences());

    struct Change {
        const char* name;
        std::function<void()> make;
        bool someRows; // converts some rows, not all
    };
    const Change changes[] = {
        {"map scroll", [] { TheMapView.EdgeScroll(3, 1); }, false},
        {"map scroll back", [] { TheMapView.EdgeScroll(7, 1); }, false},
        {"window shown", [&] { panel->Show(); }, true},
        {"window hidden", [&] { panel->Hide(); }, true},
        {"cursor moved", [] { TheCursor.SetPos(TheCursor.X() + 90, TheCursor.Y() + 70); }, true},
        {"palette changed",
         [] {
             PALETTEENTRY e{12, 34, 56, 0};
             ScreenPalette->SetEntries(0, BackBuffer->Bits()[0], 1, &e);
         },
         false},
    };
    for (const Change& c : changes) {
        c.make();
        Frame(0);
        EXPECT_EQ(0, Differences()) << c.name;
        if (c.someRows) {
            EXPECT_GT(backend->lastRows, 0) << c.name;
            EXPECT_LT(backend->lastRows, height) << c.name;
        }
        Frame(0);
        EXPECT_EQ(0, Differences()) << c.name << ", the frame after";
    }
    TheCursor.RestoreState(cursor);
    arrow->Release();
    game->childList.Remove(panel.get());
    panel.reset();
    // The flip that shows the back buffer takes the same way.
    ColorFill(BackBuffer, 7, nullptr);
    RECT bar{0, 100, 50, 110};
    ColorFill(BackBuffer, 9, &bar);
    PresentFrame(0);
    EXPECT_EQ(0, Differences()) << "flip";
    ColorFill(BackBuffer, 7, &bar);
    PresentFrame(0);
    EXPECT_EQ(10, backend->lastRows);
    EXPECT_EQ(0, Differences()) << "flip of a strip";
    ScreenClipRect = ScreenFullRect = RECT{0, 0, 0, 0};
    game->Terminate();
    game.reset();
    SafeRelease(LowerMapSurface);
}
