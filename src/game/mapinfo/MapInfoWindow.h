// The modal window that explains one map cell: a 500 x 400 picture frame centred on the screen, the
// sentences in a text box, and OK. The game is paused while it is open and gets its speed back after.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"
#include "ui/Form.h"

#include <cstdint>

class CaptionButton;
class TextLabel;

class MapInfoWindow : public Form {
public:
    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 400;
    static constexpr uint16_t kId = 62302;
    static constexpr uint16_t kOkId = 62301;

    MapInfoWindow(uint16_t id, Control* parent);
    ~MapInfoWindow() override;

    int OnCommand(WORD id, LPARAM code) override;
    // Enter and Esc close it like OK; F4 takes a capture for a developer.
    int OnKeyDown(WPARAM key, LPARAM) override;

    TextLabel* text = nullptr;
    CaptionButton* okButton = nullptr;
    LPDIRECTDRAWSURFACE okPicture = nullptr;
};

// The text centred on (x, y) in the palette colour, over its shadow one pixel down and right.
void DrawShadowText(HDC dc, int x, int y, const char* text, int colour);
