// The strip of module pictures along the bottom of the building editor: the modules side by side,
// scrolled by a bar above them; a click on a picture picks that module for the editor.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class SkinnedScrollBar;

class MbeViewer : public SurfaceWindow {
public:
    static constexpr uint16_t kScrollBarId = 11000;
    static constexpr int32_t kPicture = 64;
    static constexpr int32_t kPitch = 72;
    static constexpr int32_t kStripFill = 114;
    static constexpr int32_t kSelectedFill = 234;
    static constexpr const char* kErrorFile = "error.msg";

    struct Entry {
        LPDIRECTDRAWSURFACE picture = nullptr; // the module list's, not owned
        int32_t width = 0, height = 0;
        int32_t index = 0;
        Entry* previous = nullptr;
        Entry* next = nullptr;
    };

    MbeViewer(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    ~MbeViewer() override;

    void Draw() override;
    // Draws the strip again when its last drawing failed, then shows the window.
    void Refresh() override;
    virtual void Build();
    virtual void Release();
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM code) override;

    void AddModule(LPDIRECTDRAWSURFACE picture);
    void ShowFrom(int32_t first);
    void ClearSelection() { selected = -1; }
    // The module index under a point of the window, -1 in a gap, on an empty slot or off the strip.
    int32_t IndexAt(int32_t x, int32_t y) const;
    // One line into error.msg in the current folder; with close, the program is asked to end.
    static void ReportError(const char* text, int close);

    Entry* head = nullptr;
    Entry* tail = nullptr;
    Entry* current = nullptr;
    int32_t count = 0;
    int32_t visible = 0;
    RECT strip{0, 0, 0, 0};
    int32_t first = 0;
    int32_t selected = -1;
    SkinnedScrollBar* scrollBar = nullptr;
    // Set when a drawing of the strip failed: the next frame tries again.
    bool redrawPending = false;

private:
    // The entry with the index, found from the current one; null when the walk leaves the list.
    Entry* Find(int32_t index);
};
