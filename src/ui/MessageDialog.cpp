/*
 * Shows a modal box of up to five given lines, with an optional icon drawn in code. Bits 4 to 7 of
 * the type choose the icon, the low four the buttons. The constructor makes the icon first and
 * then draws the box, creating the buttons on the way; the inherited form handles the keys and the
 * answer. The icon surface is two cells high, the outline shape above and the coloured picture
 * below, and both are laid on the same spot.
 */
#include "ui/MessageDialog.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/TextOut.h"
#include "ui/controls/TextButton.h"

#include <cmath>
#include <cstring>

namespace {

// Ordered by result, not by the kinds of the button sets: result 6 takes entry 5, "YES".
const char* const Captions[7] = {"OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};

uint8_t Nearest(COLORREF colour) {
    PALETTEENTRY entries[256];
    // Without a readable palette, index 255 serves for whatever colour was asked.
    if (ScreenPalette == nullptr || FAILED(ScreenPalette->GetEntries(0, 0, 256, entries)))
        return 255;
    // Index 0 is the transparent colour of the icon surface: never pick it.
    return 1 + host::NearestPaletteIndex(entries + 1, colour, 255);
}

bool InCircle(int x, int y, double cx, double cy, double r) {
    // Measured from pixel centres, so the shape is symmetric in its cell: columns 2 and 37 both
    // lie 17.5 from the centre at 20.
    double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

// The warning sign: a triangle with its point up, inside the 40 x 40 cell.
bool InTriangle(int x, int y, double grow) {
    double px = x + 0.5, py = y + 0.5;
    double top = 3 - grow, bottom = 37 + grow;
    if (py < top || py > bottom)
        return false;
    // The half width grows evenly from 0 at the point to 18 + grow at the base. With grow 0, row
    // 20 gives 17.5 / 34 * 18, about 9.3, which covers columns 11 to 28.
    double half = (py - top) / (bottom - top) * (18 + grow);
    return std::fabs(px - 20) <= half;
}

// A glyph mark ("?", "!" or "i") centred in the picture half.
void DrawMark(LPDIRECTDRAWSURFACE surface, const char* mark, COLORREF colour) {
    HDC dc = nullptr;
    // The surface must be unlocked here, since GetDC fails on a locked one.
    if (FAILED(surface->GetDC(&dc)))
        return;
    HFONT big = CreateFontA(-28, 0, 0, 0, 700, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0, "Times New Roman");
    SelectObject(dc, big);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, mark, 1, &extent);
    // The 40 added skips the outline half. A mark 32 high starts at 40 + 4 + 1 = 45.
    TextOutA(dc, 20, 40 + (40 - extent.cy) / 2 + 1, mark, 1);
    // A font can't be deleted while selected into a context, so UiFont takes its place first.
    SelectObject(dc, UiFont);
    surface->ReleaseDC(dc);
    DeleteObject(big);
}

} // namespace

// Returns 1 once the shapes are drawn, and 0 for a null surface, bits outside 0x10 to 0x40 or a
// failed lock. The surface needs at least 40 x 80 pixels, with index 0 already filled in where it
// should stay transparent.
int DrawSystemIcon(LPDIRECTDRAWSURFACE surface, uint32_t iconBits) {
    if (surface == nullptr || iconBits < 0x10 || iconBits > 0x40)
        return 0;
    SurfaceBits bits;
    if (LockSurfaceBits(surface, &bits) == nullptr)
        return 0;
    uint8_t outline = Nearest(RGB(24, 24, 24));
    uint8_t white = Nearest(RGB(255, 255, 255));
    uint8_t fill = iconBits == 0x10   ? Nearest(RGB(204, 32, 32))
                   : iconBits == 0x30 ? Nearest(RGB(240, 200, 40))
                                      : Nearest(RGB(40, 90, 200));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = iconBits == 0x30 ? InTriangle(x, y, 0) : InCircle(x, y, 20, 20, 17);
            bool edge = iconBits == 0x30 ? InTriangle(x, y, 1.5) : InCircle(x, y, 20, 20, 18.5);
            // The outline is a solid, slightly larger shape. The picture laid over it hides the
            // middle and leaves a dark rim: on a circle's middle row, column 2 is outline alone
            // and column 3 is filled.
            if (edge)
                PutPixel(&bits, x, y, outline);
            if (inside)
                PutPixel(&bits, x, 40 + y, fill);
        }
    if (iconBits == 0x10) {
        // The stop sign's white cross, three pixels thick.
        for (int i = 11; i <= 28; ++i)
            for (int t = -1; t <= 1; ++t) {
                // The two diagonals mirror each other about the cell's middle: i = 11 marks
                // columns 10 to 12 in rows 51 and 68.
                PutPixel(&bits, i + t, 40 + i, white);
                PutPixel(&bits, i + t, 40 + 39 - i, white);
            }
    }
    // The marks are written through GDI, so the lock has to end before DrawMark asks for a
    // context.
    surface->Unlock(nullptr);
    if (iconBits == 0x20)
        DrawMark(surface, "?", RGB(255, 255, 255));
    else if (iconBits == 0x30)
        DrawMark(surface, "!", RGB(24, 24, 24));
    else if (iconBits == 0x40)
        DrawMark(surface, "i", RGB(255, 255, 255));
    return 1;
}

MessageDialog::MessageDialog(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t boxType,
                             int32_t, const char* text1, const char* text2, const char* text3,
                             const char* text4, const char* text5, int32_t, int32_t)
    : MessageBoxForm(left, top, right, bottom, boxType), lines{text1, text2, text3, text4, text5} {
    // The icon has to exist before Draw, which would otherwise leave its place empty.
    if (type & 0xF0)
        CreateIcon();
    Draw();
}

MessageDialog::~MessageDialog() {
    if (icon != nullptr)
        icon->Release();
}

void MessageDialog::CreateIcon() {
    icon = CreateOffscreenSurface(kIconSize, 2 * kIconSize, 0, DDSCAPS_SYSTEMMEMORY);
    if (icon == nullptr)
        return;
    // Index 0 is the transparent colour, so pixels the shapes don't touch let the panel show
    // through.
    FillSurface(icon, nullptr, 0);
    if (!DrawSystemIcon(icon, type & 0xF0)) {
        icon->Release();
        icon = nullptr;
        return;
    }
    // Set only after success; DrawIcon checks it along with the pointer.
    iconSize = kIconSize;
}

// Counts the lines before drawing, to centre the block above the buttons. Null lines take no
// space: three lines of 16 in a box 200 high start at (200 - 20 - 25 - 48) / 2 = 53.
void MessageDialog::DrawText() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    HDC dc = nullptr;
    if (surface == nullptr || FAILED(surface->GetDC(&dc)))
        return;
    // A font set on the box itself wins over the shared one.
    SelectObject(dc, font != nullptr ? font : UiFont);
    SetBkMode(dc, TRANSPARENT);
    // Light text on the navy panel.
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    int32_t lineHeight = GetLineHeight(dc, 0);
    textHeight = 0;
    for (const char* line : lines)
        textHeight += line != nullptr ? lineHeight : 0;
    textX = Width() / 2;
    textY = (Height() - 20 - kButtonHeight - textHeight) / 2;
    int32_t y = textY;
    for (const char* line : lines) {
        if (line == nullptr)
            continue;
        TextOutA(dc, textX, y, line, static_cast<int>(std::strlen(line)));
        y += lineHeight;
    }
    surface->ReleaseDC(dc);
}

void MessageDialog::DrawIcon() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr || icon == nullptr || iconSize != kIconSize)
        return;
    // Centred in the same band above the buttons as the text: 57 in a box 200 high.
    int32_t y = (Height() - 20 - kButtonHeight - kIconSize) / 2;
    RECT mask{0, 0, kIconSize, kIconSize};
    RECT picture{0, kIconSize, kIconSize, 2 * kIconSize};
    // The outline goes first, as the picture must cover its middle.
    surface->BltFast(20, y, icon, &mask, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    surface->BltFast(20, y, icon, &picture, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void MessageDialog::CreateButtons() {
    // Buttons are made once; later draws reuse them.
    if (buttons[0] != nullptr || buttonHeight == 0)
        return;
    uint16_t results[kMaxButtons];
    int count = ButtonResults(ButtonSet(), results);
    int32_t top = Height() - 10 - kButtonHeight;
    for (int i = 0; i < count; ++i) {
        int32_t x = ButtonLeft(Width(), count, i);
        // The result serves as the button's id too, which is how OnCommand receives the answer.
        buttons[i] = new TextButton(x, top, x + kButtonWidth, top + kButtonHeight, Captions[results[i] - 1],
                                    results[i], this);
    }
}

void MessageDialog::DrawFrame(LPDIRECTDRAWSURFACE surface) {
    // The gold double frame of the house style: a dark outer line, the gold, a light inner line.
    const int32_t w = Width(), h = Height();
    const int32_t colours[3] = {UiColorTable[13], UiColorTable[14], UiColorTable[5]};
    // Each pass lies one pixel further in. Right and bottom limits are exclusive: in a width of
    // 100, pass 1 fills columns 1 to 98.
    for (int i = 0; i < 3; ++i) {
        FillSurfaceRect(surface, i, i, w - i, i + 1, colours[i]);
        FillSurfaceRect(surface, i, h - 1 - i, w - i, h - i, colours[i]);
        FillSurfaceRect(surface, i, i, i + 1, h - i, colours[i]);
        FillSurfaceRect(surface, w - 1 - i, i, w - i, h - i, colours[i]);
    }
}

void MessageDialog::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    // The fill wipes the whole surface, so frame, text, icon and buttons must follow it each time.
    FillSurface(surface, nullptr, UiColorTable[7]);
    DrawFrame(surface);
    DrawText();
    DrawIcon();
    CreateButtons();
    for (CaptionButton* button : buttons)
        if (button != nullptr)
            button->Draw();
}

// Blocks until the box is answered and returns the result, or the shortcut's key code if that key
// closed it. A shortcutKey of 0 means none.
uint16_t MessageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type, int32_t spare,
                    const char* text1, const char* text2, const char* text3, const char* text4,
                    const char* text5, uint16_t shortcutKey) {
    auto* box = new MessageDialog(left, top, right, bottom, type, spare, text1, text2, text3, text4, text5);
    if (shortcutKey != 0)
        box->shortcutKey = shortcutKey;
    box->Run();
    // Deleting the box ends the life of its result, so it is read first.
    uint16_t result = box->result;
    delete box;
    return result;
}
