/*
 * Shows one node in edit boxes and writes the changes straight into it. The constructor joins cell
 * and offset into one world coordinate per axis; OK adds the shift and splits the sum again. The
 * node is not written before OK, so ABORT leaves it as it was, and REMOVE hands its address to the
 * parent. The panel does not own the node, which must stay alive while a press is handled.
 */
#include "editors/route/NodeTypePanel.h"

#include "editors/route/RouteGraph.h"
#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kFillIndex = 225;
// Beyond this a typed coordinate is no place in any building; it keeps the sums in range.
constexpr long kNumberLimit = 1000000;

// C++ division rounds toward zero, so a negative remainder is moved into the cell below and sub
// stays within 0 to kCellSize - 1. With a cell size of 20, -5 first gives cell 0, sub -5, then
// cell -1, sub 15.
void Split(int32_t world, int32_t* cell, int32_t* sub) {
    *cell = world / RouteGraph::kCellSize;
    *sub = world - RouteGraph::kCellSize * *cell;
    if (*sub < 0) {
        *sub += RouteGraph::kCellSize;
        *cell -= 1;
    }
}

EditBox* NumberBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t value, Control* parent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    // 11 characters hold the longest int32_t, -2147483648.
    return new EditBox(left, top, right, bottom, 0, text, parent, 11);
}

} // namespace

NodeTypePanel::NodeTypePanel(int32_t x, int32_t y, RouteGraphNode* edited, Control* parent)
    : Form(x, y, x + kWidth, y + kHeight, 0, parent), node(edited) {
    FillSurface(surface, nullptr, kFillIndex);
    const int32_t wx = node->x * RouteGraph::kCellSize + node->subX;
    const int32_t wy = node->y * RouteGraph::kCellSize + node->subY;
    worldX = NumberBox(10, 15, 55, 35, wx, this);
    worldY = NumberBox(65, 15, 110, 35, wy, this);
    height = NumberBox(120, 15, 165, 35, node->z, this);
    shiftX = NumberBox(10, 40, 55, 60, 0, this);
    shiftY = NumberBox(65, 40, 110, 60, 0, this);
    typeList = new TextListBox(10, 70, 140, 185, 16, 0, this);
    for (const char* name : RouteTypeNames)
        typeList->AddString(name, 0);
    // Row numbers equal type numbers because the names are added in type order; OK relies on this.
    if (node->type >= 0 && node->type < kRouteTypeCount)
        typeList->SetCurSel(node->type);
    removeButton = new TextButton(160, 70, 230, 90, "REMOVE", kRemoveId, this);
    okButton = new TextButton(160, 140, 230, 160, "OK", kOkId, this);
    abortButton = new TextButton(160, 170, 230, 190, "ABORT", kAbortId, this);
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

NodeTypePanel::~NodeTypePanel() {
    SafeDelete(worldX);
    SafeDelete(worldY);
    SafeDelete(height);
    SafeDelete(shiftX);
    SafeDelete(shiftY);
    SafeDelete(typeList);
    SafeDelete(removeButton);
    SafeDelete(okButton);
    SafeDelete(abortButton);
}

// Trailing text is ignored: "12ab" gives 12. errno is cleared first because strtol sets it on
// overflow but does not reset it.
int32_t NodeTypePanel::Number(const char* text) {
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || v > kNumberLimit || v < -kNumberLimit)
        return 0;
    return static_cast<int32_t>(v);
}

int NodeTypePanel::OnCommand(WORD child, LPARAM code) {
    if (code != TextButton::kClickCode)
        return Form::OnCommand(child, code);
    switch (child) {
    case kOkId: {
        // With a cell size of 20, world 105 and shift -10 give 95, stored as cell 4, sub 15.
        Split(Number(worldX->GetText()) + Number(shiftX->GetText()), &node->x, &node->subX);
        Split(Number(worldY->GetText()) + Number(shiftY->GetText()), &node->y, &node->subY);
        node->z = Number(height->GetText());
        const int32_t row = typeList->selectedRow;
        // Without a valid row the node keeps its type.
        if (row >= 0 && row < kRouteTypeCount)
            node->type = row;
        Close();
        return 1;
    }
    case kAbortId:
        Close();
        return 1;
    case kRemoveId:
        // The whole pointer travels in the command's value.
        TheMsgPool.Send(MsgPool::kCommand, this, parent, kRemoveId, reinterpret_cast<LPARAM>(node));
        Close();
        return 1;
    default:
        return Form::OnCommand(child, code);
    }
}
