// The route editor's file chooser: a title bar, a name field and the files of one folder with one
// extension; OK sends the path made from them to the parent as a command with the result id.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class EditBox;
class TextButton;
class TextListBox;

// The path of the last chooser that answered OK: 255 bytes and the terminator.
constexpr int32_t FileChooserResultSize = 256;
extern char FileChooserResult[FileChooserResultSize];

class FileChooser : public Form {
public:
    static constexpr uint16_t kNameId = 18000;
    static constexpr uint16_t kListId = 18001;
    static constexpr uint16_t kOkId = 18002;
    static constexpr uint16_t kAbortId = 18003;
    static constexpr uint16_t kAddExtension = 1;
    static constexpr uint16_t kWithFolder = 2;

    FileChooser(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title,
                const char* folder, const char* extension, int32_t* chosenRow, uint16_t resultId,
                uint16_t options, Control* parent);
    ~FileChooser() override;

    void FillList();
    // The path OK gives for the name field's text, cut to the result buffer; false for a name that
    // would leave the folder.
    bool BuildPath(char* out, int32_t size) const;
    int OnCommand(WORD id, LPARAM code) override;

    char folder[FileChooserResultSize] = {};
    char extension[16] = {};
    uint16_t options = 0;
    uint16_t resultId = 0;
    int32_t* chosenRow = nullptr;
    TextButton* titleBar = nullptr;
    EditBox* nameField = nullptr;
    TextListBox* fileList = nullptr;
    TextButton* okButton = nullptr;
    TextButton* abortButton = nullptr;
};
