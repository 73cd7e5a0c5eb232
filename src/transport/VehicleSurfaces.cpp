/*
 * Holds the surface vehicles are drawn on and one scratch surface that grows on demand. The target
 * is kept as a bare pointer and not released here.
 */
#include "transport/VehicleSurfaces.h"

#include "platform/Display.h"

namespace {

LPDIRECTDRAWSURFACE target = nullptr;
LPDIRECTDRAWSURFACE scratch = nullptr;
int scratchW = 0, scratchH = 0;

} // namespace

LPDIRECTDRAWSURFACE VehicleTarget() {
    return target ? target : BackBuffer;
}

void SetVehicleTarget(LPDIRECTDRAWSURFACE surface) {
    target = surface;
}

LPDIRECTDRAWSURFACE VehicleScratch(int w, int h) {
    // Growing releases the old surface, so earlier pointers to it end. After 200 x 50 the surface
    // is 200 x 128; 100 x 200 then replaces it with 128 x 200.
    if (scratch && w <= scratchW && h <= scratchH)
        return scratch;
    ReleaseVehicleScratch();
    scratchW = w > 128 ? w : 128;
    scratchH = h > 128 ? h : 128;
    scratch = CreateOffscreenSurface(scratchW, scratchH, 0, DDSCAPS_SYSTEMMEMORY);
    if (!scratch)
        scratchW = scratchH = 0;
    return scratch;
}

void ReleaseVehicleScratch() {
    if (scratch)
        scratch->Release();
    scratch = nullptr;
    scratchW = scratchH = 0;
}
