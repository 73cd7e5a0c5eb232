/*
 * Turns bitmap files into DirectDraw surfaces, makes scaled copies of surfaces and builds a
 * 256-entry palette. LoadBitmap checks the joined path, loads the picture through GDI, creates a
 * surface of its size and lets CopyBitmapToSurface draw the pixels in. ReduceBitmap and
 * ResizeBitmap settle the new size and leave the work to ScaledCopy. LoadPaletteFromBitmap reads
 * the file's bytes itself, over a built-in colour ramp that stays wherever the file gives nothing.
 * The caller has to release the surfaces and palettes it gets.
 */
#include "platform/graphics/Bitmap.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/WinProc.h"
#include "platform/graphics/TextOut.h"
#include "platform/text/KeywordTable.h"

#include <cstdio>
#include <cstring>
#include <string>

char BitmapFolder[64] = ".";

namespace {

// Builds the value byte by byte, low byte first, so p needs no alignment: 28 00 00 00 gives 40.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Starts from the source's own description so the copy keeps its kind and colour key, then changes
// the size. A null argument, a failed description and a failed creation all end in the one check
// that logs the failure text.
LPDIRECTDRAWSURFACE ScaledCopy(LPDIRECTDRAW dd, LPDIRECTDRAWSURFACE source, DWORD width, DWORD height,
                               const char* failure) {
    LPDIRECTDRAWSURFACE copy = nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    if (dd && source && SUCCEEDED(source->GetSurfaceDesc(&desc))) {
        desc.dwWidth = width;
        desc.dwHeight = height;
        // Pitch, pixel format and the rest are dropped, so the new surface gets values that fit
        // its own size. The colour key stays, or the copy would lose its transparency.
        desc.dwFlags &= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_CKSRCBLT;
        // A copy of a screen surface must not ask for a second primary or flip chain.
        desc.ddsCaps.dwCaps &= ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_BACKBUFFER |
                                 DDSCAPS_FLIP | DDSCAPS_COMPLEX);
        if (FAILED(dd->CreateSurface(&desc, &copy, nullptr)))
            copy = nullptr;
    }
    if (!copy) {
        DebugLog("%s", failure);
        return nullptr;
    }
    // The display is palettised: every new pixel takes one source pixel's index.
    copy->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    return copy;
}

} // namespace

void SetBitmapFolder() {
    std::strcpy(BitmapFolder, ".");
}

// Fills desc for the caller as well as for CreateSurface; on a failure before that point desc is
// left as it came. With the folder "." the name "a.bmp" becomes ".\a.bmp".
LPDIRECTDRAWSURFACE LoadBitmap(LPDIRECTDRAW dd, const char* name, DDSURFACEDESC* desc, DWORD extraFlags,
                               DWORD caps) {
    CheckDevicesWhileLoading();
    if (!dd || !name || !desc)
        return nullptr;
    const std::string path = std::string(BitmapFolder) + "\\" + name;
    // Bitmap names come from data files: they stay inside the data folder.
    if (!host::IsSafeDataPath(path.c_str())) {
        DebugLog("LoadBitmap refuses %s\n", path.c_str());
        return nullptr;
    }
    // The name is tried as a resource of the program first and as a file second. Width and height
    // 0 keep the picture's own size.
    auto bitmap =
        static_cast<HBITMAP>(LoadImageA(AppInstance, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        bitmap = static_cast<HBITMAP>(
            LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!bitmap) {
        // A damaged file was named by the reader already; a missing one is named here.
        if (!host::FileExists(path.c_str()))
            DebugLog("LoadBitmap: %s not found\n", path.c_str());
        return nullptr;
    }
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    desc->dwSize = 108;
    desc->dwFlags = extraFlags | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc->ddsCaps.dwCaps = caps;
    desc->dwWidth = static_cast<DWORD>(bm.bmWidth);
    desc->dwHeight = static_cast<DWORD>(bm.bmHeight);
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (FAILED(dd->CreateSurface(desc, &surface, nullptr))) {
        DebugLog("LoadBitmap: no %dx%d surface for %s\n", static_cast<int>(bm.bmWidth),
                 static_cast<int>(bm.bmHeight), path.c_str());
        DeleteObject(bitmap);
        return nullptr;
    }
    if (DeveloperLevel >= 1) {
        // The low 32 bits of the pointer are printed in two halves: 0x12345678 shows as 1234:5678.
        const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(surface));
        SurfaceTextOutF(0, 740, "LoadBitmap:%s[%X:%X]\n", path.c_str(), handle >> 16, handle & 0xFFFF);
    }
    CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
    // CopyBitmapToSurface has deleted the DC that had the bitmap selected, so the bitmap can be
    // freed now.
    DeleteObject(bitmap);
    return surface;
}

// Stretches the given part of the bitmap over the whole surface: a 64x64 part on a 128x128 surface
// is doubled. The result is that of GetDC, not of the stretch.
HRESULT CopyBitmapToSurface(LPDIRECTDRAWSURFACE surface, HBITMAP bitmap, int x, int y, int width,
                            int height) {
    if (!surface || !bitmap)
        return DDERR_GENERIC;
    // A surface that lost its memory gives no DC until it is restored.
    surface->Restore();
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        OutputDebugStringA("createcompatible dc failed\n");
    SelectObject(memory, bitmap);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    // Both must be 0 to mean the whole bitmap; a single 0 is passed on as it is.
    if (width == 0 && height == 0) {
        width = bm.bmWidth;
        height = bm.bmHeight;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    surface->GetSurfaceDesc(&desc);
    HDC dc = nullptr;
    const HRESULT hr = surface->GetDC(&dc);
    if (SUCCEEDED(hr)) {
        StretchBlt(dc, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), memory, x, y,
                   width, height, SRCCOPY);
        // The surface stays locked against blits until its DC is given back.
        surface->ReleaseDC(dc);
    }
    if (memory)
        DeleteDC(memory);
    return hr;
}

// The division drops the remainder: 101x80 with divisor 4 becomes 25x20. A null source leaves the
// size 0x0 and ScaledCopy reports the failure.
LPDIRECTDRAWSURFACE ReduceBitmap(LPDIRECTDRAW dd, LPDIRECTDRAWSURFACE source, DWORD divisor) {
    int w = 0, h = 0;
    if (source) {
        DDSURFACEDESC desc{};
        desc.dwSize = 108;
        source->GetSurfaceDesc(&desc);
        w = static_cast<int>(desc.dwWidth);
        h = static_cast<int>(desc.dwHeight);
    }
    if (divisor == 0) {
        DebugLog("ReduceBitmap == NULL\n");
        return nullptr;
    }
    return ScaledCopy(dd, source, static_cast<DWORD>(w) / divisor, static_cast<DWORD>(h) / divisor,
                      "ReduceBitmap == NULL\n");
}

LPDIRECTDRAWSURFACE ResizeBitmap(LPDIRECTDRAW dd, LPDIRECTDRAWSURFACE source, int width, int height) {
    // Tested before the casts below, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0) {
        DebugLog("ResizeBitmap == NULL\n");
        return nullptr;
    }
    return ScaledCopy(dd, source, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      "ResizeBitmap == NULL\n");
}

LPDIRECTDRAWPALETTE LoadPaletteFromBitmap(LPDIRECTDRAW dd, const char* name) {
    PALETTEENTRY entries[256];
    // The ramp reads the index as three bits of red, three of green and two of blue: 227 is 111
    // 000 11, which gives 255, 0, 255.
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{static_cast<BYTE>(((i >> 5) & 7) * 255 / 7),
                                  static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
                                  static_cast<BYTE>((i & 3) * 255 / 3), 0};
    // The program carries no bitmap resources: the name is a file. Whatever it lacks keeps the ramp, and
    // the log says why.
    if (name) {
        if (std::FILE* f = host::OpenFile(name, "rb")) {
            uint8_t head[14 + 40];
            uint8_t table[1024];
            if (std::fread(head, 1, sizeof(head), f) != sizeof(head)) {
                // The colour table is read straight after these 54 bytes, which is its place only
                // when the information header is 40 bytes long.
                DebugLog("Palette %s: header cut short, default palette\n", name);
            } else if (head[0] != 'B' || head[1] != 'M' || Le32(head + 14) != 40) {
                DebugLog("Palette %s: not a BMP with a 40-byte information header, default palette\n", name);
            } else {
                const uint32_t bitCount = head[14 + 14] | (head[14 + 15] << 8);
                const uint32_t clrUsed = Le32(head + 14 + 32);
                uint32_t n = 0;
                // A colour count of 0 stands for the full table, so a 4-bit file with 0 here has
                // 16 colours.
                if (bitCount <= 8)
                    n = clrUsed ? clrUsed : (1u << bitCount);
                else
                    DebugLog("Palette %s: %u bits per pixel has no colour table, default palette\n", name,
                             bitCount);
                // The count comes from the file: never more than the palette holds or the file gave.
                const size_t got = std::fread(table, 1, sizeof(table), f);
                if (n > 256) {
                    DebugLog("Palette %s: %u colours, the first 256 taken\n", name, n);
                    n = 256;
                }
                // A file that promises 16 colours but holds 40 bytes of table gives 10; the other
                // entries keep the ramp.
                if (n > got / 4) {
                    DebugLog("Palette %s: colour table cut short, %u of %u colours\n", name,
                             static_cast<uint32_t>(got / 4), n);
                    n = static_cast<uint32_t>(got / 4);
                }
                // The file stores blue, green, red and a spare byte, while PALETTEENTRY starts
                // with red.
                for (uint32_t i = 0; i < n; ++i)
                    entries[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
            }
            std::fclose(f);
        } else {
            DebugLog("Palette %s cannot be opened, default palette\n", name);
        }
    }
    if (!dd)
        return nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;
    if (FAILED(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr)))
        return nullptr;
    return palette;
}
