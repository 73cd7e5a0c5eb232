// A sprite kept at the map view's three zoom levels: full, half and quarter size.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <cstdio>

class FileData {
public:
    // Reads the image record at the pack file's current position.
    FileData(std::FILE* packFile, DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps);
    static FileData* FileDataFromBitmap(const char* bitmapName, DDSURFACEDESC* desc, DWORD extraFlags,
                                        DWORD caps);
    static FileData* FileDataFromSurface(LPDIRECTDRAWSURFACE source, const RECT* sourceRect,
                                         DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps);
    virtual ~FileData();

    // Both act on all three surfaces; a null sprite is left alone.
    static void SetColorKey(FileData* data, int low, int high = -1);
    static void DitherOut(FileData* data, int index, int replacement, int phase);

    LPDIRECTDRAWSURFACE surfaces[3] = {nullptr, nullptr, nullptr};
    int32_t width = 0;
    int32_t height = 0;

private:
    FileData() = default;
    // The half and quarter copies; a copy that fails is logged with the bitmap name where there is one.
    void MakeCopies(const char* name);
    enum class Source { Pack, Bitmap, Surface } source_ = Source::Pack;
};
