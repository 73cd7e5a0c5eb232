// Sound effects and music. A static sound is loaded whole and every start plays a fresh duplicate of
// its buffer, so it can overlap itself; music streams from its wave file through a ring buffer of two
// seconds that the poll refills half by half.
#pragma once

#include "host/DSound.h"
#include "host/Mmio.h"
#include "platform/Device.h"
#include "platform/memory/GeneralSlot.h"
#include "platform/memory/Pool.h"

#include <cstdint>
#include <cstdio>

// The open wave file behind a streamed record.
struct SoundStream {
    WAVEFORMATEX* format = nullptr;
    HMMIO file = nullptr;
    MMCKINFO data{}; // its size counts the bytes still to read
    MMCKINFO riff{};
};

// Record flag bits.
constexpr uint32_t SOUND_MODE_MASK = 0x0007;
constexpr uint32_t SOUND_LOOP = 0x0008;
constexpr uint32_t SOUND_STREAM_DRAINED = 0x1000; // the last half of a stream is playing out
constexpr uint32_t SOUND_NOTIFY = 0x2000;
constexpr uint32_t SOUND_PLAYING = 0x4000;
constexpr uint32_t SOUND_COPY = 0x8000;

constexpr int kSoundTextSize = 64;

struct SoundRecord {
    IDirectSoundBuffer* buffer = nullptr;
    SoundStream* stream = nullptr;
    SoundRecord* previous = nullptr; // chain of the playing copies; the source record heads it
    SoundRecord* next = nullptr;
    uint32_t flags = 0;
    uint32_t notifyValue = 0;
    uint32_t bytesPerSecond = 0; // for a stream also the size of one half of its ring buffer
    uint32_t lastPosition = 0;
    uint32_t dataSize = 0;
    char folder[kSoundTextSize] = {};
    float interval = 0; // milliseconds between two starts in mode 2
    // Milliseconds since program start of the last start in mode 2; valid once intervalStarted is set,
    // so a sound started in the first moments of a run is not held back by a start that never was.
    uint32_t lastStart = 0;
    bool intervalStarted = false;
    char name[kSoundTextSize] = {};
    SoundRecord* source = nullptr; // for a copy: the record it was duplicated from
    uint16_t maximumCopies = 0;
    uint16_t copies = 0;

    int Play(uint32_t flags, uint32_t notifyValue);
    int Stop();
    int Reload(const char* folder, const char* file, int kind);
    void SetVolume(int volume);
    int IsPlaying() const { return (flags & SOUND_PLAYING) ? 1 : 0; }
    // The embedded record: format, size and samples. Saving answers whether it wrote one.
    bool SaveToFile(std::FILE* file);
    void LoadFromFile(std::FILE* file);
};

// Process-wide DirectSound objects (null without a sound device) and the record pools.
extern IDirectSound* SoundDevice;
extern Pool SoundRecordPool; // 500 SoundRecord
extern Pool SoundStreamPool; // 50 SoundStream

IDirectSound* CreateDirectSound(HWND window);
// Volume 0..100 as a buffer volume in hundredths of a decibel: one decibel per step.
LONG SoundVolumeToBuffer(int volume);

// Waves are loaded by length (kind 1), always static (2) or always streamed (any other kind).
constexpr int SOUND_KIND_BY_LENGTH = 1;
constexpr int SOUND_KIND_STATIC = 2;

// Polled by the device manager exactly while something plays.
class SoundManager : public Device {
public:
    SoundManager();
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void Init();
    void Shutdown();
    void SetFolder(const char* text);
    SoundRecord* LoadWave(const char* folder, const char* file, SoundRecord* record, int kind);
    int Play(SoundRecord* record, uint32_t flags, uint32_t notifyValue);
    int StopRecord(SoundRecord* record);
    SoundRecord* FreeRecord(SoundRecord* record, int giveBack);
    SoundRecord* Duplicate(SoundRecord* record);
    void SetVolume(int volume, int mask);
    void Enable(int on, int mask);
    void OnEvent();
    void CheckEvent() override { OnEvent(); }

    // The sound system set aside around a video, through the swap file "~sound.tmp" in the folder.
    void Suspend();
    void Resume();
    void SaveTemp();
    void LoadTemp(SoundRecord* record);

    // Kind 2 static, 4 streamed with a new stream, 8 streamed keeping the record's stream. The wave's
    // file and format pass to the record (a static one closes them).
    bool AttachWave(SoundRecord* record, HMMIO* file, WAVEFORMATEX** format, MMCKINFO* riff, MMCKINFO* data,
                    int kind);
    bool CreateBuffer(SoundRecord* record, DWORD caps, WAVEFORMATEX* format, DWORD size);
    static uint32_t CopyWaveData(IDirectSoundBuffer* buffer, SoundStream* stream, DWORD offset, DWORD size,
                                 bool fillSilence);

    char folder[kSoundTextSize];
    GeneralSlot* playing = nullptr; // every copy and stream that is playing
    uint16_t enableMask = 3;        // 1 sound effects, 2 music
    int32_t soundVolume = 100;
    int32_t musicVolume = 100;
    // For the game screen's developer display.
    float pollTime = 0;
    char playingText[16] = "0";

private:
    void AddPlaying(SoundRecord* record);
    void RemovePlaying(SoundRecord* record);
    void RemovePlayingAt(int32_t index);
    void JoinDevicePoll();
    void LeaveDevicePoll();
    void SendEndNotice(uint32_t value);
    void ResetPlaying();
};

extern SoundManager TheSoundManager;

void InitSound();
void ShutdownSound();
