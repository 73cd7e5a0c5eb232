// The editors' message box: up to five text lines, English button captions and an optional system
// icon (hand, question, exclamation, information) of our own drawing.
#pragma once

#include "ui/MessageBoxWindow.h"

class MessageDialog : public MessageBoxForm {
public:
    static constexpr int32_t kIconSize = 40;

    MessageDialog(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type, int32_t spare,
                  const char* text1, const char* text2, const char* text3, const char* text4,
                  const char* text5, int32_t unused1 = 0, int32_t unused2 = 0);
    ~MessageDialog() override;

    void Draw() override;
    void DrawText();
    void DrawIcon();
    void DrawFrame(LPDIRECTDRAWSURFACE surface);
    void CreateButtons();
    void CreateIcon();

    const char* lines[5] = {};
    LPDIRECTDRAWSURFACE icon = nullptr; // 40 x 80: mask above, picture below
};

// Draws the system icon of an MB_ICON value (0x10 .. 0x40) into a 40 x 80 surface: its outline mask
// in the top half and its picture in the bottom half. 0 for an unknown icon.
int DrawSystemIcon(LPDIRECTDRAWSURFACE surface, uint32_t iconBits);

uint16_t MessageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type, int32_t spare,
                    const char* text1, const char* text2, const char* text3, const char* text4,
                    const char* text5, uint16_t shortcutKey);
