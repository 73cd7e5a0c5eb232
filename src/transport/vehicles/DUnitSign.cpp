/*
 * Holds one animated sheet per sign kind, advances the frames by the clock and blits the signs
 * queued during a frame. Load passes surfaces to SetSheet, which takes ownership and resets the
 * animation. Update picks the current frame, which DrawSign reads when DrawAll walks the queue.
 */
#include "transport/vehicles/DUnitSign.h"

#include "host/Release.h"
#include "host/Win32.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"

#include <algorithm>

DUnitSign TheDUnitSign;

namespace {

// Indexed by SheetOf, so the order must follow the kinds from kPolice up.
constexpr const char* kSheetNames[DUnitSign::kSheets] = {"SignPolice.bmp", "SignFire.bmp", "SignAid.bmp"};

} // namespace

DUnitSign::~DUnitSign() {
    Release();
}

bool DUnitSign::SetSheet(int kind, LPDIRECTDRAWSURFACE sheet, int height) {
    const int i = SheetOf(kind);
    if (i < 0) {
        // Ownership has already passed here, so a refused surface is released too.
        SafeRelease(sheet);
        return false;
    }
    // The old sheet goes before the new one is judged, so a refusal leaves this kind without a
    // sign.
    SafeRelease(sheets[i]);
    frameCount[i] = frame[i] = 0;
    lastStep[i] = 0;
    if (!sheet)
        return false;
    if (height < kFrameSize) {
        DebugLog("DUnitSign: sheet %d of %d px has no whole frame, refused\n", i, height);
        SafeRelease(sheet);
        return false;
    }
    sheets[i] = sheet;
    // A 70 px sheet gives 3 frames and its last 10 rows are never shown; the cap fits the count
    // into a byte.
    frameCount[i] = static_cast<uint8_t>(std::min(height / kFrameSize, 255));
    lastStep[i] = timeGetTime();
    return true;
}

void DUnitSign::Load() {
    if (!MasterIFC)
        return;
    for (int i = 0; i < kSheets; ++i) {
        if (sheets[i])
            continue;
        DDSURFACEDESC desc{};
        LPDIRECTDRAWSURFACE s = MasterIFC->LoadSurface(kSheetNames[i], &desc, DDSD_CKSRCBLT,
                                                       DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        // A null surface leaves the slot empty, so a later Load tries it again.
        SetSheet(kPolice + i, s, static_cast<int>(desc.dwHeight));
    }
}

void DUnitSign::Release() {
    for (int i = 0; i < kSheets; ++i) {
        SafeRelease(sheets[i]);
        frameCount[i] = frame[i] = 0;
        lastStep[i] = 0;
    }
}

void DUnitSign::Update() {
    const uint32_t now = timeGetTime();
    for (int i = 0; i < kSheets; ++i) {
        const uint32_t n = frameCount[i];
        if (!sheets[i] || n == 0)
            continue;
        // With 7 frames, each stands until more than 50 ms have passed. Unsigned subtraction stays
        // right when the timer wraps.
        if (now - lastStep[i] > kCycleMs / n) {
            frame[i] = static_cast<uint8_t>(frame[i] + 1u >= n ? 0 : frame[i] + 1);
            lastStep[i] = now;
        }
    }
}

void DUnitSign::AddSign(int x, int y, int kind) {
    if (SheetOf(kind) < 0)
        return;
    const Entry e{x, y, kind};
    queue.Add(&e);
}

void DUnitSign::DrawSign(LPDIRECTDRAWSURFACE surface, int x, int y, int kind) {
    const int i = SheetOf(kind);
    if (i < 0 || !sheets[i] || !surface)
        return;
    // Frame 2 covers rows 40 to 59, as the bottom bound is exclusive.
    const RECT source{0, kFrameSize * frame[i], kFrameSize, kFrameSize * frame[i] + kFrameSize};
    BltSurface(surface, x, y, &ScreenClipRect, sheets[i], &source, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void DUnitSign::DrawAll(LPDIRECTDRAWSURFACE surface) {
    for (int32_t n = 0; n < queue.count; ++n) {
        Entry e{};
        std::copy_n(queue.At(n), sizeof e, reinterpret_cast<uint8_t*>(&e));
        DrawSign(surface, e.x, e.y, e.kind);
    }
    queue.count = 0;
}
