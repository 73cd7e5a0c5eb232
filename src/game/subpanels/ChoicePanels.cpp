/*
 * Lays out the choice panels as radio buttons and reports the picked one through SendChoice. Each
 * constructor fills the button list and then checks the remembered start entry; clicks later reach
 * OnCommand, which finds the button by id and sends its value. The position in the list is
 * therefore the layout order and, unless a panel converts it, the index a choice is known by. The
 * layer selector differs in having two groups whose choices are packed into one number.
 */
#include "game/subpanels/ChoicePanels.h"

#include "game/subpanels/FrameRadioButton.h"
#include "host/Release.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "ui/controls/RadioButton.h"

#include <iterator>

namespace {

constexpr uint32_t kChecked = 28;
constexpr uint32_t kFrame = 237;
constexpr int kTextArea = 161;
constexpr uint32_t kTransparentText = 1;

// Numbers the ids upward from first, so button i of a grid has id first + i.
template <size_t N> void Ids(uint16_t (&out)[N], uint16_t first) {
    for (size_t i = 0; i < N; ++i)
        out[i] = static_cast<uint16_t>(first + i);
}

} // namespace

ChoicePanel::ChoicePanel(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* owner)
    : SubPanel(l, t, r, b, id, owner) {
    // Made before the derived constructors run, since their buttons are created with it.
    group = new RadioGroup(this);
}

ChoicePanel::~ChoicePanel() {
    // The buttons were created with a pointer to the group, so they go before it.
    for (RadioButton*& button : buttons)
        SafeDelete(button);
    SafeDelete(group);
}

void ChoicePanel::AddFramedGrid(const uint16_t* ids, const unsigned* tips, size_t count, int32_t w, int32_t h,
                                int perLine, bool columnMajor, RadioGroup* into) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t line = static_cast<int32_t>(i) / perLine, place = static_cast<int32_t>(i) % perLine;
        const int32_t x = columnMajor ? line * w : place * w, y = columnMajor ? place * h : line * h;
        const RECT cell{x, y, x + w, y + h};
        auto* button = new FrameRadioButton(&cell, kChecked, kFrame, ids[i], into, this);
        if (tips)
            button->SetCaptionId(tips[i]);
        buttons.push_back(button);
    }
}

int ChoicePanel::IndexOf(uint16_t buttonId) const {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->GetId() == buttonId)
            return static_cast<int>(i);
    // OnCommand takes a negative index as a command from some other control.
    return -1;
}

// A remembered index that is out of range or belongs to a disabled button falls back to button 0.
// It must come after the buttons are added and enabled or disabled.
void ChoicePanel::CheckStart(size_t index) {
    if (buttons.empty())
        return;
    if (index >= buttons.size() || !buttons[index]->enabled)
        index = 0;
    buttons[index]->SetChecked(1);
}

void ChoicePanel::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    // A panel with a picture never gets the plain fill, even when the image pack is absent.
    if (background) {
        if (InterfaceIFC)
            InterfaceIFC->LoadToSurface(background, target, x, y, nullptr);
        return;
    }
    const RECT area{x, y, x + Width(), y + Height()};
    ColorFill(target, kTextArea, &area);
}

int ChoicePanel::OnCommand(WORD buttonId, LPARAM value) {
    const int index = IndexOf(buttonId);
    // A click also concerns the button that loses its check; testing BecameChecked sends the
    // choice for the newly checked one.
    if (index >= 0 && BecameChecked(value))
        SendChoice(ValueOf(static_cast<size_t>(index)));
    return 1;
}

TerrainPanel::TerrainPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                           Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    background = "uisp31.bmp";
    uint16_t ids[3];
    Ids(ids, 4096);
    constexpr unsigned kTips[3] = {80, 81, 82};
    // The cell width is truncated, so up to two pixels at the right edge stay outside the grid.
    AddFramedGrid(ids, kTips, 3, Width() / 3, Height(), 3, false, group);
    CheckStart(start);
}

ZoningPanel::ZoningPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t mask,
                         uint16_t id, Control* owner)
    : ChoicePanel(l, t, r, b, id, owner), enableMask(mask) {
    // Columns of four with a tenth of the height free above and below: at height 200, h is 40 and
    // the rows start at 20, 60, 100 and 140. Ten buttons fill the columns as 4, 4 and 2.
    const int32_t w = (Width() - 10) / 3, h = Height() / 5;
    for (int i = 0; i < 10; ++i) {
        const int32_t x = 5 + (i / 4) * w, y = Height() / 10 + (i % 4) * h;
        const RECT cell{x, y, x + w, y + h};
        auto* button =
            new TextRadioButton(&cell, "", static_cast<uint16_t>(4096 + i), group, this, kTransparentText);
        button->SetTextId(static_cast<UINT>(1444 + i), 1);
        // Bit i allows button i: mask 5 leaves buttons 0 and 2 enabled. This precedes CheckStart,
        // which looks at the enabled state.
        if (!(enableMask & (1u << i)))
            button->SetEnabled(0);
        buttons.push_back(button);
    }
    CheckStart(start);
}

DemolitionPanel::DemolitionPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                                 Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    background = "uisp40.bmp";
    uint16_t ids[6];
    Ids(ids, 4096);
    constexpr unsigned kTips[6] = {87, 88, 89, 90, 91, 92};
    // Two rows of three, so entry 3 starts the second row.
    AddFramedGrid(ids, kTips, 6, Width() / 3, Height() / 2, 3, false, group);
    CheckStart(start);
}

namespace {

struct ViewButton {
    uint16_t id;
    unsigned text;
};
// In the order of the layout: "正常" alone, then two rows of four twice; value = id - 4096.
constexpr ViewButton kViews[15] = {{4096, 3009}, {4097, 3010}, {4098, 3011}, {4100, 3013}, {4101, 3014},
                                   {4102, 3015}, {4103, 3016}, {4104, 3017}, {4105, 3020}, {4107, 3022},
                                   {4108, 3023}, {4109, 3024}, {4106, 3021}, {4110, 3025}, {4111, 3026}};

} // namespace

DataViewPanel::DataViewPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                             Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    // The height is split into six: the single button takes the first part, the first block starts
    // at 1.5h and the second at 4h. Entry 6 lands in column 1 of its block's second row, at x = 5
    // + w, y = 2.5h.
    const int32_t w = (Width() - 10) / 4, h = Height() / 6;
    size_t startIndex = 0;
    for (size_t i = 0; i < std::size(kViews); ++i) {
        int32_t x = 5, y = 0;
        if (i >= 1 && i <= 7) {
            x = 5 + static_cast<int32_t>((i - 1) % 4) * w;
            y = h * 3 / 2 + static_cast<int32_t>((i - 1) / 4) * h;
        } else if (i >= 8) {
            x = 5 + static_cast<int32_t>((i - 8) % 4) * w;
            y = 4 * h + static_cast<int32_t>((i - 8) / 4) * h;
        }
        const RECT cell{x, y, x + w, y + h};
        auto* button = new TextRadioButton(&cell, "", kViews[i].id, group, this, kTransparentText);
        button->SetTextId(kViews[i].text, 1);
        buttons.push_back(button);
        // The caller remembers a value, not a list index, so it is looked up here; one that
        // matches no button leaves entry 0.
        if (kViews[i].id - 4096u == start)
            startIndex = i;
    }
    CheckStart(startIndex);
}

// Gives the view's value from its id: index 12 holds id 4106 and gives 10. OnCommand sends this,
// and the constructor's search reverses it.
LPARAM DataViewPanel::ValueOf(size_t index) const {
    return index < buttons.size() ? static_cast<LPARAM>(buttons[index]->GetId() - 4096) : 0;
}

DisasterPanel::DisasterPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                             Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    background = "uisp64.bmp";
    constexpr uint16_t kIdsOf[4] = {0, 1, 2, 3};
    constexpr unsigned kTips[4] = {93, 94, 95, 96};
    // Filled by columns, so entries 0 and 1 stand at the left and 2 and 3 at the right.
    AddFramedGrid(kIdsOf, kTips, 4, Width() / 2, Height() / 2, 2, true, group);
    CheckStart(start);
}

DrillPanel::DrillPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                       Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    background = "uisp65.bmp";
    // These ids start at 0, so id and list index agree.
    constexpr uint16_t kIdsOf[3] = {0, 1, 2};
    constexpr unsigned kTips[3] = {97, 98, 99};
    AddFramedGrid(kIdsOf, kTips, 3, Width() / 3, Height(), 3, false, group);
    CheckStart(start);
}

LayerSelectorPanel::LayerSelectorPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start,
                                       uint16_t id, Control* owner)
    : ChoicePanel(l, t, r, b, id, owner) {
    background = "uisp33.bmp";
    // A second group lets a level stay checked alongside the layer choice in the first group.
    second = new RadioGroup(this);
    const int32_t w = Width() / 4, h = Height() / 3;
    uint16_t first[9];
    Ids(first, 22030);
    // Nine buttons take the left three quarters, column by column; the levels fill the last
    // quarter.
    AddFramedGrid(first, nullptr, 9, w, h, 3, true, group);
    for (int j = 0; j < 3; ++j) {
        const RECT cell{3 * w, j * h, 4 * w, (j + 1) * h};
        levels.push_back(
            new FrameRadioButton(&cell, kChecked, kFrame, static_cast<uint16_t>(22041 + j), second, this));
    }
    // The low byte of start is the layer index and the next byte the level, the packing that Value
    // produces.
    CheckStart(start & 0xFF);
    const uint32_t j = (start >> 8) & 0xFF;
    // A level outside the list falls back to the first.
    levels[j < levels.size() ? j : 0]->SetChecked(1);
}

LayerSelectorPanel::~LayerSelectorPanel() {
    // Runs before the base destructor, which deletes the layer buttons and their group.
    for (RadioButton*& button : levels)
        SafeDelete(button);
    SafeDelete(second);
}

uint32_t LayerSelectorPanel::Value() const {
    uint32_t i = 0, j = 0;
    for (size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k]->GetChecked())
            i = static_cast<uint32_t>(k);
    for (size_t k = 0; k < levels.size(); ++k)
        if (levels[k]->GetChecked())
            j = static_cast<uint32_t>(k);
    // Layer 0 gives 0 whatever the level. Layer 4 with level 2 gives 4 | 2 << 8 = 516.
    return i == 0 ? 0 : (i | j << 8);
}

int LayerSelectorPanel::OnCommand(WORD buttonId, LPARAM value) {
    // The level buttons are kept outside the base list, so IndexOf misses them and their ids are
    // tested by range.
    const bool ours = IndexOf(buttonId) >= 0 || (buttonId >= 22041 && buttonId <= 22043);
    if (ours && BecameChecked(value))
        SendChoice(static_cast<LPARAM>(Value()));
    return 1;
}
