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

void CheckBox::SetChecked(int32_t state) {
    if (state < 0)
        state = checked ? 0 : 1;
    else if (state > 0)
        state = 1;
    if (state == checked)
        return;
    checked = state;
    Draw();
    Notify((kChangedCode << 16) | state);
}

void CheckBox::SetEnabled(int32_t flag) {
    if (flag == enabled)
        return;
    enabled = flag;
    Draw();
    if (!enabled)
        Notify(kDisabledCode);
}

void CheckBox::SetTextId(UINT number, int show) {
    char* loaded = LoadStringBuf(number, 1);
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

void TextCheckLook::Draw(CheckBox* box, int radio) {
    LPDIRECTDRAWSURFACE surface = box->GetSurface();
    if (surface == nullptr)
        return;
    int32_t x = 0, y = 0;
    box->GetOrigin(&x, &y);
    int32_t w = box->Width(), h = box->Height();
    RECT r{x, y, x + w, y + h};
    if (style != 1)
        FillSurfaceRect(surface, r.left, r.top, r.right, r.bottom, static_cast<int>(box->backColor));
    if (box->hidden)
        return;
    RECT b{r.left + 2, r.top + (h - 10) / 2, r.left + 12, r.bottom - (h - 10) / 2};
    // A check box is a light box that takes a dark cross. A radio button is a dark well that takes a
    // light dot: a light box with a dark dot reads as a hole, the choice it stands for as not taken.
    const int well = radio ? (box->enabled ? 0 : 8) : (box->enabled ? 15 : 8);
    FillSurfaceRect(surface, b.left, b.top, b.right, b.bottom, UiColorTable[well]);
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, box->font != nullptr ? box->font : UiFont);
    SelectObject(dc, darkPen);
    if (box->checked) {
        if (radio) {
            RECT dot{b.left + 3, b.top + 3, b.right - 2, b.bottom - 2};
            HBRUSH brush = CreateSolidBrush(PaletteIndexToRGB(UiColorTable[box->enabled ? 15 : 7]));
            FillRect(dc, &dot, brush);
            DeleteObject(brush);
        } else {
            MoveToEx(dc, b.left, b.bottom, nullptr);
            LineTo(dc, b.right, b.top);
            MoveToEx(dc, b.left, b.top, nullptr);
            LineTo(dc, b.right, b.bottom);
        }
    }
    MoveToEx(dc, b.left, b.bottom, nullptr);
    LineTo(dc, b.left, b.top);
    LineTo(dc, b.right, b.top);
    SelectObject(dc, lightPen);
    LineTo(dc, b.right, b.bottom);
    LineTo(dc, b.left, b.bottom);
    SetBkMode(dc, style == 1 ? TRANSPARENT : OPAQUE);
    SetTextColours(dc, PaletteIndexToRGB(static_cast<int>(box->foreColor)),
                   PaletteIndexToRGB(static_cast<int>(box->backColor)), TA_LEFT | TA_TOP);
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
