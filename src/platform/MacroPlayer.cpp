/*
 * Records keyboard and mouse messages with the time between them, and replays them through the
 * message pool. After a header line the file holds events of four 32-bit values: delay, message,
 * wParam and lParam. Playback is a chain: a one-shot timer reaches OnMessage, PlayNext posts one
 * event and starts the timer for the next. End clears the state, while Stop also reports the
 * completion of a playback.
 */
#include "platform/MacroPlayer.h"

#include "host/FileSystem.h"
#include "platform/TimerManager.h"

#include <cstring>

namespace {

// Bytes go out lowest first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
// ReadU32 reverses this.
bool WriteU32(std::FILE* f, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}

bool ReadU32(std::FILE* f, uint32_t* v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    *v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool IsRecorded(UINT message) {
    return message == WM_CHAR || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP);
}

} // namespace

MacroPlayer::~MacroPlayer() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    RemoveTimer();
}

int MacroPlayer::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (mode_ == Idle || !file_)
        return 0;
    if (message == WM_TIMER) {
        if (wParam != kPlayTimerId)
            return 0;
        // The timer manager has already dropped a fired one-shot timer, and its handle may be
        // given out again, so it must be forgotten before PlayNext starts another.
        timer_ = TimerManager::kNone;
        PlayNext();
        return 1;
    }
    if (message == WM_KEYDOWN && mode_ == Playing) {
        if (wParam == VK_ESCAPE)
            Stop(1);
        return 1;
    }
    // While playing, Record returns at once, so this branch only swallows live characters and
    // mouse input.
    if (message == WM_KEYDOWN || IsRecorded(message)) {
        Record(message, wParam, lParam);
        return 1;
    }
    return 0;
}

void MacroPlayer::Record(UINT message, WPARAM wParam, LPARAM lParam) {
    if (mode_ != Recording || !file_)
        return;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    uint32_t delay = GetTickCount() - lastTime_;
    WriteU32(file_, delay);
    WriteU32(file_, message);
    WriteU32(file_, static_cast<uint32_t>(wParam));
    WriteU32(file_, static_cast<uint32_t>(lParam));
    // Adding the written delay, not reading the clock again, keeps the time spent writing in the
    // next delay.
    lastTime_ += delay;
}

void MacroPlayer::StartRecord(const char* name) {
    if (mode_ != Idle)
        Stop(0);
    file_ = host::OpenFile(name ? name : kDefaultFile, "wb");
    if (!file_)
        return;
    lastTime_ = GetTickCount();
    std::fwrite(kHeader, 1, kHeaderSize, file_);
    mode_ = Recording;
}

int MacroPlayer::StartPlay(const char* name, MsgReceiver* target, uint16_t id) {
    // A playback replaced by a new one has not ended: it sends no completion, or a macro that replays
    // the key that starts it would restart itself through the completion for ever, without a frame.
    if (mode_ == Playing)
        End();
    else if (mode_ != Idle)
        Stop(0);
    completionTarget_ = target;
    completionId_ = id;
    file_ = host::OpenFile(name ? name : kDefaultFile, "rb");
    if (!file_)
        return 0;
    lastTime_ = GetTickCount();
    char header[80];
    if (!std::fgets(header, sizeof header, file_))
        header[0] = 0; // not compared: an empty file ends at the first timer
    mode_ = Playing;
    uint32_t delay = 0;
    // The first delay is read here and later ones by PlayNext, which therefore starts at a message
    // field. A failed read leaves 0.
    ReadU32(file_, &delay);
    StartTimer(delay);
    return 1;
}

void MacroPlayer::PlayNext() {
    if (mode_ != Playing || !file_)
        return;
    uint32_t message = 0, wParam = 0, lParam = 0, delay = 0;
    // A file of three whole events posts two; the third has no delay after it and ends the
    // playback.
    bool whole = ReadU32(file_, &message) && ReadU32(file_, &wParam) && ReadU32(file_, &lParam);
    // The delay of the following event decides: without it this event is not played.
    if (!whole || !ReadU32(file_, &delay)) {
        Stop(0);
        return;
    }
    pending_ = {message, nullptr, nullptr, static_cast<uint16_t>(wParam), static_cast<LPARAM>(lParam)};
    TheMsgPool.Post(pending_);
    StartTimer(delay);
}

void MacroPlayer::Stop(int value) {
    // The mode has to be read before End sets it to idle; stopping a recording sends no
    // completion.
    const bool played = mode_ == Playing;
    End();
    if (played)
        TheMsgPool.Send(WM_USER, this, completionTarget_, completionId_, value);
}

void MacroPlayer::End() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    RemoveTimer();
    // A play timer that fired but is not yet delivered must not drive the next playback.
    TheMsgPool.CancelTarget(this);
    mode_ = Idle;
}

// AddTimer refuses a delay that is not above 0, hence the 0.1, which falls due at the first check
// that sees a tick pass.
void MacroPlayer::StartTimer(uint32_t delay) {
    timer_ =
        TheTimerManager.AddOneShotTimer(delay == 0 ? 0.1f : static_cast<float>(delay), this, kPlayTimerId);
}

void MacroPlayer::RemoveTimer() {
    if (timer_ != TimerManager::kNone)
        TheTimerManager.RemoveTimer(timer_);
    timer_ = TimerManager::kNone;
}
