// GDI as the game uses it on 8-bit surfaces: device contexts of surfaces and memory bitmaps, Big5
// fonts, text, pens, brushes, rectangles, a clip region, and bitmap copies. Colours are COLORREFs that
// land on the nearest entry of the target's palette, as GDI does on an 8-bit display.
#pragma once

#include "host/DDraw.h"
#include "host/Dib.h"
#include "host/Win32.h"

namespace host {
// Declared without its header because only a pointer to it is used below, in GdiFont::Face.
class Font;
}

constexpr int FW_NORMAL = 400;
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD GB2312_CHARSET = 134;
constexpr DWORD CHINESEBIG5_CHARSET = 136;

// The GDI objects behind the handles.
struct GdiObject {
    enum class Kind { Font, Pen, Brush, Region, Bitmap };
    explicit GdiObject(Kind k) : kind(k) {}
    // Virtual because HGDIOBJ is a base pointer: deleting a GdiBitmap through it must still run
    // the destructor of its dib member.
    virtual ~GdiObject() = default;
    // Set once by the derived constructor, so code holding only an HGDIOBJ can tell which derived
    // type it may cast to. A new derived struct must pass its own Kind.
    Kind kind;
    bool stock = false;
    bool deleted = false; // deleted while still selected: freed when the last DC lets go
    // A count and not a flag, since several DCs can hold the same object. With two holders, a
    // deletion has to wait until the count has gone from 2 through 1 to 0.
    int selected = 0;
};

struct GdiFont : GdiObject {
    GdiFont() : GdiObject(Kind::Font) {}
    int pixelSize = 16;
    int weight = FW_NORMAL;
    DWORD charSet = CHINESEBIG5_CHARSET;
    host::Font* Face() const;
};

struct GdiPen : GdiObject {
    GdiPen() : GdiObject(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct GdiBrush : GdiObject {
    GdiBrush() : GdiObject(Kind::Brush) {}
    // Needs its own flag because no COLORREF value is free to mean "no fill": the default 0 is
    // plain black.
    bool hollow = false;
    COLORREF colour = 0;
};

struct GdiRegion : GdiObject {
    GdiRegion() : GdiObject(Kind::Region) {}
    // One rectangle is the whole region, so a clip shape made of several rectangles can't be
    // stored here. The default has no area.
    RECT rect{0, 0, 0, 0};
};

struct GdiBitmap : GdiObject {
    GdiBitmap() : GdiObject(Kind::Bitmap) {}
    // Held by value, so it is destroyed together with this object. Pointers into it must not
    // outlive the bitmap.
    host::Dib dib;
};

using HGDIOBJ = GdiObject*;
using HFONT = GdiFont*;
using HPEN = GdiPen*;
using HBRUSH = GdiBrush*;
using HRGN = GdiRegion*;
using HBITMAP = GdiBitmap*;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// The TA_ values are not all separate bits. TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
// (24) contains TA_BOTTOM (8), so mask the group and compare: align & 6 gives 6 for centred and 2
// for right, while a bare align & 2 accepts both. The zero values can only be recognised by the
// absence of the others.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Unlike the TA_ group, centre and right are separate bits here, so the two sets of flags can't be
// interchanged. DT_TOP and DT_LEFT are 0 and can't be tested with &.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// The same number as NULL_BRUSH, so a switch can't have a case for both.
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// The stock numbers leave a gap between 8 and 13, so a table indexed by them needs unused slots.
constexpr int SYSTEM_FONT = 13;

constexpr DWORD SRCCOPY = 0x00CC0020;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0x0;
constexpr UINT LR_LOADFROMFILE = 0x10;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, which can exceed the width. DIB rows are padded to four
    // bytes, so an 8-bit row 30 pixels wide takes 32. Step through rows with this and not with
    // bmWidth.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct RGBQUAD {
    // Blue comes first, whereas a COLORREF keeps red in its lowest byte. Convert channel by
    // channel; copying the four bytes across swaps red and blue.
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // By the Win32 convention a positive height means the bottom row is stored first, and a
    // negative one means the top row is.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry, but a full 8-bit palette follows the header in the same memory. The
    // caller must allocate room for the other 255 entries, 1020 bytes more than
    // sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deleting an object that a DC still holds only marks it through GdiObject::deleted; the memory
// goes when its selected count runs out.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
int GetObjectA(HGDIOBJ object, int size, void* out);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);

// Text.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* face);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
int SetBkMode(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length);
// The rectangle is not const because DT_CALCRECT writes the measured size back into it.
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format);
int DrawTextExA(HDC hdc, char* text, int length, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);

// Pens, brushes, lines and rectangles.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN region);

// Bitmaps.
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);

namespace host {
// The device context of a surface, made by IDirectDrawSurface::GetDC and ended by its ReleaseDC.
HDC CreateSurfaceDC(IDirectDrawSurface* surface);
void DeleteSurfaceDC(HDC hdc);
// The nearest of the first `count` palette entries to a colour, as GDI matches on 8-bit targets.
uint8_t NearestPaletteIndex(const PALETTEENTRY* palette, COLORREF colour, int count = 256);
} // namespace host
