/*
 * Keeps a two-state control and draws it either from GDI masks and lines or from one row of a
 * picture strip. Releasing the left button inside an enabled control leads to SetChecked(-1),
 * which flips the state, redraws through the derived class's Draw, and then notifies the parent.
 * The look objects hold only drawing resources and read state, text, font and colours from the
 * CheckBox passed to them, so a derived constructor fills in its look before SetText draws with
 * it.
 */
#include "ui/controls/CheckBox.h"

#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "platform/text/StringResources.h"
#include "ui/UiSoundTable.h"
#include "ui/controls/EditBox.h"

#include <cstring>
#include <iterator>

CheckBox::CheckBox(const RECT* rect, uint16_t boxId, Control* parentControl)
    : Control(rect, boxId, parentControl) {
    SetText("", 1);
}

void CheckBox::Notify(LPARAM code) {
    if (parent != this)
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, code);
}

// A negative state toggles and a positive one counts as 1, so only 0 or 1 is stored, which
// BitmapCheckLook uses as a picture number. Setting the current state again neither redraws nor
// notifies.
void CheckBox::SetChecked(int32_t state) {
    if (state < 0)
        state = checked ? 0 : 1;
    else if (state > 0)
        state = 1;
    if (state == checked)
        return;
    checked = state;
    Draw();
    // The code goes in the high word and the new state in the low word; checking the box sends
    // 10003 * 65536 + 1 = 655556609.
    Notify((kChangedCode << 16) | state);
}

void CheckBox::SetEnabled(int32_t flag) {
    if (flag == enabled)
        return;
    enabled = flag;
    Draw();
    // Only disabling is reported, and its code is sent unshifted, unlike the change notice.
    if (!enabled)
        Notify(kDisabledCode);
}

void CheckBox::SetTextId(UINT number, int show) {
    char* loaded = LoadStringBuf(number, 1);
    // One byte is kept for the terminator: after 62 single bytes a two-byte character would need
    // 64 of the 63 allowed, so n stays 62. A null load result gives an empty text.
    int32_t n = loaded != nullptr ? EditBox::FitLength(loaded, kTextSize - 1) : 0;
    if (n > 0)
        std::memcpy(text, loaded, n);
    text[n] = 0;
    if (show == 1)
        Show();
}

void CheckBox::SetText(const char* s, int draw) {
    if (s == nullptr)
        return;
    int32_t n = EditBox::FitLength(s, kTextSize - 1);
    std::memmove(text, s, n);
    text[n] = 0;
    if (draw == 1)
        Draw();
}

int CheckBox::OnMouseMove(int, int, WPARAM) {
    return enabled ? 1 : 0;
}

int CheckBox::OnLButtonDown(int, int, WPARAM) {
    CheckSoundTable.Play(0);
    return 1;
}

int CheckBox::OnLButtonUp(int x, int y, WPARAM) {
    if (enabled && HitTest(x, y))
        SetChecked(-1);
    return 1;
}

// ---------------------------------------------------------------------------------------------

TextCheckLook::TextCheckLook() {
    lightPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    darkPen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
}

TextCheckLook::~TextCheckLook() {
    DeleteObject(lightPen);
    DeleteObject(darkPen);
}

namespace {

// Hand-set marks of the 11 x 11 box (the 10-pixel square and its bevel). A radio button is round:
// 'R' its ring, lit from the upper left like the square's bevel, '.' its face, 'o' the dot of the
// chosen one. A check box keeps the square and takes the tick.
constexpr int kMarkSize = 11;
constexpr const char* kRadioRing[kMarkSize] = {"   RRRRR   ", " RR.....RR ", " R.......R ", "R.........R",
                                               "R.........R", "R.........R", "R.........R", "R.........R",
                                               " R.......R ", " RR.....RR ", "   RRRRR   "};
// Rows may be shorter than kMarkSize, even empty, since FillMask stops at a row's terminator; the
// number of rows must stay 11.
constexpr const char* kRadioDot[kMarkSize] = {"",         "",        "", "    ooo", "   ooooo", "   ooooo",
                                              "   ooooo", "    ooo", "", "",        ""};
constexpr const char* kTick[kMarkSize] = {
    "", "", "        oo", "       ooo", " o    ooo", " oo  ooo", " ooooo", "  ooo", "   o", "", ""};

enum class Half { All, UpperLeft, LowerRight };

// Fills the pixels of a mask whose character is c (of a ring, only its upper-left or lower-right
// half), a row's run at a time.
void FillMask(HDC dc, int x, int y, const char* const* rows, char c, HBRUSH brush, Half half = Half::All) {
    // The halves split where column plus row reaches 10, that diagonal belonging to the lower
    // right. In ring row 1, column 8 gives 9 and is upper left, while column 9 gives 10 and is
    // lower right.
    const auto take = [&](int k, int r) {
        return rows[r][k] == c && (half == Half::All || (k + r < kMarkSize - 1) == (half == Half::UpperLeft));
    };
    for (int r = 0; r < kMarkSize; ++r)
        for (int k = 0; rows[r][k] != 0;) {
            if (!take(k, r)) {
                ++k;
                continue;
            }
            int end = k;
            while (rows[r][end] != 0 && take(end, r))
                ++end;
            // end is one past the last matching pixel, as FillRect leaves out the right and bottom
            // edges: dot row 3 matches columns 4 to 6 and fills from x + 4 up to x + 7.
            RECT run{x + k, y + r, x + end, y + r + 1};
            FillRect(dc, &run, brush);
            k = end;
        }
}

} // namespace

void TextCheckLook::Draw(CheckBox* box, int radio) {
    LPDIRECTDRAWSURFACE surface = box->GetSurface();
    if (surface == nullptr)
        return;
    int32_t x = 0, y = 0;
    box->GetOrigin(&x, &y);
    int32_t w = box->Width(), h = box->Height();
    RECT r{x, y, x + w, y + h};
    // The background is painted before the hidden test, so a hidden control is erased; with style
    // 1 whatever lies beneath stays.
    if (style != 1)
        FillSurfaceRect(surface, r.left, r.top, r.right, r.bottom, static_cast<int>(box->backColor));
    if (box->hidden)
        return;
    // At a height of 20 the box starts 5 below the top and ends 5 above the bottom, 10 pixels each
    // way.
    RECT b{r.left + 2, r.top + (h - 10) / 2, r.left + 12, r.bottom - (h - 10) / 2};
    // A check box is a light square that takes a dark tick. A radio button is a round dark well that
    // takes a light dot: a light box with a dark dot reads as a hole, the choice it stands for as not
    // taken. A disabled one keeps no light face (a lit square reads as ticked): its mark and its text
    // are greyed and its face is the dark of the panel.
    const bool on = box->enabled != 0;
    const int face = UiColorTable[radio || !on ? 0 : 15];
    const int mark = UiColorTable[on ? (radio ? 15 : 0) : 8];
    // GetDC keeps a DirectDraw surface locked until ReleaseDC, so the surface fills come before
    // it.
    if (!radio)
        FillSurfaceRect(surface, b.left, b.top, b.right, b.bottom, face);
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, box->font != nullptr ? box->font : UiFont);
    HBRUSH markBrush = CreateSolidBrush(PaletteIndexToRGB(mark));
    if (radio) {
        HBRUSH faceBrush = CreateSolidBrush(PaletteIndexToRGB(face));
        HBRUSH darkBrush = CreateSolidBrush(RGB(64, 64, 64));
        // When disabled, both halves of the ring get the same dark grey and the bevel vanishes.
        HBRUSH lightBrush = CreateSolidBrush(on ? RGB(192, 192, 192) : RGB(64, 64, 64));
        FillMask(dc, b.left, b.top, kRadioRing, '.', faceBrush);
        FillMask(dc, b.left, b.top, kRadioRing, 'R', darkBrush, Half::UpperLeft);
        FillMask(dc, b.left, b.top, kRadioRing, 'R', lightBrush, Half::LowerRight);
        if (box->checked)
            FillMask(dc, b.left, b.top, kRadioDot, 'o', markBrush);
        DeleteObject(faceBrush);
        DeleteObject(darkBrush);
        DeleteObject(lightBrush);
    } else {
        if (box->checked)
            FillMask(dc, b.left, b.top, kTick, 'o', markBrush);
        // The lines run along b.right and b.bottom, just outside the filled square, which makes
        // the box 11 x 11 like the masks. Each LineTo starts where the last one ended, so the
        // order of the strokes and the pen change matters.
        SelectObject(dc, darkPen);
        MoveToEx(dc, b.left, b.bottom, nullptr);
        LineTo(dc, b.left, b.top);
        LineTo(dc, b.right, b.top);
        SelectObject(dc, lightPen);
        LineTo(dc, b.right, b.bottom);
        LineTo(dc, b.left, b.bottom);
    }
    DeleteObject(markBrush);
    SetBkMode(dc, style == 1 ? TRANSPARENT : OPAQUE);
    const int text = box->enabled ? static_cast<int>(box->foreColor) : UiColorTable[8];
    SetTextColours(dc, PaletteIndexToRGB(text), PaletteIndexToRGB(static_cast<int>(box->backColor)),
                   TA_LEFT | TA_TOP);
    SIZE extent{0, 0};
    int length = static_cast<int>(std::strlen(box->text));
    GetTextExtentPoint32A(dc, box->text, length, &extent);
    TextOutA(dc, b.right + 2, (b.top + b.bottom - extent.cy) / 2, box->text, length);
    surface->ReleaseDC(dc);
}

RECT BitmapCheckRect(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source) {
    RECT s{0, 0, 0, 0};
    if (source != nullptr)
        s = *source;
    else if (surface != nullptr)
        GetSurfaceRect(surface, &s);
    // A 20 x 80 strip at (5, 7) gives (5, 7, 25, 27). With neither source nor surface the
    // rectangle is empty.
    return RECT{x, y, x + (s.right - s.left), y + (s.bottom - s.top) / 4};
}

void BitmapCheckLook::Draw(CheckBox* box, int withText) {
    if (box->hidden || surface == nullptr)
        return;
    LPDIRECTDRAWSURFACE target = box->GetSurface();
    if (target == nullptr)
        return;
    int32_t x = 0, y = 0;
    box->GetOrigin(&x, &y);
    // Being disabled hides whether the box is checked. The row height is the control's own height:
    // at 20, picture 2 is read from 40 to 60 below source.top.
    int32_t picture = box->enabled ? box->checked : 2;
    int32_t h = box->Height();
    RECT from{source.left, source.top + picture * h, source.right, source.top + (picture + 1) * h};
    target->BltFast(x, y, surface, &from, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    if (!withText || box->text[0] == 0)
        return;
    HDC dc = nullptr;
    if (FAILED(target->GetDC(&dc)))
        return;
    SelectObject(dc, box->font != nullptr ? box->font : UiFont);
    SetBkMode(dc, OPAQUE);
    SetTextColours(dc, PaletteIndexToRGB(static_cast<int>(box->foreColor)),
                   PaletteIndexToRGB(static_cast<int>(box->backColor)), TA_LEFT | TA_TOP);
    TextOutA(dc, x + 14, y + (h - 10) / 2, box->text, static_cast<int>(std::strlen(box->text)));
    target->ReleaseDC(dc);
}

TextCheckBox::TextCheckBox(const RECT* rect, const char* s, uint16_t boxId, Control* parentControl,
                           uint32_t styleWord)
    : CheckBox(rect, boxId, parentControl) {
    // Virtual calls in the base constructor stop at CheckBox, so its SetText could not reach this
    // class's Draw; the call here can, and needs the style set first. A null s becomes an empty
    // text because SetText returns on null without drawing.
    look.style = styleWord;
    SetText(s != nullptr ? s : "", 1);
}

BitmapCheckBox::BitmapCheckBox(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* source,
                               uint16_t boxId, Control* parentControl)
    : CheckBox(std::data({BitmapCheckRect(x, y, surface, source)}), boxId, parentControl) {
    look.surface = surface;
    RECT whole{0, 0, 0, 0};
    if (source == nullptr && surface != nullptr)
        GetSurfaceRect(surface, &whole);
    look.source = source != nullptr ? *source : whole;
    SetText("", 1);
}
