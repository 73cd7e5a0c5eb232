/*
 * Shows a building record in edit boxes and list boxes and puts the edited values back on OK. The
 * constructor fills the controls from the record, and from then on edits live in the controls
 * alone until OnCommand sees the OK click and calls Store, then Close. The record belongs to the
 * caller and is read at once and written in Store, so it must be valid from construction until the
 * form closes.
 */
#include "editors/mbe/MbeInfoPanel.h"

#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/text/StringResources.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingInfo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kFillIndex = 225;
constexpr int32_t kNameLength = sizeof(BuildingInfo::name) - 1;
// Enough for the longest 32-bit number, "-2147483648", which has 11 characters.
constexpr int32_t kNumberLength = 11;
constexpr int32_t kRowLength = 16;
// The string ids of the three lists run on from each other: 3019 + 16 = 3035 and 3035 + 5 = 3040.
constexpr UINT kFirstCategoryText = 3019, kFirstZoneText = 3035, kFirstGradeText = 3040;
constexpr int kCategories = 16, kZones = 5, kGrades = 4;

struct Label {
    int32_t x, y;
    const char* text;
};
constexpr Label kLabels[] = {{20, 50, "Floor"}, {150, 50, "Cap."}, {20, 75, "Cost"}, {150, 75, "MT"}};

EditBox* NumberBox(int32_t left, int32_t top, int value, Control* parent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return new EditBox(left, top, left + 64, top + 20, 0, text, parent, kNumberLength);
}

// Row i shows string firstText + i, so the row number is itself the value kept in the record. A
// string that can't be loaded still adds an empty row, or the rows after it would stand for the
// wrong values.
TextListBox* List(int32_t left, UINT firstText, int rows, int selected, Control* parent) {
    auto* list = new TextListBox(left, 105, left + 70, 165, kRowLength, 0, parent);
    for (int i = 0; i < rows; ++i) {
        const char* t = LoadStringBuf(firstText + static_cast<UINT>(i), 1);
        list->AddString(t ? t : "", 0);
    }
    // A stored value beyond the rows shows as row 0: zone 7 of 5 selects 0, and OK then stores 0.
    list->SetCurSel(selected < rows ? selected : 0);
    return list;
}

// A list's selected row, 0 when it is none of the rows the record knows.
uint8_t Row(const TextListBox* list, int rows) {
    const int32_t r = list->selectedRow;
    return static_cast<uint8_t>(r >= 0 && r < rows ? r : 0);
}

} // namespace

MbeInfoPanel::MbeInfoPanel(int32_t left, int32_t top, const char*, BuildingInfo* edited, uint16_t id,
                           Control* parent)
    : Form(left, top, left + kWidth, top + kHeight, id, parent), record(edited) {
    FillSurface(surface, nullptr, kFillIndex);
    DrawLabels();
    char name[sizeof(BuildingInfo::name)];
    // The precision stops the read after kNameLength characters, even if the record's name fills
    // its array with no terminator.
    std::snprintf(name, sizeof name, "%.*s", kNameLength, record->name);
    nameBox = new EditBox(10, 15, 266, 35, 0, name, this, kNameLength);
    typeBox = NumberBox(60, 50, record->type, this);
    capacityBox = NumberBox(180, 50, record->capacity, this);
    costBox = NumberBox(60, 75, record->cost, this);
    upkeepBox = NumberBox(180, 75, record->upkeep, this);
    categoryList = List(20, kFirstCategoryText, kCategories, record->category, this);
    zoneList = List(110, kFirstZoneText, kZones, record->zone, this);
    gradeList = List(200, kFirstGradeText, kGrades, record->grade, this);
    okButton = new TextButton(20, 180, 280, 205, "", kOkId, this);
    okButton->SetTextId(1002, 0);
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

MbeInfoPanel::~MbeInfoPanel() {
    SafeDelete(nameBox);
    SafeDelete(typeBox);
    SafeDelete(capacityBox);
    SafeDelete(costBox);
    SafeDelete(upkeepBox);
    SafeDelete(categoryList);
    SafeDelete(zoneList);
    SafeDelete(gradeList);
    SafeDelete(okButton);
}

void MbeInfoPanel::DrawLabels() {
    HDC dc = nullptr;
    if (!surface || FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (const Label& l : kLabels)
        TextOutA(dc, l.x, l.y, l.text, static_cast<int>(std::strlen(l.text)));
    // GetDC holds the surface until this call, so nothing may leave the function between the two.
    surface->ReleaseDC(dc);
}

// "12abc" gives 12, " -5" gives -5, and "abc", an empty text or null give 0.
long MbeInfoPanel::Number(const char* text) {
    if (!text)
        return 0;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    // Beyond the long range strtol answers its end; both ends clamp the same way as a large number.
    return errno == ERANGE ? (v < 0 ? LONG_MIN : LONG_MAX) : v;
}

void MbeInfoPanel::Store() {
    // Negative numbers have no place in the unsigned fields: they count as 0.
    auto clamped = [](const EditBox* box, long high) {
        return static_cast<long>(std::clamp(Number(box->GetText()), 0L, high));
    };
    // With the limit of 250 the cast to a byte loses nothing: a typed 300 is stored as 250.
    record->type = static_cast<uint8_t>(clamped(typeBox, kMaxType));
    const char* typed = nameBox->GetText();
    // An empty name is stored as "(null)", the same word RewriteInfo writes for an empty name, so
    // the name's line in the description is not left blank.
    std::snprintf(record->name, sizeof record->name, "%.*s", kNameLength, typed[0] ? typed : "(null)");
    record->category = Row(categoryList, kCategories);
    record->zone = Row(zoneList, kZones);
    record->grade = Row(gradeList, kGrades);
    record->capacity = static_cast<uint16_t>(clamped(capacityBox, kMaxCapacity));
    // Held at the field's top, not wrapped: 70000 must not become a small cost.
    record->cost = static_cast<uint16_t>(clamped(costBox, UINT16_MAX));
    record->upkeep = static_cast<uint16_t>(clamped(upkeepBox, UINT16_MAX));
}

int MbeInfoPanel::OnCommand(WORD id, LPARAM code) {
    if (id == kOkId && code == CaptionButton::kClickCode) {
        // Stored before closing, so the record already holds the new values when the form goes.
        Store();
        Close();
    }
    return 1;
}
