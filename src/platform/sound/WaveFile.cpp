#include "platform/sound/WaveFile.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void FreeFormat(WAVEFORMATEX*& format) {
    delete[] reinterpret_cast<uint8_t*>(format);
    format = nullptr;
}

} // namespace

int OpenWaveFile(const char* path, HMMIO* mmio, WAVEFORMATEX** format, MMCKINFO* riff) {
    *format = nullptr;
    *mmio = nullptr;
    // Sound names come from data files too; they stay inside the data folder.
    if (!path || !host::IsSafeDataPath(path)) {
        DebugLog("Wave %s: path refused\n", path ? path : "(null)");
        return WAVEERR_CANNOTOPEN;
    }
    HMMIO h = mmioOpen(path, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!h)
        return WAVEERR_CANNOTOPEN;
    WAVEFORMATEX* block = nullptr;
    auto fail = [&](int error, const char* why) {
        DebugLog("Wave %s: %s (%d)\n", path, why, error);
        FreeFormat(block);
        mmioClose(h, 0);
        return error;
    };

    int error = static_cast<int>(mmioDescend(h, riff, nullptr, 0));
    if (error != 0)
        return fail(error, "no first chunk");
    if (riff->ckid != mmioFOURCC('R', 'I', 'F', 'F') || riff->fccType != mmioFOURCC('W', 'A', 'V', 'E'))
        return fail(WAVEERR_NOTWAVEFILE, "not a RIFF WAVE file");

    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    error = static_cast<int>(mmioDescend(h, &fmt, riff, MMIO_FINDCHUNK));
    if (error != 0)
        return fail(error, "no fmt chunk");
    if (fmt.cksize < 16)
        return fail(WAVEERR_NOTWAVEFILE, "fmt chunk under 16 bytes");
    unsigned char pcm[16];
    if (mmioRead(h, reinterpret_cast<char*>(pcm), 16) != 16)
        return fail(WAVEERR_CANNOTREAD, "fmt chunk cut short");
    uint16_t extra = 0;
    if (U16(pcm) != WAVE_FORMAT_PCM) {
        unsigned char size[2];
        if (mmioRead(h, reinterpret_cast<char*>(size), 2) != 2)
            return fail(WAVEERR_CANNOTREAD, "no extra format size");
        extra = U16(size);
        if (fmt.cksize < 18u + extra)
            return fail(WAVEERR_NOTWAVEFILE, "extra format bytes missing");
    }
    block = reinterpret_cast<WAVEFORMATEX*>(new (std::nothrow) uint8_t[sizeof(WAVEFORMATEX) + extra]);
    if (!block)
        return fail(WAVEERR_OUTOFMEMORY, "no memory for the format");
    block->wFormatTag = U16(pcm);
    block->nChannels = U16(pcm + 2);
    block->nSamplesPerSec = U32(pcm + 4);
    block->nAvgBytesPerSec = U32(pcm + 8);
    block->nBlockAlign = U16(pcm + 12);
    block->wBitsPerSample = U16(pcm + 14);
    block->cbSize = extra;
    if (extra > 0 &&
        mmioRead(h, reinterpret_cast<char*>(block) + sizeof(WAVEFORMATEX), extra) != static_cast<LONG>(extra))
        return fail(WAVEERR_NOTWAVEFILE, "extra format bytes missing");

    error = static_cast<int>(mmioAscend(h, &fmt, 0));
    if (error != 0)
        return fail(error, "cannot leave the fmt chunk");
    *mmio = h;
    *format = block;
    return 0;
}

int StartWaveData(HMMIO mmio, MMCKINFO* data, const MMCKINFO* riff) {
    if (!mmio || !data || !riff)
        return WAVEERR_CANNOTREAD;
    if (mmioSeek(mmio, static_cast<LONG>(riff->dwDataOffset + 4), SEEK_SET) < 0)
        return static_cast<int>(MMIOERR_CANNOTSEEK);
    data->ckid = mmioFOURCC('d', 'a', 't', 'a');
    int error = static_cast<int>(mmioDescend(mmio, data, riff, MMIO_FINDCHUNK));
    if (error != 0) {
        DebugLog("Wave: no data chunk (%d)\n", error);
        return error;
    }
    // A chunk that claims more than the file holds would be found out only mid-stream.
    LONG fileEnd = mmioSeek(mmio, 0, SEEK_END);
    if (mmioSeek(mmio, static_cast<LONG>(data->dwDataOffset), SEEK_SET) < 0)
        return static_cast<int>(MMIOERR_CANNOTSEEK);
    if (fileEnd < 0 || static_cast<int64_t>(data->dwDataOffset) + data->cksize > fileEnd) {
        DebugLog("Wave: data chunk of %u bytes runs past the end of the file\n", data->cksize);
        return WAVEERR_CORRUPTDATA;
    }
    return 0;
}

int ReadWaveData(HMMIO mmio, UINT count, BYTE* buffer, MMCKINFO* data, UINT* read) {
    *read = 0;
    MMIOINFO info;
    int error = static_cast<int>(mmioGetInfo(mmio, &info, 0));
    if (error != 0)
        return error;
    UINT want = std::min<UINT>(count, data->cksize);
    data->cksize -= want;
    UINT done = 0;
    while (done < want) {
        if (info.pchNext == info.pchEndRead) {
            error = static_cast<int>(mmioAdvance(mmio, &info, MMIO_READ));
            if (error == 0 && info.pchNext == info.pchEndRead)
                error = WAVEERR_CORRUPTDATA;
            if (error != 0) {
                mmioSetInfo(mmio, &info, 0);
                return error;
            }
        }
        UINT take = std::min<UINT>(want - done, static_cast<UINT>(info.pchEndRead - info.pchNext));
        std::memcpy(buffer + done, info.pchNext, take);
        info.pchNext += take;
        done += take;
    }
    error = static_cast<int>(mmioSetInfo(mmio, &info, 0));
    if (error != 0)
        return error;
    *read = done;
    return 0;
}

int CloseWaveFile(HMMIO* mmio, WAVEFORMATEX** format) {
    if (format && *format)
        FreeFormat(*format);
    if (mmio && *mmio) {
        mmioClose(*mmio, 0);
        *mmio = nullptr;
    }
    return 0;
}
