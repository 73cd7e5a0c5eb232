/*
 * Plays sound effects and music through DirectSound, with records and streams taken from fixed
 * pools. LoadWave opens a wave and AttachWave either copies it whole into a static buffer or ties
 * the open file to a two-second ring buffer. Play starts a duplicate of a static buffer or the
 * stream's own buffer and puts it on the playing list. While that list has entries the device
 * manager polls OnEvent, which refills streams and frees copies that have ended. Init must come
 * before playing, and Suspend and Resume work as a pair around a time without the device.
 */
#include "platform/sound/SoundManager.h"

#include "host/Release.h"
#include "platform/sound/MediaPlayer.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/MsgPool.h"
#include "platform/WinProc.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundSwapFile.h"
#include "platform/sound/WaveFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Stays null when no device could be opened. CreateBuffer, Duplicate and OnEvent test for that, so
// the rest of the program can go on loading and playing without sound.
IDirectSound* SoundDevice = nullptr;

namespace {

// Held only to set the output format and keep the mixer running; the sounds themselves live in the
// buffers of their records.
IDirectSoundBuffer* PrimarySoundBuffer = nullptr;

// Keeps at most 63 characters and cuts the rest; null becomes an empty text. The last byte is set
// by hand because strncpy writes no terminator when the source fills the whole count.
void CopyText(char (&to)[kSoundTextSize], const char* from) {
    std::strncpy(to, from ? from : "", kSoundTextSize - 1);
    to[kSoundTextSize - 1] = '\0';
}

// Constructing in place gives every field its default again, whatever the pool slot held before.
// Null means the pool has no slot left, and callers must handle it.
SoundRecord* NewRecord() {
    void* memory = SoundRecordPool.New();
    return memory ? new (memory) SoundRecord() : nullptr;
}

SoundStream* NewStream() {
    void* memory = SoundStreamPool.New();
    return memory ? new (memory) SoundStream() : nullptr;
}

} // namespace

// Takes a snapshot, because the callers free records while they walk and that would disturb a walk
// over the pool itself. Freeing a source also frees its copies, so a later pointer in the snapshot
// may already be back in the pool: test IsFree before touching it.
std::vector<SoundRecord*> RecordsInUse() {
    std::vector<SoundRecord*> all;
    for (void* p = SoundRecordPool.First(0); p; p = SoundRecordPool.Next(0))
        all.push_back(static_cast<SoundRecord*>(p));
    return all;
}

std::string WavePath(const char* folder, const char* file) {
    return std::string(folder) + "\\" + file;
}

// Full volume, 100, gives 0, which is no attenuation. The cast cuts toward zero, so 50 gives -4999
// and not -5000.
LONG SoundVolumeToBuffer(int volume) {
    // The hundredth is a single-precision constant, the product is not: 85 gives -1499, 0 gives -9999.
    double scaled = static_cast<double>(100 - volume) * static_cast<double>(0.01f) * 10000.0;
    return -static_cast<LONG>(scaled);
}

// Answers null when the device or its cooperative level fails. A missing primary buffer is
// tolerated, since the records' buffers can be made without it.
IDirectSound* CreateDirectSound(HWND window) {
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr)))
        return nullptr;
    // Priority level is what permits SetFormat on the primary buffer below.
    if (FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        device->Release();
        return nullptr;
    }
    // DirectSound wants a primary buffer described without size or format, so both stay zero here
    // and the format is set afterwards.
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (SUCCEEDED(device->CreateSoundBuffer(&desc, &PrimarySoundBuffer, nullptr)) && PrimarySoundBuffer) {
        // The numbers depend on each other: 2 channels of 16 bits make a block of 4 bytes, and
        // 22050 blocks a second make 88200 bytes.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        PrimarySoundBuffer->SetFormat(&format);
        // The primary buffer runs all the time, so the mixer does not stop and start again between
        // short sounds.
        PrimarySoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    return device;
}

// --- SoundRecord -------------------------------------------------------------------------------

int SoundRecord::Play(uint32_t playFlags, uint32_t notify) {
    return TheSoundManager.Play(this, playFlags, notify);
}

int SoundRecord::Stop() {
    return TheSoundManager.StopRecord(this);
}

// The record keeps its address, so pointers held elsewhere stay valid. Its copies are stopped and
// its buffer released first, because LoadWave resets the fields without releasing a buffer. When
// the wave can't be opened the answer is 0 and the record is left without sound.
int SoundRecord::Reload(const char* newFolder, const char* file, int kind) {
    TheSoundManager.FreeRecord(this, 0);
    return TheSoundManager.LoadWave(newFolder, file, this, kind) ? 1 : 0;
}

// Changes this record's own buffer only. Play sets the manager's volume on whatever it starts, so
// a value given to a stream here lasts until its next start.
void SoundRecord::SetVolume(int volume) {
    if (buffer)
        buffer->SetVolume(SoundVolumeToBuffer(volume));
}

// Writes 22 header bytes and then the samples at the file's current position; LoadFromFile reads
// the same layout back. False may still leave part of a record in the file.
bool SoundRecord::SaveToFile(std::FILE* file) {
    if (!file) {
        DebugLog("ERROR::Can't to Open File %s !!\n", name);
        return false;
    }
    if (!buffer)
        return false;
    WAVEFORMATEX format{};
    if (FAILED(buffer->GetFormat(&format, sizeof format, nullptr))) {
        DebugLog("ERROR::Can't to Get Sound Buffer Format!!\n");
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // Locking the entire buffer from offset 0 gives it as one part, so bytes1 is the full sample
    // size and part2 needs no writing.
    if (FAILED(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER))) {
        DebugLog("ERROR::Can't to Lock Sound Buffer !!\n");
        return false;
    }
    // Offsets 0 to 17 hold the format and 18 to 21 the sample size. The bytes are placed one by
    // one, low byte first, so the layout depends on neither padding nor the machine: 70000
    // (0x00011170) becomes 70 11 01 00.
    uint8_t header[22];
    auto put16 = [&](int at, uint32_t v) {
        header[at] = static_cast<uint8_t>(v);
        header[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(0, format.wFormatTag);
    put16(2, format.nChannels);
    put32(4, format.nSamplesPerSec);
    put32(8, format.nAvgBytesPerSec);
    put16(12, format.nBlockAlign);
    put16(14, format.wBitsPerSample);
    put16(16, format.cbSize);
    put32(18, bytes1);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   std::fwrite(part1, 1, bytes1, file) == bytes1;
    // Runs after a failed write too, as the lock must be given back either way; the answer depends
    // on the writing alone.
    if (FAILED(buffer->Unlock(part1, bytes1, part2, bytes2)))
        DebugLog("ERROR::Can't to UnLock Sound Buffer !!\n");
    return written;
}

// Replaces the sound but leaves name and folder alone. The old buffer goes before anything is
// read, so a header cut short or a bad size leaves a record that Play refuses.
void SoundRecord::LoadFromFile(std::FILE* file) {
    if (!file) {
        DebugLog("ERROR::Can't to Open File %s !!\n", name);
        return;
    }
    TheSoundManager.FreeRecord(this, 0);
    uint8_t header[22];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        DebugLog("Sound record %s: header cut short\n", name);
        return;
    }
    auto get16 = [&](int at) { return static_cast<uint16_t>(header[at] | (header[at + 1] << 8)); };
    auto get32 = [&](int at) {
        return static_cast<uint32_t>(get16(at)) | (static_cast<uint32_t>(get16(at + 2)) << 16);
    };
    WAVEFORMATEX format{get16(0), get16(2), get32(4), get32(8), get16(12), get16(14), get16(16)};
    int32_t size = static_cast<int32_t>(get32(18));
    // The size is checked against what the file still holds before a buffer of that size is asked
    // for. With the header at 100 and a file of 1000 bytes, here is 122 and 878 bytes remain, so a
    // size of 900 is refused. The size is read as signed, which turns huge values negative and
    // refuses them as well.
    long here = std::ftell(file);
    long end = -1;
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    if (size < 0 || end < 0 || size > end - here) {
        DebugLog("Sound record %s: %d bytes of samples, %ld in the file\n", name, size, end - here);
        return;
    }

    bytesPerSecond = format.nAvgBytesPerSec;
    dataSize = static_cast<uint32_t>(size);
    // The limit for mode 3 in Play; mode 7 doesn't look at it.
    maximumCopies = 100;
    copies = 0;
    flags = 0;
    previous = next = nullptr;
    interval = 0;
    lastStart = 0;
    intervalStarted = false;
    lastPosition = 0;

    // Samples not taken are stepped over, so whatever follows the record in the file stays readable.
    auto skip = [&] { std::fseek(file, here + size, SEEK_SET); };
    if (!TheSoundManager.CreateBuffer(this, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME, &format, dataSize)) {
        DebugLog("ERROR: Can't to Create Direct Sound Buffer!!\n");
        skip();
        return;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (FAILED(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER))) {
        DebugLog("ERROR::Can't to Lock Sound Buffer !!\n");
        skip();
        return;
    }
    if (std::fread(part1, 1, bytes1, file) != bytes1)
        DebugLog("Sound record %s: samples cut short\n", name);
    buffer->Unlock(part1, bytes1, part2, bytes2);
}

// --- SoundManager -----------------------------------------------------------------------------

SoundManager::SoundManager() {
    CopyText(folder, ".");
}

SoundManager::~SoundManager() {
    delete playing;
}

// Asks first, so that the manager is not entered twice in the device list.
void SoundManager::JoinDevicePoll() {
    if (!TheDeviceManager.Contains(this))
        TheDeviceManager.Add(this);
}

void SoundManager::LeaveDevicePoll() {
    TheDeviceManager.Remove(this);
}

void SoundManager::SendEndNotice(uint32_t value) {
    TheMsgPool.Send(MsgPool::kCommand, nullptr, nullptr, 0x8000, static_cast<LPARAM>(value));
}

// A record is listed once at most: a stream started again while playing keeps its entry. The first
// entry is what brings the manager into the poll.
void SoundManager::AddPlaying(SoundRecord* record) {
    if (!playing || playing->Find(record) >= 0)
        return;
    if (playing->count == 0)
        JoinDevicePoll();
    playing->Add(record);
}

// Harmless for a record that is not listed, which FreeRecord relies on. The poll is left only when
// this very call took out the last entry.
void SoundManager::RemovePlaying(SoundRecord* record) {
    if (playing && playing->Remove(record) && playing->count == 0)
        LeaveDevicePoll();
}

void SoundManager::RemovePlayingAt(int32_t index) {
    if (playing && playing->RemoveAt(index) && playing->count == 0)
        LeaveDevicePoll();
}

// Drops the entries without stopping or freeing their records; the callers have dealt with those
// already.
void SoundManager::ResetPlaying() {
    if (playing)
        playing->count = 0;
    LeaveDevicePoll();
}

// A second call keeps the existing list. The main window must exist by now, since the cooperative
// level is bound to it.
void SoundManager::Init() {
    if (!playing)
        playing = new GeneralSlot(500, 10);
    TheMediaPlayer.Init();
    SoundDevice = CreateDirectSound(MainWindow);
}

// The order matters: the cache lets go first, then the records still in use are freed, and the
// device goes last because their buffers were made from it. The list has to last until the records
// are gone, as freeing them takes entries off it.
void SoundManager::Shutdown() {
    TheSoundCache.ReleaseAll();
    for (SoundRecord* record : RecordsInUse())
        if (!SoundRecordPool.IsFree(record))
            FreeRecord(record, 1);
    TheMediaPlayer.Close();
    ResetPlaying();
    SafeDelete(playing);
    SafeRelease(PrimarySoundBuffer);
    SafeRelease(SoundDevice);
}

void SoundManager::SetFolder(const char* text) {
    if (text)
        CopyText(folder, text);
}

// On success the record owns the new buffer. The old pointer is overwritten and not released, so
// release it beforehand. On failure the pointer is null, which Play takes as nothing to play.
bool SoundManager::CreateBuffer(SoundRecord* record, DWORD caps, WAVEFORMATEX* format, DWORD size) {
    record->buffer = nullptr;
    if (!SoundDevice)
        return false;
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = caps;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = format;
    IDirectSoundBuffer* made = nullptr;
    if (FAILED(SoundDevice->CreateSoundBuffer(&desc, &made, nullptr)))
        return false;
    record->buffer = made;
    return made != nullptr;
}

// Fills a range of the buffer from the wave's current place. The answer is the bytes read, or,
// when the wave ended and was started again, only those read after the restart. With 88200 wanted
// and 30000 left, fillSilence gives 30000 and zeros behind them; without it 58200 more come from
// the start and 58200 is the answer. Zero also stands for a lock that failed.
uint32_t SoundManager::CopyWaveData(IDirectSoundBuffer* buffer, SoundStream* stream, DWORD offset, DWORD size,
                                    bool fillSilence) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (!buffer || !stream || FAILED(buffer->Lock(offset, size, &part1, &bytes1, &part2, &bytes2, 0)))
        return 0;
    // The locked range as one run of bytes over its one or two parts.
    const DWORD total = bytes1 + bytes2;
    // A range running past the buffer's end wraps to its start and is locked as two parts. With
    // bytes1 at 1000, index 1200 is byte 200 of the second part.
    auto at = [&](DWORD i) {
        return i < bytes1 ? static_cast<BYTE*>(part1) + i : static_cast<BYTE*>(part2) + (i - bytes1);
    };
    auto read = [&](DWORD from) -> DWORD {
        DWORD done = from;
        while (done < total) {
            // One read must not cross from the first part into the second, as the two are not
            // adjacent in memory.
            DWORD piece = done < bytes1 ? bytes1 - done : total - done;
            UINT got = 0;
            ReadWaveData(stream->file, piece, at(done), &stream->data, &got);
            done += got;
            if (got < piece)
                break;
        }
        return done - from;
    };
    auto zero = [&](DWORD from) {
        for (DWORD i = from; i < total; ++i)
            *at(i) = 0;
    };

    DWORD got = read(0);
    uint32_t last = got;
    if (got < total) {
        if (fillSilence) {
            zero(got);
        } else if (StartWaveData(stream->file, &stream->data, &stream->riff) != 0) {
            zero(got);
            last = 0;
        } else {
            // A looping wave goes on from its start without a gap.
            last = read(got);
            zero(got + last);
        }
    }
    buffer->Unlock(part1, bytes1, part2, bytes2);
    return last;
}

// The caller must have started the wave's data already. On each path the file and format are
// either closed or handed to the stream, so the caller must not use the format afterwards.
bool SoundManager::AttachWave(SoundRecord* record, HMMIO* file, WAVEFORMATEX** format, MMCKINFO* riff,
                              MMCKINFO* data, int kind) {
    if (kind == 2) {
        record->bytesPerSecond = (*format)->nAvgBytesPerSec;
        record->dataSize = data->cksize;
        record->lastPosition = 0;
        bool made = CreateBuffer(record, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME, *format, record->dataSize);
        if (made) {
            // A stream made just for this one read; it lives on the stack and the wave is closed
            // right after it.
            SoundStream reading{*format, *file, *data, *riff};
            CopyWaveData(record->buffer, &reading, 0, record->dataSize, false);
        }
        CloseWaveFile(file, format);
        return made;
    }
    // One second of samples is half the ring: at 88200 bytes a second the buffer has 176400. The
    // bounds below refuse a rate of zero and keep the doubling within DirectSound's largest
    // buffer.
    const DWORD half = (*format)->nAvgBytesPerSec;
    SoundStream* stream = kind == 8 ? record->stream : nullptr;
    bool made = half > 0 && half <= DSBSIZE_MAX / 2 &&
                CreateBuffer(record, DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS,
                             *format, 2 * half);
    if (made && !stream)
        stream = NewStream();
    if (!made || !stream) {
        SafeRelease(record->buffer);
        CloseWaveFile(file, format);
        return false;
    }
    // A stream that is kept may still hold its former wave, which would be lost by the assignments
    // below.
    if (stream->file || stream->format)
        CloseWaveFile(&stream->file, &stream->format);
    stream->format = *format;
    stream->file = *file;
    stream->data = *data;
    stream->riff = *riff;
    *format = nullptr;
    *file = nullptr;
    record->stream = stream;
    record->bytesPerSecond = half;
    record->lastPosition = 0;
    return true;
}

// Loads into the given record, or into a new one when it is null. A given record must have had its
// buffer released, for example through FreeRecord, because all its fields are reset. Null means
// that the wave could not be opened or no record was left; a wave the device refuses still gives a
// record, only without a buffer.
SoundRecord* SoundManager::LoadWave(const char* waveFolder, const char* file, SoundRecord* record, int kind) {
    if (!waveFolder || !file)
        return nullptr;
    bool taken = false;
    if (!record) {
        record = NewRecord();
        if (!record)
            return nullptr;
        taken = true;
    } else if (record->stream) {
        // The stream goes back to its pool here, since the reset further down would drop the only
        // pointer to it.
        CloseWaveFile(&record->stream->file, &record->stream->format);
        SoundStreamPool.Delete(record->stream);
        record->stream = nullptr;
    }
    HMMIO mmio = nullptr;
    WAVEFORMATEX* format = nullptr;
    MMCKINFO riff{}, data{};
    std::string path = WavePath(waveFolder, file);
    int error = OpenWaveFile(path.c_str(), &mmio, &format, &riff);
    if (error == 0)
        error = StartWaveData(mmio, &data, &riff);
    if (error != 0) {
        DebugLog("LoadWave %s: error %d\n", path.c_str(), error);
        // Only a record taken by this call returns to the pool; the caller's own record remains
        // the caller's.
        CloseWaveFile(&mmio, &format);
        if (taken)
            SoundRecordPool.Delete(record);
        return nullptr;
    }
    *record = SoundRecord();
    CopyText(record->folder, waveFolder);
    CopyText(record->name, file);
    record->maximumCopies = 100;
    record->copies = 0;

    bool isStatic = kind == SOUND_KIND_STATIC;
    // Up to two seconds is loaded whole: at 88200 bytes a second 176400 bytes are static and
    // 176404 are streamed. A rate of zero is sorted out first to avoid dividing by it.
    if (kind == SOUND_KIND_BY_LENGTH)
        isStatic = format->nAvgBytesPerSec == 0 ||
                   static_cast<float>(data.cksize) / static_cast<float>(format->nAvgBytesPerSec) <= 2.0f;
    // AttachWave closes or takes over the format, so the message below needs its own copy.
    const WAVEFORMATEX asked = *format;
    if (!AttachWave(record, &mmio, &format, &riff, &data, isStatic ? 2 : 4))
        DebugLog("LoadWave %s: the sound device refuses the format (tag %u, %u channels, %u Hz, %u bits, "
                 "%u bytes): it plays silent\n",
                 path.c_str(), asked.wFormatTag, asked.nChannels, static_cast<unsigned>(asked.nSamplesPerSec),
                 asked.wBitsPerSample, static_cast<unsigned>(data.cksize));
    return record;
}

// The new buffer shares the samples with the original but has its own position and volume, which
// is what lets a sound overlap itself. The copy gets no name, so it can't be duplicated in turn.
// It is not linked or counted here; Play does that once the copy has really started.
SoundRecord* SoundManager::Duplicate(SoundRecord* record) {
    if (!record || record->stream || !record->buffer || record->name[0] == '\0' || !SoundDevice)
        return nullptr;
    SoundRecord* copy = NewRecord();
    if (!copy)
        return nullptr;
    if (FAILED(SoundDevice->DuplicateSoundBuffer(record->buffer, &copy->buffer)) || !copy->buffer) {
        SoundRecordPool.Delete(copy);
        return nullptr;
    }
    copy->flags = SOUND_COPY;
    copy->source = record;
    copy->bytesPerSecond = record->bytesPerSecond;
    copy->dataSize = record->dataSize;
    copy->lastPosition = 0;
    return copy;
}

// Answers 1 when the sound is refused, 2 when it may overlap or the stream was already listed, and
// otherwise 0. A 0 is no proof of a start, as a disabled kind gives it too. For static sounds the
// low three bits choose the mode: flags of 0x000B mean mode 3 with looping.
int SoundManager::Play(SoundRecord* record, uint32_t flags, uint32_t notifyValue) {
    if (!record || !record->buffer)
        return 1;
    SoundRecord* started = nullptr;
    int answer = 0;
    if (!record->stream) {
        if ((enableMask & 1) == 0)
            return 0;
        const uint32_t mode = flags & SOUND_MODE_MASK;
        const bool looping = (flags & SOUND_LOOP) != 0;
        switch (mode) {
        // Starts afresh: all running copies end first.
        case 0:
            StopRecord(record);
            answer = 0;
            break;
        // Plays only when no copy is running.
        case 1:
            if (record->copies > 0)
                return 1;
            answer = 0;
            break;
        // Holds back a start that comes sooner than the interval after the last one. The unsigned
        // difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10
        // milliseconds.
        case 2: {
            DWORD now = GetTickCount();
            if (record->intervalStarted && static_cast<float>(now - record->lastStart) < record->interval)
                return 1;
            record->lastStart = now;
            record->intervalStarted = true;
            answer = 0;
            break;
        }
        // Overlaps up to the record's maximum number of copies.
        case 3:
            if (record->copies >= record->maximumCopies)
                return 1;
            answer = 2;
            break;
        // Overlaps without a limit of its own; only the pool of records bounds it.
        case 7:
            answer = 2;
            break;
        default:
            return 1;
        }
        SoundRecord* copy = Duplicate(record);
        if (!copy)
            return 1; // every record in use: nothing starts, nothing is counted
        copy->buffer->SetVolume(SoundVolumeToBuffer(soundVolume));
        if (FAILED(copy->buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0))) {
            // A copy the device refuses would never end by itself: it must not stay counted or linked.
            FreeRecord(copy, 1);
            return answer;
        }
        record->copies++;
        // The copy goes in directly behind the source, so the newest is first in the chain and the
        // old first one must point back to it.
        copy->previous = record;
        copy->next = record->next;
        if (record->next)
            record->next->previous = copy;
        record->next = copy;
        started = copy;
    } else {
        // Stopped before the ring is rewritten, and also when music is disabled.
        record->buffer->Stop();
        if ((enableMask & 2) == 0)
            return 0;
        SoundStream* stream = record->stream;
        if (StartWaveData(stream->file, &stream->data, &stream->riff) != 0)
            return 1;
        // Fills both halves, so the poll has a full second before the first refill is due.
        CopyWaveData(record->buffer, stream, 0, 2 * record->bytesPerSecond, false);
        record->lastPosition = 0;
        record->buffer->SetCurrentPosition(0);
        // Clears what the last run left, such as the drained mark, which would otherwise end the
        // stream one refill too early.
        record->flags = 0;
        record->buffer->SetVolume(SoundVolumeToBuffer(musicVolume));
        // Asked before AddPlaying below, which would make the answer 2 every time.
        answer = (playing && playing->Find(record) >= 0) ? 2 : 0;
        // The ring loops even when the music does not; OnEvent finds the end of the wave and stops
        // the buffer.
        if (FAILED(record->buffer->Play(0, 0, DSBPLAY_LOOPING)))
            return answer;
        started = record;
    }
    // Added with OR so that the SOUND_COPY set by Duplicate survives; StopRecord and OnEvent
    // depend on it.
    started->flags |= (flags & 0xFFFF) | SOUND_PLAYING;
    if (notifyValue != 0) {
        started->notifyValue = notifyValue;
        started->flags |= SOUND_NOTIFY;
    }
    AddPlaying(started);
    return answer;
}

// Given a copy, it goes to the source and ends all its copies, the given one included, so that
// pointer is dead afterwards. Answers the number of copies ended, or 1 for a stream whether or not
// it was playing.
int SoundManager::StopRecord(SoundRecord* record) {
    if (!record)
        return 0;
    if ((record->flags & SOUND_COPY) && record->source)
        record = record->source;
    int count = 0;
    if (record->stream) {
        if (record->buffer)
            record->buffer->Stop();
        RemovePlaying(record);
        count = 1;
    } else {
        // FreeRecord unlinks the copy and so moves record->next on; that is what ends the loop.
        while (SoundRecord* copy = record->next) {
            if (copy->buffer)
                copy->buffer->Stop();
            RemovePlaying(copy);
            FreeRecord(copy, 1);
            ++count;
        }
    }
    record->copies = 0;
    record->flags &= ~SOUND_PLAYING;
    return count;
}

// With giveBack 1 the record returns to its pool and the answer is null. With any other value the
// record keeps its names and its stream object with the wave closed, so that it can be loaded
// again. The source's count of copies is not lowered here: OnEvent does it beforehand and
// StopRecord sets it to zero.
SoundRecord* SoundManager::FreeRecord(SoundRecord* record, int giveBack) {
    if (!record)
        return nullptr;
    // Copies still playing would outlive the record they count against.
    if (!record->stream && !(record->flags & SOUND_COPY) && record->next)
        StopRecord(record);
    SafeRelease(record->buffer);
    if (record->stream) {
        CloseWaveFile(&record->stream->file, &record->stream->format);
        RemovePlaying(record);
    } else {
        // Joins the neighbours in the chain. For the newest copy the previous one is the source
        // itself, so its next pointer is kept right too.
        if (record->previous)
            record->previous->next = record->next;
        if (record->next)
            record->next->previous = record->previous;
        record->previous = record->next = nullptr;
    }
    if (giveBack != 1)
        return record;
    RemovePlaying(record);
    if (record->stream) {
        SoundStreamPool.Delete(record->stream);
        record->stream = nullptr;
    }
    SoundRecordPool.Delete(record);
    return nullptr;
}

// Mask 1 is effects, 2 music and 3 both. The value is kept for later starts and applied at once to
// what is playing.
void SoundManager::SetVolume(int volume, int mask) {
    if (mask & 1)
        soundVolume = volume;
    if (mask & 2)
        musicVolume = volume;
    if (!playing)
        return;
    for (int32_t i = 0; i < playing->count; ++i) {
        auto* record = static_cast<SoundRecord*>(playing->data[i]);
        int kind = record->stream ? 2 : 1;
        if ((kind & mask) && record->buffer)
            record->buffer->SetVolume(SoundVolumeToBuffer(kind == 1 ? soundVolume : musicVolume));
    }
}

// Any value of on but 1 disables and stops the kinds in the mask. Enabling only permits later
// starts; nothing resumes by itself.
void SoundManager::Enable(int on, int mask) {
    if (on == 1) {
        enableMask |= static_cast<uint16_t>(mask);
        return;
    }
    for (int32_t i = 0; playing && i < playing->count;) {
        auto* record = static_cast<SoundRecord*>(playing->data[i]);
        int kind = record->stream ? 2 : 1;
        if ((kind & mask) == 0) {
            ++i;
            continue;
        }
        // Ending a source may take several entries off the list, so the index stays put and the
        // count is read anew. Entries before i are of the other kind and are not affected.
        StopRecord((record->flags & SOUND_COPY) && record->source ? record->source : record);
        // Makes sure the entry is gone, or the loop would meet it for ever. Only the pointer is
        // compared, as the record may already be back in its pool.
        if (i < playing->count && playing->data[i] == record)
            RemovePlayingAt(i);
    }
    enableMask &= static_cast<uint16_t>(~mask);
}

// Compares each buffer's position with that of the last poll. A stream crosses a half every
// second, so polls must come more often than that or a refill is missed and old samples are heard
// again.
void SoundManager::OnEvent() {
    if (!playing || !SoundDevice)
        return;
    DWORD started = GetTickCount();
    for (int32_t i = 0; i < playing->count; ++i) {
        auto* record = static_cast<SoundRecord*>(playing->data[i]);
        DWORD position = 0;
        if (!record->buffer || FAILED(record->buffer->GetCurrentPosition(&position, nullptr)))
            continue;
        if (!record->stream) {
            // A buffer that ran out goes back to position 0, so a step backwards marks the end:
            // 40000 at the last poll and 0 now. A looping sound steps back too at each round; it
            // may send its notice but stays listed.
            if (position < record->lastPosition || position == record->dataSize) {
                if (record->flags & SOUND_NOTIFY)
                    SendEndNotice(record->notifyValue);
                if ((record->flags & SOUND_LOOP) == 0) {
                    if (record->flags & SOUND_COPY) {
                        // Lowered while the source is still reachable through the copy; modes 1
                        // and 3 of Play decide by this count.
                        if (record->source && record->source->copies > 0)
                            record->source->copies--;
                        FreeRecord(record, 1); // also takes it off the list
                    } else {
                        RemovePlayingAt(i);
                    }
                    // The list is one shorter now, so the same index has to be looked at again.
                    --i;
                    continue;
                }
            }
        } else {
            const DWORD half = record->bytesPerSecond;
            // With halves of 88200, going from 80000 to 90000 enters the second half, and going
            // from 170000 to 3000 wraps into the first.
            bool crossed =
                (record->lastPosition < half && position >= half) || position < record->lastPosition;
            if (crossed) {
                // Refills the half that was just left, never the one being heard: at position
                // 90000 that is offset 0, at 3000 it is 88200.
                DWORD offset = position < half ? half : 0;
                uint32_t got = CopyWaveData(record->buffer, record->stream, offset, half,
                                            (record->flags & SOUND_LOOP) == 0);
                if (got == 0) {
                    // The first empty refill only marks the stream, because the other half may
                    // still hold the last samples. The second one comes when that half has been
                    // played, and then the buffer can stop.
                    if ((record->flags & SOUND_STREAM_DRAINED) == 0) {
                        record->flags |= SOUND_STREAM_DRAINED;
                    } else {
                        record->buffer->Stop();
                        record->flags &= ~SOUND_PLAYING;
                        RemovePlayingAt(i);
                        --i;
                        continue;
                    }
                }
                if (got < half && (record->flags & SOUND_NOTIFY))
                    SendEndNotice(record->notifyValue);
            }
        }
        record->lastPosition = position;
    }
    DWORD elapsed = GetTickCount() - started;
    // A moving average in which each poll weighs one thousandth: from 0, a poll of 10 milliseconds
    // gives 0.01.
    pollTime = (999.0f * pollTime + static_cast<float>(elapsed)) / 1000.0f;
    std::snprintf(playingText, sizeof playingText, "%d", playing->count);
}

// SaveTemp must run first, while the buffers still exist. The records stay in the pool with their
// names and stream objects, from which Resume rebuilds them. Copies met before their source stay
// in the pool as well, and the list is emptied at the end because they are not taken off it one by
// one.
void SoundManager::Suspend() {
    SaveTemp();
    for (SoundRecord* record : RecordsInUse())
        if (!SoundRecordPool.IsFree(record))
            FreeRecord(record, 0);
    SafeRelease(PrimarySoundBuffer);
    SafeRelease(SoundDevice);
    ResetPlaying();
}

// Gives the records their buffers back but starts none of them. A record whose wave can't be
// opened is left without a buffer.
void SoundManager::Resume() {
    SoundDevice = CreateDirectSound(MainWindow);
    for (SoundRecord* record : RecordsInUse()) {
        if (SoundRecordPool.IsFree(record))
            continue;
        // A copy that outlasted Suspend has no buffer and nothing to count against, so it is
        // dropped.
        if (record->flags & SOUND_COPY) {
            SoundRecordPool.Delete(record);
            continue;
        }
        record->previous = record->next = nullptr;
        record->copies = 0;
        HMMIO mmio = nullptr;
        WAVEFORMATEX* format = nullptr;
        MMCKINFO riff{}, data{};
        std::string path = WavePath(record->folder, record->name);
        int error = OpenWaveFile(path.c_str(), &mmio, &format, &riff);
        if (error == 0)
            error = StartWaveData(mmio, &data, &riff);
        if (error != 0) {
            CloseWaveFile(&mmio, &format);
            continue;
        }
        if (record->stream) {
            // Kind 8 reuses the stream object the record kept, so none is taken from the pool.
            AttachWave(record, &mmio, &format, &riff, &data, 8);
        } else {
            // The samples of a static sound come from the swap file; its wave was opened above but
            // is closed without being read into the buffer.
            LoadTemp(record);
            CloseWaveFile(&mmio, &format);
        }
    }
}

void InitSound() {
    TheSoundManager.Init();
}

void ShutdownSound() {
    TheSoundManager.Shutdown();
}
