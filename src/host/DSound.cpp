/*
 * Implements DirectSound devices and buffers on top of host::Mixer and the back end's audio
 * output. DirectSoundCreate opens the output with a callback that mixes into it; the device then
 * makes buffers, and each secondary buffer registers one voice with the shared mixer. Game calls
 * change voices while the back end may be mixing them, so changes to a registered voice are made
 * under AudioLock. SetCooperativeLevel has to succeed before CreateSoundBuffer will work. A
 * primary buffer has no samples and no voice in the mixer, so methods that touch sample data test
 * for it first.
 */
#include "host/DSound.h"

#include "host/Backend.h"
#include "host/Mixer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// What a device and all its buffers share. Buffers may outlive the device; they then go silent.
struct DeviceState {
    // Null until the output is open and again after the device is released; Lock and Unlock then
    // do nothing.
    host::Backend* backend = nullptr;
    host::Mixer mixer;
    // Stays 0 until SetCooperativeLevel succeeds, and CreateSoundBuffer refuses while it is 0.
    DWORD level = 0;

    void Lock() {
        if (backend)
            backend->LockAudio();
    }
    void Unlock() {
        if (backend)
            backend->UnlockAudio();
    }
};

// Only one device may own the back end's audio output.
bool DeviceOpen = false;

// Holds the audio lock for one scope, so early returns give it back too. It keeps a reference, so
// the DeviceState must outlive it.
struct AudioLock {
    DeviceState& state;
    explicit AudioLock(DeviceState& s) : state(s) { state.Lock(); }
    ~AudioLock() { state.Unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// Takes only PCM whose derived fields agree with the basic ones: 22050 Hz, stereo, 16 bits needs
// nBlockAlign 2 * 16 / 8 = 4 and nAvgBytesPerSec 22050 * 4 = 88200.
bool UsableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (f.nChannels != 1 && f.nChannels != 2)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000)
        return false;
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return false;
    return f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

class SoundBuffer final : public IDirectSoundBuffer {
public:
    SoundBuffer(std::shared_ptr<DeviceState> state, DWORD caps, const WAVEFORMATEX& format, bool primary)
        : state_(std::move(state)), caps_(caps), format_(format), primary_(primary) {
        voice_.format = {format.nChannels, format.wBitsPerSample, format.nSamplesPerSec};
    }

    // The voice joins the mixer only once its samples exist. On failure nothing was added, and the
    // caller drops the buffer with Release.
    bool Allocate(DWORD bytes) {
        try {
            voice_.data = std::make_shared<std::vector<uint8_t>>(bytes, uint8_t{0});
        } catch (const std::bad_alloc&) {
            return false;
        }
        AudioLock lock(*state_);
        state_->mixer.Add(&voice_);
        return true;
    }

    // A duplicate: same samples, same format, own position; stopped at the start.
    bool ShareFrom(const SoundBuffer& original) {
        // Both buffers now own the same vector: it lives until the last of them is gone, and
        // samples written through one are heard from the other.
        voice_.data = original.voice_.data;
        voice_.format = original.voice_.format;
        volume_ = original.volume_;
        voice_.gain = original.voice_.gain;
        AudioLock lock(*state_);
        state_->mixer.Add(&voice_);
        return true;
    }

    bool IsPrimary() const { return primary_; }
    DWORD Caps() const { return caps_; }
    const WAVEFORMATEX& Format() const { return format_; }

    ULONG AddRef() override { return ++refs_; }
    // The voice must leave the mixer before its memory goes. This also runs for a primary buffer
    // or one whose Allocate failed, so Mixer::Remove has to accept a voice that was not added.
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            {
                // The inner scope ends the lock before the delete, because this buffer may hold
                // the last reference to the state the lock refers to.
                AudioLock lock(*state_);
                state_->mixer.Remove(&voice_);
            }
            delete this;
        }
        return left;
    }

    // Both cursors get the same value, either pointer may be null, and a primary buffer reports 0.
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        DWORD pos = 0;
        if (!primary_) {
            AudioLock lock(*state_);
            pos = voice_.BytePosition();
        }
        if (play)
            *play = pos;
        if (write)
            *write = pos;
        return DS_OK;
    }

    // A null format only asks for the size needed. Otherwise the whole block is copied, with
    // cbSize 0 because no extra format bytes follow it.
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override {
        if (!format) {
            if (!sizeWritten)
                return DSERR_INVALIDPARAM;
            *sizeWritten = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        if (sizeAllocated < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = format_;
        format->cbSize = 0;
        if (sizeWritten)
            *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }

    HRESULT GetVolume(LONG* volume) override {
        if (!volume)
            return DSERR_INVALIDPARAM;
        if ((caps_ & DSBCAPS_CTRLVOLUME) == 0)
            return DSERR_CONTROLUNAVAIL;
        *volume = volume_;
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override {
        if (primary_)
            return DSERR_PRIOLEVELNEEDED;
        // One lock at a time: a second one would resize stage_ under the pointers the caller is
        // still writing through.
        if (!part1 || !bytes1 || locked_)
            return DSERR_INVALIDPARAM;
        const DWORD size = static_cast<DWORD>(voice_.data->size());
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            AudioLock lock(*state_);
            // A one-shot buffer that ran out stands at its size; the remainder turns that into
            // offset 0.
            offset = voice_.BytePosition() % size;
        }
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        // Refusing a large offset here keeps size - offset below from wrapping around.
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        // With size 1000, offset 900 and bytes 300, first is 100 and second is 200, taken from the
        // start of the buffer.
        DWORD first = std::min(bytes, size - offset);
        DWORD second = bytes - first;
        if (second > 0 && (!part2 || !bytes2))
            return DSERR_INVALIDPARAM;
        // The caller writes into a copy that Unlock commits, so the mixer never reads half-written data.
        try {
            stage_.resize(bytes);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        {
            AudioLock lock(*state_);
            // The present samples go into the copy, so bytes the caller leaves alone are committed
            // unchanged.
            std::memcpy(stage_.data(), voice_.data->data() + offset, first);
            if (second > 0)
                std::memcpy(stage_.data() + first, voice_.data->data(), second);
        }
        locked_ = true;
        lockOffset_ = offset;
        lockFirst_ = first;
        lockSecond_ = second;
        *part1 = stage_.data();
        *bytes1 = first;
        if (part2)
            *part2 = second > 0 ? stage_.data() + first : nullptr;
        if (bytes2)
            *bytes2 = second;
        return DS_OK;
    }

    // Accepts only the pointers Lock gave out and at most the sizes it gave. Smaller counts commit
    // just that many bytes from the start of each part. A refused call leaves the buffer locked,
    // so it can be repeated.
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override {
        if (!locked_ || part1 != stage_.data() || bytes1 > lockFirst_ || bytes2 > lockSecond_)
            return DSERR_INVALIDPARAM;
        if (bytes2 > 0 && part2 != stage_.data() + lockFirst_)
            return DSERR_INVALIDPARAM;
        {
            AudioLock lock(*state_);
            std::memcpy(voice_.data->data() + lockOffset_, stage_.data(), bytes1);
            if (bytes2 > 0)
                std::memcpy(voice_.data->data(), stage_.data() + lockFirst_, bytes2);
        }
        locked_ = false;
        return DS_OK;
    }

    HRESULT Play(DWORD reserved, DWORD /*priority*/, DWORD flags) override {
        if (reserved != 0)
            return DSERR_INVALIDPARAM;
        if (primary_)
            return DS_OK; // the mixer runs while the device is open
        AudioLock lock(*state_);
        // Only a buffer that ran to its end starts over; one that was stopped midway goes on from
        // where it stood.
        if (voice_.ended)
            voice_.SetBytePosition(0);
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        voice_.playing = true;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        if (primary_)
            return DSERR_INVALIDCALL;
        AudioLock lock(*state_);
        if (position >= voice_.data->size())
            return DSERR_INVALIDPARAM;
        voice_.SetBytePosition(position);
        return DS_OK;
    }

    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (!primary_)
            return DSERR_INVALIDCALL;
        if (state_->level < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        if (!format || !UsableFormat(*format))
            return DSERR_BADFORMAT;
        // The format is just kept for GetFormat; the output rate was fixed when the device was
        // opened.
        format_ = *format;
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override {
        if ((caps_ & DSBCAPS_CTRLVOLUME) == 0)
            return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        // The exact number is kept for GetVolume, while the mixer only sees the gain made from it.
        volume_ = volume;
        float gain = host::GainFromVolume(volume);
        AudioLock lock(*state_);
        voice_.gain = gain;
        return DS_OK;
    }

    HRESULT Stop() override {
        if (primary_)
            return DS_OK;
        AudioLock lock(*state_);
        voice_.playing = false;
        return DS_OK;
    }

private:
    // Keeps the mixer alive for a buffer that outlives the device and still has to remove its
    // voice.
    std::shared_ptr<DeviceState> state_;
    DWORD caps_;
    WAVEFORMATEX format_;
    bool primary_;
    ULONG refs_ = 1;
    LONG volume_ = 0;
    // The mixer is given this member's address, so the buffer must not move while it is
    // registered.
    host::Voice voice_;
    // The locked range in one piece: the first part, then the wrapped part starting at lockFirst_.
    std::vector<uint8_t> stage_;
    bool locked_ = false;
    DWORD lockOffset_ = 0, lockFirst_ = 0, lockSecond_ = 0;
};

class SoundDevice final : public IDirectSound {
public:
    explicit SoundDevice(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            // The output is closed first: once backend is null, AudioLock no longer holds anything
            // off, so no callback may still be mixing.
            state_->backend->CloseAudio();
            state_->backend = nullptr; // buffers left over no longer take the audio lock
            DeviceOpen = false;
            delete this;
        }
        return left;
    }

    HRESULT SetCooperativeLevel(HWND /*window*/, DWORD level) override {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        state_->level = level;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override {
        if (!buffer)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (!desc || desc->dwSize == 0 || outer)
            return DSERR_INVALIDPARAM;
        if (state_->level == 0)
            return DSERR_PRIOLEVELNEEDED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            WAVEFORMATEX standard{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
            *buffer = new SoundBuffer(state_, desc->dwFlags, standard, true);
            return DS_OK;
        }
        if (!desc->lpwfxFormat || !UsableFormat(*desc->lpwfxFormat))
            return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        auto* made = new SoundBuffer(state_, desc->dwFlags, *desc->lpwfxFormat, false);
        if (!made->Allocate(desc->dwBufferBytes)) {
            // The count is still 1, so this frees the buffer.
            made->Release();
            return DSERR_OUTOFMEMORY;
        }
        *buffer = made;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override {
        if (!duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // A null pointer or a buffer of another class gives null here and is refused.
        auto* source = dynamic_cast<SoundBuffer*>(original);
        if (!source)
            return DSERR_INVALIDPARAM;
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        auto* made = new SoundBuffer(state_, source->Caps(), source->Format(), false);
        made->ShareFrom(*source);
        *duplicate = made;
        return DS_OK;
    }

private:
    std::shared_ptr<DeviceState> state_;
    ULONG refs_ = 1;
};

} // namespace

HRESULT DirectSoundCreate(const GUID* /*device*/, IDirectSound** out, void* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_INVALIDPARAM;
    if (DeviceOpen)
        return DSERR_ALLOCATED;
    auto state = std::make_shared<DeviceState>();
    host::Backend& backend = host::GetBackend();
    // The callback holds only a weak reference, so the back end does not keep the state alive.
    // Once device and buffers are gone it writes silence, two samples per frame.
    std::weak_ptr<DeviceState> weak = state;
    bool opened = backend.OpenAudio(host::Mixer::kOutputRate, [weak](int16_t* frames, int frameCount) {
        // Called with the back end's audio lock held.
        if (auto s = weak.lock())
            s->mixer.Mix(frames, frameCount);
        else
            std::fill(frames, frames + static_cast<size_t>(frameCount) * 2, int16_t{0});
    });
    // On failure the state is dropped and DeviceOpen stays false, so a later call can try again.
    if (!opened)
        return DSERR_NODRIVER;
    state->backend = &backend;
    DeviceOpen = true;
    *out = new SoundDevice(std::move(state));
    return DS_OK;
}
