// The common base of the statistics tab screens: a window of the size of its page picture, with an
// off-screen surface of its own onto which the page is copied and the screen's figures drawn. The
// page belongs to the statistics screen that made the tab.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class AdviserScreen : public SurfaceWindow {
public:
    // Centring mode 1 centres the page in the parent (or in the screen without a parent).
    AdviserScreen(LPDIRECTDRAWSURFACE page, uint16_t centring, uint16_t id, Control* parent);
    ~AdviserScreen() override;

    // The whole page into the own surface.
    void Draw() override;
    // The part r of the page back into the own surface at the same place; null means the whole page.
    void RestoreBackground(const RECT* r);

    LPDIRECTDRAWSURFACE page = nullptr;
};

// Text on a screen's own surface in the white small font, at the screen's coordinates.
struct ScreenText {
    explicit ScreenText(LPDIRECTDRAWSURFACE surface);
    ~ScreenText();
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;
    bool Ok() const { return dc != nullptr; }
    // TA_LEFT, TA_RIGHT or TA_CENTER.
    void Align(UINT align);
    void Font(HFONT font);
    void Colour(COLORREF colour);
    void Put(int x, int y, const char* text);
    void PutId(int x, int y, UINT number);
    void Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The string-table text used as the format.
    void PrintfId(int x, int y, UINT number, ...);
    // Centred across the surface's width.
    void TitleId(int y, UINT number, int32_t width);

    LPDIRECTDRAWSURFACE surface = nullptr;
    HDC dc = nullptr;
};
