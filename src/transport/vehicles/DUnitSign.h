// The small blinking signs over police cars, fire engines and ambulances, and over the incidents on
// the overview: three animated sheets stepped on a fixed cycle, and the signs the vehicle drawing
// asks for during a frame, drawn over everything at its end.
#pragma once

#include "host/DDraw.h"
#include "platform/memory/BlockSlot.h"

#include <cstdint>

class DUnitSign {
public:
    // Sign kinds are the service vehicle classes.
    static constexpr int kPolice = 3;
    static constexpr int kFire = 4;
    static constexpr int kAid = 5;
    static constexpr int kSheets = 3;
    static constexpr int kFrameSize = 20; // each sheet is a column of 20 x 20 frames
    static constexpr uint32_t kCycleMs = 350;

    struct Entry {
        int32_t x, y, kind;
    };

    DUnitSign() = default;
    ~DUnitSign();
    DUnitSign(const DUnitSign&) = delete;
    DUnitSign& operator=(const DUnitSign&) = delete;

    // The sheets not yet loaded, from the master pack.
    void Load();
    void Release();
    // Once per frame: every sheet whose frame has stood long enough steps on.
    void Update();
    // Queued for the end of the frame; a kind that is no sign is refused.
    void AddSign(int x, int y, int kind);
    // Every queued sign in order, then the queue is empty (its storage stays).
    void DrawAll(LPDIRECTDRAWSURFACE surface);
    // One sign now, at its sheet's current frame, clipped to the screen clip rectangle.
    void DrawSign(LPDIRECTDRAWSURFACE surface, int x, int y, int kind);
    // Takes the sheet of sign kind `kind` over, replacing any before; a sheet shorter than one frame
    // is refused and released, since it has nothing to show. Answers whether it was kept.
    bool SetSheet(int kind, LPDIRECTDRAWSURFACE sheet, int height);

    // The sheet index of a sign kind, or -1.
    static int SheetOf(int kind) { return kind >= kPolice && kind <= kAid ? kind - kPolice : -1; }
    int Queued() const { return queue.count; }

    LPDIRECTDRAWSURFACE sheets[kSheets] = {};
    uint8_t frameCount[kSheets] = {};
    uint8_t frame[kSheets] = {};
    uint32_t lastStep[kSheets] = {};
    BlockSlot queue{5, 5, static_cast<int32_t>(sizeof(Entry))};
};

extern DUnitSign TheDUnitSign;
