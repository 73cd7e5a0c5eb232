// What the two city dialogs share: a Form centred on the screen over its background picture with a
// title, the list of names, the preview, the summary, OK and cancel; Esc cancels and F4 takes a capture.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class CityPreview;
class SkinnedListBox;
class TextButton;
class TextLabel;

// The name the last confirmed city dialog chose; it travels to the owner with the dialog's id.
constexpr int kCityDialogNameSize = 128;
extern char CityDialogName[kCityDialogNameSize];

class CityDialog : public Form {
public:
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kHeight = 500;
    static constexpr uint16_t kOkId = 8193;
    static constexpr uint16_t kCancelId = 8194;
    static constexpr uint16_t kListId = 8209;

    // listBottom: where the list ends (the new-city dialog keeps room for its options below it).
    CityDialog(uint16_t id, Control* parent, const char* picture, UINT title, int32_t listBottom);
    ~CityDialog() override;

    int OnKeyDown(WPARAM key, LPARAM) override;
    int OnCommand(WORD id, LPARAM code) override;
    // The selected row changed: show its preview and summary.
    virtual void ShowSelection() = 0;

    // Fills the list from "folder\\*.extension" and shows the first row; the number of rows.
    int FillNames(const char* folder, const char* extension);
    // Shows the row in the preview and clears the summary; when the preview refused the file the
    // summary says why, and the answer is false.
    bool Preview(const char* row, int type);
    // Draws text onto the dialog's own picture.
    void DrawText(int32_t x, int32_t y, const char* text);

    SkinnedListBox* list = nullptr;
    CityPreview* preview = nullptr;
    TextLabel* summary = nullptr;
    TextButton* okButton = nullptr;
    TextButton* cancelButton = nullptr;
};
