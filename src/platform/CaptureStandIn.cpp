/*
 * Picks a name with PickRandomName, joins it to the folder and has the surface written there; when
 * no name is found, nothing is saved.
 */
#include "platform/CaptureStandIn.h"

#include "platform/Display.h"
#include "platform/RandomName.h"

#include <cstdio>

int LoadRandomBitmap(LPDIRECTDRAWSURFACE surface, LPDIRECTDRAWPALETTE palette, const char* folder,
                     const char* format, int count) {
    char name[RandomNameSize];
    if (!PickRandomName(folder, name, format, count))
        return 0;
    char path[128];
    std::snprintf(path, sizeof path, "%s\\%s.bmp", folder, name);
    return SaveSurfaceBmp(surface, path, palette);
}
