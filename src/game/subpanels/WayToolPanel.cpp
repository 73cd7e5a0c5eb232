/*
 * Lays out two independent radio groups, one for the way type and one for the height, and reports
 * each newly checked button to the owner. The enable word, fixed at construction, decides which
 * buttons can be used and which cells Draw paints grey. WayCell gives the geometry to both the
 * buttons and the painting, so the two stay aligned.
 */
#include "game/subpanels/WayToolPanel.h"

#include "game/subpanels/FrameRadioButton.h"
#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "ui/controls/RadioButton.h"

namespace {

constexpr UINT kWayTips[WayToolPanel::kWays] = {75, 76, 77, 78, 79};
constexpr UINT kHeightTips[WayToolPanel::kHeights] = {53, 54, 55, 56};

} // namespace

WayToolPanel::WayToolPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t enable,
                           uint16_t id, Control* owner)
    : SubPanel(l, t, r, b, id, owner), enableWord(enable) {
    if (InterfaceIFC) {
        DDSURFACEDESC desc{};
        picture =
            InterfaceIFC->LoadSurface("UIR203.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        if (picture) {
            DDCOLORKEY key{0, 0};
            picture->SetColorKey(DDCKEY_SRCBLT, &key);
        }
    }
    GetSurfaceSize(picture, &pictureW, &pictureH);
    wayGroup = new RadioGroup(this);
    heightGroup = new RadioGroup(this);
    const int32_t W = Width(), H = Height();
    // The default 0x041F offers 4 heights, and its low byte 0x1F has the bits of all five way
    // types set.
    const int heightsOffered = enableWord >> 8;
    for (int j = 0; j < kHeights; ++j) {
        // Height 0 is at the bottom: with a picture 80 pixels high, button 0 stands at y 60 and
        // button 3 at y 0.
        heights[j] = new BitmapRadioButton(W - pictureW, (3 - j) * (pictureH / 4), picture, nullptr,
                                           static_cast<uint16_t>(kFirstHeightId + j), heightGroup, this);
        heights[j]->SetCaptionId(kHeightTips[j]);
        if (j >= heightsOffered)
            heights[j]->SetEnabled(0);
    }
    // The width left of the height column makes three columns of two rows; the five way types
    // leave the sixth cell empty.
    cellW = (W - pictureW) / 3;
    cellH = H / 2;
    for (int i = 0; i < kWays; ++i) {
        const RECT cell = WayCell(i);
        ways[i] =
            new FrameRadioButton(&cell, 28, 237, static_cast<uint16_t>(kFirstWayId + i), wayGroup, this);
        ways[i]->SetCaptionId(kWayTips[i]);
        if (!(enableWord & (1u << i)))
            ways[i]->SetEnabled(0);
    }
    // Done after the enabling, because a start choice that is out of range or disabled falls back
    // to the first button of its group.
    const uint32_t way = start & 0xFF, height = (start >> 8) & 0xFF;
    ways[way < kWays && ways[way]->enabled ? way : 0]->SetChecked(1);
    heights[height < kHeights && heights[height]->enabled ? height : 0]->SetChecked(1);
}

// Buttons go before the groups they were created with, and the picture the height buttons use goes
// last.
WayToolPanel::~WayToolPanel() {
    for (FrameRadioButton*& b : ways)
        SafeDelete(b);
    for (BitmapRadioButton*& b : heights)
        SafeDelete(b);
    SafeDelete(wayGroup);
    SafeDelete(heightGroup);
    SafeRelease(picture);
}

// Cells are numbered down each column: button 3 is in the second column, lower row, at x cellW and
// y cellH.
RECT WayToolPanel::WayCell(int i) const {
    const int32_t x = (i / 2) * cellW, y = (i % 2) * cellH;
    return RECT{x, y, x + cellW, y + cellH};
}

void WayToolPanel::Draw() {
    if (!InterfaceIFC)
        return;
    LPDIRECTDRAWSURFACE target = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    InterfaceIFC->LoadToSurface("uisp21.bmp", target, x, y, nullptr);
    // With all five bits set no cell needs greying, so the second picture is not loaded.
    if ((enableWord & 0x1F) == 0x1F || !target)
        return;
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE grey =
        InterfaceIFC->LoadSurface("uisp21m.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (!grey)
        return;
    for (int i = 0; i < kWays; ++i) {
        if (enableWord & (1u << i))
            continue;
        RECT cell = WayCell(i);
        // The same rectangle is the source, so the grey picture must have its cells where the
        // normal one has them.
        target->BltFast(x + cell.left, y + cell.top, grey, &cell, DDBLTFAST_WAIT);
    }
    SafeRelease(grey);
}

// Notices of a button being unchecked are dropped, so switching buttons reports just the new one.
// Id 4098 is sent as 0x10002; the high word lets the owner tell ways from heights.
int WayToolPanel::OnCommand(WORD buttonId, LPARAM value) {
    if (!BecameChecked(value))
        return 1;
    if (buttonId >= kFirstWayId && buttonId < kFirstWayId + kWays)
        SendChoice(0x10000 | (buttonId - kFirstWayId));
    else if (buttonId >= kFirstHeightId && buttonId < kFirstHeightId + kHeights)
        SendChoice(0x20000 | (buttonId - kFirstHeightId));
    return 1;
}
