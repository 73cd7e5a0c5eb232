/*
 * Builds a file chooser from a name field, a list and two buttons, and turns their messages into a
 * path. The constructor paints the face, stores the start folder and fills the list; from then on
 * OnCommand drives everything. Selecting a row copies its name to the field, a double click opens
 * a folder or stands for OK, and OK joins folder, name and extension into the shared CommBoxResult
 * before telling the parent. The folder text is the state that ChangeFolder edits and FillList
 * reads, so a refill has to follow each change.
 */
#include "ui/CommBox.h"

#include "host/Charset.h"
#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"

#include <cstdio>
#include <cstring>
#include <string>

char CommBoxResult[CommBoxResultSize] = {};

// The vertical face: track, thumb, dragged thumb, and the two arrows' four pictures each.
int32_t VScrollStyle[28] = {0,  0,   10, 247, 0,  247, 10, 277, 0,  277,
                            10, 307, 0,  307, 10, 363, 0,  363, 10, 419};

namespace {

constexpr LPARAM kClickCode = 10003;
constexpr int32_t kRowLength = MAX_PATH;

// Calls `take` with each name the directory search gives for the pattern, and whether it is a folder.
template <typename Take> void ForEachName(const char* pattern, Take take) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    // A search that fails has no handle to close, and take is not called at all.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        take(found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Only the last extension goes: "my.town.bmp" stays "my.town".
void CutExtension(char* name) {
    // A dot in first place stays, since cutting ".cfg" there would leave an empty row.
    char* dot = std::strrchr(name, '.');
    if (dot != nullptr && dot != name)
        *dot = 0;
}

// Folder texts are Big5: a trail byte may be 0x5C, so a separator is only a backslash (or, for
// `seps` "\\/", a slash) that is not the second byte of a character. The position of the last
// one, or npos.
size_t LastSeparator(const char* path, const char* seps = "\\") {
    size_t last = std::string::npos;
    for (size_t i = 0; path[i] != 0;) {
        // A lead byte right before the terminator counts as a single byte, so the walk cannot step
        // over the end of the text.
        if (host::IsBig5Lead(static_cast<unsigned char>(path[i])) && path[i + 1] != 0) {
            i += 2;
            continue;
        }
        if (std::strchr(seps, path[i]) != nullptr)
            last = i;
        ++i;
    }
    return last;
}

int HasWildcard(const char* s) {
    return s != nullptr && (std::strchr(s, '*') != nullptr || std::strchr(s, '?') != nullptr);
}

void AddFiles(ListBox* list, const char* folder, const char* extension, bool cut) {
    char pattern[MAX_PATH * 2];
    int n =
        std::snprintf(pattern, sizeof pattern, "%s\\*.%s", folder, extension != nullptr ? extension : "*");
    // snprintf returns the length it needed, so a pattern that was cut short is noticed here and
    // adds no rows instead of searching for a different name.
    if (n < 0 || n >= static_cast<int>(sizeof pattern))
        return;
    ForEachName(pattern, [&](const char* name, bool isFolder) {
        if (isFolder)
            return;
        char row[MAX_PATH];
        std::snprintf(row, sizeof row, "%s", name);
        if (cut)
            CutExtension(row);
        list->AddString(row, 0);
    });
}

} // namespace

int32_t FillFileList(ListBox* list, const char* folder, const char* extension) {
    if (list == nullptr || folder == nullptr)
        return 0;
    list->ResetContent();
    AddFiles(list, folder, extension, true);
    if (list->GetCount() > 0)
        list->SetString(0, 0);
    return list->GetCount();
}

int CommBox::IsFolderRow(const char* row) {
    size_t n = row != nullptr ? std::strlen(row) : 0;
    // Windows file names cannot contain angle brackets, so a file's row is not mistaken for a
    // folder's. The length test comes first because n - 1 would wrap for an empty row.
    return n >= 2 && row[0] == '<' && row[n - 1] == '>' ? 1 : 0;
}

CommBox::CommBox(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title,
                 const char* startFolder, const char* ext, int32_t* selected, uint16_t id, uint16_t flagWord,
                 Control* parent)
    : Form(left, top, right, bottom, id, parent), flags(flagWord), selection(selected), extension(ext) {
    int32_t w = Width(), h = Height();
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface != nullptr) {
        FillSurface(surface, nullptr, 225);
        if (InterfaceIFC != nullptr) {
            DDSURFACEDESC desc{};
            LPDIRECTDRAWSURFACE picture = InterfaceIFC->LoadSurface(
                "底圖CommBox.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
            if (picture != nullptr) {
                // The null source rectangle takes the whole picture, which is stretched to the
                // size of the box when the two differ.
                RECT whole{0, 0, w, h};
                surface->Blt(&whole, picture, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
                picture->Release();
            }
        }
    }
    nameField = new EditBox(10, 40, w - 10, 60, kNameId, "", this, kRowLength - 1);
    fileList =
        new SkinnedListBox(10, 70, w - 10, h - 50, 20, kRowLength, VScrollSkin, VScrollStyle, kListId, this);
    okButton = new TextButton(w / 2 - 30, h - 40, w / 2 + 30, h - 10, "", kOkId, this);
    okButton->SetTextId(1002, 1);
    cancelButton = new TextButton(w - 70, h - 40, w - 10, h - 10, "", kCancelId, this);
    cancelButton->SetTextId(1006, 1);

    HDC dc = nullptr;
    if (surface != nullptr && title != nullptr && SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, UiFont);
        SetBkMode(dc, TRANSPARENT);
        // Light on the chooser's navy title bar.
        SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, 15, 10, title, static_cast<int>(std::strlen(title)));
        surface->ReleaseDC(dc);
    }

    const char* given = startFolder != nullptr ? startFolder : ".";
    // A start folder of 256 characters or more is not shortened, which could name another folder.
    // It becomes empty instead, and FillList and ChangeFolder take that as having no folder.
    if (std::strlen(given) < sizeof folder) {
        std::snprintf(folder, sizeof folder, "%s", given);
        size_t n = std::strlen(folder);
        // One trailing backslash is dropped, so "maps\" becomes "maps" and the paths joined later
        // have a single separator. A lone "\" is kept.
        if (n > 1 && LastSeparator(folder) == n - 1)
            folder[n - 1] = 0;
    } else {
        DebugLog("CommBox folder too long: %.40s...\n", given);
        folder[0] = 0;
    }
    // A wildcard extension cannot be put back onto a name, so the rows keep their full names and
    // BuildResult appends nothing.
    if (HasWildcard(extension))
        cutExtensions = 0;

    FillList();
    if (fileList->GetCount() > 0) {
        int32_t row = selection != nullptr ? *selection : 0;
        // The caller's row may be stale when the folder now holds fewer files; it is ignored then,
        // and the name field stays empty.
        if (row >= 0 && row < fileList->GetCount()) {
            fileList->SetCurSel(row);
            ShowSelectedName();
        }
    }
}

CommBox::~CommBox() {
    delete nameField;
    delete fileList;
    delete okButton;
    delete cancelButton;
}

void CommBox::ShowSelectedName() {
    const char* row = fileList->GetString(-1);
    nameField->SetText(IsFolderRow(row) ? "" : row);
}

void CommBox::FillList() {
    fileList->ResetContent();
    // With an empty folder the pattern would begin with a backslash and search the root of the
    // drive.
    if (folder[0] == 0)
        return;
    char pattern[MAX_PATH * 2];
    if ((flags & kShowFolders) &&
        std::snprintf(pattern, sizeof pattern, "%s\\*", folder) < static_cast<int>(sizeof pattern)) {
        // The program's own folder shows no way up; any folder below it shows ".." to its parent.
        bool programFolder = std::strcmp(folder, ".") == 0;
        ForEachName(pattern, [&](const char* name, bool isFolder) {
            if (!isFolder)
                return;
            if (programFolder ? name[0] == '.' : std::strcmp(name, ".") == 0)
                return;
            // Room for a name of 259 characters, the two brackets and the terminator: 262 bytes.
            char row[MAX_PATH + 2];
            std::snprintf(row, sizeof row, "<%s>", name);
            fileList->AddString(row, 0);
        });
    }
    AddFiles(fileList, folder, extension, cutExtensions != 0);
    if (fileList->GetCount() > 0)
        fileList->SetString(0, 0);
}

// Edits the folder text only; the caller refills the list. From "data\maps" the row "<..>" cuts at
// index 4 and leaves "data", and from there it gives ".". The row "<maps>" in "data" gives
// "data\maps" again.
int CommBox::ChangeFolder(const char* row) {
    char name[MAX_PATH];
    size_t n = std::strlen(row);
    // The name between the brackets has n - 2 characters, and n is tested first because the
    // subtraction is unsigned.
    if (folder[0] == 0 || n < 2 || n - 2 >= sizeof name)
        return 0;
    std::memcpy(name, row + 1, n - 2);
    name[n - 2] = 0;
    if (name[0] == '.') {
        size_t cut = LastSeparator(folder);
        const char* last = cut == std::string::npos ? folder : folder + cut + 1;
        // Nothing lies above the program's folder, nor above a folder given as a way up.
        if (std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0 || cut == 0)
            return 0;
        if (cut == std::string::npos)
            std::memcpy(folder, ".", 2); // a folder of the program's folder: its parent is that
        else
            folder[cut] = 0;
        return 1;
    }
    // A row stands for one step down, so a name with a separator of either kind is refused.
    if (LastSeparator(name, "\\/") != std::string::npos)
        return 0;
    size_t length = std::strlen(folder);
    // The 1 is the separator, and >= keeps a byte for the terminator: a folder of 200 characters
    // takes a name of 54, making 255, but not one of 55.
    if (length + 1 + std::strlen(name) >= sizeof folder) {
        DebugLog("CommBox folder too deep: %s\\%s\n", folder, name);
        return 0;
    }
    folder[length] = '\\';
    std::memcpy(folder + length + 1, name, std::strlen(name) + 1);
    return 1;
}

int CommBox::BuildResult(char* out, int32_t size) const {
    const char* name = nameField->GetText();
    // An empty name still answers: the folder and the extension alone, as they are asked for.
    if (name[0] != 0 && !host::IsSafeDataPath(name)) {
        DebugLog("CommBox refused name: %s\n", name);
        return 0;
    }
    std::string path = (flags & kWithFolder) ? std::string(folder) + "\\" + name : std::string(name);
    if ((flags & kAddExtension) && cutExtensions && extension != nullptr) {
        // A name without a dot gets the extension unasked, "town" becoming "town.bmp". For
        // "my.town" the disk decides: it is added only when "my.town" does not exist in the folder
        // and "my.town.bmp" does.
        bool add = std::strchr(name, '.') == nullptr;
        if (!add) {
            // A listed name that kept dots of its own still needs the extension that was cut.
            std::string own = std::string(folder) + "\\" + name;
            add = !host::FileExists(own.c_str()) && host::FileExists((own + "." + extension).c_str());
        }
        if (add)
            path += std::string(".") + extension;
    }
    // A path of exactly size characters has no room for its terminator, so it is refused and out
    // is left as it was.
    if (path.size() >= static_cast<size_t>(size))
        return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

int CommBox::OnCommand(WORD child, LPARAM code) {
    switch (child) {
    case kListId:
        // The list message after a double click is dropped, whatever its code. This keeps a select
        // notice that follows from putting a row of the refilled list into the name field.
        if (doubleClickLatch) {
            doubleClickLatch = 0;
            return 1;
        }
        if (code == ListBox::kDoubleClickCode) {
            doubleClickLatch = 1;
            const char* row = fileList->GetString(-1);
            if (fileList->GetCount() == 0)
                return 1;
            if (!IsFolderRow(row)) {
                // A file goes through the OK branch as if the button had been clicked, so the path
                // is built and reported in one place.
                TheMsgPool.Send(MsgPool::kCommand, this, this, kOkId, kClickCode);
            } else if (ChangeFolder(row)) {
                FillList();
                // The name belonged to the folder just left and would otherwise be joined to the
                // new one.
                nameField->SetText("");
            }
        } else if (code == ListBox::kSelectCode) {
            ShowSelectedName();
            if (selection != nullptr)
                *selection = fileList->selectedRow;
        }
        return 1;
    case kOkId:
        if (code != kClickCode)
            return 1;
        // OK on a folder row opens the folder instead of answering. The latch is cleared so that
        // the double-click message is not dropped, and the select message after it uses up the
        // latch which that one sets.
        if (fileList->GetCount() > 0 && IsFolderRow(fileList->GetString(-1))) {
            doubleClickLatch = 0;
            TheMsgPool.Send(MsgPool::kCommand, fileList, this, kListId, ListBox::kDoubleClickCode);
            TheMsgPool.Send(MsgPool::kCommand, fileList, this, kListId, ListBox::kSelectCode);
            return 1;
        }
        // A refused name leaves the chooser open, with nothing sent to the parent.
        if (!BuildResult(CommBoxResult, sizeof CommBoxResult))
            return 1;
        // The message carries the address of a shared buffer, so a parent that needs the path for
        // longer has to copy it before another chooser answers.
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, reinterpret_cast<LPARAM>(CommBoxResult));
        if (!(flags & kStayOpen))
            Close();
        return 1;
    case kCancelId:
        if (code == kClickCode)
            Close();
        return 1;
    default:
        return Form::OnCommand(child, code);
    }
}
