/*
 * Builds a sprite as three DirectDraw surfaces, full size in slot 0 and smaller copies in slots 1
 * and 2, from a pack record, a bitmap or part of another surface. Each route fills slot 0 and the
 * size first, because MakeCopies reduces slot 0. When that first surface cannot be made, the
 * object still exists with null surfaces and zero size, so callers have to test surfaces[0]. The
 * colour key and the dithering then treat each level on its own and skip missing ones.
 */
#include "platform/FileData.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"

FileData::FileData(std::FILE* packFile, DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps) {
    if (!packFile) {
        DebugLog("NULL FileData\n");
        return;
    }
    surfaces[0] = ReadPackImage(DirectDrawObject, packFile, desc, extraFlags, caps);
    if (!surfaces[0])
        return;
    width = static_cast<int32_t>(desc->dwWidth);
    height = static_cast<int32_t>(desc->dwHeight);
    MakeCopies(nullptr);
}

FileData* FileData::FileDataFromBitmap(const char* bitmapName, DDSURFACEDESC* desc, DWORD extraFlags,
                                       DWORD caps) {
    auto* data = new FileData();
    data->source_ = Source::Bitmap;
    data->surfaces[0] = LoadBitmap(DirectDrawObject, bitmapName, desc, extraFlags, caps);
    if (data->surfaces[0]) {
        data->width = static_cast<int32_t>(desc->dwWidth);
        data->height = static_cast<int32_t>(desc->dwHeight);
        data->MakeCopies(bitmapName);
    }
    return data;
}

FileData* FileData::FileDataFromSurface(LPDIRECTDRAWSURFACE source, const RECT* sourceRect,
                                        DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps) {
    auto* data = new FileData();
    data->source_ = Source::Surface;
    if (!source || !sourceRect || !desc || !DirectDrawObject)
        return data;
    // The right and bottom edges are exclusive: left 10 and right 42 give a width of 32. An empty
    // or reversed rectangle returns the empty sprite.
    const LONG w = sourceRect->right - sourceRect->left, h = sourceRect->bottom - sourceRect->top;
    if (w <= 0 || h <= 0)
        return data;
    desc->dwSize = 108;
    desc->dwFlags = extraFlags | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc->ddsCaps.dwCaps = caps;
    desc->dwWidth = static_cast<DWORD>(w);
    desc->dwHeight = static_cast<DWORD>(h);
    LPDIRECTDRAWSURFACE full = nullptr;
    if (FAILED(DirectDrawObject->CreateSurface(desc, &full, nullptr)))
        return data;
    full->Blt(nullptr, source, sourceRect, DDBLT_WAIT, nullptr);
    data->surfaces[0] = full;
    data->width = w;
    data->height = h;
    data->MakeCopies(nullptr);
    return data;
}

FileData::~FileData() {
    for (LPDIRECTDRAWSURFACE& s : surfaces) {
        SafeRelease(s);
    }
}

void FileData::MakeCopies(const char* name) {
    // Both copies come from the full picture, so the quarter copy is not a copy of a copy.
    for (int level = 1; level <= 2; ++level) {
        // The divisor is 2 for slot 1 and 4 for slot 2. A failed copy leaves its slot null and
        // does not stop the other.
        surfaces[level] = ReduceBitmap(DirectDrawObject, surfaces[0], 1u << level);
        if (surfaces[level])
            continue;
        if (source_ == Source::Pack)
            DebugLog("Error FileData, Scale[%d]\n", level);
        else if (source_ == Source::Bitmap)
            DebugLog("Error Filename[%s], Scale[%d]\n", name ? name : "", level);
    }
}

void FileData::SetColorKey(FileData* data, int low, int high) {
    if (!data)
        return;
    // The :: is needed: inside the class the plain name finds this member instead of the global
    // function for one surface.
    for (LPDIRECTDRAWSURFACE s : data->surfaces)
        if (s)
            ::SetColorKey(s, low, high);
}

// With index -1 every second pixel is cleared, whatever its colour. Otherwise only pixels of
// colour index change: those on the even squares of a checkerboard become 0, the others become
// replacement, or stay when it is -1.
void FileData::DitherOut(FileData* data, int index, int replacement, int phase) {
    if (!data)
        return;
    int p = phase;
    for (int level = 0; level < 3; ++level) {
        // Only the lowest bit of p matters below, so each level uses the next bit of phase: phase
        // 6 gives p 6, 3, 1 and parities 0, 1, 1.
        if (level > 0)
            p = (p >> 1) & 127;
        LPDIRECTDRAWSURFACE s = data->surfaces[level];
        if (!s)
            continue;
        SurfaceBits bits;
        if (!LockSurfaceBits(s, &bits))
            continue;
        for (int y = 0; y < bits.height; ++y) {
            uint8_t* row = bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch;
            if (index == -1) {
                // Row 0 clears x 0, 2, 4 and row 1 clears 1, 3, 5.
                for (int x = y % 2; x < bits.width; x += 2)
                    row[x] = 0;
                continue;
            }
            for (int x = 0; x < bits.width; ++x) {
                if (row[x] != index)
                    continue;
                if (((x + y + (p & 255)) & 1) == 0)
                    row[x] = 0;
                else if (replacement != -1)
                    row[x] = static_cast<uint8_t>(replacement);
            }
        }
    }
}
