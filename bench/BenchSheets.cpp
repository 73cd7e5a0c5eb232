/*
 * Draws every frame pixel by pixel into a temporary surface, then builds the returned FileData
 * from it.
 */
#include "BenchSheets.h"

#include "platform/FileData.h"
#include "platform/graphics/Display.h"

#include <cmath>
#include <cstdint>

FileData* GroundSheet(int columns, int rows, int fh, int base, bool posts) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(columns * 64, rows * fh, 0, DDSCAPS_SYSTEMMEMORY);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < fh; ++j)
                for (int i = 0; i < 64; ++i) {
                    // g counts rows within the bottom 32 of the frame and is negative above them.
                    // Row 0 of the diamond keeps columns 31 and 32, row 15 columns 1 to 62.
                    const int g = j - (fh - 32);
                    const bool ground =
                        g >= 0 && std::abs(i - 31.5) / 32.0 + std::abs(g - 15.5) / 16.0 <= 1.0;
                    // With no lower bound on g, the post runs from the frame's top into the
                    // diamond's tip.
                    const bool post = posts && g < 4 && i >= 20 && i < 44;
                    if (ground || post)
                        s->Bits()[(r * fh + j) * s->Pitch() + c * 64 + i] =
                            static_cast<uint8_t>(base + (i + j + c + r) % 12);
                }
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, columns * 64, rows * fh};
    FileData* f = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(f, 0, -1);
    s->Release();
    return f;
}
