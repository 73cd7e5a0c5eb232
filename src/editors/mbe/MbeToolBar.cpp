/*
 * Builds the building editor's tool bar from one table of controls and turns what the user does
 * with them into commands for the parent window. Clicks and check box changes arrive in OnCommand,
 * edits of the boxes in OnNotify, and both report through Send. In the other direction SetValue
 * and SetCurrentFloor show the editor's state in the controls. The floor count and height are kept
 * nowhere but in the text of their boxes and are read from there when needed, while the direction
 * and the current floor are fields.
 */
#include "editors/mbe/MbeToolBar.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/TextButton.h"

#include <cstdio>
#include <cstdlib>

namespace {

enum class Piece { Text, Bitmap, Edit, Check };

// One control of the bar. A tip of 0 means that no caption id is set, and textId counts only when
// text is null.
struct Spec {
    Piece kind;
    uint16_t id;
    const char* text; // a fixed caption, or null for the string-table one
    UINT textId;
    UINT tip;
    RECT rect;
    int site; // -1 both modes, 0 stand-alone only, 1 site mode only
};

// Pairs 20101, 20100 and 20050, 20051 share the same two rectangles, which works because their
// site values never let both be made. Either mode makes 34 of the 36 rows, so ids and controls
// need room for at least that many; a new row may need kControls raised.
constexpr Spec kSpecs[] = {
    {Piece::Text, 20040, "X", 0, 0, {176, 0, 196, 20}, -1},
    {Piece::Bitmap, 21000, nullptr, 0, 219, {105, 30, 136, 61}, -1},
    {Piece::Bitmap, 21001, nullptr, 0, 220, {105, 70, 136, 101}, -1},
    {Piece::Edit, 50000, "", 0, 0, {146, 30, 181, 50}, -1},
    {Piece::Edit, 50001, "", 0, 0, {146, 55, 181, 75}, -1},
    {Piece::Edit, 50002, "", 0, 0, {146, 80, 181, 100}, -1},
    {Piece::Edit, 50010, "0", 0, 0, {126, 105, 166, 125}, -1},
    {Piece::Text, 21012, "<", 0, 222, {106, 105, 126, 125}, -1},
    {Piece::Text, 21011, ">", 0, 221, {166, 105, 186, 125}, -1},
    {Piece::Text, 20101, nullptr, 1101, 200, {10, 30, 93, 55}, 1},
    {Piece::Text, 20100, nullptr, 1102, 201, {10, 60, 93, 85}, 1},
    {Piece::Text, 20050, nullptr, 1104, 0, {10, 30, 93, 55}, 0},
    {Piece::Text, 20051, nullptr, 1103, 0, {10, 60, 93, 85}, 0},
    {Piece::Text, 20002, nullptr, 1105, 202, {10, 90, 93, 115}, -1},
    {Piece::Text, 20001, nullptr, 1106, 203, {10, 120, 93, 145}, -1},
    {Piece::Text, 21040, nullptr, 1107, 204, {10, 160, 93, 185}, -1},
    {Piece::Text, 21041, nullptr, 1108, 205, {103, 160, 186, 185}, -1},
    {Piece::Text, 20011, nullptr, 1110, 207, {10, 190, 65, 215}, -1},
    {Piece::Text, 20020, "N", 0, 226, {85, 190, 111, 215}, -1},
    {Piece::Text, 20012, nullptr, 1109, 206, {131, 190, 186, 215}, -1},
    {Piece::Text, 20060, nullptr, 1111, 208, {10, 220, 65, 245}, -1},
    {Piece::Text, 20061, nullptr, 1112, 209, {70, 220, 125, 245}, -1},
    {Piece::Text, 20062, nullptr, 1113, 210, {130, 220, 185, 245}, -1},
    {Piece::Check, 22041, " >", 0, 223, {10, 255, 40, 280}, -1},
    {Piece::Check, 22042, " <", 0, 224, {45, 255, 75, 280}, -1},
    {Piece::Check, 22040, "", 0, 225, {90, 255, 110, 280}, -1},
    {Piece::Edit, 22050, "1", 0, 0, {115, 255, 150, 280}, -1},
    {Piece::Edit, 22051, "1", 0, 0, {150, 255, 185, 280}, -1},
    {Piece::Check, 21020, nullptr, 1118, 211, {5, 295, 93, 315}, -1},
    {Piece::Check, 21021, nullptr, 1119, 212, {103, 295, 191, 315}, -1},
    {Piece::Check, 40020, nullptr, 1120, 213, {5, 320, 93, 340}, -1},
    {Piece::Check, 40021, nullptr, 1121, 214, {103, 320, 191, 340}, -1},
    {Piece::Check, 21035, nullptr, 1122, 215, {5, 345, 93, 365}, -1},
    {Piece::Check, 40050, nullptr, 1123, 216, {103, 345, 191, 365}, -1},
    {Piece::Check, 22060, nullptr, 1124, 217, {5, 370, 93, 390}, -1},
    {Piece::Check, 22061, nullptr, 1125, 218, {103, 370, 191, 390}, -1},
};

// The state check boxes and the n of the (13000, 40000 + n) pair they send: n when checked, n + 1 not.
struct StateBox {
    uint16_t id;
    int on;
};
constexpr StateBox kStateBoxes[] = {{21020, 0}, {21021, 30}, {21035, 40}, {22060, 60}, {22061, 70}};

// Indexed by the direction value, 0 to 3.
constexpr const char* kDirections[4] = {"N", "W", "S", "E"};
constexpr int kBoxLength = 5;
constexpr int kFillIndex = 16;

} // namespace

MbeToolBar::MbeToolBar(int32_t left, int32_t top, int32_t right, int32_t bottom, int site, uint16_t id,
                       Control* parent)
    : SurfaceWindow(left, top, right, bottom, id, parent), siteFlag(site ? 1 : 0) {
    CreateSurface();
    SetLocked(1);
    if (InterfaceIFC) {
        DDSURFACEDESC desc{};
        stepPictures = InterfaceIFC->LoadSurface("MbeUi_AdjLevel.bmp", &desc, DDSD_CKSRCBLT,
                                                 DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
    // The background is filled before any control exists; the controls are drawn at the end of the
    // constructor, once their first states are set.
    Draw();
    int n = 0;
    for (const Spec& s : kSpecs) {
        if (s.site >= 0 && s.site != siteFlag)
            continue;
        Control* c = nullptr;
        switch (s.kind) {
        case Piece::Text: {
            auto* b = new TextButton(&s.rect, s.text ? s.text : "", s.id, this);
            if (!s.text)
                b->SetTextId(s.textId, 0);
            c = b;
            break;
        }
        case Piece::Bitmap: {
            // The two buttons take neighbouring columns of one picture: 21000 from x 0 to 31,
            // 21001 from 31 to 62. Each column is 124 high, four times the button's height of 31.
            const int column = s.id == 21000 ? 0 : 31;
            const RECT from{column, 0, column + 31, 124};
            c = new BitmapButton(s.rect.left, s.rect.top, stepPictures, &from, BitmapButton::kStacked, s.id,
                                 this);
            break;
        }
        case Piece::Edit:
            c = new EditBox(&s.rect, s.id, s.text, this, kBoxLength);
            break;
        case Piece::Check: {
            auto* b = new TextCheckBox(&s.rect, s.text ? s.text : "", s.id, this, 0);
            if (!s.text)
                b->SetTextId(s.textId, 0);
            c = b;
            break;
        }
        }
        if (s.tip)
            c->SetCaptionId(s.tip);
        // The id and its control share an index, which Find relies on. Rows skipped for the mode
        // leave no gap, so this index is not the row number in kSpecs.
        ids[n] = s.id;
        controls[n++] = c;
    }
    // Set after the loop, since handling a change of one box looks up others, as 22041 does 22040.
    for (int box : {21020, 21021, 22041, 22060})
        if (CheckBox* b = Check(box))
            b->SetChecked(1);
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

MbeToolBar::~MbeToolBar() {
    // The controls go before stepPictures, which the bitmap buttons were given to draw from.
    for (Control*& c : controls)
        SafeDelete(c);
    SafeRelease(stepPictures);
    SafeRelease(surface);
}

// Null for an id that is unknown or was left out for the mode, so callers must allow for it.
Control* MbeToolBar::Find(int id) const {
    for (int i = 0; i < kControls; ++i)
        if (controls[i] && ids[i] == id)
            return controls[i];
    return nullptr;
}

// The kind is checked in the table before the cast, so the id of a button or an edit box gives
// null and not a wrongly typed pointer.
CheckBox* MbeToolBar::Check(int id) const {
    for (const Spec& s : kSpecs)
        if (s.id == id)
            return s.kind == Piece::Check ? static_cast<CheckBox*>(Find(id)) : nullptr;
    return nullptr;
}

EditBox* MbeToolBar::Box(int id) const {
    for (const Spec& s : kSpecs)
        if (s.id == id)
            return s.kind == Piece::Edit ? static_cast<EditBox*>(Find(id)) : nullptr;
    return nullptr;
}

void MbeToolBar::Draw() {
    if (!surface)
        return;
    FillSurface(surface, nullptr, kFillIndex);
    childList.RedrawAll();
}

void MbeToolBar::Send(uint16_t word, LPARAM value) {
    TheMsgPool.Send(MsgPool::kCommand, this, parent, word, value);
}

int MbeToolBar::Number(const char* text) {
    return text ? std::atoi(text) : 0;
}

// Changes the box alone; callers that want the parent to know call Send themselves.
void MbeToolBar::SetBoxNumber(int id, int value) {
    if (EditBox* b = Box(id)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        b->SetText(text);
        b->Draw();
    }
}

void MbeToolBar::SetValue(int id, int value) {
    switch (id) {
    case kDirection:
        // A value outside 0 to 3 would index past kDirections, so it leaves both the field and the
        // caption as they were.
        if (value >= 0 && value <= 3) {
            direction = value;
            if (auto* b = static_cast<CaptionButton*>(Find(kDirection)))
                b->SetText(kDirections[value], 1);
        }
        break;
    case kOffsetX:
    case kOffsetY:
        if (CheckBox* b = Check(id)) {
            // Set quietly: the editor is telling the box the floor's state, not asking for a change.
            b->checked = value ? 1 : 0;
            b->Draw();
        }
        break;
    case kSizeX:
    case kSizeY:
    case kFloorCount:
    case kFloorHeight:
        SetBoxNumber(id, value);
        break;
    default:
        break;
    }
}

// A control that does not exist reads as 0, and an id outside these cases is returned as it came.
int MbeToolBar::GetValue(int id) const {
    switch (id) {
    case kOffsetX:
    case kOffsetY:
        return Check(id) ? Check(id)->GetChecked() : 0;
    case kSizeX:
    case kSizeY:
    case kFloorCount:
    case kFloorHeight:
        return Box(id) ? Number(Box(id)->GetText()) : 0;
    default:
        return id;
    }
}

// Floors count from 0 in the code and from 1 in the boxes: first 2 is shown as 3.
void MbeToolBar::SetCurrentFloor(int first, int last, int current) {
    SetBoxNumber(kRangeFirst, first + 1);
    SetBoxNumber(kRangeLast, last + 1);
    currentFloor = current;
}

// Gives the floors an action applies to, counted from 0 with both ends included. With 5 floors and
// current floor 2, no box checked gives 2 to 2, 22041 gives 2 to 4, 22042 gives 0 to 2, and both
// give 0 to 4. With 22040 checked the typed numbers count instead: "2" and "4" give 1 to 3.
void MbeToolBar::GetFloorRange(int* first, int* last) {
    const int top = GetValue(kFloorCount) - 1, c = currentFloor;
    CheckBox* range = Check(22040);
    if (range && range->GetChecked()) {
        *first = Number(Box(kRangeFirst)->GetText()) - 1;
        *last = Number(Box(kRangeLast)->GetText()) - 1;
        // With 5 floors, "3" to "9" gives last = 8, above top = 4. Both results become -1, which
        // callers must test for, and the boxes go back to the current floor.
        if (*first < 0 || *last > top || *first > *last) {
            *first = *last = -1;
            SetBoxNumber(kRangeFirst, c + 1);
            SetBoxNumber(kRangeLast, c + 1);
        }
        return;
    }
    *first = *last = c;
    if (Check(22041) && Check(22041)->GetChecked())
        *last = top;
    if (Check(22042) && Check(22042)->GetChecked())
        *first = 0;
}

int MbeToolBar::OnCommand(WORD child, LPARAM code) {
    // A change carries its code above the low 16 bits and the new state in them, while a click is
    // compared as a whole value further down.
    if ((code >> 16) == CheckBox::kChangedCode) {
        const int state = static_cast<int>(code & 0xFFFF);
        // 21021 sends 40030 when checked and 40031 when not. The switch below still runs for these
        // boxes, as 22061 needs.
        for (const StateBox& s : kStateBoxes)
            if (child == s.id)
                Send(kId, 40000 + s.on + (state ? 0 : 1));
        switch (child) {
        case 22041:
        case 22042:
            // The typed range and the two open-ended choices exclude each other, so checking one
            // side clears the other. Clearing has state 0 and clears nothing further, so the two
            // cases can't set each other off endlessly.
            if (state && Check(22040))
                Check(22040)->SetChecked(0);
            break;
        case 22040:
            if (state) {
                Check(22041)->SetChecked(0);
                Check(22042)->SetChecked(0);
            }
            break;
        case kOffsetX:
        case kOffsetY:
            // Sends the box's id and not its state; GetValue gives the state.
            Send(kId, child);
            break;
        case 40050:
            Send(40050, state ? 2 : 1);
            break;
        case 22061:
            // Checking 22061 checks 22060 as well, but unchecking it leaves 22060 alone.
            if (state && Check(22060) && !Check(22060)->GetChecked())
                Check(22060)->SetChecked(1);
            break;
        default:
            break;
        }
        return 1;
    }
    if (code != CaptionButton::kClickCode)
        return 1;
    // Read afresh at each click, so a number typed into a box is the one stepped from.
    const int floors = GetValue(kFloorCount), height = GetValue(kFloorHeight);
    switch (child) {
    case 21000:
    case 21040:
        // The sign tells the parent which button was used: from 3 floors, 21000 sends 4 and 21040
        // sends -4. At kMaxFloors, or with a count below 1 in the box, nothing happens.
        if (floors >= 1 && floors < kMaxFloors) {
            SetBoxNumber(kFloorCount, floors + 1);
            Send(kFloorCount, child == 21000 ? floors + 1 : -(floors + 1));
        }
        break;
    case 21001:
    case 21041:
        // The same signs downwards: from 4 floors, 21001 sends 3 and 21041 sends -3. The last
        // floor can't be removed.
        if (floors > 1 && floors <= kMaxFloors) {
            SetBoxNumber(kFloorCount, floors - 1);
            Send(kFloorCount, child == 21001 ? floors - 1 : -(floors - 1));
        }
        break;
    case 21012:
        // Steps down to 0 at the lowest; 21011 steps up to kMaxFloorHeight at the highest.
        if (height > 0 && height <= kMaxFloorHeight) {
            SetBoxNumber(kFloorHeight, height - 1);
            Send(kFloorHeight, height - 1);
        }
        break;
    case 21011:
        if (height >= 0 && height < kMaxFloorHeight) {
            SetBoxNumber(kFloorHeight, height + 1);
            Send(kFloorHeight, height + 1);
        }
        break;
    case kDirection:
        // Sent before the reset: SetValue puts the field to 0 and the caption to "N", so in the
        // other order the parent would always get 0.
        Send(kDirection, direction);
        SetValue(kDirection, 0);
        break;
    default:
        Send(kId, child);
        break;
    }
    return 1;
}

int MbeToolBar::OnNotify(WORD child, LPARAM) {
    switch (child) {
    case kSizeX:
    case kSizeY:
    case kFloorCount:
    case kFloorHeight: {
        const int value = Number(Box(child)->GetText());
        // The parsed number is written back, so the box shows just what is sent: "07x" becomes 7.
        SetBoxNumber(child, value);
        Send(child, value);
        break;
    }
    case kRangeFirst:
    case kRangeLast:
        // Typing a range end also checks 22040, since GetFloorRange ignores these two boxes
        // without it.
        if (Check(22040))
            Check(22040)->SetChecked(1);
        break;
    default:
        break;
    }
    return 1;
}
