// A picture of an image pack loaded for a render test, palette index 0 transparent.
#pragma once

#include "platform/FileData.h"
#include "platform/graphics/ImagePack.h"

// None when the pack has no such picture.
inline FileData* LoadKeyedPicture(ImagePack* pack, const char* name) {
    DDSURFACEDESC desc{};
    FileData* f = pack->LoadFileData(name, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(f, 0, -1);
    return f;
}
