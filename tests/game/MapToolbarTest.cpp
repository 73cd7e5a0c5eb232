// The map toolbar on the generated interface pictures: what each control sends, the grid switch
// and the flags it drives, and the slide out of the screen and back.
#include "support/ControlsFixture.h"

#include "game/MainApp.h"
#include "game/toolbar/MapToolbar.h"
#include "platform/graphics/ImagePack.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TwoWayButton.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"

#include <cstdlib>
#include <string>

namespace {

// The game screen's side: commands and the keys the buttons press.
struct KeyScreen : ControlScreen {
    // Keeps the key in order of arrival and returns 1, so a test can compare the whole list with
    // the key a button should have pressed.
    int OnKeyDown(WPARAM key, LPARAM) override {
        keys.push_back(static_cast<int>(key));
        return 1;
    }
    std::vector<int> keys;
};

class MapToolbarTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The base fixture's own screen goes first, because here a KeyScreen takes its place as
        // the screen the toolbar reports to.
        screen.reset();
        keys = std::make_unique<KeyScreen>();
        InterfaceIFC =
            new ImagePack("Interface86.ICF", (std::string(ZV_TEST_DATA_DIR) + "/Collection").c_str());
        toolbar = std::make_unique<MapToolbar>(nullptr, MapToolbar::kId, keys.get());
        Deliver();
        // Drops whatever notices arrived while the toolbar was being built, so that Commands()
        // later returns only what the test's own clicks caused.
        keys->notices.clear();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the toolbar before the pictures, and the
        // screen last, because the toolbar was given a plain pointer to it.
        toolbar.reset();
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        Deliver();
        keys.reset();
        // Clicks on the grid box change these globals, which outlive the toolbar. The grid test
        // expects ZoneMarkFlag to be 1 before its first click.
        ZoneMarkFlag = 1;
        TheMapView.UnitNameFlag = 0;
        ControlsTest::TearDown();
    }
    // The middle of a control on the screen.
    static POINT Middle(Control* c) {
        int32_t x = 0, y = 0;
        c->GetScreenOrigin(&x, &y);
        return POINT{x + c->Width() / 2, y + c->Height() / 2};
    }
    void LeftClick(Control* c) {
        const POINT p = Middle(c);
        Click(p.x, p.y);
        Deliver();
    }
    void RightClick(Control* c) {
        const POINT p = Middle(c);
        Mouse(WM_RBUTTONDOWN, p.x, p.y);
        Mouse(WM_RBUTTONUP, p.x, p.y);
        Deliver();
    }
    std::vector<Notice> Commands() {
        Deliver();
        // The swap empties the screen's list as it reads it, so a second call returns only notices
        // that came after the first.
        std::vector<Notice> out;
        out.swap(keys->notices);
        return out;
    }
    std::unique_ptr<KeyScreen> keys;
    std::unique_ptr<MapToolbar> toolbar;
};

} // namespace

TEST_F(MapToolbarTest, StandsCentredOnTheBottomEdgeWithItsControlsInPlace) {
    ASSERT_GT(toolbar->Width(), 0);
    // Each half is rounded down by itself, so a toolbar 301 pixels wide would stand at 400 - 150 =
    // 250.
    EXPECT_EQ(800 / 2 - toolbar->Width() / 2, toolbar->left);
    EXPECT_EQ(600, toolbar->bottom);
    // The categories in one row from (10, 4) at 800 x 600: zoning, transport, public buildings,
    // removal, statistics, system.
    const uint16_t ids[6] = {3, 2, 1, 4, 5, 6};
    // The ids do not follow the positions: place 0 holds id 3 and place 2 holds id 1, and only the
    // last three ids run in order. The spacing uses the width of the first button for the whole
    // row.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ids[i], toolbar->categories[i]->GetId());
        EXPECT_EQ(10 + i * toolbar->categories[0]->Width(), toolbar->categories[i]->left);
        EXPECT_EQ(4, toolbar->categories[i]->top);
    }
    EXPECT_EQ(240, toolbar->gridBox->left);
    EXPECT_EQ(240 + toolbar->gridBox->Width(), toolbar->rotateButton->left);
    EXPECT_EQ(toolbar->rotateButton->left + toolbar->rotateButton->Width(), toolbar->zoomButton->left);
    // One and a half box widths in from the right edge leaves about half a box free beside it: a
    // box 16 pixels wide starts 24 from the edge and ends 8 from it.
    EXPECT_EQ(toolbar->Width() - toolbar->autoHideBox->Width() * 3 / 2, toolbar->autoHideBox->left);
    EXPECT_EQ(1, toolbar->AutoHide());
    EXPECT_EQ(0, toolbar->GridBox());
    EXPECT_EQ(0u, toolbar->selected);
}

TEST_F(MapToolbarTest, TheTurnButtonsPressTheKeysOfTheGameScreen) {
    struct Case {
        bool zoom, right;
        int key;
    };
    const Case cases[] = {
        {false, false, VK_HOME}, {false, true, VK_PRIOR}, {true, false, VK_END}, {true, true, VK_NEXT}};
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below also fails if one click presses a key
        // twice or presses a second key.
        keys->keys.clear();
        Control* button = c.zoom ? toolbar->zoomButton : toolbar->rotateButton;
        if (c.right)
            RightClick(button);
        else
            LeftClick(button);
        EXPECT_EQ(std::vector<int>{c.key}, keys->keys) << c.zoom << c.right;
    }
    // The turn buttons reach the screen through OnKeyDown alone, so no command notice may have
    // gathered during the four clicks.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MapToolbarTest, ADisabledTwoWayButtonTakesNoRightClick) {
    toolbar->rotateButton->SetEnabled(0);
    const POINT p = Middle(toolbar->rotateButton);
    // The handlers are called directly, not through the mouse, so that their return values can be
    // checked: 0 for both the press and the release.
    EXPECT_EQ(0, toolbar->rotateButton->OnRButtonDown(p.x, p.y, 0));
    EXPECT_EQ(0, toolbar->rotateButton->OnRButtonUp(p.x, p.y, 0));
    Deliver();
    EXPECT_TRUE(keys->keys.empty());
}

TEST_F(MapToolbarTest, ACategoryIsToldOnceWhenChosen) {
    for (int i = 0; i < 6; ++i) {
        LeftClick(toolbar->categories[i]);
        const uint16_t category = toolbar->categories[i]->GetId();
        // Commands() empties the list here, which is what lets the second click below be checked
        // for sending nothing.
        EXPECT_EQ(std::vector<Notice>({{MsgPool::kCommand, MapToolbar::kId, category}}), Commands()) << i;
        EXPECT_EQ(category, toolbar->selected);
        // The same category again: the radio button does not report it.
        LeftClick(toolbar->categories[i]);
        EXPECT_TRUE(Commands().empty()) << i;
    }
}

TEST_F(MapToolbarTest, TheGridBoxSwitchesTheGridAndTheNamesTogether) {
    EXPECT_EQ(1, ZoneMarkFlag);
    LeftClick(toolbar->gridBox);
    EXPECT_EQ(1, toolbar->GridBox());
    // The box works in reverse: checked (1) means the grid is off (0).
    EXPECT_EQ(0, ZoneMarkFlag);
    // TearDown also leaves this flag at 0, so it is the second click, which takes it to 1, that
    // shows the box drives it.
    EXPECT_EQ(0, TheMapView.UnitNameFlag);
    EXPECT_EQ(1u, MapToolbarState); // what the city file keeps
    LeftClick(toolbar->gridBox);
    EXPECT_EQ(0, toolbar->GridBox());
    EXPECT_EQ(1, ZoneMarkFlag);
    EXPECT_EQ(1, TheMapView.UnitNameFlag);
    EXPECT_EQ(0u, MapToolbarState);
    // The auto-hide box only changes its own state.
    LeftClick(toolbar->autoHideBox);
    EXPECT_EQ(0, toolbar->AutoHide());
    EXPECT_EQ(1, ZoneMarkFlag);
    EXPECT_TRUE(keys->keys.empty());
}

TEST_F(MapToolbarTest, HidingSlidesItDownInThreeStepsAndLeavesNothingOnTheScreen) {
    // The division rounds down, so three steps may not cover the full height: at 50 pixels the
    // step is 16, and after 48 pixels two rows are still on the screen.
    const int top = toolbar->top, step = toolbar->Height() / 3;
    toolbar->Hide();
    for (int i = 1; i <= 3; ++i) {
        toolbar->Refresh();
        EXPECT_EQ(top + i * step, toolbar->top);
    }
    // The third step only moves the toolbar. It still counts as visible until one more Refresh
    // ends the slide.
    EXPECT_EQ(1, toolbar->IsVisible());
    // The buffer is filled before the Refresh that ends the slide, so anything drawn by it or by
    // RedrawAll would replace the 7s in the band where the toolbar stood.
    FillSurface(BackBuffer, nullptr, 7);
    toolbar->Refresh();
    EXPECT_EQ(MapToolbar::kHidden, toolbar->slide);
    EXPECT_EQ(0, toolbar->IsVisible());
    keys->childList.RedrawAll();
    for (int x = toolbar->left; x < toolbar->right; x += 13)
        for (int y = 600 - toolbar->Height(); y < 600; y += 3)
            ASSERT_EQ(7, Pixel(x, y)) << x << "," << y;
    // Showing again halfway through a slide turns it round.
    toolbar->Show();
    // One step up from the hidden place, so the Hide that follows has one step to undo, not three.
    toolbar->Refresh();
    toolbar->Hide();
    EXPECT_EQ(1, toolbar->stepsLeft); // one step back down to where it hid
    toolbar->Show();
    // No Refresh came between Hide and Show, so the toolbar is still two steps below its place.
    // Four calls are enough to cover them and end the slide, and it must land on the exact
    // starting row.
    for (int i = 0; i < 4; ++i)
        toolbar->Refresh();
    EXPECT_EQ(MapToolbar::kShown, toolbar->slide);
    EXPECT_EQ(top, toolbar->top);
}

namespace {

// Puts the toolbar on a real MainApp in place of the recording screen, so a click runs on through
// the key handling to the map's rotation and zoom.
class ToolbarOnGameScreenTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        screen.reset();
        // At 1024 x 768 a zoom step shifts the centre by exactly the cells that keep the middle of
        // the screen; the 800-pixel screen keeps the same shift and drifts by a few cells.
        ReleaseDirectDraw();
        ASSERT_EQ(1, InitDirectDraw(1024, 768, 8));
        ScreenFullRect = ScreenClipRect = RECT{0, 0, 1024, 768};
        InterfaceIFC =
            new ImagePack("Interface.ICF", (std::string(ZV_TEST_DATA_DIR) + "/Collection").c_str());
        ASSERT_EQ(1, TheMapView.CreateBlank(200, 200));
        game = std::make_unique<MainApp>();
        toolbar = std::make_unique<MapToolbar>(nullptr, MapToolbar::kId, game.get());
        TheMapView.SetViewCenter(100, 100);
        Deliver();
        // Checks that building the game and delivering its messages left the 1024-pixel screen in
        // force, since the expected positions depend on it.
        ASSERT_EQ(1024, ScreenFullRect.right);
    }
    void TearDown() override {
        toolbar.reset();
        game.reset();
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        TheMapView.Release();
        // Rotation and zoom belong to MapView as a whole and outlive the game, so they go back to
        // 0 and 1, the values the steps start from.
        MapView::SetRotation(0);
        MapView::SetZoomLevel(1);
        ScreenFullRect = ScreenClipRect = RECT{0, 0, 0, 0};
        ControlsTest::TearDown();
    }
    void Press(Control* c, bool right) {
        int32_t x = 0, y = 0;
        c->GetScreenOrigin(&x, &y);
        x += c->Width() / 2;
        y += c->Height() / 2;
        Mouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y);
        Mouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y);
        Deliver();
    }
    // Unlike the helper of the same name in MapToolbarTest, this gives the view's position on the
    // map, not a point on a control.
    static POINT Middle() {
        POINT p;
        TheMapView.GetViewOrigin(&p);
        return p;
    }
    std::unique_ptr<MainApp> game;
    std::unique_ptr<MapToolbar> toolbar;
};

} // namespace

TEST_F(ToolbarOnGameScreenTest, TurningAndZoomingByTheButtonsKeepsTheViewOnItsCell) {
    const POINT start = Middle();
    struct Step {
        bool zoom, right;
        int rotation, level;
    };
    // Left turns three times, right turns back, out twice, in twice.
    const Step steps[] = {{false, false, 3, 1}, {false, false, 2, 1}, {false, false, 1, 1},
                          {false, true, 2, 1},  {false, true, 3, 1},  {false, true, 0, 1},
                          {true, false, 0, 2},  {true, false, 0, 3},  {true, false, 0, 3},
                          {true, true, 0, 2},   {true, true, 0, 1}};
    // Each step starts from the state the last one left. A left turn lowers the rotation and wraps
    // from 0 to 3, a right turn raises it and wraps from 3 to 0. The third zoom out finds the
    // level already at 3 and must change nothing.
    for (const Step& s : steps) {
        Press(s.zoom ? toolbar->zoomButton : toolbar->rotateButton, s.right);
        EXPECT_EQ(s.rotation, ViewRotation);
        EXPECT_EQ(s.level, ZoomLevel);
        const POINT now = Middle();
        // Compared with the position before the first step, not the previous one, so small shifts
        // that add up over the eleven presses would show.
        EXPECT_EQ(start.x, now.x);
        EXPECT_EQ(start.y, now.y) << "rotation " << ViewRotation << " level " << ZoomLevel << ": " << now.x
                                  << "," << now.y;
    }
}
