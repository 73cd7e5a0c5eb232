/*
 * Reads RIFF files through one buffer per handle, filled from a C stdio file. The read position is
 * the buffer's file offset plus the read index; reading, seeking and the chunk walk all move that
 * one position. Descend and ascend are built on mmioRead and mmioSeek. A caller may also take
 * bytes straight from the buffer: mmioGetInfo hands out the pointers, and mmioSetInfo or
 * mmioAdvance must take the moved pointer back before other calls rely on the position.
 */
#include "host/Mmio.h"

#include "host/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Keeps next <= end <= buffer.size(); the bytes from next up to end are loaded but not yet read.
struct MmioFile {
    std::FILE* file = nullptr;
    std::vector<char> buffer;
    int64_t bufferStart = 0; // file offset of buffer[0]
    size_t next = 0;         // read index into the buffer
    size_t end = 0;          // bytes of the buffer that hold file data
    int64_t fileSize = 0;

    int64_t Position() const { return bufferStart + static_cast<int64_t>(next); }

    // Drops what is buffered and loads from the given offset. Reaching the end of the file is no
    // failure: it returns true with end at 0, which mmioRead takes as its stop.
    bool Fill(int64_t at) {
        bufferStart = at;
        next = 0;
        end = 0;
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
            return false;
        end = std::fread(buffer.data(), 1, buffer.size(), file);
        return std::ferror(file) == 0;
    }
};

namespace {

// Built byte by byte as little-endian, so the host's byte order does not matter; chunk sizes are
// read with it too.
FOURCC ReadFourcc(const unsigned char* p) {
    return static_cast<FOURCC>(p[0]) | (static_cast<FOURCC>(p[1]) << 8) | (static_cast<FOURCC>(p[2]) << 16) |
           (static_cast<FOURCC>(p[3]) << 24);
}

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');
constexpr int64_t kMaxOffset = std::numeric_limits<LONG>::max();

} // namespace

HMMIO mmioOpen(const char* fileName, MMIOINFO* info, DWORD flags) {
    auto fail = [&](MMRESULT why) -> HMMIO {
        if (info)
            info->wErrorRet = why;
        return nullptr;
    };
    if (!fileName)
        return fail(MMSYSERR_INVALPARAM);
    if (flags & (MMIO_WRITE | MMIO_READWRITE))
        return fail(MMIOERR_CANNOTOPEN);
    // A zero or negative request falls back to the default, so the buffer is never empty; an empty
    // one would make each fill look like the end of the file.
    LONG size = (info && info->cchBuffer > 0) ? info->cchBuffer : MMIO_DEFAULTBUFFER;
    auto* h = new (std::nothrow) MmioFile;
    if (!h)
        return fail(MMIOERR_OUTOFMEMORY);
    try {
        h->buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        delete h;
        return fail(MMIOERR_OUTOFMEMORY);
    }
    // Cleared first so that a leftover ENOENT is not taken for the reason this open failed.
    errno = 0;
    h->file = host::OpenFile(fileName, "rb");
    if (!h->file) {
        MMRESULT why = errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN;
        delete h;
        return fail(why);
    }
    // Measured once, here; it serves SEEK_END and the outer limit of a top-level chunk search.
    if (std::fseek(h->file, 0, SEEK_END) == 0)
        h->fileSize = std::ftell(h->file);
    std::fseek(h->file, 0, SEEK_SET);
    if (info)
        info->wErrorRet = MMSYSERR_NOERROR;
    return h;
}

MMRESULT mmioClose(HMMIO h, UINT /*flags*/) {
    if (!h)
        return MMSYSERR_INVALPARAM;
    std::fclose(h->file);
    delete h;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO h, char* buffer, LONG count) {
    if (!h || count < 0 || (!buffer && count > 0))
        return -1;
    LONG done = 0;
    while (done < count) {
        // Equal indexes mean a fresh handle, a seek outside the buffer or a used-up buffer; in
        // each case loading goes on at the current position.
        if (h->next == h->end) {
            if (!h->Fill(h->Position()))
                return -1;
            if (h->end == 0)
                break;
        }
        // With an 8192-byte buffer, a first read of 10000 bytes takes 8192, refills, then takes
        // 1808.
        size_t take = std::min(h->end - h->next, static_cast<size_t>(count - done));
        std::memcpy(buffer + done, h->buffer.data() + h->next, take);
        h->next += take;
        done += static_cast<LONG>(take);
    }
    return done;
}

LONG mmioSeek(HMMIO h, LONG offset, int origin) {
    if (!h)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR)
        base = h->Position();
    else if (origin == SEEK_END)
        base = h->fileSize;
    else if (origin != SEEK_SET)
        return -1;
    // Summed in 64 bits so that it cannot wrap before the range check.
    int64_t target = base + offset;
    if (target < 0 || target > kMaxOffset)
        return -1;
    // The end of the loaded bytes counts as inside: next then equals end and the following read
    // refills from there.
    if (target >= h->bufferStart && target <= h->bufferStart + static_cast<int64_t>(h->end)) {
        h->next = static_cast<size_t>(target - h->bufferStart);
    } else {
        // Nothing is read yet; the emptied buffer makes the next read load from the target. An
        // offset past the end of the file is accepted too, and reading there gives 0 bytes.
        h->bufferStart = target;
        h->next = h->end = 0;
    }
    return static_cast<LONG>(target);
}

// Walks the chunks from the current position. The ckid or fccType to look for comes in through
// chunk, which is overwritten only on a match; with no find flag the next chunk matches, whatever
// it is. A failed search leaves the position where it stopped, so a caller who wants to search
// again must seek back.
MMRESULT mmioDescend(HMMIO h, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
    if (!h || !chunk)
        return MMSYSERR_INVALPARAM;
    FOURCC wantId = 0, wantType = 0;
    bool byId = false, byType = false;
    if (flags & MMIO_FINDRIFF) {
        wantId = kRiff, wantType = chunk->fccType, byId = byType = true;
    } else if (flags & MMIO_FINDLIST) {
        wantId = kList, wantType = chunk->fccType, byId = byType = true;
    } else if (flags & MMIO_FINDCHUNK) {
        wantId = chunk->ckid, byId = true;
    }
    const int64_t limit = parent ? static_cast<int64_t>(parent->dwDataOffset) + parent->cksize
                                 : std::max<int64_t>(h->fileSize, 0);
    for (;;) {
        int64_t at = h->Position();
        // A header needs 8 bytes, so a shorter rest of the parent holds no further chunk.
        if (at + 8 > limit)
            return MMIOERR_CHUNKNOTFOUND;
        unsigned char header[8];
        if (mmioRead(h, reinterpret_cast<char*>(header), 8) != 8)
            return MMIOERR_CHUNKNOTFOUND;
        FOURCC id = ReadFourcc(header);
        DWORD size = ReadFourcc(header + 4);
        FOURCC type = 0;
        bool container = id == kRiff || id == kList;
        if (container) {
            unsigned char form[4];
            if (mmioRead(h, reinterpret_cast<char*>(form), 4) != 4)
                return MMIOERR_CHUNKNOTFOUND;
            type = ReadFourcc(form);
        }
        if ((!byId || id == wantId) && (!byType || type == wantType)) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            // For RIFF and LIST this is the form type's offset, while the position is already 4
            // bytes further, at the first inner chunk.
            chunk->dwDataOffset = static_cast<DWORD>(at + 8);
            chunk->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets: one at 12 with size 5 is followed by one at 12 + 8 + 5 + 1
        // = 26. A container that does not match is skipped whole, its inner chunks unsearched.
        int64_t skipTo = at + 8 + static_cast<int64_t>(size) + (size & 1);
        if (skipTo > kMaxOffset || mmioSeek(h, static_cast<LONG>(skipTo), SEEK_SET) < 0)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

MMRESULT mmioAscend(HMMIO h, MMCKINFO* chunk, UINT /*flags*/) {
    if (!h || !chunk)
        return MMSYSERR_INVALPARAM;
    // Counted from the chunk's data offset, so it does not matter how much of the chunk was read.
    int64_t end = static_cast<int64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    if (end > kMaxOffset || mmioSeek(h, static_cast<LONG>(end), SEEK_SET) < 0)
        return MMIOERR_CANNOTSEEK;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO h, MMIOINFO* info, UINT /*flags*/) {
    if (!h || !info)
        return MMSYSERR_INVALPARAM;
    std::memset(info, 0, sizeof *info);
    info->cchBuffer = static_cast<LONG>(h->buffer.size());
    // These point into the handle's own buffer, which keeps its size after opening, so they hold
    // until mmioClose; a refill changes the bytes under them.
    info->pchBuffer = h->buffer.data();
    info->pchNext = h->buffer.data() + h->next;
    info->pchEndRead = h->buffer.data() + h->end;
    info->pchEndWrite = info->pchBuffer + h->buffer.size();
    info->lBufOffset = static_cast<LONG>(h->bufferStart);
    info->lDiskOffset = static_cast<LONG>(h->bufferStart + static_cast<int64_t>(h->end));
    info->hmmio = h;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, const MMIOINFO* info, UINT /*flags*/) {
    if (!h || !info)
        return MMSYSERR_INVALPARAM;
    const char* base = h->buffer.data();
    // The end itself is allowed: it means that all loaded bytes were used.
    if (info->pchNext < base || info->pchNext > base + h->end)
        return MMSYSERR_INVALPARAM;
    h->next = static_cast<size_t>(info->pchNext - base);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO h, MMIOINFO* info, UINT flags) {
    if (!h || flags != MMIO_READ)
        return MMSYSERR_INVALPARAM;
    // The caller's pointer is taken back before the refill, or bytes already used would be loaded
    // again.
    if (info && mmioSetInfo(h, info, 0) != MMSYSERR_NOERROR)
        return MMSYSERR_INVALPARAM;
    // Unread bytes are not lost: with next at 8000 of 8192, the new buffer starts at 8000 and
    // loads the last 192 again.
    bool ok = h->Fill(h->Position());
    if (info)
        mmioGetInfo(h, info, 0);
    return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}
