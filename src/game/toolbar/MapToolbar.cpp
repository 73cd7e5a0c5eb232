/*
 * Draws the category bar into a surface of its own and moves it on and off the screen a step per
 * refresh. Show and Hide just set the direction and the number of steps; Refresh does the moving,
 * ends the slide and blits the surface. OnCommand turns button notices into key messages, map
 * flags or a category message to the parent. The pictures are loaded first in the constructor,
 * since the sizes and places of the window and its buttons come from them.
 */
#include "game/toolbar/MapToolbar.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TwoWayButton.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"

MapToolbar* GameMapToolbar = nullptr;

namespace {

constexpr DWORD kPictureCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
// The categories from left to right: zoning, transport, public buildings, removal, statistics and
// information, system; each button's id is its category number.
constexpr uint16_t kCategoryOrder[6] = {3, 2, 1, 4, 5, 6};
// Entry i belongs to the button of kCategoryOrder[i], so the two arrays have to be reordered
// together.
constexpr UINT kCategoryTips[6] = {18, 17, 16, 19, 20, 21};

LPDIRECTDRAWSURFACE LoadPicture(const char* name) {
    if (!InterfaceIFC)
        return nullptr;
    DDSURFACEDESC desc{};
    return InterfaceIFC->LoadSurface(name, &desc, DDSD_CKSRCBLT, kPictureCaps);
}

int32_t Layout(int entry) {
    return ScreenLayoutTable[Is800x600() ? 1 : 0][entry];
}

// The message names no sender and no target, so it stands for a key press and is not addressed to
// a control.
void PostKey(WPARAM key) {
    TheMsgPool.Send(WM_KEYDOWN, nullptr, nullptr, static_cast<uint16_t>(key), 0);
}

} // namespace

// The window starts with an empty rectangle because its size is known only once the background
// picture is loaded.
MapToolbar::MapToolbar(const RECT*, uint16_t toolbarId, Control* parentControl)
    : SurfaceWindow(0, 0, 0, 0, toolbarId, parentControl) {
    back_ = LoadPicture("UIM20204.bmp");
    categoryPictures_ = LoadPicture("UIB201.bmp");
    autoHidePicture_ = LoadPicture("UIR201.bmp");
    turnPictures_ = LoadPicture("UIB202.bmp");
    gridPicture_ = LoadPicture("格線.bmp");
    int w = 0, h = 0;
    GetSurfaceSize(back_, &w, &h);
    // The right edge is the left edge plus w, so halving an odd width loses no pixel of the bar: w
    // 601 on a 1024 screen gives 212 to 813.
    const RECT place{ScreenWidth / 2 - w / 2, ScreenHeight - h, ScreenWidth / 2 - w / 2 + w, ScreenHeight};
    SetRect(&place);
    SetLocked(1);
    CreateSurface();
    if (surface) {
        DDCOLORKEY key{0, 0};
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    // Whole pixels: a height of 100 gives steps of 33. Sliding out and in use the same step, so
    // the bar returns to exactly where it was.
    stepSize = h / kSteps;

    group = new RadioGroup(this);
    int cw = 0, ch = 0;
    GetSurfaceSize(categoryPictures_, &cw, &ch);
    const int32_t column = cw / 6;
    for (int i = 0; i < 6; ++i) {
        const RECT source{i * column, 0, (i + 1) * column, ch};
        categories[i] = new BitmapRadioButton(Layout(41) + i * column, Layout(42), categoryPictures_, &source,
                                              kCategoryOrder[i], group, this);
        categories[i]->SetCaptionId(kCategoryTips[i]);
    }
    int aw = 0, ah = 0;
    GetSurfaceSize(autoHidePicture_, &aw, &ah);
    // One and a half box widths from the right edge leaves half a width free beside the box.
    autoHideBox = new BitmapCheckBox(w - aw * 3 / 2, 4, autoHidePicture_, nullptr, kAutoHideId, this);
    autoHideBox->SetCaptionId(48);
    gridBox = new BitmapCheckBox(Layout(45), Layout(46), gridPicture_, nullptr, kGridId, this);
    gridBox->SetCaptionId(51);
    int gw = 0, gh = 0, tw = 0, th = 0;
    GetSurfaceSize(gridPicture_, &gw, &gh);
    GetSurfaceSize(turnPictures_, &tw, &th);
    // The left half of the picture serves the rotate button, the right half the zoom button. The
    // zoom source ends at tw / 2 * 2, which keeps both halves equally wide when tw is odd.
    const RECT rotateSource{0, 0, tw / 2, th};
    const RECT zoomSource{tw / 2, 0, tw / 2 * 2, th};
    rotateButton = new TwoWayButton(Layout(45) + gw, Layout(46), turnPictures_, &rotateSource,
                                    BitmapButton::kStacked, kRotateId, this);
    rotateButton->SetCaptionId(50);
    zoomButton = new TwoWayButton(Layout(45) + gw + tw / 2, Layout(46), turnPictures_, &zoomSource,
                                  BitmapButton::kStacked, kZoomId, this);
    zoomButton->SetCaptionId(49);
    autoHideBox->SetChecked(1);
    Draw();
}

// Buttons are deleted before their group and before the pictures they were built from.
MapToolbar::~MapToolbar() {
    for (BitmapRadioButton*& b : categories)
        SafeDelete(b);
    SafeDelete(autoHideBox);
    SafeDelete(gridBox);
    SafeDelete(rotateButton);
    SafeDelete(zoomButton);
    SafeDelete(group);
    SafeRelease(back_);
    SafeRelease(categoryPictures_);
    SafeRelease(autoHidePicture_);
    SafeRelease(turnPictures_);
    SafeRelease(gridPicture_);
    SafeRelease(surface);
    // The global is cleared just when it points here, so another toolbar already stored in it
    // stays.
    if (GameMapToolbar == this)
        GameMapToolbar = nullptr;
}

// Reversing in mid-slide retraces the steps already made: sliding out with 1 step left has made 2,
// so 3 - 1 = 2 steps lead back. From the hidden state 0 left becomes 3. The check on the state
// keeps a repeated call from flipping the count again.
void MapToolbar::Show() {
    if (slide != kHidden && slide != kSlidingOut)
        return;
    slide = kSlidingIn;
    SurfaceWindow::Show();
    stepsLeft = kSteps - stepsLeft;
}

// The window stays visible during the slide; Refresh hides it when the steps are used up.
void MapToolbar::Hide() {
    if (slide != kShown && slide != kSlidingIn)
        return;
    slide = kSlidingOut;
    stepsLeft = kSteps - stepsLeft;
}

void MapToolbar::Draw() {
    if (surface && back_)
        surface->BltFast(0, 0, back_, nullptr, DDBLTFAST_WAIT);
    childList.RedrawAll();
}

// Three refreshes move the bar and the next one settles the state, so a full slide takes four
// calls.
void MapToolbar::Refresh() {
    if (slide == kSlidingIn) {
        if (stepsLeft > 0) {
            Offset(0, -stepSize);
            --stepsLeft;
        } else {
            slide = kShown;
        }
    } else if (slide == kSlidingOut) {
        if (stepsLeft > 0) {
            Offset(0, stepSize);
            --stepsLeft;
        } else {
            slide = kHidden;
            SurfaceWindow::Hide();
            return; // nothing of it stays on the screen
        }
    }
    Blit();
}

void MapToolbar::SendCategory() {
    Draw();
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, static_cast<LPARAM>(selected));
}

// Both map flags run opposite to the box: checked gives ZoneMarkFlag and UnitNameFlag 0 and
// MapToolbarState 1.
void MapToolbar::ApplyGridBox() {
    const int32_t on = gridBox && gridBox->GetChecked() == 1 ? 1 : 0;
    // The grid outlines are the map's zone marks.
    ZoneMarkFlag = on ? 0 : 1;
    TheMapView.UnitNameFlag = on ? 0 : 1;
    MapToolbarState = static_cast<uint32_t>(on);
}

// Applies the flags itself but does not redraw the map, as the kGridId case of OnCommand does.
void MapToolbar::SetGridBox(int32_t state) {
    if (!gridBox)
        return;
    gridBox->SetChecked(state ? 1 : 0);
    ApplyGridBox();
}

int32_t MapToolbar::AutoHide() const {
    return autoHideBox ? autoHideBox->GetChecked() : 0;
}

int32_t MapToolbar::GridBox() const {
    return gridBox ? gridBox->GetChecked() : 0;
}

int MapToolbar::OnCommand(WORD control, LPARAM value) {
    switch (control) {
    // A click needs no action; the state is read from the box through AutoHide.
    case kAutoHideId:
        break;
    // Left click sends Home and right click Page Up; the zoom button sends End and Page Down in
    // the same way.
    case kRotateId:
        if (value == CaptionButton::kClickCode)
            PostKey(VK_HOME);
        else if (value == TwoWayButton::kRightClickCode)
            PostKey(VK_PRIOR);
        break;
    case kZoomId:
        if (value == CaptionButton::kClickCode)
            PostKey(VK_END);
        else if (value == TwoWayButton::kRightClickCode)
            PostKey(VK_NEXT);
        break;
    case kGridId:
        ApplyGridBox();
        TheMapView.Redraw(0, 0, nullptr, 1);
        break;
    default:
        // The category ids are 1 to 6, and a low word of 1 means the button became checked, so the
        // button losing the choice sends no category. The selection is taken from the group, with
        // 0 if there is none.
        if (control >= 1 && control <= 6 && LOWORD(value) == 1) {
            selected = group ? group->GetSelected() : 0;
            SendCategory();
        }
        break;
    }
    return 1;
}
