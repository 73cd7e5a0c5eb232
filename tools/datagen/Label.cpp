/*
 * Draws one line of text into an 8-bit canvas by letting GDI render it on a temporary DirectDraw
 * surface. DrawLabel copies the affected rows to the surface, draws through a device context and
 * brings the rows back as palette indexes. The DirectDraw object and palette are shared by all
 * captions of a run, while the surface and the font last for one call. If a DirectDraw object
 * cannot be made or locked, the call throws.
 */
#include "Label.h"

#include "Palette.h"

#include <host/DDraw.h>
#include <host/Gdi.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace datagen {
namespace {

// One DirectDraw object and the designed palette, kept for the run.
struct TextDevice {
    LPDIRECTDRAW dd = nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;

    TextDevice() {
        if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK)
            throw std::runtime_error("no DirectDraw for the captions");
        PALETTEENTRY entries[256];
        const Palette& p = DesignedPalette();
        for (int i = 0; i < 256; ++i)
            entries[i] = {p[i].r, p[i].g, p[i].b, 0};
        if (dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr) != DD_OK)
            throw std::runtime_error("no palette for the captions");
    }
    ~TextDevice() {
        if (palette)
            palette->Release();
        if (dd)
            dd->Release();
    }
};

// Built on the first call, so a run that draws no caption needs no DirectDraw; if the constructor
// throws, the next call tries again.
TextDevice& Device() {
    static TextDevice device;
    return device;
}

// A COLORREF keeps red in its lowest byte: r 255, g 128, b 0 gives 0x0080FF.
COLORREF ColourOf(uint8_t index) {
    const Rgb& c = DesignedPalette()[index];
    return static_cast<COLORREF>(c.r | (c.g << 8) | (c.b << 16));
}

} // namespace

void DrawLabel(Canvas& c, int x, int y, const char* text, uint8_t colour, int pixelHeight, Align align,
               int shadow) {
    if (!text || !*text || pixelHeight <= 0)
        return;
    // The text is drawn on a band of the picture copied into a surface and copied back afterwards.
    const int top = std::max(0, y - 2);
    // Twice the font height leaves room for descenders: y 10 and height 16 give rows 8 to 45, with
    // the text starting at row 2 of the band.
    const int bottom = std::min(c.Height(), y + pixelHeight * 2 + 4);
    if (bottom <= top || c.Width() <= 0)
        return;
    TextDevice& dev = Device();
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(c.Width());
    desc.dwHeight = static_cast<DWORD>(bottom - top);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (dev.dd->CreateSurface(&desc, &surface, nullptr) != DD_OK)
        throw std::runtime_error("no surface for a caption");
    // GDI is given colours, so the surface needs the designed palette to turn them into the
    // indexes the canvas stores.
    surface->SetPalette(dev.palette);
    auto copy = [&](bool toSurface) {
        DDSURFACEDESC lock{};
        lock.dwSize = sizeof lock;
        if (surface->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr) != DD_OK)
            throw std::runtime_error("cannot lock a caption surface");
        for (int row = 0; row < bottom - top; ++row) {
            uint8_t* line = static_cast<uint8_t*>(lock.lpSurface) + static_cast<ptrdiff_t>(row) * lock.lPitch;
            uint8_t* pic =
                const_cast<uint8_t*>(c.Pixels().data()) + static_cast<size_t>(top + row) * c.Width();
            if (toSurface)
                std::memcpy(line, pic, static_cast<size_t>(c.Width()));
            else
                for (int px = 0; px < c.Width(); ++px)
                    c.Put(px, top + row, line[px]);
        }
        surface->Unlock(nullptr);
    };
    copy(true);
    HDC hdc = nullptr;
    if (surface->GetDC(&hdc) == DD_OK) {
        HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0,
                                 "Times New Roman");
        HGDIOBJ old = SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
        SetTextAlign(hdc, (align == Align::Left     ? TA_LEFT
                           : align == Align::Centre ? TA_CENTER
                                                    : TA_RIGHT) |
                              TA_TOP);
        const int len = static_cast<int>(std::strlen(text));
        // Index 0 is a valid shadow colour; only a negative value means none. The shadow goes
        // first so that the caption covers it.
        if (shadow >= 0) {
            SetTextColor(hdc, ColourOf(static_cast<uint8_t>(shadow)));
            TextOutA(hdc, x + 1, y - top + 1, text, len);
        }
        SetTextColor(hdc, ColourOf(colour));
        TextOutA(hdc, x, y - top, text, len);
        // A font must be deselected before it is deleted, and the DC released before the surface
        // is locked again for the copy back.
        SelectObject(hdc, old);
        DeleteObject(font);
        surface->ReleaseDC(hdc);
    }
    copy(false);
    surface->Release();
}

} // namespace datagen
