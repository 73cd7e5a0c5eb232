/*
 * Makes the shared font on first request; a later change of TextCharset shows only after
 * ReleaseSmallFont and a new creation.
 */
#include "platform/SmallFont.h"

#include "platform/TextCharset.h"

HFONT SmallFont = nullptr;

HFONT CreateSmallFont() {
    if (SmallFont == nullptr)
        SmallFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, TextCharset, 2, 0, 0, 0, "Times New Roman");
    return SmallFont;
}

void ReleaseSmallFont() {
    if (SmallFont != nullptr)
        DeleteObject(SmallFont);
    SmallFont = nullptr;
}
