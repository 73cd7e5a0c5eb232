/*
 * Shows the building descriptions of a folder as a scrolling grid of pictures with captions. The
 * folder is scanned once into a sorted list, and a name's place in the grid follows from its
 * index, the column count and the top row; drawing and mouse handling share that rule. A click
 * counts only when press and release hit the same cell. The left button sends the name to the
 * parent and closes the dialog, while the right button, in the load style, opens a panel on the
 * description's info.
 */
#include "editors/mbe/MbeFileDialog.h"

#include "editors/mbe/MbeInfoPanel.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/memory/StringSlot.h"
#include "ui/CommBox.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/ModuleBuilding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Shared by all dialogs of this kind and set anew by each constructor from its own size.
int32_t MbeFileDialog::Columns = 4;
int32_t MbeFileDialog::RowsShown = 3;
// Static because the parent receives a pointer to it from a dialog that then closes. The next pick
// overwrites it.
char MbeFileDialog::PickedName[kNameSize] = {};

namespace {

constexpr int32_t kFillIndex = 237;
constexpr size_t kExtension = 4; // ".mdl"

} // namespace

// Any style other than kImport is treated as kLoad. The folder must be scanned before the scroll
// bar gets its range, and both must exist before the first page is shown.
MbeFileDialog::MbeFileDialog(int32_t x, int32_t y, const char* name, const char* from, int formStyle,
                             uint16_t id, Control* parent)
    : Form(0, 0, x, y, id, parent), folder(from ? from : ""), style(formStyle == kImport ? kImport : kLoad) {
    FillSurface(surface, nullptr, kFillIndex);
    const int32_t w = Width(), h = Height();
    // At least one column and one row are kept however small the form is, since the list is
    // divided by Columns.
    Columns = std::max(1, (w - 20) / kCellWidth);
    RowsShown = std::max(1, h / kCellHeight);
    ScanFolder(folder.c_str());
    closeButton = new TextButton(w - 20, 0, w, 20, "X", kCloseId, this);
    scrollBar = new SkinnedScrollBarEx(w - 17, 20, h - 40, VScrollSkin, VScrollStyle, kScrollBarId, this);
    // Rounds up so that a part-filled last row counts: 9 names in 4 columns make 3 rows.
    listRows = (names->count + Columns - 1) / Columns;
    scrollBar->SetRange(0, std::max(0, listRows - RowsShown), RowsShown, 1);
    const int32_t at = name && name[0] ? names->Find(name) : -1;
    // Index 0 is on the first row anyway and -1 means no such name, so neither needs scrolling.
    // Index 9 in 4 columns starts at row 2, which ShowPage may lower to fill the page.
    if (at > 0) {
        topRow = at / Columns;
        scrollBar->SetPos(topRow, 0);
    }
    ShowPage(topRow);
}

MbeFileDialog::~MbeFileDialog() {
    SafeDelete(infoPanel);
    SafeDelete(closeButton);
    SafeDelete(scrollBar);
    SafeDelete(names);
}

// Replaces the list; if nothing is found it is empty but still valid for the code that reads its
// count.
void MbeFileDialog::ScanFolder(const char* from) {
    SafeDelete(names);
    names = new StringSlot(100, 50, kNameSize);
    char pattern[MAX_PATH + 8];
    std::snprintf(pattern, sizeof pattern, "%s\\*.mdl", from ? from : "");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const size_t length = std::strlen(found.cFileName);
        // Folders are skipped, and so is a file whose name is nothing but the extension.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || length <= kExtension)
            continue;
        // Cuts the extension, so tower.mdl is listed as tower.
        found.cFileName[length - kExtension] = 0;
        names->Add(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorting comes last, as the grid and the search for the starting name work on the final
    // order.
    names->Sort(0, 0);
}

// Reads the whole building from its file each time the cell is drawn and deletes it again, so
// nothing is kept between pages. The caption is a copy and outlives the building.
void MbeFileDialog::DrawCell(int32_t row, int32_t column, int32_t index) {
    const char* name = names->At(index);
    ModuleBuilding* building = ModuleBuilding::New(name, folder.c_str(), 0);
    if (!building) {
        DebugLog("MbeFileDialog: no room to read %s\n", name);
        return;
    }
    const int32_t x = column * kCellWidth, y = row * kCellHeight;
    const RECT cell{x, y, x + kCellWidth, y + kCellHeight};
    building->DrawStretched(surface, &cell, 0, DDBLT_KEYSRC);
    char caption[kNameSize + 32];
    // A description the game cannot read has no picture and no size: its name alone says it is there.
    if (building->readOk)
        std::snprintf(caption, sizeof caption, "%s (%dx%d)", name, building->GetXSize(0),
                      building->GetYSize(0));
    else
        std::snprintf(caption, sizeof caption, "%s", name);
    delete building;
    HDC dc = nullptr;
    // Text needs a device context, which must be released before the surface can be blitted to
    // again. If none is given, the cell keeps its picture without a caption.
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, SmallFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, x, y, caption, static_cast<int>(std::strlen(caption)));
    surface->ReleaseDC(dc);
}

void MbeFileDialog::ShowPage(int32_t top) {
    // Keeps the last page full: with 5 rows and 3 shown the top is at most 2. A list shorter than
    // the page gives a negative limit, which becomes 0.
    topRow = std::max(0, std::min(top, listRows - RowsShown));
    if (!surface)
        return;
    RECT page{0, 0, Width(), Height()};
    FillSurface(surface, &page, kFillIndex);
    for (int32_t r = 0; r < RowsShown; ++r)
        for (int32_t c = 0; c < Columns; ++c) {
            const int32_t index = (topRow + r) * Columns + c;
            if (index < names->count)
                DrawCell(r, c, index);
        }
    // The fill has covered the buttons and the scroll bar, so they are drawn again.
    childList.RedrawAll();
}

int32_t MbeFileDialog::IndexAt(int32_t x, int32_t y) const {
    // Negative positions are refused first because division rounds towards zero and would put them
    // in the first row or column.
    if (x < 0 || y < 0 || x / kCellWidth >= Columns || y / kCellHeight >= RowsShown)
        return -1;
    const int32_t index = (y / kCellHeight + topRow) * Columns + x / kCellWidth;
    // The last row may have fewer names than columns, so a cell inside the grid can still be
    // empty.
    return index < names->count ? index : -1;
}

// The row is stored with the scroll position added, so scrolling between press and release makes
// them differ. Points outside the grid give -1.
void MbeFileDialog::Press(int32_t x, int32_t y) {
    ScreenToLocal(&x, &y);
    pressedRow = y >= 0 && y / kCellHeight < RowsShown ? y / kCellHeight + topRow : -1;
    pressedColumn = x >= 0 && x / kCellWidth < Columns ? x / kCellWidth : -1;
}

// The stored cell is cleared every time, so that a release without its own press cannot match.
// index holds a usable value only when the result is true.
bool MbeFileDialog::Release(int32_t x, int32_t y, int32_t* index) {
    ScreenToLocal(&x, &y);
    const int32_t row = y >= 0 && y / kCellHeight < RowsShown ? y / kCellHeight + topRow : -1;
    const int32_t column = x >= 0 && x / kCellWidth < Columns ? x / kCellWidth : -1;
    const bool same = row >= 0 && column >= 0 && row == pressedRow && column == pressedColumn;
    pressedRow = pressedColumn = -1;
    *index = row * Columns + column;
    return same && *index < names->count;
}

int MbeFileDialog::OnLButtonDown(int x, int y, WPARAM) {
    Press(x, y);
    return 1;
}

int MbeFileDialog::OnLButtonUp(int x, int y, WPARAM) {
    int32_t index = -1;
    if (Release(x, y, &index)) {
        std::snprintf(PickedName, sizeof PickedName, "%s", names->At(index));
        // The name must be in place before the message goes out, because the parent gets only its
        // address.
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, reinterpret_cast<LPARAM>(PickedName));
        Close();
    }
    return 1;
}

int MbeFileDialog::OnRButtonDown(int x, int y, WPARAM) {
    if (style == kLoad)
        Press(x, y);
    return 1;
}

int MbeFileDialog::OnRButtonUp(int x, int y, WPARAM) {
    int32_t index = -1;
    if (style == kLoad && Release(x, y, &index)) {
        // The panel runs over the list, which it may not change under it: work on a copy of the name.
        char name[kNameSize];
        std::snprintf(name, sizeof name, "%s", names->At(index));
        EditFileInfo(name);
    }
    return 1;
}

int MbeFileDialog::OnCommand(WORD child, LPARAM) {
    if (child == kScrollBarId)
        ShowPage(scrollBar->GetPos());
    else if (child == kCloseId)
        Close();
    return 1;
}

int MbeFileDialog::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP) {
        active = static_cast<uint32_t>(wParam);
        // Switching between programs can take the primary surface away; it is restored here so
        // that drawing can go on.
        if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
    }
    return 1;
}

// The panel lies over the list, so it is painted after the form.
void MbeFileDialog::Refresh() {
    Form::Refresh();
    if (infoPanel)
        infoPanel->Refresh();
}

// RewriteInfo hands over the record and the panel edits it while it runs. The panel is kept in the
// member during that time so that Refresh can paint it, and it is deleted before the function
// returns to RewriteInfo.
void MbeFileDialog::EditFileInfo(const char* name) {
    RewriteInfo(folder.c_str(), name, [&](BuildingInfo* record) {
        infoPanel = new MbeInfoPanel(Width() - 322, 10, name, record, kInfoPanelId, this);
        infoPanel->Run();
        SafeDelete(infoPanel);
    });
}
