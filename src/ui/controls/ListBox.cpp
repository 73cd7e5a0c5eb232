/*
 * Keeps rows of text, paints those in view onto a DirectDraw surface and turns mouse input into a
 * selection. Draw wipes the list, moves topRow until the selected row is in view and calls
 * PaintRows, which hands existing rows to the derived class's DrawItem and then updates the scroll
 * bar. Scroll bar commands go through ScrollBy instead, which leaves the selection alone and may
 * move it out of view until the next Draw. When multiSelection is set, its row numbers decide the
 * highlight, so inserts and deletes must shift them along with selectedRow.
 */
#include "ui/controls/ListBox.h"

#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "ui/TopWindow.h"
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
// The selection anchor of Shift clicks, shared by every list; -1 at start.
int32_t ListSelectionAnchor = -1;
// Bits tested in the keys word of the mouse handlers; OnMouseMove also passes kShift itself to
// extend a drag.
constexpr WPARAM kShift = 4;
constexpr WPARAM kCtrl = 8;
char EmptyRow[1] = {0};
} // namespace

ListBox::ListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t height, int32_t length,
                 uint16_t id, Control* parent)
    : Control(left, top, right, bottom, id, parent), rows(20, 10, std::max(length, 1) + 1) {
    // rowHeight divides heights and pointer positions, so it must never be 0.
    rowHeight = height > 0 ? height : 1;
    maxLength = std::max(length, 1);
    visibleRows = Height() / rowHeight;
    // Runs ListBox's own empty DrawItem, as the derived part does not exist yet; derived
    // constructors therefore draw again.
    Draw();
}

ListBox::~ListBox() {
    delete scrollBar;
    delete multiSelection;
}

// With 10 rows and 5 visible, top 0 and selected 7 give 5, the last full page, while top 5 and
// selected 3 give 3. A selected row already in view moves top only if blank lines would show below
// the last row: 9 rows, top 6 and selected 8 give 4. Fewer rows than fit would make top negative,
// hence the final limit of 0.
int32_t ListBox::TopRowFor(int32_t top, int32_t selected, int32_t count, int32_t visible) {
    if (selected >= top && selected < top + visible) {
        if (top + visible > count)
            top = count - visible;
    } else if (selected > count - visible) {
        top = count - visible;
    } else {
        top = selected;
    }
    return std::max(top, 0);
}

void ListBox::PlaceScrollBar() {
    if (scrollBar == nullptr)
        return;
    RECT r{Width() - scrollBar->Width(), 1, Width(), Height()};
    scrollBar->SetRect(&r);
}

void ListBox::UpdateScrollBar() {
    if (scrollBar == nullptr)
        return;
    // The range holds top rows, not rows: 30 rows with 10 visible give 0..20. SetPos gets notify
    // 0, so the bar sends no command back into OnCommand.
    scrollBar->SetRange(0, std::max(0, rows.count - visibleRows), visibleRows, 1);
    scrollBar->SetPos(topRow, 0);
}

void ListBox::Show() {
    hidden = 0;
    if (scrollBar != nullptr)
        scrollBar->Show();
    Draw();
}

void ListBox::Hide() {
    hidden = 1;
    if (scrollBar != nullptr)
        scrollBar->Hide();
    // Draw comes last and wipes the whole rectangle with backColor, including the strip where the
    // bar was.
    Draw();
}

void ListBox::SetRect(const RECT* r) {
    Control::SetRect(r);
    visibleRows = Height() / rowHeight;
    PlaceScrollBar();
}

// first and last count lines on screen from topRow, with last excluded. Lines past the last row
// are skipped and keep the background the caller filled.
void ListBox::PaintRows(int32_t first, int32_t last) {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    HDC dc = nullptr;
    if (needsDC && FAILED(surface->GetDC(&dc)))
        dc = nullptr;
    if (frameHooks)
        BeforeDraw(dc);
    for (int32_t i = first; i < last; ++i) {
        int32_t row = topRow + i;
        RECT r{x, y + i * rowHeight, x + Width(), y + (i + 1) * rowHeight};
        if (row < 0 || row >= rows.count)
            continue;
        int selected = multiSelection != nullptr ? (multiSelection->Find(row) >= 0 ? 1 : 0)
                                                 : (row == selectedRow ? 1 : 0);
        DrawItem(dc, row, rows.At(row) + textOffset, &r, selected);
    }
    if (frameHooks)
        AfterDraw(dc);
    // DirectDraw keeps a surface locked while its DC is out, so the DC goes back before the bar
    // paints with fills and blits. The bar must follow the rows anyway, because they span the full
    // width and cover it.
    if (dc != nullptr)
        surface->ReleaseDC(dc);
    UpdateScrollBar();
    if (scrollBar != nullptr)
        scrollBar->Refresh();
}

void ListBox::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    if (hidden) {
        FillSurfaceRect(surface, x, y, x + Width(), y + Height(), static_cast<int>(backColor));
        return;
    }
    FillSurfaceRect(surface, x, y, x + Width(), y + Height(), UiColorTable[0]);
    topRow = TopRowFor(topRow, selectedRow, rows.count, visibleRows);
    UpdateScrollBar();
    PaintRows(0, visibleRows);
}

// topRow has no upper limit here, so the caller must pass a delta that stays in range. It is
// updated even when the list is hidden or has no surface.
void ListBox::ScrollBy(int32_t delta) {
    topRow = std::max(0, topRow + delta);
    if (delta == 0)
        return;
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr || hidden)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    if (std::abs(delta) < visibleRows) {
        RECT area{x, y, x + Width(), y + visibleRows * rowHeight};
        ScrollSurfaceRect(surface, &area, 0, delta * rowHeight);
        int32_t first = delta > 0 ? visibleRows - delta : 0;
        int32_t last = delta > 0 ? visibleRows : -delta;
        FillSurfaceRect(surface, x, y + first * rowHeight, x + Width(), y + last * rowHeight,
                        UiColorTable[0]);
        PaintRows(first, last);
    } else {
        FillSurfaceRect(surface, x, y, x + Width(), y + Height(), UiColorTable[0]);
        PaintRows(0, visibleRows);
    }
}

int32_t ListBox::AddString(const char* text, int redraw) {
    int32_t count = rows.Add(text != nullptr ? text : "");
    if (redraw == 1)
        Draw();
    return count;
}

int32_t ListBox::AddStringf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut, leaving room for the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return AddString(buffer, 1);
}

void ListBox::InsertString(const char* text, int32_t index, int redraw) {
    if (index < 0)
        index = selectedRow;
    // An index equal to the count is allowed and appends.
    index = std::clamp(index, 0, rows.count);
    bool hadRows = rows.count > 0;
    rows.Insert(text != nullptr ? text : "", index);
    // Keeps the same text selected: row 4 becomes 5 after an insert at 2. In an empty list
    // selectedRow is already 0 and must stay there to name the new row.
    if (selectedRow >= index && hadRows)
        ++selectedRow;
    if (multiSelection != nullptr)
        for (int32_t i = 0; i < multiSelection->count; ++i)
            if (static_cast<int32_t>(multiSelection->data[i]) >= index)
                ++multiSelection->data[i];
    if (redraw == 1)
        Draw();
}

void ListBox::DeleteString(int32_t index, int redraw) {
    if (index < 0)
        index = selectedRow;
    if (index < 0 || index >= rows.count)
        return;
    // The deleted row's own entry has to go before the later ones shift down, or it would end up
    // marking the row that takes its place.
    if (multiSelection != nullptr) {
        int32_t at = multiSelection->Find(index);
        if (at >= 0)
            multiSelection->RemoveAt(at);
    }
    rows.RemoveAt(index);
    if (selectedRow > index)
        --selectedRow;
    // True when the selected last row was deleted: of 5 rows, deleting row 4 leaves 4, and
    // SetCurSel(-1) picks row 3. That call draws whatever redraw says.
    if (selectedRow >= rows.count)
        SetCurSel(-1);
    if (multiSelection != nullptr)
        for (int32_t i = 0; i < multiSelection->count; ++i)
            if (static_cast<int32_t>(multiSelection->data[i]) > index)
                --multiSelection->data[i];
    if (redraw == 1)
        Draw();
}

char* ListBox::GetString(int32_t index) {
    if (index < 0)
        index = selectedRow;
    // An empty list ends here too; the caller gets the shared EmptyRow instead of null.
    if (index < 0 || index >= rows.count)
        return EmptyRow;
    return rows.At(index);
}

void ListBox::ResetContent() {
    // Has to precede the removal, since SetCurSel refuses index 0 once the list is empty. It also
    // puts row 0 into multiSelection, which is why that is emptied afterwards.
    SetCurSel(0);
    while (rows.count > 0)
        rows.RemoveAt(rows.count - 1);
    if (multiSelection != nullptr)
        multiSelection->count = 0;
    Draw();
}

int32_t ListBox::FindString(const char* text) const {
    return rows.Find(text);
}

// A negative index picks the last row; an index past the end changes nothing and returns 0.
int ListBox::SetCurSel(int32_t index) {
    if (index < 0)
        index = std::max(rows.count - 1, 0);
    else if (index >= rows.count)
        return 0;
    selectedRow = index;
    UpdateSelection(0);
    Draw();
    return 1;
}

// Sorts the rows and stores no text. The selection is kept by row number, not by text.
void ListBox::SetString(int32_t keyOffset, int32_t swapOffset) {
    rows.Sort(keyOffset, swapOffset);
    Draw();
}

int32_t ListBox::RowFromPoint(int32_t x, int32_t y) {
    ScreenToLocal(&x, &y);
    int32_t r = y / rowHeight;
    if (r < 0 || r >= visibleRows)
        r = visibleRows - 1;
    r = std::max(r, 0) + topRow;
    return std::clamp(r, 0, std::max(rows.count - 1, 0));
}

int ListBox::UpdateSelection(WPARAM keys) {
    if (multiSelection == nullptr || selectedRow < 0 || selectedRow >= rows.count)
        return 0;
    int32_t row = selectedRow;
    // Ctrl toggles one row and is tested first, so it wins when Shift is held as well.
    if (keys & kCtrl) {
        int32_t at = multiSelection->Find(row);
        if (at >= 0)
            multiSelection->RemoveAt(at);
        else
            multiSelection->Add(row);
        ListSelectionAnchor = row;
    } else if (keys & kShift) {
        multiSelection->count = 0;
        if (ListSelectionAnchor == -1)
            ListSelectionAnchor = row;
        // The anchor stays put, so the range can grow, shrink or flip: anchor 3 gives 3..6 for row
        // 6 and 1..3 for row 1.
        for (int32_t i = std::min(row, ListSelectionAnchor); i <= std::max(row, ListSelectionAnchor); ++i)
            multiSelection->Add(i);
    } else {
        multiSelection->count = 0;
        multiSelection->Add(row);
        ListSelectionAnchor = row;
    }
    return 1;
}

void ListBox::ClearSelection() {
    if (multiSelection != nullptr)
        multiSelection->count = 0;
    Draw();
}

int ListBox::OnLButtonDown(int x, int y, WPARAM keys) {
    // Only a plain click starts a drag. The capture keeps moves and the release coming here when
    // the pointer leaves the list.
    if ((keys & (kShift | kCtrl)) == 0) {
        pressed = 1;
        if (CurrentTopWindow != nullptr)
            CurrentTopWindow->childList.SetCapture(this);
    }
    // Set directly, because SetCurSel would call UpdateSelection(0) and lose the Shift and Ctrl
    // keys.
    selectedRow = RowFromPoint(x, y);
    UpdateSelection(keys);
    Draw();
    return 1;
}

int ListBox::OnMouseMove(int x, int y, WPARAM) {
    if (pressed) {
        int32_t row = RowFromPoint(x, y);
        if (row != selectedRow) {
            selectedRow = row;
            // Acts as a Shift click, extending the range from the anchor the plain click set.
            UpdateSelection(kShift);
            Draw();
        }
    }
    return 1;
}

int ListBox::OnLButtonUp(int, int, WPARAM) {
    if (pressed) {
        pressed = 0;
        if (CurrentTopWindow != nullptr)
            CurrentTopWindow->childList.ReleaseCapture();
    }
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, kSelectCode);
    return 1;
}

int ListBox::OnLButtonDblClk(int, int, WPARAM) {
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, kDoubleClickCode);
    return 1;
}

int ListBox::OnCommand(WORD child, LPARAM code) {
    if (child == kScrollBarId && scrollBar != nullptr) {
        // The difference makes topRow equal the bar's position, so the update at the end of
        // ScrollBy finds nothing to move.
        ScrollBy(scrollBar->GetPos() - topRow);
        return 1;
    }
    return Control::OnCommand(child, code);
}

// ---------------------------------------------------------------------------------------------

void DrawTextRow(Control* list, HDC dc, const char* text, const RECT* r, int selected, HBRUSH normal,
                 HBRUSH chosen) {
    if (dc == nullptr)
        return;
    // Filling the whole row first removes what a longer text left there.
    FillRect(dc, r, selected ? chosen : normal);
    SelectObject(dc, list->font != nullptr ? list->font : UiFont);
    if (selected)
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[15]), PaletteIndexToRGB(UiColorTable[1]),
                       TA_LEFT | TA_TOP);
    else
        SetTextColours(dc, PaletteIndexToRGB(UiColorTable[10]), PaletteIndexToRGB(UiColorTable[0]),
                       TA_LEFT | TA_TOP);
    RECT area = *r;
    DrawTextExA(dc, const_cast<char*>(text), -1, &area, DT_SINGLELINE, nullptr);
}

TextListBox::TextListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t length,
                         uint16_t id, Control* parent)
    : ListBox(left, top, right, bottom, 20, length, id, parent) {
    normalBrush = CreateSolidBrush(PaletteIndexToRGB(UiColorTable[0]));
    selectedBrush = CreateSolidBrush(PaletteIndexToRGB(UiColorTable[1]));
    RECT bar{Width() - 15, 1, Width(), Height()};
    scrollBar = new ArrowScrollBar(&bar, kScrollBarId, this);
    // Without this PaintRows passes a null DC and DrawTextRow paints nothing. The SetFont call
    // below then measures the row height and draws the first text.
    needsDC = 1;
    SetFont(font != nullptr ? font : UiFont);
}

TextListBox::~TextListBox() {
    DeleteObject(normalBrush);
    DeleteObject(selectedBrush);
}

void TextListBox::SetFont(HFONT f) {
    Control::SetFont(f);
    LPDIRECTDRAWSURFACE surface = GetSurface();
    HDC dc = nullptr;
    if (surface != nullptr && SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, font != nullptr ? font : UiFont);
        int32_t height = GetLineHeight(dc, 0);
        // Released before Draw, which asks the same surface for a DC of its own. If measuring
        // fails, the old row height stays.
        surface->ReleaseDC(dc);
        if (height > 0) {
            rowHeight = height;
            visibleRows = Height() / rowHeight;
        }
    }
    Draw();
}

void TextListBox::DrawItem(HDC dc, int32_t, const char* text, const RECT* r, int selected) {
    DrawTextRow(this, dc, text, r, selected, normalBrush, selectedBrush);
}

SkinnedListBox::SkinnedListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t height,
                               int32_t length, LPDIRECTDRAWSURFACE skin, const int32_t* style, uint16_t id,
                               Control* parent)
    : ListBox(left, top, right, bottom, height, length, id, parent) {
    normalBrush = CreateSolidBrush(PaletteIndexToRGB(UiColorTable[0]));
    selectedBrush = CreateSolidBrush(PaletteIndexToRGB(UiColorTable[1]));
    scrollBar = new SkinnedScrollBar(0, 0, Height(), skin, style, kScrollBarId, this);
    // The bar's width comes from the skin, so it is built at 0, 0 and moved to the right edge once
    // that width is known.
    PlaceScrollBar();
    needsDC = 1;
    Draw();
}

SkinnedListBox::~SkinnedListBox() {
    DeleteObject(normalBrush);
    DeleteObject(selectedBrush);
}

void SkinnedListBox::DrawItem(HDC dc, int32_t, const char* text, const RECT* r, int selected) {
    DrawTextRow(this, dc, text, r, selected, normalBrush, selectedBrush);
}
