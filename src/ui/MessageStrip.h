// The row of small icons in the top-left corner of the game screen. Each icon stands for a message
// (target, id, parameter) that the strip posts when the player clicks it; whoever added it changes
// or removes it. New icons slide in from the left; when the row is full, the oldest icon that may
// go is pushed out and falls off the screen. What an icon means is its owner's business.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>
#include <vector>

struct MessageEntry {
    MsgReceiver* target = nullptr;
    uint16_t id = 0;
    LPARAM parameter = 0;  // pointer-wide: an incident's record travels here
    uint8_t kindState = 0; // low 4 bits the kind, high 4 bits the state
    uint8_t icon = 0;
    int16_t offset = 0; // in the row: the slide offset; leaving: the y of the falling icon
    int16_t x = 0;      // where the icon was last drawn in the row

    int Kind() const { return kindState & 0x0F; }
    bool Leaving() const { return (kindState >> 4) == 1; }
    bool Is(MsgReceiver* t, uint16_t i, LPARAM p) const { return target == t && id == i && parameter == p; }
};

class MessageStrip : public SurfaceWindow {
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 45;
    // A kept entry is never pushed out of a full row.
    static constexpr uint8_t kKept = 2;
    static constexpr int kPitch = 36;     // pixels from one icon to the next
    static constexpr int kFirstX = 13;    // the newest icon's left edge
    static constexpr int kRowWidth = 360; // ten icons
    static constexpr int kIconW = 40;
    static constexpr int kIconH = 30;
    // The part of an icon that takes a click, from its left edge.
    static constexpr int kHitWidth = 30;

    MessageStrip(int32_t x, int32_t y, uint16_t id, Control* parent);
    ~MessageStrip() override;

    void Draw() override;
    void Refresh() override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;

    // An entry already there only takes the icon and kind and its index is answered; a new one
    // answers the number of entries.
    int AddMessage(MsgReceiver* target, uint16_t id, LPARAM parameter, uint8_t icon, uint8_t kind);
    int RemoveMessage(MsgReceiver* target, uint16_t id, LPARAM parameter);
    int FindMessage(MsgReceiver* target, uint16_t id, LPARAM parameter) const;
    // 0 for an index outside the entries.
    int SetMessage(int index, MsgReceiver* target, uint16_t id, LPARAM parameter, uint8_t icon, uint8_t kind);
    // Starts the entry's fall and takes it out of the row at once.
    int DeleteAt(int index);
    void Activate(int index);
    // Screen coordinates; the index of the icon under the point, or -1.
    int HitTest(int x, int y) const;
    void StartLeave(int index, int extra);
    // Moves the sliding icons one step and pushes out the oldest when the row is too long; answers
    // the row's width.
    int Layout();

    std::vector<MessageEntry> entries;
    uint8_t redraw = 1;

private:
    LPDIRECTDRAWSURFACE icons_ = nullptr;
};

// The running city's strip, or null.
extern MessageStrip* GameMessageStrip;
