/*
 * Edits one line of mixed one-byte and two-byte text in a fixed buffer, with the caret kept as a
 * byte offset. The static helpers step over whole characters; the key and character handlers
 * change text and caret through them and then redraw. Clicks, Enter and Escape only ask the
 * current top window's child list to move the focus, while OnSetFocus and OnKillFocus record it
 * and the latter reports to the parent. The blink timer runs for the field's whole life but has an
 * effect only while it is focused.
 */
#include "ui/controls/EditBox.h"

#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "ui/TopWindow.h"

#include <cstring>

namespace {
inline bool IsLead(char c) {
    return static_cast<unsigned char>(c) > 160;
}
} // namespace

// Walks from the start, because a trail byte can also be above 160 and looking back would not tell
// it from a lead. For a two-byte character followed by A and p = 3, i jumps from 0 to 2, past p -
// 2 = 1, so the result is 2.
int32_t EditBox::PrevCharStart(const char* s, int32_t p) {
    if (p <= 0)
        return 0;
    int32_t i = 0;
    while (i < p - 2)
        i += IsLead(s[i]) ? 2 : 1;
    if (i == p - 2 && IsLead(s[p - 2]))
        return p - 2;
    return p - 1;
}

int32_t EditBox::NextCharEnd(const char* s, int32_t p) {
    int32_t length = static_cast<int32_t>(std::strlen(s));
    if (p >= length)
        return length;
    // A lone lead byte at the end would step past the terminator, so the result is capped at the
    // length.
    int32_t next = p + (IsLead(s[p]) ? 2 : 1);
    return next > length ? length : next;
}

int32_t EditBox::DeleteBefore(char* s, int32_t p) {
    int32_t q = PrevCharStart(s, p);
    // The + 1 moves the terminator along with the tail.
    std::memmove(s + q, s + p, std::strlen(s + p) + 1);
    return q;
}

int32_t EditBox::FitLength(const char* s, int32_t limit) {
    int32_t i = 0;
    while (s[i] != 0) {
        // A lead byte right before the terminator counts as one byte, so the scan cannot jump over
        // the end.
        int32_t step = (IsLead(s[i]) && s[i + 1] != 0) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

EditBox::EditBox(const RECT* rect, uint16_t id, const char* initial, Control* parent, int32_t length)
    : Control(rect, id, parent) {
    Init(initial, length);
}

EditBox::EditBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, const char* initial,
                 Control* parent, int32_t length)
    : Control(left, top, right, bottom, id, parent) {
    Init(initial, length);
}

void EditBox::Init(const char* initial, int32_t length) {
    lightPen = CreatePen(PS_SOLID, 2, RGB(0xC0, 0xC0, 0xC0));
    darkPen = CreatePen(PS_SOLID, 2, RGB(0x40, 0x40, 0x40));
    caretPen = CreatePen(PS_SOLID, 1, RGB(0x40, 0x40, 0x40));
    maxLength = length > 0 ? length : kDefaultLength;
    // OnChar inserts a byte before it enforces the limit, so the buffer needs room for maxLength +
    // 1 bytes and the terminator.
    text = new char[maxLength + 2]();
    if (initial != nullptr) {
        int32_t n = FitLength(initial, maxLength);
        std::memcpy(text, initial, n);
        text[n] = 0;
    }
    caret = static_cast<int32_t>(std::strlen(text));
    Show();
    blinkTimer = TheTimerManager.AddTimer(static_cast<float>(kBlinkMs), this, 0, 0);
}

EditBox::~EditBox() {
    // The focus pointer is cleared directly, so the child list is not left pointing at a destroyed
    // field.
    if (focused && CurrentTopWindow != nullptr && CurrentTopWindow->childList.focus == this)
        CurrentTopWindow->childList.focus = nullptr;
    if (blinkTimer != 0xFFFF)
        TheTimerManager.RemoveTimer(blinkTimer);
    delete[] text;
    DeleteObject(lightPen);
    DeleteObject(darkPen);
    DeleteObject(caretPen);
}

void EditBox::SetText(const char* s) {
    int32_t n = s != nullptr ? FitLength(s, maxLength) : 0;
    if (n > 0)
        std::memmove(text, s, n);
    text[n] = 0;
    caret = n;
    dropTrail_ = 0;
    Draw();
}

void EditBox::GiveFocusToParent() {
    if (CurrentTopWindow == nullptr)
        return;
    CurrentTopWindow->childList.SetFocus(ParentControl());
}

int EditBox::OnKeyDown(WPARAM wParam, LPARAM) {
    int32_t length = static_cast<int32_t>(std::strlen(text));
    switch (LOWORD(wParam)) {
    case VK_BACK:
        caret = DeleteBefore(text, caret);
        Draw();
        break;
    case VK_RETURN:
        GiveFocusToParent();
        break;
    case VK_ESCAPE:
        // The text is emptied before the focus leaves, so a parent that reads it on the done
        // notice finds an empty string.
        text[0] = 0;
        caret = 0;
        GiveFocusToParent();
        break;
    case VK_END:
        if (caret != length) {
            caret = length;
            caretShown = 1;
            Draw();
        }
        break;
    case VK_HOME:
        if (caret != 0) {
            caret = 0;
            caretShown = 1;
            Draw();
        }
        break;
    case VK_LEFT:
        if (caret > 0) {
            caret = PrevCharStart(text, caret);
            caretShown = 1;
            Draw();
        }
        break;
    case VK_RIGHT:
        if (caret < length) {
            caret = NextCharEnd(text, caret);
            caretShown = 1;
            Draw();
        }
        break;
    case VK_DELETE:
        if (caret < length) {
            // Deleting forward is deleting backward from the next boundary: for a two-byte
            // character at 3, NextCharEnd gives 5 and DeleteBefore returns 3.
            caret = DeleteBefore(text, NextCharEnd(text, caret));
            Draw();
        }
        break;
    default:
        break;
    }
    return 1;
}

int EditBox::OnChar(WPARAM code, LPARAM) {
    if (code < 32)
        return 1;
    unsigned char byte = static_cast<unsigned char>(code & 0xFF);
    // The trail byte of a refused lead never lands in the text alone.
    if (dropTrail_) {
        dropTrail_ = 0;
        return 1;
    }
    LPDIRECTDRAWSURFACE surface = GetSurface();
    HDC dc = nullptr;
    if (surface == nullptr || FAILED(surface->GetDC(&dc)))
        return 1;
    int32_t before = static_cast<int32_t>(std::strlen(text));
    bool full = before >= maxLength;
    std::memmove(text + caret + 1, text + caret, before - caret + 1);
    text[caret] = static_cast<char>(byte);
    ++caret;
    SelectObject(dc, font != nullptr ? font : UiFont);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, text, before + 1, &extent);
    // A refused trail byte takes its accepted lead with it: with maxLength 4 and the text abc, the
    // lead fits, the trail arrives when before is 4, and DeleteBefore cuts back to abc. A refused
    // lead has no trail yet, so dropTrail_ makes the next call discard it.
    if (extent.cx > Width() - 10 || full) {
        // Tested before the deletion, which removes the very byte it looks at.
        bool leadAlone = IsLead(static_cast<char>(byte)) && PrevCharStart(text, caret) == caret - 1;
        caret = DeleteBefore(text, caret);
        if (leadAlone)
            dropTrail_ = 1;
    }
    surface->ReleaseDC(dc);
    Draw();
    return 1;
}

int EditBox::OnTimer(WORD, LPARAM) {
    if (focused) {
        caretShown = caretShown ? 0 : 1;
        Draw();
    }
    return 1;
}

int EditBox::OnLButtonDown(int, int, WPARAM) {
    if (CurrentTopWindow != nullptr)
        CurrentTopWindow->childList.SetFocus(this);
    return 1;
}

int EditBox::OnSetFocus() {
    focused = 1;
    Draw();
    return 1;
}

int EditBox::OnKillFocus() {
    if (parent != this)
        TheMsgPool.Send(MsgPool::kDone, this, parent, id, 0);
    focused = 0;
    Draw();
    return 1;
}

void EditBox::Hide() {
    if (focused && CurrentTopWindow != nullptr && CurrentTopWindow->childList.focus == this)
        CurrentTopWindow->childList.focus = nullptr;
    hidden = 1;
    focused = 0;
    Refresh();
}

void EditBox::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    int32_t right = x + Width(), bottom = y + Height();
    if (hidden) {
        FillSurfaceRect(surface, x, y, right, bottom, static_cast<int>(backColor));
        return;
    }
    FillSurfaceRect(surface, x, y, right, bottom, UiColorTable[focused ? 15 : 7]);
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, font != nullptr ? font : UiFont);
    if (focused)
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[0]), PaletteIndexToRGB(UiColorTable[15]),
                       TA_LEFT | TA_TOP);
    else
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[8]), PaletteIndexToRGB(UiColorTable[7]),
                       TA_LEFT | TA_TOP);
    RECT area{x + 4, y + 2, right - 4, bottom - 2};
    DrawTextA(dc, text, -1, &area, DT_SINGLELINE);
    if (focused && caretShown) {
        SIZE extent{0, 0};
        // Measures only the bytes before the caret; the + 4 below matches the left inset of area,
        // so the caret stands right after them.
        GetTextExtentPoint32A(dc, text, caret, &extent);
        if (extent.cx <= Width() - 10) {
            SelectObject(dc, caretPen);
            MoveToEx(dc, x + extent.cx + 4, y + 2, nullptr);
            LineTo(dc, x + extent.cx + 4, y + 2 + 18);
        }
    }
    // GDI centres a thick line on its path, so an inset of half the width, here 1, keeps the
    // 2-pixel frame inside the rectangle. penWidth has to match the width the pens get in Init.
    int32_t half = penWidth / 2;
    SelectObject(dc, darkPen);
    MoveToEx(dc, x + half, bottom - half, nullptr);
    LineTo(dc, x + half, y + half);
    LineTo(dc, right - half, y + half);
    SelectObject(dc, lightPen);
    LineTo(dc, right - half, bottom - half);
    LineTo(dc, x + half, bottom - half);
    surface->ReleaseDC(dc);
}
