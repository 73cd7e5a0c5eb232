/*
 * Keeps one GDI region for the screen size at the time of creation; creating it again deletes the
 * old handle first, so copies of that handle become invalid.
 */
#include "platform/FullScreenRegion.h"

#include "platform/DebugLog.h"
#include "platform/Display.h"

HRGN FullScreenRegion = nullptr;

HRGN CreateFullScreenRegion() {
    ReleaseFullScreenRegion();
    FullScreenRegion = CreateRectRgn(0, 0, ScreenWidth, ScreenHeight);
    if (FullScreenRegion != nullptr)
        DebugLog("Create system FullRange OK!\n");
    return FullScreenRegion;
}

void ReleaseFullScreenRegion() {
    if (FullScreenRegion != nullptr)
        DeleteObject(FullScreenRegion);
    FullScreenRegion = nullptr;
}
