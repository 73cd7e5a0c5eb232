// The input macro player: records keyboard and mouse input into a file and plays it back later as
// deferred messages to the top window, paced by one-shot timers. It sees every window message first.
#pragma once

#include "platform/MsgPool.h"
#include "platform/MsgReceiver.h"

#include <cstdint>
#include <cstdio>

class MacroPlayer : public MsgReceiver {
public:
    enum Mode : int { Idle = 0, Recording = 1, Playing = 2 };
    static constexpr uint16_t kPlayTimerId = 13001;
    static constexpr const char* kDefaultFile = "Macro.txt";
    // The text line every macro file begins with, line feed included.
    static constexpr const char* kHeader = "Kestoral Macro Files v0.00\n";
    static constexpr size_t kHeaderSize = 27;
    static constexpr size_t kEventSize = 16;

    MacroPlayer() = default;
    ~MacroPlayer() override;

    int GetMode() const { return mode_; }
    // 1 when the message was consumed (while playing, live input is swallowed).
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void StartRecord(const char* name);
    // 1 when playback started, 0 when the file cannot be opened. The completion command (id, value 1
    // for Esc, 0 at the end of the file) goes to `target`, or to the top window when it is null.
    int StartPlay(const char* name, MsgReceiver* target, uint16_t id);
    void Stop(int value);
    void Record(UINT message, WPARAM wParam, LPARAM lParam);
    void PlayNext();

private:
    // Closes the file and drops the play timer, also one already fired; the mode becomes idle.
    void End();
    // A delay of 0 still waits for the next timer check.
    void StartTimer(uint32_t delay);
    void RemoveTimer();

    MsgRecord pending_{};
    uint16_t timer_ = 0xFFFF;
    int mode_ = Idle;
    std::FILE* file_ = nullptr;
    uint32_t lastTime_ = 0;
    MsgReceiver* completionTarget_ = nullptr;
    uint16_t completionId_ = 0;
};

extern MacroPlayer TheMacroPlayer;
