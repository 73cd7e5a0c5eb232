// A control with its own off-screen surface and children. It routes the mouse to the topmost
// visible child under it (or to the one holding the capture) and keys to the focused child first;
// its children draw into its surface at (0, 0), and it blits that surface onto the back buffer.
#pragma once

#include "ui/ChildList.h"
#include "ui/Control.h"

class SurfaceWindow : public Control {
public:
    SurfaceWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    SurfaceWindow(const RECT* rect, uint16_t id, Control* parent);
    // The surface is released by the subclass that made it.
    ~SurfaceWindow() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void Refresh() override { Blit(); }
    void GetOrigin(int32_t* x, int32_t* y) override;
    void AddChild(Control* child) override;
    void RemoveChild(Control* child) override;
    LPDIRECTDRAWSURFACE GetSurface() override { return surface; }

    // 1 when a child took the message.
    virtual int DispatchMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void CreateSurface();
    virtual void SetLocked(uint32_t on) { locked = on; }
    virtual uint32_t IsLocked() const { return locked; }
    virtual void Blit();

    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnMouseLeave() override;
    int OnMouseEnter() override;

    LPDIRECTDRAWSURFACE surface = nullptr;
    int32_t lastX = 0;
    int32_t lastY = 0;
    uint32_t dragging = 0;
    uint32_t locked = 0;
    ChildList childList;

private:
    void Init();
};

// A window whose surface is made with it and drawn as one plain colour.
class FilledWindow : public SurfaceWindow {
public:
    FilledWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    ~FilledWindow() override;
    void Draw() override;
};
