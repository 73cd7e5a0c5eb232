/*
 * Draws text through GDI, either on a given device context or on the primary surface, and saves
 * surfaces under random names. Both formatted variants use a 300-byte buffer and FormatCut, so
 * longer text is shortened, not refused.
 */
#include "platform/graphics/TextOut.h"

#include "host/Charset.h"
#include "platform/graphics/Display.h"
#include "platform/text/RandomName.h"
#include "platform/text/StringResources.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

uint32_t TextCharset = 136;

void SetCharset(uint32_t charset) {
    TextCharset = charset;
}

namespace {

// Formats into `out` (cut to its size without splitting a Big5 character) and returns the length.
int FormatCut(char* out, size_t size, const char* format, va_list args) {
    const int wanted = std::vsnprintf(out, size, format, args);
    if (wanted < 0) {
        out[0] = 0;
        return 0;
    }
    // vsnprintf returns the uncut length: with a size of 300 and 350 bytes wanted, 299 remain.
    int n = wanted < static_cast<int>(size) ? wanted : static_cast<int>(size) - 1;
    // Walks from the start because a Big5 trail byte can look like a lead byte, so the last byte
    // alone doesn't tell. A lead byte without its partner is dropped.
    int i = 0;
    while (i < n) {
        if (host::IsBig5Lead(static_cast<unsigned char>(out[i]))) {
            if (i + 1 >= n)
                break;
            i += 2;
        } else {
            ++i;
        }
    }
    out[i] = 0;
    return i;
}

} // namespace

void SetTextColours(HDC hdc, COLORREF text, COLORREF background, UINT align) {
    SetBkColor(hdc, background);
    SetTextColor(hdc, text);
    SetTextAlign(hdc, align);
}

void TextOutStringId(HDC hdc, int x, int y, UINT number) {
    if (const char* text = LoadStringBuf(number, 1))
        TextOutA(hdc, x, y, text, static_cast<int>(std::strlen(text)));
}

void TextOutF(HDC hdc, int x, int y, const char* format, ...) {
    if (!format)
        return;
    char text[300];
    va_list args;
    va_start(args, format);
    const int n = FormatCut(text, sizeof(text), format, args);
    va_end(args);
    TextOutA(hdc, x, y, text, n);
}

void SurfaceTextOutF(int x, int y, const char* format, ...) {
    if (!format || !PrimarySurface)
        return;
    char text[300];
    va_list args;
    va_start(args, format);
    const int n = FormatCut(text, sizeof(text), format, args);
    va_end(args);
    HDC dc = nullptr;
    // The text is ready before the context is taken, so the surface's context is held only for the
    // drawing.
    if (FAILED(PrimarySurface->GetDC(&dc)))
        return;
    TextOutA(dc, x, y, text, n);
    PrimarySurface->ReleaseDC(dc);
}

int GetLineHeight(HDC hdc, int mode) {
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(hdc, &tm))
        return 0;
    // Mode 1 swaps internal for external leading: height 16, external 0 and internal 3 give 13.
    if (mode == 1)
        return tm.tmHeight + tm.tmExternalLeading - tm.tmInternalLeading;
    return tm.tmHeight;
}

// Writes a file and reads none: the surface goes to SaveSurfaceBmp under the picked name.
int LoadRandomBitmap(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                     const char* format, int count) {
    if (!folder || !format)
        return 0;
    char name[RandomNameSize];
    if (!PickRandomName(folder, name, format, count))
        return 0;
    char path[300];
    if (std::snprintf(path, sizeof(path), "%s\\%s.bmp", folder, name) >= static_cast<int>(sizeof(path)))
        return 0;
    return SaveSurfaceBmp(surface, path, palette);
}
