// The building editor's module strip: its slots and gaps, the scroll range, the highlight of the
// picked module, and the error file its drawing failures go to.
#include "MbeTestSupport.h"

#include "editors/mbe/MbeViewer.h"
#include "ui/controls/ScrollBar.h"

#include <utility>
#include <vector>

namespace {

class Editor : public SurfaceWindow {
public:
    Editor() : SurfaceWindow(0, 0, 800, 600, 0, nullptr) {}
    int OnCommand(WORD id, LPARAM value) override {
        got.emplace_back(id, value);
        return 1;
    }
    std::vector<std::pair<WORD, LPARAM>> got;
};

class MbeViewerTest : public MbeTest {
protected:
    void SetUp() override {
        MbeTest::SetUp();
        std::filesystem::remove("error.msg");
        // 32 x 20 pictures of one index: the slot's fill shows around them.
        picture_ = CreateOffscreenSurface(32, 20, -1, DDSCAPS_SYSTEMMEMORY);
        FillSurface(picture_, nullptr, 40);
    }
    void TearDown() override {
        viewer_.reset();
        picture_->Release();
        MbeTest::TearDown();
    }
    // Ten visible slots: (736 - 16) / 72.
    MbeViewer& Make(int modules) {
        viewer_ = std::make_unique<MbeViewer>(0, 440, 736, 600, 12000, &editor_);
        for (int i = 0; i < modules; ++i)
            viewer_->AddModule(picture_);
        viewer_->ShowFrom(0);
        return *viewer_;
    }
    RECT Slot(int k) const {
        const RECT& s = viewer_->strip;
        return RECT{s.left + k * 72, s.top, s.left + k * 72 + 64, s.bottom};
    }
    void Click(int x, int y) {
        viewer_->OnLButtonDown(x, 440 + y, 0);
        DeliverAll();
    }
    bool ClosePosted() {
        MSG m;
        bool found = false;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            found = found || m.message == WM_CLOSE;
        return found;
    }

    LPDIRECTDRAWSURFACE picture_ = nullptr;
    Editor editor_;
    std::unique_ptr<MbeViewer> viewer_;
};

TEST_F(MbeViewerTest, TheScrollRangeCoversTheModulesBeyondTheVisibleSlots) {
    MbeViewer& v = Make(20);
    EXPECT_EQ(10, v.visible);
    EXPECT_EQ(10 * 72 - 8, v.strip.right - v.strip.left);
    EXPECT_EQ((736 - (10 * 72 - 8)) / 2, v.strip.left);
    EXPECT_EQ(160 - 44, v.strip.bottom - v.strip.top);
    EXPECT_EQ(0, v.scrollBar->min);
    EXPECT_EQ(10, v.scrollBar->max);
    EXPECT_EQ(10, v.scrollBar->page);
    // The bar's position shows the strip from there.
    v.scrollBar->SetPos(4, 1);
    DeliverAll();
    EXPECT_EQ(4, v.first);

    MbeViewer& w = Make(5);
    EXPECT_EQ(0, w.scrollBar->max);
    for (int k = 0; k < 10; ++k) {
        const RECT r = Slot(k);
        EXPECT_EQ(k < 5 ? 32 * 20 : 0, Count(w.surface, r, 40)) << k;
        EXPECT_EQ(k < 5 ? 64 * 116 - 32 * 20 : 64 * 116, Count(w.surface, r, MbeViewer::kStripFill)) << k;
    }
}

TEST_F(MbeViewerTest, AClickOnAPicturePicksItsModuleAndTheHighlightFollowsTheScroll) {
    MbeViewer& v = Make(20);
    const int left = v.strip.left, y = v.strip.top + 30;
    struct Case {
        int x;
        int32_t index;
    };
    // In slot 2: 64 pixels in is still the picture, 65 to 71 the gap.
    const Case cases[] = {{2 * 72 + 64, 2}, {2 * 72 + 66, -1}, {2 * 72 + 71, -1}, {0, 0}, {9 * 72 + 10, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, v.IndexAt(left + c.x, y)) << c.x;
    EXPECT_EQ(-1, v.IndexAt(left - 1, y));
    EXPECT_EQ(-1, v.IndexAt(left + 10, v.strip.top - 1)) << "above the strip";
    EXPECT_EQ(-1, v.IndexAt(left + 10, v.strip.bottom)) << "below the strip";

    Click(left + 2 * 72 + 66, y);
    EXPECT_TRUE(editor_.got.empty()) << "a click in the gap picks nothing";
    Click(left + 2 * 72 + 64, y);
    ASSERT_EQ(1u, editor_.got.size());
    EXPECT_EQ(12000, editor_.got[0].first);
    EXPECT_EQ(2, editor_.got[0].second);
    EXPECT_EQ(2, v.selected);
    EXPECT_EQ(64 * 116 - 32 * 20, Count(v.surface, Slot(2), MbeViewer::kSelectedFill));
    v.ShowFrom(3);
    EXPECT_EQ(0, Count(v.surface, v.strip, MbeViewer::kSelectedFill)) << "scrolled off: no highlight";
    v.ShowFrom(1);
    EXPECT_EQ(64 * 116 - 32 * 20, Count(v.surface, Slot(1), MbeViewer::kSelectedFill));
    v.ClearSelection();
    v.ShowFrom(1);
    EXPECT_EQ(0, Count(v.surface, v.strip, MbeViewer::kSelectedFill));

    // A short list: the slots past it pick nothing.
    MbeViewer& w = Make(5);
    editor_.got.clear();
    Click(w.strip.left + 6 * 72 + 5, y);
    EXPECT_TRUE(editor_.got.empty());
}

// A failed copy is written to error.msg and drawn again next frame; it never closes the program (and
// with it a running city behind the editor).
TEST_F(MbeViewerTest, DrawingFailuresGoToTheErrorFileAndTheEditorStays) {
    MbeViewer& v = Make(3);
    ClosePosted();
    MbeViewer::Entry* bad = v.head->next;
    bad->width = 200; // wider than its picture: the copy is refused
    bad->height = 200;
    v.ShowFrom(0);
    EXPECT_EQ("Couldn't blit to VIEWER.\n", mbetest::ReadBytes("error.msg"));
    EXPECT_FALSE(ClosePosted());
    EXPECT_TRUE(v.redrawPending);
    EXPECT_EQ(0, Count(v.surface, Slot(1), 40));
    bad->width = 32;
    bad->height = 20;
    v.Refresh();
    EXPECT_FALSE(v.redrawPending);
    EXPECT_EQ(32 * 20, Count(v.surface, Slot(1), 40)) << "the next frame drew it";
    // An index the list does not hold draws nothing and is reported.
    v.ShowFrom(7);
    EXPECT_EQ("Couldn't blit to VIEWER.\nRefresh with not effect index.\n", mbetest::ReadBytes("error.msg"));
    EXPECT_EQ(0, Count(v.surface, v.strip, 40));
    EXPECT_FALSE(ClosePosted());
    // Asked to, the error file does close the program.
    MbeViewer::ReportError("fatal", 1);
    EXPECT_TRUE(ClosePosted());
}

} // namespace
