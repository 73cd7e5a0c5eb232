/*
 * Lists a folder's files and turns the text of the name field into a path. A row picked in the
 * list is copied into the name field, so BuildPath has that field as its one source for the name.
 * On OK the path goes into the shared FileChooserResult, its address is sent to the parent and the
 * form closes; ABORT closes without sending.
 */
#include "editors/route/FileChooser.h"

#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "ui/CommBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"

#include <cstdio>
#include <cstring>
#include <string>

// One buffer for all choosers, outliving each of them: a receiver that needs the path after the
// next OK must copy it.
char FileChooserResult[FileChooserResultSize] = {};

namespace {

constexpr int32_t kFillIndex = 225;

} // namespace

FileChooser::FileChooser(int32_t l, int32_t t, int32_t r, int32_t b, const char* title,
                         const char* folderName, const char* ext, int32_t* row, uint16_t result,
                         uint16_t pathOptions, Control* parent)
    : Form(l, t, r, b, 0, parent), options(pathOptions), resultId(result), chosenRow(row) {
    // Folder and extension are copied, so the caller's strings need not outlive the constructor; a
    // null folder means the current one.
    std::snprintf(folder, sizeof folder, "%s", folderName != nullptr ? folderName : ".");
    std::snprintf(extension, sizeof extension, "%s", ext != nullptr ? ext : "");
    FillSurface(surface, nullptr, kFillIndex);
    const int32_t w = Width(), h = Height();
    titleBar = new TextButton(1, 1, w, 25, title != nullptr ? title : "", 0, this);
    // Inert, yet drawn as an enabled face: a disabled one greys the title past reading.
    titleBar->busy = 1;
    nameField = new EditBox(10, 40, w - 10, 60, kNameId, "", this, FileChooserResultSize - 1);
    fileList = new TextListBox(10, 70, w - 10, h - 50, MAX_PATH, kListId, this);
    okButton = new TextButton(w / 2 - 30, h - 40, w / 2 + 30, h - 10, "OK", kOkId, this);
    abortButton = new TextButton(w - 70, h - 40, w - 10, h - 10, "ABORT", kAbortId, this);
    FillList();
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

FileChooser::~FileChooser() {
    SafeDelete(titleBar);
    SafeDelete(nameField);
    SafeDelete(fileList);
    SafeDelete(okButton);
    SafeDelete(abortButton);
}

void FileChooser::FillList() {
    FillFileList(fileList, folder, extension);
}

// With both options, folder "description", name "town" and extension "rut" give
// description\town.rut. A path longer than size - 1 is cut and still returns true; an empty name
// skips the name check.
bool FileChooser::BuildPath(char* out, int32_t size) const {
    const char* name = nameField->GetText();
    // A typed name stays inside the folder: no separators, drive or way up.
    if (name[0] != 0 && (!host::IsSafeDataPath(name) || std::strchr(name, '\\') != nullptr ||
                         std::strchr(name, '/') != nullptr)) {
        DebugLog("FileChooser refused name: %s\n", name);
        return false;
    }
    std::string path;
    if (options & kWithFolder)
        path = std::string(folder) + "\\";
    path += name;
    if (options & kAddExtension)
        path += std::string(".") + extension;
    std::snprintf(out, static_cast<size_t>(size), "%s", path.c_str());
    return true;
}

int FileChooser::OnCommand(WORD child, LPARAM code) {
    switch (child) {
    case kListId:
        if (code == ListBox::kSelectCode && fileList->GetCount() > 0) {
            nameField->SetText(fileList->GetString(-1));
            // Written as soon as a row is picked, so a later ABORT does not undo it.
            if (chosenRow != nullptr)
                *chosenRow = fileList->selectedRow;
        }
        return 1;
    case kOkId:
        if (code != TextButton::kClickCode)
            return 1;
        // A refused name keeps the form open for another try and leaves FileChooserResult as it
        // was.
        if (!BuildPath(FileChooserResult, FileChooserResultSize))
            return 1;
        TheMsgPool.Send(MsgPool::kCommand, this, parent, resultId,
                        reinterpret_cast<LPARAM>(FileChooserResult));
        Close();
        return 1;
    case kAbortId:
        if (code == TextButton::kClickCode)
            Close();
        return 1;
    default:
        return Form::OnCommand(child, code);
    }
}
