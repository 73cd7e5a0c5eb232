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
    std::FILE* file_ = nullptr;
};

// A new surface from the image record at the file's current position, or none.
LPDIRECTDRAWSURFACE ReadPackImage(LPDIRECTDRAW dd, std::FILE* file, DDSURFACEDESC* desc, DWORD extraFlags,
                                  DWORD caps);

extern ImagePack* MasterIFC;
extern ImagePack* InterfaceIFC;
