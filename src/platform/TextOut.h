// Text on device contexts: colours and alignment in one call, formatted text, string-table texts,
// line heights, and a capture saved under a random name.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

void SetTextColours(HDC hdc, COLORREF text, COLORREF background, UINT align);
void TextOutF(HDC hdc, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void SurfaceTextOutF(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
int GetLineHeight(HDC hdc, int mode);
