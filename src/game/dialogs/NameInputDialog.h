// The small modal form in which the player names a station, stop, airport or custom building, or a
// line: it edits the caller's buffer in place, pauses the game while open, and may offer a second
// button that asks the caller to give a rebuilt station back its old name and lines.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class EditBox;
class TextButton;

class NameInputDialog : public Form {
public:
    static constexpr uint16_t kEditId = 9990;
    static constexpr uint16_t kOkId = 9991;
    static constexpr uint16_t kRestoreId = 9992;
    static constexpr uint16_t kGameResultId = 11011;
    static constexpr uint16_t kLineResultId = 9912;

    // `maxLength` is the buffer's size: the field takes one byte less, and the typed text is copied
    // back cut to fit, never past the buffer.
    NameInputDialog(char* text, uint16_t resultId, Control* parentControl, uint32_t maxLength,
                    int offerRestore);
    ~NameInputDialog() override;

    void Draw() override;
    void Initialize() override {}
    void Terminate() override {}
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnNotify(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdle() override;

    EditBox* Edit = nullptr;
    TextButton* OkButton = nullptr;
    TextButton* RestoreButton = nullptr;
    char* Target = nullptr;
    uint32_t MaxLength = 0;
    uint32_t RestoreChosen = 0;

private:
    void Accept();
    bool closed_ = false;
};
