/*
 * Turns mouse events into a normal, hover or pressed state, redraws after each change, and picks
 * one of four drawing hooks that derived buttons can fill in. Presses and clicks go through only
 * while the button is enabled and not busy; a click plays its sound and redraws before the command
 * is sent to the parent. A hook that writes text calls PrepareText before DrawTextCentred, which
 * relies on the alignment set there.
 */
#include "ui/controls/CaptionButton.h"

#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/text/StringResources.h"
#include "ui/TextCut.h"
#include "ui/UiSoundTable.h"

#include <cstring>

CaptionButton::CaptionButton(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parentControl)
    : Control(l, t, r, b, id, parentControl) {
    Show();
}

CaptionButton::CaptionButton(const RECT* rect, uint16_t id, Control* parentControl)
    : Control(rect, id, parentControl) {
    Show();
}

void CaptionButton::Draw() {
    // Disabled wins over the state, which is kept, so enabling the button again draws whatever
    // state it then has.
    if (!enabled) {
        DrawDisabled();
        return;
    }
    switch (state) {
    case Pressed:
        DrawPressed();
        break;
    case Hover:
        DrawHover();
        break;
    default:
        DrawNormal();
        break;
    }
}

void CaptionButton::OnPressDown() {
    ButtonSoundTable.Play(0);
    state = Pressed;
    Draw();
}

void CaptionButton::OnClick() {
    ButtonSoundTable.Play(1);
    state = Hover;
    Draw();
    if (parent != static_cast<MsgReceiver*>(this))
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, kClickCode);
}

void CaptionButton::SetTextId(UINT number, int show) {
    char buffer[StringBufferSize];
    const char* loaded = LoadStringBuf(number, buffer);
    CopyTextCut(text, sizeof(text), loaded);
    if (show == 1)
        Control::Show();
}

void CaptionButton::SetText(const char* newText, int show) {
    if (!newText)
        return;
    CopyTextCut(text, sizeof(text), newText);
    if (show == 1)
        Control::Show();
}

void CaptionButton::SetEnabled(int32_t flag) {
    if (flag == enabled)
        return;
    enabled = flag;
    Draw();
}

int CaptionButton::OnMouseMove(int, int, WPARAM) {
    return enabled ? 1 : 0;
}

int CaptionButton::OnLButtonDown(int, int, WPARAM) {
    if (enabled && !busy)
        OnPressDown();
    return enabled ? 1 : 0;
}

int CaptionButton::OnLButtonUp(int, int, WPARAM) {
    if (enabled && !busy)
        OnClick();
    return enabled ? 1 : 0;
}

int CaptionButton::OnMouseEnter() {
    Control::OnMouseEnter();
    // Only a normal button turns to hover; one already pressed keeps its pressed look.
    if (state == Normal)
        state = Hover;
    Draw();
    return 0;
}

int CaptionButton::OnMouseLeave() {
    Control::OnMouseLeave();
    state = Normal;
    Draw();
    return 0;
}

void CaptionButton::PrepareText(HDC dc) const {
    if (font)
        SelectObject(dc, font);
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[enabled ? 0 : 8]));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
}

void CaptionButton::DrawTextCentred(HDC dc, const RECT& r) const {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // With TA_BOTTOM the y passed is the lower edge of the text: for r from 10 to 40 and a height
    // of 16 it is (50 + 16) / 2 = 33, so the text spans 17 to 33 around the middle, 25.
    TextOutA(dc, (r.left + r.right) / 2, (r.top + r.bottom + tm.tmHeight) / 2, text,
             static_cast<int>(std::strlen(text)));
}
