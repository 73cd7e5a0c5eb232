/*
 * Gives the adviser reports their common window and a small text writer. AdviserScreen sizes
 * itself to a page picture and copies that picture into its own surface, and RestoreBackground can
 * later wipe any part back to it. ScreenText holds a surface's device context from construction to
 * destruction, so it should live only as long as the writing and be gone before the next blit to
 * that surface.
 */
#include "game/stats/AdviserScreen.h"

#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/StringResources.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A centring value of 1 centres the page in the parent, or in the screen without one: 560x480 in
// 800x600 gives 120, 60, 680, 540. Other values leave it at 0, 0.
RECT PageRect(LPDIRECTDRAWSURFACE page, uint16_t centring, Control* parent) {
    int w = 0, h = 0;
    GetSurfaceSize(page, &w, &h);
    RECT r{0, 0, w, h};
    if (centring == 1) {
        const int32_t pw = parent ? parent->Width() : ScreenWidth;
        const int32_t ph = parent ? parent->Height() : ScreenHeight;
        const int32_t dx = (pw - w) / 2, dy = (ph - h) / 2;
        r = RECT{dx, dy, dx + w, dy + h};
    }
    return r;
}

} // namespace

AdviserScreen::AdviserScreen(LPDIRECTDRAWSURFACE p, uint16_t centring, uint16_t id, Control* parent)
    : SurfaceWindow(0, 0, 0, 0, id, parent), page(p) {
    // The rectangle has to be set before CreateSurface, which relies on the window's size. Virtual
    // calls in a constructor do not reach a derived class, so a report must draw its own contents
    // itself.
    const RECT r = PageRect(p, centring, parent);
    SetRect(&r);
    CreateSurface();
    SetLocked(1);
    AdviserScreen::Draw();
}

// Only the window's own surface is released; the page belongs to the creator and must outlive this
// object.
AdviserScreen::~AdviserScreen() {
    SafeRelease(surface);
}

void AdviserScreen::Draw() {
    RestoreBackground(nullptr);
}

// Null restores the whole window. Source and target share one rectangle because the window has the
// page's size, and a part wholly outside is dropped.
void AdviserScreen::RestoreBackground(const RECT* r) {
    if (!surface || !page)
        return;
    RECT part{0, 0, Width(), Height()};
    if (r) {
        const RECT whole = part;
        part = *r;
        if (!ClipRect(&part, &whole))
            return;
    }
    if (part.right <= part.left || part.bottom <= part.top)
        return;
    surface->Blt(&part, page, &part, DDBLT_WAIT, nullptr);
}

// If no context can be had, dc stays null and every later call quietly does nothing.
ScreenText::ScreenText(LPDIRECTDRAWSURFACE s) : surface(s) {
    if (!surface || FAILED(surface->GetDC(&dc))) {
        dc = nullptr;
        return;
    }
    SelectObject(dc, SmallFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

ScreenText::~ScreenText() {
    if (dc)
        surface->ReleaseDC(dc);
}

void ScreenText::Align(UINT align) {
    if (dc)
        SetTextAlign(dc, align | TA_TOP);
}

void ScreenText::Font(HFONT font) {
    if (dc && font)
        SelectObject(dc, font);
}

void ScreenText::Colour(COLORREF colour) {
    if (dc)
        SetTextColor(dc, colour);
}

void ScreenText::Put(int x, int y, const char* text) {
    if (dc && text)
        TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void ScreenText::PutId(int x, int y, UINT number) {
    Put(x, y, LoadStringBuf(number, 1));
}

// Text beyond 255 bytes is cut.
void ScreenText::Printf(int x, int y, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Put(x, y, text);
}

// The arguments must match the conversions in the loaded string, which the compiler cannot check.
// A missing string draws nothing.
void ScreenText::PrintfId(int x, int y, UINT number, ...) {
    const char* format = LoadStringBuf(number, 1);
    if (!format)
        return;
    char text[256];
    va_list args;
    va_start(args, number);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Put(x, y, text);
}

// Centres on half the width, so 560 puts the middle at 280. Afterwards the small font and left
// alignment are set, whatever was in force before.
void ScreenText::TitleId(int y, UINT number, int32_t width) {
    Font(UiFont);
    Align(TA_CENTER);
    PutId(width / 2, y, number);
    Font(SmallFont);
    Align(TA_LEFT);
}
