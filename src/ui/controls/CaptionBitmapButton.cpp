/*
 * Builds the picture button first, then stores the caption and shows the button; a null caption
 * leaves the text empty.
 */
#include "ui/controls/CaptionBitmapButton.h"

CaptionBitmapButton::CaptionBitmapButton(int32_t x, int32_t y, const char* caption,
                                         LPDIRECTDRAWSURFACE surface, const RECT* source, int style,
                                         uint16_t buttonId, Control* parentControl)
    : BitmapButton(x, y, surface, source, style, buttonId, parentControl) {
    SetText(caption, 1);
}
