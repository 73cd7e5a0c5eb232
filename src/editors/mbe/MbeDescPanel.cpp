/*
 * Builds a column of controls on the panel's own surface and translates their commands into
 * commands for the parent. Plain buttons and the folder list are passed on under the panel's id,
 * while an arrow becomes a grow or shrink command that carries a side code. The shrink box is
 * handled here alone: it turns the arrow captions round and decides which of the two commands an
 * arrow sends. The constructor ends by sending itself a folder command, once the controls that the
 * answer depends on exist.
 */
#include "editors/mbe/MbeDescPanel.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"

namespace {

constexpr int32_t kFillIndex = 17;
// The order is the order of the list's rows, on which GetFolder relies.
constexpr const char* kFolders[2] = {"Description", "Custom"};
// In the order of kArrowIds: the way each edge moves when it grows.
constexpr const char* kOutward[4] = {"↖", "↗", "↙", "↘"};
// Entry by entry the opposite of kOutward, since a shrinking edge moves the other way.
constexpr const char* kInward[4] = {"↘", "↙", "↗", "↖"};
constexpr RECT kArrowRects[4] = {{10, 30, 40, 60}, {50, 30, 80, 60}, {10, 70, 40, 100}, {50, 70, 80, 100}};
// The side each arrow button names, in the order of kArrowIds.
constexpr int kSides[4] = {0, 3, 1, 2};

TextButton* Button(const RECT& r, UINT text, uint16_t id, Control* parent) {
    auto* b = new TextButton(&r, "", id, parent);
    b->SetTextId(text, 0);
    return b;
}

} // namespace

MbeDescPanel::MbeDescPanel(int32_t left, int32_t top, int siteFlag, uint16_t id, Control* parent)
    : SurfaceWindow(left, top, left + kWidth, top + kHeight, id, parent) {
    // The surface has to exist before Draw, which does nothing without one.
    CreateSurface();
    Draw();
    closeButton = new TextButton(90, 0, 110, 20, "X", kCloseId, this);
    for (int i = 0; i < 4; ++i)
        arrows[i] = new TextButton(&kArrowRects[i], kOutward[i], kArrowIds[i], this);
    const RECT shrinkRect{10, 110, 100, 130};
    shrinkBox = new TextCheckBox(&shrinkRect, "", kShrinkId, this, 0);
    shrinkBox->SetTextId(1126, 0);
    folderList = new TextListBox(10, 140, 100, 180, 16, kFolderListId, this);
    // "Description" is wider than the list in the panels' large font.
    if (SmallFont)
        folderList->SetFont(SmallFont);
    for (const char* f : kFolders)
        folderList->AddString(f, 0);
    // A siteFlag other than 1 selects the first row.
    folderList->SetCurSel(siteFlag == 1 ? 1 : 0);
    infoButton = Button({10, 200, 100, 225}, 1114, kInfoId, this);
    addButton = Button({10, 230, 100, 255}, 1115, kAddId, this);
    decButton = Button({10, 260, 100, 285}, 1116, kDecId, this);
    autoSizeButton = Button({10, 290, 100, 315}, 1117, kAutoSizeId, this);
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
    // The editor learns the folder at once.
    TheMsgPool.Send(MsgPool::kCommand, this, this, kFolderListId, 0);
}

MbeDescPanel::~MbeDescPanel() {
    SafeDelete(closeButton);
    for (TextButton*& b : arrows)
        SafeDelete(b);
    SafeDelete(shrinkBox);
    SafeDelete(folderList);
    SafeDelete(infoButton);
    SafeDelete(addButton);
    SafeDelete(decButton);
    SafeDelete(autoSizeButton);
    SafeRelease(surface);
}

void MbeDescPanel::Draw() {
    if (!surface)
        return;
    // The fill wipes out the controls' pictures too, so they are redrawn after it.
    FillSurface(surface, nullptr, kFillIndex);
    childList.RedrawAll();
}

const char* MbeDescPanel::GetFolder() const {
    if (!folderList)
        return kFolders[0];
    // A list without a selection, or with a row other than 1, counts as the first folder, so the
    // index stays in range.
    const int32_t row = folderList->selectedRow;
    return kFolders[row == 1 ? 1 : 0];
}

// Looks the button up by its position in kArrowIds: 21050 is entry 1, the top right arrow, and
// gives side 3.
int MbeDescPanel::SideOf(uint16_t arrowId) {
    for (int i = 0; i < 4; ++i)
        if (kArrowIds[i] == arrowId)
            return kSides[i];
    return -1;
}

void MbeDescPanel::Send(uint16_t word, LPARAM value) {
    TheMsgPool.Send(MsgPool::kCommand, this, parent, word, value);
}

// Only the captions change. The ids stay, so an arrow names the same side for growing and for
// shrinking.
void MbeDescPanel::ShowArrows(bool reversed) {
    for (int i = 0; i < 4; ++i)
        arrows[i]->SetText(reversed ? kInward[i] : kOutward[i], 1);
}

int MbeDescPanel::OnCommand(WORD id, LPARAM code) {
    switch (id) {
    case kAddId:
    case kDecId:
    case kAutoSizeId:
    case kInfoId:
    case kCloseId:
    case kFolderListId:
        // The panel's id is the command word and the control's id the value: the add button
        // reaches the parent as word 13001 with value 20070.
        Send(kId, id);
        break;
    case kShrinkId:
        // The high half of the code tells what happened to the box, the low half its new state.
        // Other notices are ignored.
        if ((code >> 16) == CheckBox::kChangedCode)
            ShowArrows((code & 0xFFFF) != 0);
        break;
    default:
        // The box is read at the moment of the press. Ids that are not arrows give -1 and are
        // dropped.
        if (const int side = SideOf(id); side >= 0)
            Send(shrinkBox->GetChecked() ? kShrink : kGrow, side);
        break;
    }
    return 1;
}
