// The building editor's fixed control strip at the right edge: size, floor and height boxes with their
// step buttons, rotation, copy, cut and paste, the file buttons and the view switches. It edits nothing
// itself: every press becomes one command to the editor, and the editor keeps it in step.
#pragma once

#include "ui/SurfaceWindow.h"

#include <cstdint>

class CaptionButton;
class CheckBox;
class EditBox;

class MbeToolBar : public SurfaceWindow {
public:
    static constexpr uint16_t kId = 13000;
    static constexpr int32_t kWidth = 196;
    static constexpr int32_t kHeight = 400;
    static constexpr int kMaxFloors = 50;
    static constexpr int kMaxFloorHeight = 200;
    // The box ids the editor writes and reads.
    enum Box : uint16_t {
        kSizeX = 50000,
        kSizeY = 50001,
        kFloorCount = 50002,
        kFloorHeight = 50010,
        kRangeFirst = 22050,
        kRangeLast = 22051,
        kDirection = 20020,
        kOffsetX = 40020,
        kOffsetY = 40021,
    };

    MbeToolBar(int32_t left, int32_t top, int32_t right, int32_t bottom, int siteFlag, uint16_t id,
               Control* parent);
    ~MbeToolBar() override;

    void Draw() override;
    int OnCommand(WORD id, LPARAM code) override;
    int OnNotify(WORD id, LPARAM value) override;

    void SetValue(int id, int value);
    int GetValue(int id) const;
    void SetCurrentFloor(int first, int last, int current);
    // The floors the next selection command covers; both -1 (and the range boxes reset) when the typed
    // range is not one of the building's floors.
    void GetFloorRange(int* first, int* last);

    // The controls in the order they are made, and their ids.
    static constexpr int kControls = 34;
    Control* controls[kControls] = {};
    uint16_t ids[kControls] = {};
    Control* Find(int id) const;
    CheckBox* Check(int id) const;
    EditBox* Box(int id) const;

    LPDIRECTDRAWSURFACE stepPictures = nullptr;
    int direction = 0;
    int currentFloor = 0;
    int siteFlag = 0;

private:
    void Send(uint16_t word, LPARAM value);
    static int Number(const char* text);
    void SetBoxNumber(int id, int value);
};
