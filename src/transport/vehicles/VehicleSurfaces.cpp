#include "transport/vehicles/VehicleSurfaces.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "world/mapview/MapView.h"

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

void BlitVehiclePicture(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, const RECT& rect, int dx, int dy,
                        bool masked, int low, int high) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    LPDIRECTDRAWSURFACE work = VehicleScratch(w, h);
    if (!work)
        return;
    const RECT whole{0, 0, w, h};
    BltSurface(work, 0, 0, &whole, src, &rect, DDBLT_WAIT, nullptr);
    if (LPDIRECTDRAWSURFACE upper = masked ? TheMapView.Upper() : nullptr) {
        const POINT origin{dx, dy};
        DrawSilhouette(work, upper, &whole, &origin, nullptr, 0, low, high, kUpperClearIndex);
    }
    SetColorKey(work, 0, -1);
    BltSurface(dest, dx, dy, &ScreenClipRect, work, &whole, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}
