// Our stand-in for the multimedia file calls: buffered reading of RIFF files, chunk by chunk.
// Only reading is offered; the game never writes through mmio.
#pragma once

#include "host/Win32.h"

#include <cstdint>

using FOURCC = DWORD;
using MMRESULT = UINT;

struct MmioFile;
using HMMIO = MmioFile*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) |
           (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_UNBUFFERED = 266;

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr LONG MMIO_DEFAULTBUFFER = 8192;

// A chunk as mmioDescend finds it: dwDataOffset is the file offset of its data (for RIFF and LIST
// chunks, of the form type that starts the data).
struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};

// The buffer state handed out by mmioGetInfo for reading straight from the I/O buffer.
struct MMIOINFO {
    DWORD dwFlags;
    UINT wErrorRet;
    LONG cchBuffer;
    char* pchBuffer;
    char* pchNext;
    char* pchEndRead;
    char* pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    HMMIO hmmio;
};

// Null on failure, with the reason in info->wErrorRet when info is given. info->cchBuffer chooses
// the buffer size (MMIO_DEFAULTBUFFER when 0).
HMMIO mmioOpen(const char* fileName, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO h, UINT flags);
// Bytes read (fewer at the end of the file), or -1.
LONG mmioRead(HMMIO h, char* buffer, LONG count);
// The new offset from the start of the file, or -1.
LONG mmioSeek(HMMIO h, LONG offset, int origin);
MMRESULT mmioDescend(HMMIO h, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves to the end of the chunk, past its pad byte.
MMRESULT mmioAscend(HMMIO h, MMCKINFO* chunk, UINT flags);
MMRESULT mmioGetInfo(HMMIO h, MMIOINFO* info, UINT flags);
// Takes back info->pchNext after direct buffer access.
MMRESULT mmioSetInfo(HMMIO h, const MMIOINFO* info, UINT flags);
// Refills the buffer from info->pchNext on; at the end of the file pchNext equals pchEndRead.
MMRESULT mmioAdvance(HMMIO h, MMIOINFO* info, UINT flags);
