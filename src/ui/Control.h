// A rectangle on the screen that receives messages: the base of every control and window. Its sides
// are relative to its parent's drawing origin; it draws into the surface GetSurface gives.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"
#include "platform/MsgReceiver.h"
#include "ui/Rect.h"

#include <cstdint>

class TopWindow;

class Control : public Rect, public MsgReceiver {
public:
    Control(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    Control(const RECT* rect, uint16_t id, Control* parent);
    // Unregisters, frees the caption, and drops every deferred record and timer still aimed at it.
    ~Control() override;

    virtual int IsVisible() const { return hidden == 0 ? 1 : 0; }
    // Returns the hidden flag afterwards.
    virtual uint32_t ToggleVisible();
    virtual void Show();
    virtual void Hide();
    virtual void Draw() {}
    virtual void Refresh() { Draw(); }
    virtual void SetRect(const RECT* r) { Rect::SetRect(r); }
    virtual void GetOrigin(int32_t* x, int32_t* y);
    virtual void GetScreenOrigin(int32_t* x, int32_t* y);
    virtual void ScreenToLocal(int32_t* x, int32_t* y);
    virtual void SetForeColor(uint32_t index);
    virtual void SetBackColor(uint32_t index);
    virtual void AddChild(Control* child);
    virtual void RemoveChild(Control* child);
    // Screen coordinates.
    virtual int HitTest(int32_t x, int32_t y);
    virtual LPDIRECTDRAWSURFACE GetSurface();
    virtual uint16_t GetId() const { return id; }
    // 0 clears the caption.
    virtual void SetCaptionId(UINT number);
    // Null clears the caption.
    virtual void SetCaption(const char* text);
    virtual void SetFont(HFONT f);

    int OnMouseLeave() override;
    int OnMouseEnter() override;
    int OnSetFocus() override;

    // The parent as a control, or null when there is none or it is the control itself.
    Control* ParentControl() const;

    uint32_t hidden = 0;
    uint16_t id = 0;
    // Palette indexes; a new control takes the colours of interface entries 15 and 0.
    uint32_t foreColor = 0;
    uint32_t backColor = 0;
    char* caption = nullptr; // the tooltip text, owned
    HFONT font = nullptr;

private:
    void Register(Control* parentControl);
    // The top window a control without parent joined; it leaves that list only while the window
    // still stands in the stack of top windows.
    TopWindow* home_ = nullptr;
};
