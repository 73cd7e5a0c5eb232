// The line editor's map redraw and the notice it may show from there: a bus route too long to trace
// tells so once, also when the notice box's own idle turn draws the editor's frame again.
#include "support/ControlsFixture.h"

#include "transport/CarWorld.h"

#include "editors/line/LineOverview.h"
#include "editors/line/PathEditor.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A map that draws nothing, one screen pixel a cell.
class FlatOverview final : public LineOverview {
public:
    Control* AsControl() override { return nullptr; }
    RECT Drawing() const override { return RECT{0, 0, 64, 64}; }
    void SetView(int, int, int) override {}
    void GetView(int* level, int* left, int* top) const override { *level = *left = *top = 0; }
    void Render(int) override { ++renders; }
    void DrawLayers(int) override {}
    void ScreenToCell(int x, int y, int* cx, int* cy) const override { *cx = x, *cy = y; }
    void CellToScreen(int cx, int cy, int* x, int* y) const override { *x = cx, *y = cy; }
    float GetScale() const override { return 1.0f; }
    void SetDataView(int, int) override {}
    void UpdateCursor() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void ZoomInAt(int, int) override {}
    void ZoomOutAt(int, int) override {}
    void ZoomToFit() override {}
    int renders = 0;
};

PathEditor* Shown = nullptr;
std::vector<std::string> BoxTexts;
int Depth = 0;

// A modal box turns the program's idle loop while it is open, which draws the screen beneath it.
int BoxThatRedraws(const char* text, int) {
    BoxTexts.emplace_back(text);
    if (Shown && Depth < 3) {
        ++Depth;
        Shown->UpdateFrame();
        --Depth;
    }
    return 0;
}

class PathEditorNoticeTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dir_->Write("Strings.txt", Utf8(u8"2101\t這條路線太長了 !!\n"));
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
        // Narrow roads along x and y every 8 cells from 4 to 60, one-cell junctions where they cross.
        for (int a = 4; a <= 60; a += 8)
            for (int t = 4; t <= 60; ++t) {
                TheMapView.SetUnit(a, t, cartest::Road(1, 1, 0));
                TheMapView.SetUnit(t, a, cartest::Road(2, 1, 0));
            }
        for (int a = 4; a <= 60; a += 8)
            for (int b = 4; b <= 60; b += 8)
                TheMapView.SetUnit(a, b, cartest::Junction(1, 1, 0, 0));
        StationUnitPool.Reset();
        TheBusPathManager.Clear();
        InstallBusServices();
        savedNotice_ = LineNoticeBox;
        LineNoticeBox = BoxThatRedraws;
        BoxTexts.clear();
        busKind_.reset(cartest::MakeKind(2, 12));
        savedSeams_ = TheLineEditorSeams;
        TheLineEditorSeams.newOverview = [](LPDIRECTDRAWSURFACE, const RECT*, uint16_t,
                                            Control*) -> LineOverview* { return new FlatOverview; };
    }
    void TearDown() override {
        Shown = nullptr;
        editor_.reset();
        TheLineEditorSeams = savedSeams_;
        TheBusPathManager.Clear();
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
            delete static_cast<CarDUnitClass*>(p);
        for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
            delete static_cast<StationUnitClass*>(p);
        StationUnitPool.Reset();
        LineNoticeBox = savedNotice_;
        TheMapView.Release();
        ControlsTest::TearDown();
    }

    StationUnitClass* Stop(int x, int y) { return new StationUnitClass(x, y, 0, 0, &stopKind_); }

    std::unique_ptr<PathEditor> editor_;
    std::unique_ptr<CarBaseClass> busKind_;
    StopType2 stopKind_{nullptr};
    int (*savedNotice_)(const char*, int) = nullptr;
    LineEditorSeams savedSeams_{};
};

} // namespace

TEST_F(PathEditorNoticeTest, ARouteTooLongToTraceTellsSoOnceWhileItsBoxRedrawsTheEditor) {
    // Back and forth across the grid until the probe needs more than the trace's 5000 steps.
    StationUnitClass* a = Stop(13, 10);
    StationUnitClass* b = Stop(53, 50);
    BusPath* route = TheBusPathManager.NewPath();
    route->kind = busKind_.get();
    ASSERT_EQ(1, route->AddStop(a));
    ASSERT_EQ(1, route->AddStop(b));
    const int32_t leg = route->length;
    ASSERT_GT(leg, 40);
    while (route->length < 5200)
        ASSERT_EQ(1, route->AddStop(route->StopCount() % 2 ? a : b)) << route->StopCount();
    ASSERT_EQ('O', route->CalcLength()) << "the route is measured whole";

    editor_ = std::make_unique<PathEditor>();
    PathEditor& e = *editor_;
    e.Initialize();
    ASSERT_NE(nullptr, e.overview);
    e.listButtons[2]->SetChecked(1);
    e.overlayBoxes[2]->SetChecked(1);
    e.bus = route;
    BoxTexts.clear();
    Shown = &e;
    e.flags |= PathEditor::kRedraw;
    e.UpdateFrame();
    ASSERT_EQ(1u, BoxTexts.size()) << "one notice, not one more for each frame drawn behind it";
    EXPECT_EQ("這條路線太長了 !!", BoxTexts[0]);
    EXPECT_EQ(0u, e.flags & (PathEditor::kRedraw | PathEditor::kViewChanged));

    // The next frame has nothing to redraw and tells nothing again; a change of view traces anew.
    e.UpdateFrame();
    EXPECT_EQ(1u, BoxTexts.size());
    e.flags |= PathEditor::kViewChanged;
    e.UpdateFrame();
    EXPECT_EQ(2u, BoxTexts.size());
    EXPECT_EQ(CarDUnitPool.capacity, CarDUnitPool.freeCount) << "no probe stays behind";
    Shown = nullptr;
    e.Terminate();
}
