// Drawing primitives on 8-bit surfaces: clipped and zoom-aware blits, colour keys and fills, pixel
// routines through a recorded pointer and pitch, lines, pixel loops between surfaces, counters,
// shadowed text, and small rectangle, direction and text-file helpers.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

#include <cstdint>
#include <cstdio>

class FileData;

struct SurfaceBits {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipMode = 0; // 0 none, 1 only inside RedrawClipRect, 2 only outside ScrollKeptRect
};

// Where map drawing goes while an effect captures the map under itself.
struct DrawRedirect {
    LPDIRECTDRAWSURFACE surface = nullptr;
    RECT rect{0, 0, 0, 0}; // the captured area on the map surface
};

extern RECT RedrawClipRect;
extern RECT ScrollKeptRect;
extern DrawRedirect* DrawRedirectTarget;
extern LPDIRECTDRAWSURFACE DigitStrip;
extern const int32_t ScreenLayoutTable[2][61];

void BltSurface(LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* clip, LPDIRECTDRAWSURFACE src,
                const RECT* srcRect, DWORD flags, const RECT* cover);
void DrawFileData(LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* clip, FileData* data,
                  const RECT* srcRect, DWORD flags);
// The same picture at the same place on two surfaces (the map's lower and upper layers), as two
// DrawFileData calls draw it, with the source read once where the surfaces allow.
void DrawFileDataTwin(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE twin, int x, int y, const RECT* clip,
                      FileData* data, const RECT* srcRect, DWORD flags);
void BltToEffectSurface(int x, int y, LPDIRECTDRAWSURFACE src, const RECT* srcRect, DWORD flags);
HRESULT SetColorKey(LPDIRECTDRAWSURFACE surface, int low, int high = -1);
void ColorFill(LPDIRECTDRAWSURFACE surface, int index, const RECT* rect);
void ScrollSurface(LPDIRECTDRAWSURFACE surface, int dx, int dy);
// The same move for a caller that repaints the uncovered strip at once: the strip's pixels are left
// undefined, and bits recorded from the surface before must be taken again.
void ScrollSurfaceForRepaint(LPDIRECTDRAWSURFACE surface, int dx, int dy);
uint8_t* LockSurfaceBits(LPDIRECTDRAWSURFACE surface, SurfaceBits* bits);
int GetSurfacePixel(LPDIRECTDRAWSURFACE surface, int x, int y);

void PutPixel(SurfaceBits* bits, int x, int y, int index);
int GetPixel(const SurfaceBits* bits, int x, int y);
void FillPixels(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index);
void DrawLine(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index);
void DrawTriangle(SurfaceBits* bits, const int32_t* points, int count, int index);

void CopyRecolorRange(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const void* unused, RECT* srcRect,
                      const RECT* clip, int index, int low, int high, int unusedValue);
void DrawSilhouette(LPDIRECTDRAWSURFACE target, LPDIRECTDRAWSURFACE src, const RECT* size,
                    const POINT* origin, const RECT* clip, int index, int low, int high, int transparent);
void KeepEqualPixels(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE a, LPDIRECTDRAWSURFACE b, RECT* rectA,
                     RECT* rectB);

void TextOutShadow(HDC hdc, int x, int y, const char* text, int index, int shadowIndex);
void DrawDigits3(int x, int y, LPDIRECTDRAWSURFACE dest, int value);
char* ReadTextLine(char* buffer, int maxLength, std::FILE* file);
int FindName(const char* name, const char* const* table, int count);

void NormalizeRect(RECT* r);
int ClipRect(RECT* r, const RECT* clip);
void UnionRect(RECT* a, const RECT* b);
// Inline: the scroll's walk asks it, through ScreenBlitHidden, of most cells it passes over.
inline int RectContainsRect(const RECT* outer, const RECT* inner) {
    if (!outer || !inner)
        return 0;
    return outer->left <= inner->left && inner->right <= outer->right && outer->top <= inner->top &&
           inner->bottom <= outer->bottom;
}
void ClampInt(int32_t* value, int32_t maximum, int32_t minimum);
void ClampFloat(float* value, float maximum, float minimum);
void NormalizeCellPair(int32_t* first, int32_t* second);
void NormalizeCellPair16(int16_t* first, int16_t* second);
int CalcDirType(uint32_t first, uint32_t second, int* count);
int CalcDirTypeXY(int x1, int y1, int x2, int y2, int* count);
int EqualsRotatedFirst(int value, int a, int b);
int EqualsRotatedSecond(int value, int a, int b);
int Is800x600();
