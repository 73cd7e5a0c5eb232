/*
 * Picks a free random name in the folder, builds the full path from it and has SaveSurfaceBmp
 * write the surface there.
 */
#include "platform/graphics/SaveCapture.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/text/RandomName.h"

#include <cstdio>

int SaveCapture(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                const char* nameFormat, int count) {
    if (surface == nullptr || folder == nullptr || nameFormat == nullptr)
        return 0;
    char name[RandomNameSize];
    if (!PickRandomName(folder, name, nameFormat, count)) {
        DebugLog("SaveCapture: no free name in %s\n", folder);
        return 0;
    }
    char path[MAX_PATH];
    // snprintf returns the length it needed, so a path too long for the buffer is refused instead
    // of being written under a cut name.
    int n = std::snprintf(path, sizeof path, "%s\\%s.bmp", folder, name);
    if (n <= 0 || n >= static_cast<int>(sizeof path))
        return 0;
    return SaveSurfaceBmp(surface, path, palette) ? 1 : 0;
}
