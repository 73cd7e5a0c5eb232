/*
 * Sets up and releases DirectDraw, and holds the screen surfaces, palette, clipper and font that
 * other drawing code shares. InitDirectDraw goes from the object to the cooperative level, the
 * mode and the primary surface with its back buffer; each step needs the one before. Pictures are
 * then built in BackBuffer and shown by PresentFrame. Further helpers create, fill, scroll and
 * measure surfaces and save them as 8-bit BMP files. The steady palette and the interface areas
 * are kept here and reach the back end as a pair. ReportDDrawError ends the run.
 */
#include "platform/graphics/Display.h"

#include "host/Backend.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/WinProc.h"
#include "platform/graphics/ScreenClip.h"
#include "platform/graphics/TextOut.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

LPDIRECTDRAW DirectDrawObject = nullptr;
LPDIRECTDRAWSURFACE PrimarySurface = nullptr;
// Belongs to PrimarySurface, so it must not be released by itself.
LPDIRECTDRAWSURFACE BackBuffer = nullptr;
LPDIRECTDRAWPALETTE ScreenPalette = nullptr;
LPDIRECTDRAWCLIPPER ScreenClipper = nullptr;
// SetDisplayMode changes these after the mode and the caps query have both succeeded, so a refused
// mode leaves the old values.
int32_t ScreenWidth = 640, ScreenHeight = 480, ScreenBpp = 8;
HFONT UiFont = nullptr;
uint32_t FatalErrorReported = 0;
int32_t UiColorTable[16];
RECT ScreenClipRect = {0, 0, 0, 0};
RECT ScreenFullRect = {0, 0, 0, 0};
LPDIRECTDRAWSURFACE LowerMapSurface = nullptr;
LPDIRECTDRAWSURFACE MapUpperSurface = nullptr;

namespace {

// Low byte first, with bits above the sixteenth dropped: 1078 is 0x0436 and is stored as 36 04.
void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

} // namespace

// Returns 1 when the display is ready. ReportDDrawError returns 0, so returning its result both
// reports the failure and passes it on.
int InitDirectDraw(int width, int height, int bpp) {
    if (FAILED(DirectDrawCreate(nullptr, &DirectDrawObject, nullptr)))
        return ReportDDrawError(MainWindow, "Couldn't create DirectDraw object.\n");
    // Exclusive full-screen access has to be granted before the display mode is changed.
    if (FAILED(DirectDrawObject->SetCooperativeLevel(MainWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return ReportDDrawError(MainWindow, "Couldn't set cooperative level.\n");
    if (!SetDisplayMode(width, height, bpp))
        return ReportDDrawError(MainWindow, "Couldn't set display mode.\n");
    // Without the primary surface and its back buffer nothing can be shown: the failure was reported.
    if (!CreatePrimarySurface())
        return 0;
    // The clipper is optional: if a step fails it is released, ScreenClipper stays null and the
    // set-up goes on.
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    if (SUCCEEDED(DirectDrawObject->CreateClipper(0, &clipper, nullptr))) {
        if (FAILED(clipper->SetHWnd(0, MainWindow)) || !PrimarySurface ||
            FAILED(PrimarySurface->SetClipper(clipper))) {
            clipper->Release();
        } else {
            ScreenClipper = clipper;
        }
    }
    SetUiColorTable(nullptr);
    // A negative height asks for characters 16 units high, not for a line cell of that height.
    UiFont = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, TextCharset, 2, 0, 0, 0, "Times New Roman");
    return 1;
}

// CreatePrimarySurface has to follow a successful call, since that is where an existing primary
// takes the new size.
int SetDisplayMode(int width, int height, int bpp) {
    if (!DirectDrawObject || width <= 0 || height <= 0 || bpp <= 0)
        return 0;
    if (FAILED(DirectDrawObject->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                static_cast<DWORD>(bpp))))
        return 0;
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (FAILED(DirectDrawObject->GetCaps(&caps, nullptr))) {
        ReportDDrawError(MainWindow, "Couldn't get caps.\n");
        return 0;
    }
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenBpp = bpp;
    return 1;
}

// Serves both the first set-up and a later mode change. The back buffer pointer is fetched again
// on both paths.
int CreatePrimarySurface() {
    if (!DirectDrawObject)
        return 0;
    if (PrimarySurface) {
        // A mode change keeps the primary and its back buffer and gives them the new size, so a screen
        // that holds BackBuffer keeps drawing into the buffer that is shown.
        if (!PrimarySurface->Resize(ScreenWidth, ScreenHeight)) {
            ReportDDrawError(MainWindow, "Couldn't create primary surface.\n");
            return 0;
        }
    } else {
        DDSURFACEDESC desc{};
        desc.dwSize = 108;
        // The back buffer count is read only because its flag is set here; the primary, flip and
        // complex caps together ask for a flip chain.
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = 1;
        if (FAILED(DirectDrawObject->CreateSurface(&desc, &PrimarySurface, nullptr))) {
            // A later call tests this pointer to choose between resizing and creating, so a failed
            // creation must leave it null.
            PrimarySurface = nullptr;
            ReportDDrawError(MainWindow, "Couldn't create primary surface.\n");
            return 0;
        }
    }
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    if (FAILED(PrimarySurface->GetPixelFormat(&format))) {
        ReportDDrawError(MainWindow, "Couldn't get the pixel format.\n");
        return 0;
    }
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    if (FAILED(PrimarySurface->GetAttachedSurface(&caps, &BackBuffer))) {
        ReportDDrawError(MainWindow, "Couldn't Get BackBuffer Surface");
        return 0;
    }
    DebugLog("CreatePrimarySurface() OK!\n");
    return 1;
}

// The palette goes before the areas: once it is off, SetInterfaceAreas just empties its list and
// does not call the back end again. The DirectDraw object goes last, because the others were made
// through it.
void ReleaseDirectDraw() {
    SetSteadyPalette(nullptr);
    SetInterfaceAreas(nullptr, 0);
    SafeDeleteObject(UiFont);
    SafeRelease(ScreenPalette);
    SafeRelease(ScreenClipper);
    SafeRelease(PrimarySurface);
    BackBuffer = nullptr; // went with its primary
    SafeRelease(DirectDrawObject);
}

// Returns null for a size that is not above 0, before the casts could make it huge. The caller
// owns the surface.
LPDIRECTDRAWSURFACE CreateOffscreenSurface(int width, int height, int colourKey, DWORD extraCaps) {
    if (!DirectDrawObject || width <= 0 || height <= 0)
        return nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_CKSRCBLT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | extraCaps;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    // The key is a range; equal ends make one palette index transparent.
    desc.ddckCKSrcBlt.dwColorSpaceLowValue = static_cast<DWORD>(colourKey);
    desc.ddckCKSrcBlt.dwColorSpaceHighValue = static_cast<DWORD>(colourKey);
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (FAILED(DirectDrawObject->CreateSurface(&desc, &surface, nullptr)))
        return nullptr;
    return surface;
}

// Uses the name as given, without BitmapFolder, and tries a resource before a file. The surface
// lies in system memory, has index 0 as its colour key and belongs to the caller.
LPDIRECTDRAWSURFACE LoadBitmapSurface(const char* name) {
    if (!name)
        return nullptr;
    auto bitmap =
        static_cast<HBITMAP>(LoadImageA(AppInstance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        bitmap = static_cast<HBITMAP>(
            LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    LPDIRECTDRAWSURFACE surface = CreateOffscreenSurface(bm.bmWidth, bm.bmHeight, 0, DDSCAPS_SYSTEMMEMORY);
    if (surface) {
        HDC dc = nullptr;
        // If GetDC fails, dc stays null and the copy is not tried; the null also tells the next
        // step that there is nothing to give back.
        const bool copied = SUCCEEDED(surface->GetDC(&dc)) &&
                            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        if (dc)
            surface->ReleaseDC(dc);
        // A surface without its picture is not handed out.
        if (!copied) {
            surface->Release();
            surface = nullptr;
        }
    }
    // The DC goes first, since a bitmap that is still selected into one cannot be deleted.
    DeleteDC(memory);
    DeleteObject(bitmap);
    return surface;
}

namespace {

// Writes the picture to an open file and closes it; a write that fails removes the file.
int WriteBmp8To(std::FILE* file, const char* fileName, uint32_t width, uint32_t height, size_t pitch,
                const uint8_t* bits, const PALETTEENTRY* entries) {
    const uint32_t w = width, h = height;
    // BMP rows are padded to a multiple of 4 bytes: a width of 10 gives 13 & ~3, which is 12.
    const uint32_t row = (w + 3) & ~3u;
    std::vector<uint8_t> out;
    // 1078 is where the pixels start: 14 bytes of file header, 40 of information header and 256
    // colours of 4 bytes.
    out.reserve(1078 + static_cast<size_t>(row) * h);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, w * h + 1078);
    PutLe32(out, 0);
    PutLe32(out, 1078);
    PutLe32(out, 40);
    PutLe32(out, w);
    PutLe32(out, h);
    PutLe16(out, 1);
    PutLe16(out, 8);
    PutLe32(out, 0);
    PutLe32(out, w * h);
    // These two fields are the horizontal and vertical resolution in pixels per metre.
    PutLe32(out, 3780);
    PutLe32(out, 3780);
    // A count of 0 colours means the full 256 for an 8-bit picture, the same rule
    // LoadPaletteFromBitmap reads by.
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = entries[i];
        out.push_back(e.peBlue);
        out.push_back(e.peGreen);
        out.push_back(e.peRed);
        out.push_back(e.peFlags);
    }
    // Each row is the source row's first W bytes continued to the next multiple of 4, as it lies in memory.
    for (uint32_t y = h; y-- > 0;) {
        // Rows are stored from the bottom up. The loop tests y before lowering it, so a height of
        // 3 visits 2, 1 and 0, and a height of 0 visits nothing.
        const uint8_t* src = bits + static_cast<size_t>(y) * pitch;
        // The source row may be shorter than the padded one: with width 10 and pitch 10, ten bytes
        // are copied and two zeros added.
        const size_t avail = std::min<size_t>(row, pitch);
        out.insert(out.end(), src, src + avail);
        out.insert(out.end(), row - avail, 0);
    }
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        std::fclose(file);
        host::RemoveFile(fileName);
        return 0;
    }
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        host::RemoveFile(fileName);
        return 0;
    }
    return 1;
}

} // namespace

// A pitch below the width is refused, since rows would overlap. Null bits are accepted only for a
// picture with no pixels. An existing file of that name is replaced.
int WriteBmp8File(const char* fileName, uint32_t width, uint32_t height, size_t pitch, const uint8_t* bits,
                  const PALETTEENTRY* entries) {
    if (!fileName || !entries || (!bits && width && height) || pitch < width)
        return 0;
    std::FILE* file = host::OpenFile(fileName, "wb+");
    if (!file)
        return 0;
    return WriteBmp8To(file, fileName, width, height, pitch, bits, entries);
}

// The colours come from the palette passed in, else from the one attached to the surface, else
// from the system palette. The file is opened first, so the failures after that go through fail().
int SaveSurfaceBmp(LPDIRECTDRAWSURFACE surface, const char* fileName, LPDIRECTDRAWPALETTE palette) {
    if (!surface || !fileName)
        return 0;
    std::FILE* file = host::OpenFile(fileName, "wb+");
    if (!file)
        return 0;
    // A save that fails leaves no partial file behind.
    auto fail = [&]() {
        std::fclose(file);
        host::RemoveFile(fileName);
        return 0;
    };
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    if (FAILED(surface->GetSurfaceDesc(&desc)))
        return fail();
    PALETTEENTRY entries[256] = {};
    if (palette) {
        if (FAILED(palette->GetEntries(0, 0, 256, entries)))
            return fail();
    } else {
        LPDIRECTDRAWPALETTE attached = nullptr;
        if (SUCCEEDED(surface->GetPalette(&attached)) && attached) {
            const HRESULT hr = attached->GetEntries(0, 0, 256, entries);
            // GetPalette added a reference; dropping it before the result is tested covers both
            // ways out.
            attached->Release();
            if (FAILED(hr))
                return fail();
        } else {
            HDC dc = nullptr;
            if (FAILED(surface->GetDC(&dc)))
                return fail();
            const UINT got = GetSystemPaletteEntries(dc, 0, 256, entries);
            surface->ReleaseDC(dc);
            // A display without a palette yields fewer than 256 entries, and the save fails rather
            // than write wrong colours.
            if (got != 256)
                return fail();
        }
    }
    // The lock comes after the DC has been given back, because a surface does not allow both at
    // once.
    DDSURFACEDESC locked{};
    locked.dwSize = 108;
    if (FAILED(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)))
        return fail();
    // WriteBmp8To closes the file whatever happens, so fail() must not run after this point: it
    // would close the file twice.
    const int ok =
        WriteBmp8To(file, fileName, desc.dwWidth, desc.dwHeight, static_cast<size_t>(locked.lPitch),
                    static_cast<const uint8_t*>(locked.lpSurface), entries);
    surface->Unlock(nullptr);
    return ok;
}

// Either output may be null. A null surface or a failed query gives 0x0, so callers get no stale
// numbers.
void GetSurfaceSize(LPDIRECTDRAWSURFACE surface, int* width, int* height) {
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    const bool ok = surface && SUCCEEDED(surface->GetSurfaceDesc(&desc));
    if (width)
        *width = ok ? static_cast<int>(desc.dwWidth) : 0;
    if (height)
        *height = ok ? static_cast<int>(desc.dwHeight) : 0;
}

void GetSurfaceRect(LPDIRECTDRAWSURFACE surface, RECT* rect) {
    if (!rect)
        return;
    int w = 0, h = 0;
    GetSurfaceSize(surface, &w, &h);
    *rect = RECT{0, 0, w, h};
}

// A null rectangle fills the whole surface. Rectangles for surfaces other than BackBuffer are
// passed on unclipped.
void FillSurface(LPDIRECTDRAWSURFACE surface, const RECT* rect, int index) {
    if (!surface)
        return;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = static_cast<DWORD>(index);
    // Declared outside the block below because target may point to it until the blit.
    RECT r;
    const RECT* target = rect;
    if (rect && surface == BackBuffer) {
        // Clipped to the screen, as every blit onto the back buffer is.
        r = *rect;
        // ClipToScreen takes a destination and a source; a fill has no source, so this one is
        // thrown away.
        RECT unused = r;
        ClipToScreen(&r, &unused);
        target = &r;
    }
    surface->Blt(target, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void FillSurfaceRect(LPDIRECTDRAWSURFACE surface, int left, int top, int right, int bottom, int index) {
    const RECT r{left, top, right, bottom};
    FillSurface(surface, &r, index);
}

// With copy 0 the buffers are flipped, and the caller should not count on BackBuffer still holding
// the frame. Any other value copies it and leaves BackBuffer as it was.
void PresentFrame(int copy) {
    if (!PrimarySurface || !BackBuffer)
        return;
    if (copy == 0)
        PrimarySurface->Flip(nullptr, DDFLIP_WAIT);
    else
        PrimarySurface->Blt(nullptr, BackBuffer, nullptr, DDBLT_WAIT, nullptr);
}

namespace {

std::vector<RECT> InterfaceAreas;
bool HasSteadyPalette = false;
// One colour per index as 0x00RRGGBB.
uint32_t SteadyPalette[256] = {};

// The back end gets palette and areas together; if either is missing, both are cleared there.
void ShowSteadyAreas() {
    if (HasSteadyPalette && !InterfaceAreas.empty())
        host::GetBackend().SetSteadyAreas(SteadyPalette, InterfaceAreas.data(),
                                          static_cast<int>(InterfaceAreas.size()));
    else
        host::GetBackend().SetSteadyAreas(nullptr, nullptr, 0);
}

} // namespace

// Keeps its own copy, so the caller's array may go afterwards. A null array or a count not above 0
// means no areas.
void SetInterfaceAreas(const RECT* areas, int count) {
    const std::vector<RECT> next =
        areas && count > 0 ? std::vector<RECT>(areas, areas + count) : std::vector<RECT>{};
    // The sizes are compared first because std::equal reads as many items from the second list as
    // the first has. The same areas in another order count as a change.
    const bool same =
        next.size() == InterfaceAreas.size() &&
        std::equal(next.begin(), next.end(), InterfaceAreas.begin(), [](const RECT& a, const RECT& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        });
    if (same)
        return;
    InterfaceAreas = next;
    // Without a steady palette the areas are just remembered; SetSteadyPalette passes them on
    // later.
    if (HasSteadyPalette)
        ShowSteadyAreas();
}

// Null turns the steady colours off, and doing so twice has no effect. A non-null palette is sent
// on at each call, even if unchanged.
void SetSteadyPalette(const PALETTEENTRY* entries) {
    if (!entries && !HasSteadyPalette)
        return;
    HasSteadyPalette = entries != nullptr;
    // With null the old colours stay in the table, but HasSteadyPalette keeps them from being
    // used. Red 0x12, green 0x34 and blue 0x56 give 0x123456.
    for (int i = 0; i < 256 && entries; ++i)
        SteadyPalette[i] = static_cast<uint32_t>(entries[i].peRed) << 16 |
                           static_cast<uint32_t>(entries[i].peGreen) << 8 | entries[i].peBlue;
    ShowSteadyAreas();
}

// A positive dx moves the picture left and a positive dy moves it up. With an area from 0 to 100
// and dx 10, columns 10 to 99 land at 0 to 89; the strip from 90 keeps its old pixels for the
// caller to redraw.
void ScrollSurfaceRect(LPDIRECTDRAWSURFACE surface, const RECT* area, int dx, int dy) {
    if (!surface)
        return;
    RECT a;
    if (area)
        a = *area;
    else
        GetSurfaceRect(surface, &a);
    const RECT from{a.left + (dx > 0 ? dx : 0), a.top + (dy > 0 ? dy : 0), a.right - (dx < 0 ? -dx : 0),
                    a.bottom - (dy < 0 ? -dy : 0)};
    const int x = a.left + (dx < 0 ? -dx : 0), y = a.top + (dy < 0 ? -dy : 0);
    // BltFast takes unsigned positions, so a negative one must stop here.
    if (x < 0 || y < 0)
        return;
    surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), surface, &from, DDBLTFAST_WAIT);
}

// Without a table the defaults are the last index of each group of sixteen: 15, 31 and so on up to
// 255. A table passed in must hold 16 values.
void SetUiColorTable(const int32_t* indexes) {
    for (int n = 0; n < 16; ++n)
        UiColorTable[n] = indexes ? indexes[n] : 16 * n + 15;
}

// Falls back to ScreenPalette. A missing palette, an index outside 0 to 255 or a failed read gives
// 0, which is black.
COLORREF PaletteIndexToRGB(int index, LPDIRECTDRAWPALETTE palette) {
    LPDIRECTDRAWPALETTE p = palette ? palette : ScreenPalette;
    if (!p || index < 0 || index > 255)
        return 0;
    PALETTEENTRY e{};
    if (FAILED(p->GetEntries(0, static_cast<DWORD>(index), 1, &e)))
        return 0;
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

void DebugTextOut(int x, int y, const char* format, ...) {
    if (!BackBuffer || !format)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and still ends in a zero, so strlen below stays inside
    // the buffer.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    HDC dc = nullptr;
    if (FAILED(BackBuffer->GetDC(&dc)))
        return;
    if (UiFont)
        SelectObject(dc, UiFont);
    SetBkColor(dc, RGB(1, 1, 1));
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    BackBuffer->ReleaseDC(dc);
}

// Shows the text, records it and ends the run; a null text counts as empty. It returns 0 so that
// set-up code can return the call itself.
int ReportDDrawError(HWND window, const char* text) {
    const char* t = text ? text : "";
    MessageBoxA(window, t, "DDraw Error Message", MB_OK);
    OutputDebugStringA(t);
    // Opening with "w+" empties the file, so it holds just the latest error.
    if (std::FILE* f = host::OpenFile("ErrMsg.txt", "w+")) {
        std::fprintf(f, "%s\n", t);
        std::fclose(f);
    }
    const size_t length = std::strlen(t);
    // Ends the log line with one newline, whether or not the text brought its own.
    DebugLog("DDraw Error Message: %s%s", t, length > 0 && t[length - 1] == '\n' ? "" : "\n");
    DestroyWindow(window);
    // Without its window nothing can reach the program any more: the run ends, as a failure.
    FatalErrorReported = 1;
    PostQuitMessage(1);
    return 0;
}

// Ends the run just as ReportDDrawError does, so it does not suit errors the program can survive.
int ReportError(const char* text) {
    return ReportDDrawError(MainWindow, text);
}
