// The display: DirectDraw set-up, the screen surfaces and palette, surface helpers, the 8-bit BMP
// writer, the interface colours and font, and the fatal report.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

#include <cstddef>
#include <cstdint>

extern LPDIRECTDRAW DirectDrawObject;
extern LPDIRECTDRAWSURFACE PrimarySurface;
extern LPDIRECTDRAWSURFACE BackBuffer;
extern LPDIRECTDRAWPALETTE ScreenPalette;
extern LPDIRECTDRAWCLIPPER ScreenClipper;
extern int32_t ScreenWidth, ScreenHeight, ScreenBpp;
extern HFONT UiFont;
extern int32_t UiColorTable[16];
extern RECT ScreenClipRect;
extern RECT ScreenFullRect;
// The screen-sized surface the title and later the ground of the map are drawn into.
extern LPDIRECTDRAWSURFACE LowerMapSurface;
// What stands above the ground, so that moving units can be drawn behind it.
extern LPDIRECTDRAWSURFACE MapUpperSurface;

int InitDirectDraw(int width, int height, int bpp);
int SetDisplayMode(int width, int height, int bpp);
int CreatePrimarySurface();
void ReleaseDirectDraw();
LPDIRECTDRAWSURFACE CreateOffscreenSurface(int width, int height, int colourKey, DWORD extraCaps);
LPDIRECTDRAWSURFACE LoadBitmapSurface(const char* name);
// An uncompressed bottom-up 8-bit BMP of width x height indexes (rows pitch bytes apart, top row first)
// with the 256 colours given; 1 on success, else 0 with no file left behind.
int WriteBmp8File(const char* fileName, uint32_t width, uint32_t height, size_t pitch, const uint8_t* bits,
                  const PALETTEENTRY* entries);
int SaveSurfaceBmp(LPDIRECTDRAWSURFACE surface, const char* fileName, LPDIRECTDRAWPALETTE palette);
void GetSurfaceSize(LPDIRECTDRAWSURFACE surface, int* width, int* height);
void GetSurfaceRect(LPDIRECTDRAWSURFACE surface, RECT* rect);
void FillSurface(LPDIRECTDRAWSURFACE surface, const RECT* rect, int index);
void FillSurfaceRect(LPDIRECTDRAWSURFACE surface, int left, int top, int right, int bottom, int index);
void PresentFrame(int copy);
// While an effect fades the screen palette, the interface keeps the colours it was drawn in: its
// areas are shown through the palette from before the fade. The game screen names its areas every
// frame; an effect sets the palette as it starts and clears it (null) once it has ended.
void SetInterfaceAreas(const RECT* areas, int count);
void SetSteadyPalette(const PALETTEENTRY* entries);
void ScrollSurfaceRect(LPDIRECTDRAWSURFACE surface, const RECT* area, int dx, int dy);
void SetUiColorTable(const int32_t* indexes);
COLORREF PaletteIndexToRGB(int index, LPDIRECTDRAWPALETTE palette = nullptr);
void DebugTextOut(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The fatal report: a box, the text in "ErrMsg.txt" and the log, the window destroyed; the run then
// ends (every message loop) and FatalErrorReported tells the program to end as a failure.
int ReportDDrawError(HWND window, const char* text);
int ReportError(const char* text);
extern uint32_t FatalErrorReported;
