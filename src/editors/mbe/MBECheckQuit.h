// The question that ends editing on a reserved site: the building's name, ready to be changed, and
// whether to save it (6), leave without saving (7) or go back to editing (2).
#pragma once

#include "ui/Form.h"

#include <cstdint>

class EditBox;
class TextButton;

class MBECheckQuit : public Form {
public:
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 120;
    static constexpr uint16_t kNameBoxId = 18000;
    static constexpr uint16_t kYesId = 18002;
    static constexpr uint16_t kCancelId = 18003;
    static constexpr uint16_t kNoId = 18004;
    enum Answer : uint16_t { kCancel = 2, kYes = 6, kNo = 7 };

    MBECheckQuit(int32_t left, int32_t top, const char* text, int32_t unused, Control* parent);
    ~MBECheckQuit() override;

    int OnCommand(WORD id, LPARAM code) override;
    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    const char* GetName() const;

    // Cancel until a button or key answers: a form closed any other way changes nothing.
    uint16_t answer = kCancel;
    EditBox* nameBox = nullptr;
    TextButton* yesButton = nullptr;
    TextButton* noButton = nullptr;
    TextButton* cancelButton = nullptr;

private:
    void Answer(uint16_t value);
};
