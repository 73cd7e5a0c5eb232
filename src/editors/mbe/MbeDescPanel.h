// The building editor's small panel for the description folder, one-cell growth or shrinking of the
// site on a chosen side, the module number shifts, fitting the site to the building, and the
// building's information. Like the tool bar it edits nothing itself: every press becomes a command to
// the editor.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class TextButton;
class TextCheckBox;
class TextListBox;

class MbeDescPanel : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 13001;
    static constexpr int32_t kWidth = 110;
    static constexpr int32_t kHeight = 330;
    static constexpr uint16_t kCloseId = 20110;
    static constexpr uint16_t kInfoId = 20090;
    static constexpr uint16_t kAddId = 20070;
    static constexpr uint16_t kDecId = 20071;
    static constexpr uint16_t kAutoSizeId = 20080;
    static constexpr uint16_t kFolderListId = 50030;
    static constexpr uint16_t kShrinkId = 21030;
    // The four arrow buttons, top-left, top-right, bottom-left, bottom-right.
    static constexpr uint16_t kArrowIds[4] = {21052, 21050, 21053, 21051};
    static constexpr uint16_t kGrow = 40010, kShrink = 40011;

    // siteFlag 1: the site's descriptions, "Custom", are chosen from the start.
    MbeDescPanel(int32_t left, int32_t top, int siteFlag, uint16_t id, Control* parent);
    ~MbeDescPanel() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM code) override;
    // The folder of the list's selected row.
    const char* GetFolder() const;
    // The side code an arrow button moves (0..3), or -1 for another control.
    static int SideOf(uint16_t arrowId);

    TextButton* closeButton = nullptr;
    TextButton* arrows[4] = {};
    TextCheckBox* shrinkBox = nullptr;
    TextListBox* folderList = nullptr;
    TextButton* infoButton = nullptr;
    TextButton* addButton = nullptr;
    TextButton* decButton = nullptr;
    TextButton* autoSizeButton = nullptr;

private:
    void Send(uint16_t word, LPARAM value);
    void ShowArrows(bool reversed);
};
