// An open image pack: one file of named 8-bit images, handed out as surfaces, sprites or copies.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <cstdio>

class FileData;

class ImagePack {
public:
    ImagePack(const char* fileName, const char* folder);
    ~ImagePack();
    ImagePack(const ImagePack&) = delete;
    ImagePack& operator=(const ImagePack&) = delete;

    int Open(const char* fileName, const char* folder);
    int64_t Find(const char* entryName);
    LPDIRECTDRAWSURFACE LoadSurface(const char* entryName, DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps);
    FileData* LoadFileData(const char* entryName, DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps);
    int LoadToSurface(const char* entryName, LPDIRECTDRAWSURFACE dest, int x, int y, const RECT* sourceRect);

private:
    // Reads the header of the record Find placed the file at and checks that its pixels fit the record;
    // the file is back at the record's start when they do.
    bool RecordFits(const char* entryName, int64_t position);

    std::FILE* file_ = nullptr;
    int64_t recordEnd_ = 0; // where the record found last ends: the next record or the end of the file
    bool recordEndsFile_ = false;
};

// A new surface from the image record at the file's current position, or none.
LPDIRECTDRAWSURFACE ReadPackImage(LPDIRECTDRAW dd, std::FILE* file, DDSURFACEDESC* desc, DWORD extraFlags,
                                  DWORD caps);

extern ImagePack* MasterIFC;
extern ImagePack* InterfaceIFC;
