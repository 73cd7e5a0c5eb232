// The reader of RIFF wave files: the format block, then the samples of the "data" chunk in pieces.
// Each call answers 0 or an error code: one of the five below, or an mmio error passed on.
#pragma once

#include "host/DSound.h"
#include "host/Mmio.h"

constexpr int WAVEERR_OUTOFMEMORY = 57344;
constexpr int WAVEERR_CANNOTOPEN = 57600;
constexpr int WAVEERR_NOTWAVEFILE = 57601;
constexpr int WAVEERR_CANNOTREAD = 57602;
constexpr int WAVEERR_CORRUPTDATA = 57603;

// Opens the wave, checks "RIFF"/"WAVE" and reads the "fmt " chunk into a new format block of
// 18 + cbSize bytes; the file is left after that chunk. On failure both outputs are null.
int OpenWaveFile(const char* path, HMMIO* mmio, WAVEFORMATEX** format, MMCKINFO* riff);
// Rewinds to the first sample: finds the "data" chunk, whose size then counts the bytes left to read.
int StartWaveData(HMMIO mmio, MMCKINFO* data, const MMCKINFO* riff);
// Copies min(count, bytes left) bytes; *read is the count copied, 0 on failure.
int ReadWaveData(HMMIO mmio, UINT count, BYTE* buffer, MMCKINFO* data, UINT* read);
// Frees the block and closes the file; both become null. Nulls are allowed.
int CloseWaveFile(HMMIO* mmio, WAVEFORMATEX** format);
