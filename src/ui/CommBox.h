// The program's own modal file chooser: a title, a name field, the files (and optionally the
// sub-folders) of one folder, and OK and Cancel. The chosen path reaches the parent as message 1024
// carrying a pointer to CommBoxResult.
#pragma once

#include "ui/Form.h"

#include <cstdint>

class EditBox;
class ListBox;
class SkinnedListBox;
class TextButton;

constexpr int32_t CommBoxFolderSize = 256; // 255 characters and the terminator
constexpr int32_t CommBoxResultSize = 520;

// The chosen path of the last chooser that answered OK.
extern char CommBoxResult[CommBoxResultSize];

// The parts of the chooser's list scroll bar face (VScrollSkin).
extern int32_t VScrollStyle[28];

class CommBox : public Form {
public:
    static constexpr uint16_t kNameId = 18000;
    static constexpr uint16_t kListId = 18001;
    static constexpr uint16_t kOkId = 18002;
    static constexpr uint16_t kCancelId = 18003;

    static constexpr uint16_t kAddExtension = 1;
    static constexpr uint16_t kWithFolder = 2;
    static constexpr uint16_t kShowFolders = 0x1000;
    static constexpr uint16_t kStayOpen = 0x2000;

    CommBox(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title, const char* folder,
            const char* extension, int32_t* selection, uint16_t id, uint16_t flags, Control* parent);
    ~CommBox() override;

    int OnCommand(WORD id, LPARAM code) override;

    // Fills the list from the current folder.
    void FillList();
    // Walks into a folder row's folder, or out of it to the parent for ".."; a path that would not
    // fit, or a way up from the program's folder, is refused (returns 0).
    int ChangeFolder(const char* row);
    // The path OK gives for the name field's text; 0 when the name would reach outside the folder.
    int BuildResult(char* out, int32_t size) const;
    static int IsFolderRow(const char* row);

    EditBox* nameField = nullptr;
    SkinnedListBox* fileList = nullptr;
    TextButton* okButton = nullptr;
    TextButton* cancelButton = nullptr;
    uint16_t flags = 0;
    int32_t cutExtensions = 1;
    int32_t* selection = nullptr;
    char folder[CommBoxFolderSize] = {};
    const char* extension = nullptr;
    int32_t doubleClickLatch = 0;

private:
    void ShowSelectedName();
};

// Empties the list and adds every file of folder matching "*.extension" without its extension,
// sorted; the number of rows.
int32_t FillFileList(ListBox* list, const char* folder, const char* extension);
