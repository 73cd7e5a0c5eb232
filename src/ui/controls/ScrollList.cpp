/*
 * Draws list rows from two numbers held in the row text, not from the text itself. DrawItem fills
 * the row, has ParseRow split the text into family and index, then asks ScrollListKinds for the
 * picture and the figures, which it prints after the picture. A step that fails ends the drawing
 * there, so a row may stay a bare bar or a picture without figures.
 */
#include "ui/controls/ScrollList.h"

#include "host/BoundedNumber.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

// While this is null, DrawItem draws just the row's fill.
VehicleKindView* ScrollListKinds = nullptr;

ScrollList::ScrollList(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t height,
                       int32_t length, LPDIRECTDRAWSURFACE skin, const int32_t* style, uint16_t listId,
                       Control* parentControl)
    : ListBox(left, top, right, bottom, height, length, listId, parentControl) {
    needsDC = 0;
    scrollBar = new SkinnedScrollBar(0, 0, Height(), skin, style, kScrollBarId, this);
    PlaceScrollBar();
    UpdateScrollBar();
    Show();
}

bool ScrollList::ParseRow(const char* text, int32_t* family, int32_t* index) {
    if (text == nullptr)
        return false;
    // A row is "family index": two numbers, each within 32 bits, then anything.
    std::string_view row(text);
    int64_t numbers[2];
    for (int64_t& n : numbers) {
        const size_t start = row.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return false;
        row.remove_prefix(start);
        // After the last number find_first_of gives npos, which min turns into the rest of the
        // row. For "2 7" the first pass takes "2" and leaves " 7"; the second skips the blank and
        // takes "7".
        const size_t end = std::min(row.find_first_of(" \t"), row.size());
        if (host::ParseBoundedNumber(row.substr(0, end), INT32_MIN, INT32_MAX, n) != host::NumberRead::Ok)
            return false;
        row.remove_prefix(end);
    }
    *family = static_cast<int32_t>(numbers[0]);
    *index = static_cast<int32_t>(numbers[1]);
    return true;
}

void ScrollList::DrawItem(HDC, int32_t, const char* text, const RECT* r, int selected) {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    FillSurfaceRect(surface, r->left, r->top, r->right, r->bottom, UiColorTable[selected ? 1 : 0]);
    int32_t family = 0, index = 0;
    if (!ParseRow(text, &family, &index) || ScrollListKinds == nullptr)
        return;
    int32_t x = ScrollListKinds->DrawIcon(surface, family, index, r->left + 2, r->top + 2);
    uint16_t figures[3];
    if (!ScrollListKinds->Figures(family, index, figures))
        return;
    // A DirectDraw surface is locked while a DC on it is out, so DrawIcon has to finish before
    // this.
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, SmallFont != nullptr ? SmallFont : UiFont);
    // The second colour is the table entry the row was filled with, 1 when selected and 0
    // otherwise.
    if (selected)
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[15]), PaletteIndexToRGB(UiColorTable[1]),
                       TA_LEFT | TA_TOP);
    else
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[10]), PaletteIndexToRGB(UiColorTable[0]),
                       TA_LEFT | TA_TOP);
    char line[64];
    std::snprintf(line, sizeof line, " %d %d/%d", figures[0], figures[1], figures[2]);
    TextOutA(dc, x, r->top + 2, line, static_cast<int>(std::strlen(line)));
    surface->ReleaseDC(dc);
}
