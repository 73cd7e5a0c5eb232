// The building editor's form over a building's information record: its name, type byte, capacity,
// cost and upkeep, and its category, zone and grade. OK stores the controls into the record; Esc
// leaves the record as it was.
#pragma once

#include "ui/Form.h"

#include <cstdint>

struct BuildingInfo;
class EditBox;
class TextButton;
class TextListBox;

class MbeInfoPanel : public Form {
public:
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 215;
    static constexpr uint16_t kOkId = 18002;
    static constexpr int kMaxType = 250;
    static constexpr int kMaxCapacity = 65000;

    // The title is the caller's name for the record; the panel does not show it.
    MbeInfoPanel(int32_t left, int32_t top, const char* title, BuildingInfo* record, uint16_t id,
                 Control* parent);
    ~MbeInfoPanel() override;

    int OnCommand(WORD id, LPARAM code) override;
    // The controls into the record, clamped to what the record can hold.
    void Store();
    // A typed number: its leading decimal digits, 0 when it begins with none.
    static long Number(const char* text);

    BuildingInfo* record = nullptr;
    EditBox* nameBox = nullptr;
    EditBox* typeBox = nullptr;
    EditBox* capacityBox = nullptr;
    EditBox* costBox = nullptr;
    EditBox* upkeepBox = nullptr;
    TextListBox* categoryList = nullptr;
    TextListBox* zoneList = nullptr;
    TextListBox* gradeList = nullptr;
    TextButton* okButton = nullptr;

private:
    void DrawLabels();
};
