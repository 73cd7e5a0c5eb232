// Text on device contexts: colours and alignment in one call, formatted text, string-table texts,
// line heights, and a capture saved under a random name.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

#include <cstdint>

// The GDI character set given to every font; 136 (Big5) by default.
extern uint32_t TextCharset;
void SetCharset(uint32_t charset);

void SetTextColours(HDC hdc, COLORREF text, COLORREF background, UINT align);
// Draws the string-table text of that number; nothing when there is none.
void TextOutStringId(HDC hdc, int x, int y, UINT number);
void TextOutF(HDC hdc, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void SurfaceTextOutF(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
int GetLineHeight(HDC hdc, int mode);
// Saves the surface as "folder\\name.bmp" under a free random name; 1 when saved.
int LoadRandomBitmap(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                     const char* format, int count);
