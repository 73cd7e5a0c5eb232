// The building editor's screen: the edit view with the building, a preview of the picked module, the
// tool bar, the ground lists, two name boxes and a notice line. Every command, key and mouse action
// becomes an operation of the edit view. Stand-alone (mode 1) it saves and loads descriptions in a
// folder; on a reserved site of a running city (mode 2) it opens on the site's building and leaves the
// result for the game in "Temp\temp.mdl".
#pragma once

#include "platform/memory/StringSlot.h"
#include "ui/AppWindow.h"
#include "world/buildings/ModuleBuildingFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct MbeModuleRecord;
class MbeDescPanel;
class MbeEditView;
class MbeToolBar;
class MbeViewer;
class EditBox;
class SurfaceWindow;
class TextListBox;
class TextLabel;

class MBEApp : public AppWindow {
public:
    enum Mode : uint32_t { kStandAlone = 1, kSite = 2 };
    // What the site caller finds in its result word.
    enum Result : uint32_t { kStarted = 1, kCopied = 2, kLeftUnsaved = 3 };
    static constexpr uint16_t kNoticeTimerId = 14001;
    static constexpr uint16_t kNoTimer = 0xFFFF;
    static constexpr uint16_t kPickerId = 12000;
    static constexpr uint16_t kModuleNameBoxId = 12001;
    static constexpr uint16_t kFloorBarCommand = 11002;
    static constexpr uint16_t kSaveChooser = 13002;
    static constexpr uint16_t kLoadChooser = 13003;
    static constexpr uint16_t kExportChooser = 13100;
    static constexpr uint16_t kImportName = 13101;
    static constexpr int kMaxSize = ModuleBuildingFile::kMaxSide;
    static constexpr int kMaxFloors = 50;
    // Mouse state: bit 4 once the mouse has left the press point.
    static constexpr uint16_t kLeftDown = 1, kRightDown = 2, kMoved = 4;

    // Mode 1 with no pointers; mode 2 with the caller's result word and its site cell pair (x, y).
    MBEApp(uint32_t mode, uint32_t* result, int32_t* siteCell);
    ~MBEApp() override;

    int Run() override { return RunLoop(); }
    void Initialize() override;
    void Terminate() override;

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;
    int OnKeyDown(WPARAM key, LPARAM lParam) override;
    int OnTimer(WORD id, LPARAM lParam) override;
    int OnCommand(WORD id, LPARAM value) override;
    int OnOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnNotify(WORD id, LPARAM value) override;
    void OnIdle() override;

    void NewSite(int keepFloors);
    void LoadSite();
    void SelectModule(int index);
    void SyncToolBar();
    int ConfirmQuit();
    void Render();
    // Folder\name.mdl, or empty (logged) when the name is empty or would reach outside the folder.
    std::string DescriptionPath(const char* folder, const char* name) const;

    // Reads the module list into a new array of records and their names into ModuleNames (record i and
    // name i describe module i + 1). Answers the number of modules, or -1 (logged) when the file cannot be
    // read or any of its module lines is bad: one line left out would shift every later module number.
    int LoadModuleList(const char* path, const char* pictureFolder, MbeModuleRecord** records);
    // One module line into a record and its name; 0 (nothing added) when the line is no module line.
    int ReadModuleRecord(const char* line, MbeModuleRecord* record);
    // Frees the records of LoadModuleList, the pictures only where the editor owns them.
    void ReleaseModules();

    uint32_t Active = 1;
    MbeViewer* ModulePicker = nullptr;
    MbeToolBar* ToolBar = nullptr;
    MbeDescPanel* DescPanel = nullptr;
    MbeEditView* PreviewView = nullptr;
    MbeEditView* EditView = nullptr;
    StringSlot ModuleNames;
    EditBox* ModuleNameBox = nullptr;
    EditBox* BuildingNameBox = nullptr;
    SurfaceWindow* GroundPanel = nullptr;
    TextListBox* CoverList = nullptr;
    TextListBox* TreeList = nullptr;
    TextListBox* BaseList = nullptr;
    TextLabel* NoticeLabel = nullptr;
    MbeModuleRecord* ModuleRecords = nullptr;
    int ModuleCount = 0;
    int PickedModule = -1;
    int32_t DownX = 0, DownY = 0;
    uint16_t MouseState = 0;
    uint32_t PastePending = 0;
    uint32_t GroundList = 0;
    uint32_t DialogOpen = 0;
    uint32_t ZSwapMode = 0;
    uint32_t Mode = kStandAlone;
    char TempName[64] = "temp";
    char SiteTitle[64] = {};
    std::string Folder = "Description";
    std::string CurrentName;
    uint32_t SiteKind = 0;
    uint32_t* ResultPtr = nullptr;
    int32_t SiteX = 0, SiteY = 0;
    int32_t* SiteCellPtr = nullptr;
    uint16_t NoticeTimer = kNoTimer;
    // Site mode: the reserved site's cells (bit 0x10 of a 100 x 100 mask) and its size, from the game.
    const uint8_t* SiteMask = nullptr;
    int SiteWidth = 16, SiteHeight = 16;
    // Set once Initialize has everything the screen needs; without it only Esc works.
    bool Ready = false;
    // -1 until the first mouse move: a cursor not yet seen touches no edge.
    int32_t MouseX = -1, MouseY = -1;
    int32_t DragAnchorY = 0;

private:
    void ShowPicked(int index);
    void ClearPick();
    // The description whole or the tool bar's floors of the selection; a failed write is told in a box
    // that names the file and the cause. True when written.
    bool SaveTo(const std::string& path, bool whole);
    // The building file dialog over the edit view, modal: style 1 loads, style 2 imports.
    void RunFileDialog(int style, uint16_t id);
    // The site's building into Temp\<TempName>.mdl and the site cell moved by its offset; false when
    // the description could not be written.
    bool SaveSite(const char* name);
    uint32_t GroundValue() const;
    void TellSizeLimit();
    void Notice(UINT text, const char* name);
    void SetResult(uint32_t code);
    void DeleteControls();
    // The ground pictures this screen loaded itself (stand-alone), released again in Terminate.
    bool ownGround_ = false;
};
