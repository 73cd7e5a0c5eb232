// DirectDraw as the game uses it: 8-bit system-memory surfaces with a pitch, colour keys, blits,
// locks, palettes and clippers. Our own stand-in; the primary surface is shown through the back end.
#pragma once

#include "host/Win32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

struct HDC__;
using HDC = HDC__*;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDMakeError(uint32_t code) {
    return static_cast<HRESULT>(0x88760000u | code);
}
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDOBJECT = DDMakeError(130);
constexpr HRESULT DDERR_INVALIDRECT = DDMakeError(150);
constexpr HRESULT DDERR_NOCLIPLIST = DDMakeError(205);
constexpr HRESULT DDERR_NOCOLORKEY = DDMakeError(215);
constexpr HRESULT DDERR_NOTFOUND = DDMakeError(255);
constexpr HRESULT DDERR_SURFACEBUSY = DDMakeError(430);
constexpr HRESULT DDERR_SURFACELOST = DDMakeError(450);
constexpr HRESULT DDERR_NOTLOCKED = DDMakeError(584);
constexpr HRESULT DDERR_NOPALETTEATTACHED = DDMakeError(572);
constexpr HRESULT DDERR_NODC = DDMakeError(586);
constexpr HRESULT DDERR_NOTFLIPPABLE = DDMakeError(582);

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Surface description flags.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_CKDESTBLT = 0x4000;
constexpr DWORD DDSD_CKSRCBLT = 0x10000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;

// Blt and BltFast.
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYDEST = 0x2000;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x10000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr DWORD DDBLTFAST_WAIT = 0x10;

// Colour keys.
constexpr DWORD DDCKEY_COLORSPACE = 0x1;
constexpr DWORD DDCKEY_DESTBLT = 0x2;
constexpr DWORD DDCKEY_SRCBLT = 0x8;

constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x0;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

// The game sets dwSize to 108 (the 32-bit layout); the size field is not checked.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;
    DDCOLORKEY ddckSrcColorkey;
};

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwPalCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
// A clip list: the header followed by nCount RECTs in Buffer.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};

class IUnknownLike {
public:
    DWORD AddRef() { return ++refs_; }
    DWORD Release();

protected:
    IUnknownLike() = default;
    virtual ~IUnknownLike() = default;

private:
    DWORD refs_ = 1;
};

class IDirectDrawPalette : public IUnknownLike {
public:
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries);
    HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries);
    HRESULT GetCaps(DWORD* caps);

    // Host side: the 256 entries as 0x00RRGGBB.
    const PALETTEENTRY* Entries() const { return entries_; }
    void ToRgb(uint32_t out[256]) const;

private:
    friend class IDirectDraw;
    IDirectDrawPalette(const PALETTEENTRY* entries);
    PALETTEENTRY entries_[256] = {};
};

class IDirectDrawClipper : public IUnknownLike {
public:
    HRESULT SetHWnd(DWORD flags, HWND hwnd);
    HRESULT GetHWnd(HWND* hwnd);
    HRESULT SetClipList(const RGNDATA* list, DWORD flags);
    // With list null, *size receives the bytes a full list needs.
    HRESULT GetClipList(const RECT* clip, RGNDATA* list, DWORD* size);

    // Host side: the rectangles a blit to a destination of the given size may write inside `area`,
    // appended to out, so that no list is built for each small blit.
    void AppendRects(int width, int height, const RECT& area, std::vector<RECT>& out) const;

private:
    friend class IDirectDraw;
    friend class IDirectDrawSurface;
    IDirectDrawClipper() = default;
    HWND hwnd_ = nullptr;
    bool bound_ = false; // SetHWnd was called: the clip area is the window
    bool hasList_ = false;
    std::vector<RECT> list_;
};

// Pixel storage starts on a page boundary, so that where a surface lands in memory (which differs
// with what was allocated and freed before it) never changes how fast it is drawn on.
template <class T> struct PageAlignedAllocator {
    using value_type = T;
    static constexpr size_t kPage = 4096;
    PageAlignedAllocator() = default;
    template <class U> PageAlignedAllocator(const PageAlignedAllocator<U>&) {}
    T* allocate(size_t n) {
        const size_t bytes = (n * sizeof(T) + kPage - 1) / kPage * kPage;
        if (void* p = std::aligned_alloc(kPage, bytes))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U> bool operator==(const PageAlignedAllocator<U>&) const { return true; }
};

class IDirectDrawSurface : public IUnknownLike {
public:
    HRESULT Blt(const RECT* dest, IDirectDrawSurface* src, const RECT* srcRect, DWORD flags,
                const DDBLTFX* fx);
    // The same blit into this surface and into its twin, as two Blt calls would make it. Where a keyed,
    // unstretched copy may write the same parts of both (their sizes and pitches may differ), the
    // source is read once.
    HRESULT BltTwin(IDirectDrawSurface* twin, const RECT* dest, IDirectDrawSurface* src, const RECT* srcRect,
                    DWORD flags);
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, const RECT* srcRect, DWORD trans);
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags);
    HRESULT Lock(const RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(void* bits);
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    HRESULT GetPixelFormat(DDPIXELFORMAT* format);
    HRESULT GetCaps(DDSCAPS* caps);
    HRESULT SetColorKey(DWORD flags, const DDCOLORKEY* key);
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT SetPalette(IDirectDrawPalette* palette);
    HRESULT GetPalette(IDirectDrawPalette** palette);
    HRESULT SetClipper(IDirectDrawClipper* clipper);
    HRESULT GetClipper(IDirectDrawClipper** clipper);
    HRESULT GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface** surface);
    HRESULT GetDC(HDC* hdc);
    HRESULT ReleaseDC(HDC hdc);
    // Surfaces live in memory: they are never lost.
    HRESULT IsLost() { return DD_OK; }
    HRESULT Restore() { return DD_OK; }

    // Host side.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    uint8_t* Bits() { return pixels_.data() + base_; }
    const uint8_t* Bits() const { return pixels_.data() + base_; }
    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    IDirectDrawPalette* Palette() const { return palette_; }
    // The palette GDI matches colours against: the surface's, else the primary's, else none.
    const IDirectDrawPalette* ColourPalette() const;
    // A display mode change keeps the primary and its back buffer and gives them the new size.
    bool Resize(int width, int height);
    // Shows the primary surface's pixels through the back end.
    void Present();
    // Moves the picture so that the pixel at (x + dx, y + dy) comes to (x, y), by moving where the
    // surface's rows start: the pixels that had no source there hold no defined value, and a pointer
    // from an earlier Lock or Bits no longer points at the picture. Refused while the surface is
    // locked or for a move of the whole width or height.
    bool Scroll(int dx, int dy);
    static constexpr int kScrollSlackRows = 256;

    ~IDirectDrawSurface() override;

private:
    friend class IDirectDraw;
    IDirectDrawSurface(DWORD caps);
    bool Allocate(int width, int height);
    void AfterWrite();
    size_t FrameBytes() const;
    HRESULT WritableParts(const RECT& dest, std::vector<RECT>& parts) const;
    HRESULT Fill(const RECT& dest, uint8_t index);
    // Shows bits, a frame of the primary's size; changed as for the back end's PresentChanged.
    void PresentFrom(const uint8_t* bits, int pitch, const uint8_t* changed);

    int width_ = 0, height_ = 0, pitch_ = 0;
    std::vector<uint8_t, PageAlignedAllocator<uint8_t>> pixels_;
    size_t base_ = 0; // where row 0 starts in pixels_: a scroll moves it
    DWORD caps_ = 0;
    bool hasKey_ = false;
    uint8_t keyLow_ = 0, keyHigh_ = 0;
    IDirectDrawPalette* palette_ = nullptr;
    IDirectDrawClipper* clipper_ = nullptr;
    IDirectDrawSurface* back_ = nullptr; // attached back buffer of a flipping primary
    std::vector<uint8_t> changedRows_;   // the rows a flip found changed, a byte each
    int locks_ = 0;
    HDC dc_ = nullptr;
};

class IDirectDraw : public IUnknownLike {
public:
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp);
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps);
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer);
    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          void* outer);
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer);

    // Host side.
    int ModeWidth() const { return modeWidth_; }
    int ModeHeight() const { return modeHeight_; }
    // The primary surface that exists, or none.
    static IDirectDrawSurface* Primary();

private:
    friend HRESULT DirectDrawCreate(void* guid, IDirectDraw** dd, void* outer);
    IDirectDraw() = default;
    int modeWidth_ = 640, modeHeight_ = 480, modeBpp_ = 8;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;
using LPDDSURFACEDESC = DDSURFACEDESC*;

HRESULT DirectDrawCreate(void* guid, IDirectDraw** dd, void* outer);
