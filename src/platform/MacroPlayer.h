// The input macro player. Least body until recording and playback land: always idle.
#pragma once

#include "ui/MsgReceiver.h"

class MacroPlayer : public MsgReceiver {
public:
    enum Mode : int { Idle = 0, Recording = 1, Playing = 2 };

    int GetMode() const { return mode_; }
    int OnMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }

private:
    int mode_ = Idle;
};

extern MacroPlayer TheMacroPlayer;
