/*
 * Builds the panel's controls from two constant tables and turns their command codes into codes
 * for the editor. A control's message arrives in OnCommand under the control's id, is filtered by
 * id and notification code, and leaves through Report, which sends it to the parent under the
 * panel's own id. ShowCell runs apart from this path and changes the readout's text. The surface
 * must exist before Draw, which paints the background first and the children over it.
 */
#include "editors/route/RouteToolPanel.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"

#include <climits>
#include <cstdio>

namespace {

struct ButtonSpec {
    int32_t left, top, right, bottom;
    const char* text;
    uint16_t id;
};

// A button's id is also the code reported for it, so a new button needs an id that the range test
// in OnCommand lets through.
constexpr ButtonSpec kButtonSpecs[RouteToolPanel::kButtons] = {
    {99, 2, 119, 22, "×", 9999},          {10, 30, 110, 55, "NEW", 30007},
    {10, 65, 110, 90, "LOAD", 30001},     {10, 100, 110, 125, "SAVE", 30002},
    {10, 126, 110, 151, "C.SAVE", 30008}, {10, 161, 110, 186, "CHANGE", 30003},
    {10, 195, 35, 220, "┼", 30004},       {40, 195, 65, 220, "─", 30005},
    {80, 195, 105, 220, "R", 30006},
};

struct BoxSpec {
    int32_t top;
    const char* text;
    uint16_t id; // the "on" code; "off" is the next one
};

constexpr BoxSpec kBoxSpecs[RouteToolPanel::kBoxes] = {
    {320, "Cross Cursor", 30021},
    {345, "Zoom Lock", 30031},
    {370, "Run Test", 30041},
};

constexpr uint16_t kModeListId = 30010;
constexpr int32_t kFillIndex = 16;

// The palette entry nearest a colour, as GDI picks it on an 8-bit surface.
int NearestIndex(COLORREF colour) {
    // Squared distance over red, green and blue; the strict comparison keeps the lowest index when
    // several entries are equally near.
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = PaletteIndexToRGB(i);
        const long dr = static_cast<long>(GetRValue(c)) - GetRValue(colour);
        const long dg = static_cast<long>(GetGValue(c)) - GetGValue(colour);
        const long db = static_cast<long>(GetBValue(c)) - GetBValue(colour);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

RouteToolPanel::RouteToolPanel(int32_t x, int32_t y, uint16_t id, Control* parent)
    : SurfaceWindow(x, y, x + kWidth, y + kHeight, id, parent) {
    // Draw returns at once without a surface, so the surface is created first. The children built
    // below are drawn by the loop at the end.
    CreateSurface();
    Draw();
    for (int i = 0; i < kButtons; ++i) {
        const ButtonSpec& b = kButtonSpecs[i];
        buttons[i] = new TextButton(b.left, b.top, b.right, b.bottom, b.text, b.id, this);
    }
    modeList = new TextListBox(10, 230, 110, 310, 16, kModeListId, this);
    for (const char* row : {"無", "原點", "建築", "路線"})
        modeList->AddString(row, 0);
    for (int i = 0; i < kBoxes; ++i) {
        const RECT r{10, kBoxSpecs[i].top, 110, kBoxSpecs[i].top + 20};
        boxes[i] = new TextCheckBox(&r, kBoxSpecs[i].text, kBoxSpecs[i].id, this, 0);
        // "Cross Cursor" beside its box is wider than the panel in the large font.
        if (SmallFont)
            boxes[i]->SetFont(SmallFont);
    }
    // Id 0 matches no branch of OnCommand, so the readout reports nothing.
    cellReadout = new TextButton(10, 400, 110, 425, "", 0, this);
    // Takes no press; drawn enabled so that the cell stays readable.
    cellReadout->busy = 1;
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

RouteToolPanel::~RouteToolPanel() {
    for (TextButton*& b : buttons)
        SafeDelete(b);
    SafeDelete(modeList);
    for (TextCheckBox*& b : boxes)
        SafeDelete(b);
    SafeDelete(cellReadout);
    SafeRelease(surface);
}

void RouteToolPanel::Draw() {
    if (surface == nullptr)
        return;
    FillSurface(surface, nullptr, kFillIndex);
    const int light = NearestIndex(RGB(192, 192, 192)), dark = NearestIndex(RGB(64, 64, 64));
    const int32_t w = Width(), h = Height();
    // A two-pixel raised edge. The dark sides are filled after the light ones and therefore own
    // the top-right and bottom-left corners.
    FillSurfaceRect(surface, 0, 0, w, 2, light);
    FillSurfaceRect(surface, 0, 0, 2, h, light);
    FillSurfaceRect(surface, w - 2, 0, w, h, dark);
    FillSurfaceRect(surface, 0, h - 2, w, h, dark);
    childList.RedrawAll();
}

void RouteToolPanel::Report(LPARAM code) {
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, code);
}

int RouteToolPanel::OnCommand(WORD child, LPARAM code) {
    if (child == kModeListId) {
        // Rows 0 to 3 become 30011 to 30014, so row 2 reports 30013; a selection outside the four
        // rows is dropped.
        if (code == ListBox::kSelectCode && modeList->selectedRow >= 0 && modeList->selectedRow < 4)
            Report(30011 + modeList->selectedRow);
        return 1;
    }
    for (int i = 0; i < kBoxes; ++i)
        if (child == kBoxSpecs[i].id) {
            // The notification sits above the low 16 bits of the code. Zoom Lock reports 30031
            // when checked and 30032 when cleared.
            if ((code >> 16) == CheckBox::kChangedCode)
                Report(boxes[i]->GetChecked() ? kBoxSpecs[i].id : kBoxSpecs[i].id + 1);
            return 1;
        }
    if (code == TextButton::kClickCode && (child == 9999 || (child >= 30001 && child <= 30008)))
        Report(child);
    return 1;
}

void RouteToolPanel::ShowCell(int32_t x, int32_t y) {
    if (cellReadout == nullptr || (x == shownX_ && y == shownY_))
        return;
    // The last cell starts at INT32_MIN in both axes, so the first real cell differs and gets
    // drawn.
    shownX_ = x;
    shownY_ = y;
    // Two 11-character numbers, the brackets, the comma and the terminator need 26 bytes at most.
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", static_cast<int>(x), static_cast<int>(y));
    cellReadout->SetText(text, 1);
}
