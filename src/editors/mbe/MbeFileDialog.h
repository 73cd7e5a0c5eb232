// The building editor's picture chooser: every description of a folder as a drawn thumbnail with its
// name and size, in a grid that scrolls by rows. A left click picks a description for the editor (to
// load it, or to import it into the clipboard); in the load form a right click edits the description's
// information block in place.
#pragma once

#include "ui/Form.h"

#include <cstdint>
#include <functional>
#include <string>

struct BuildingInfo;
class MbeInfoPanel;
class ScrollBar;
class StringSlot;
class TextButton;

class MbeFileDialog : public Form {
public:
    enum Style : int { kLoad = 1, kImport = 2 };
    static constexpr int32_t kCellWidth = 192;
    static constexpr int32_t kCellHeight = 200;
    static constexpr uint16_t kScrollBarId = 8192;
    static constexpr uint16_t kCloseId = 8193;
    static constexpr uint16_t kInfoPanelId = 22136;
    // Room for any name a folder search gives, so that no picked name is cut into another file's.
    static constexpr int32_t kNameSize = 260;

    // Covers (0, 0)-(x, y); `name` is the editor's current description, shown in the first page.
    MbeFileDialog(int32_t x, int32_t y, const char* name, const char* folder, int style, uint16_t id,
                  Control* parent);
    ~MbeFileDialog() override;

    void Refresh() override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM code) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The names of the folder's descriptions without ".mdl", ascending by byte value.
    void ScanFolder(const char* folder);
    void ShowPage(int32_t top);
    // Opens the information panel over the description's block and writes the block back.
    void EditFileInfo(const char* name);
    // Rewrites folder\name.mdl with its information block passed through `edit`; every other part is
    // copied as read. The description is replaced only once the whole new text is written, and its old
    // bytes are kept in Temp\prvtmp.bak; a description that cannot be read whole is left alone. True
    // when the description was replaced.
    static bool RewriteInfo(const char* folder, const char* name,
                            const std::function<void(BuildingInfo*)>& edit);
    // The list index of a point of the dialog, -1 off the grid or past the last description.
    int32_t IndexAt(int32_t x, int32_t y) const;

    // The grid's columns and visible rows, set by the last dialog made.
    static int32_t Columns;
    static int32_t RowsShown;
    // The name the last pick sent to the editor.
    static char PickedName[kNameSize];

    std::string folder;
    int style = kLoad;
    StringSlot* names = nullptr;
    int32_t pressedRow = -1, pressedColumn = -1;
    int32_t topRow = 0;
    int32_t listRows = 0;
    TextButton* closeButton = nullptr;
    ScrollBar* scrollBar = nullptr;
    MbeInfoPanel* infoPanel = nullptr;
    uint32_t active = 1;

private:
    void Press(int32_t x, int32_t y);
    // True when the release falls on the pressed cell, which lies in the list; the cell is cleared.
    bool Release(int32_t x, int32_t y, int32_t* index);
    void DrawCell(int32_t row, int32_t column, int32_t index);
};
