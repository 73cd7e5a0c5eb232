/*
 * Finds named 8-bit images in a pack file and delivers them as new DirectDraw surfaces, FileData
 * objects or pixels copied into an existing surface. A load first runs Find, which scans the
 * directory and leaves the file at the entry's record, then RecordFits, which checks the image
 * size against the record end that Find stored. Only then are pixels read. These steps share one
 * file position and one stored record end, so two lookups on the same pack must not be
 * interleaved.
 */
#include "platform/graphics/ImagePack.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

ImagePack* MasterIFC = nullptr;
ImagePack* InterfaceIFC = nullptr;

namespace {

constexpr int MaxImageSide = 16384;

// Builds the value from bytes, lowest first, so the result doesn't depend on the host's byte
// order: 10 01 00 00 in hex gives 0x110, or 272. A short read leaves v untouched.
bool ReadU32(std::FILE* f, uint32_t& v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips one header word (a run of non-blank bytes after any blanks); a word longer than 511 bytes
// or a file that ends first is refused.
bool SkipWord(std::FILE* f) {
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && IsBlank(c));
    if (c == EOF)
        return false;
    int length = 0;
    while (c != EOF && !IsBlank(c)) {
        if (++length > 511) {
            DebugLog("Pack header word longer than 511 bytes\n");
            return false;
        }
        c = std::fgetc(f);
    }
    // The blank that ended the word goes back to the stream. Find relies on this: after the fifth
    // word it reads exactly one separator byte, and the binary count starts right behind it.
    if (c != EOF)
        std::ungetc(c, f);
    return true;
}

// Works on byte values and not through the C locale, so bytes from 0x80 up stay as they are; 0x41
// becomes 0x61.
unsigned char Fold(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) ? static_cast<unsigned char>(c + 0x20) : c;
}

// Entry names ignore the case of the bytes A to Z only, also inside two-byte characters.
bool SameName(const char* entry, size_t entrySize, const char* wanted) {
    // wanted is never read past its terminator: a zero there either meets a zero in the entry and
    // matches, or differs and ends the loop.
    size_t i = 0;
    for (; i < entrySize; ++i) {
        const auto a = static_cast<unsigned char>(entry[i]);
        const auto b = static_cast<unsigned char>(wanted[i]);
        if (Fold(a) != Fold(b))
            return false;
        if (a == 0)
            return true;
    }
    // All bytes of the field matched without a terminator, so the name fills it completely; wanted
    // must end here too, or it is a longer name.
    return wanted[i] == 0;
}

struct ImageHeader {
    uint32_t width, height, bytesPerPixel;
};

// Consumes 12 bytes, which leaves the file at the first pixel when it succeeds. The side limit
// also keeps width times height at or below 268435456, within 32 bits.
bool ReadImageHeader(std::FILE* f, ImageHeader& h) {
    if (!ReadU32(f, h.width) || !ReadU32(f, h.height) || !ReadU32(f, h.bytesPerPixel)) {
        DebugLog("Pack image record truncated\n");
        return false;
    }
    if (h.width == 0 || h.height == 0 || h.width > MaxImageSide || h.height > MaxImageSide) {
        DebugLog("Pack image size %ux%u refused\n", h.width, h.height);
        return false;
    }
    // Every image is 8-bit; a wider pixel would not fit the rows of an 8-bit surface.
    if (h.bytesPerPixel != 1) {
        DebugLog("Pack image of %u bytes per pixel refused\n", h.bytesPerPixel);
        return false;
    }
    return true;
}

} // namespace

// A failed open isn't reported here; file_ stays null and each lookup or load then returns 0 or
// null.
ImagePack::ImagePack(const char* fileName, const char* folder) {
    Open(fileName, folder);
}

ImagePack::~ImagePack() {
    if (file_)
        std::fclose(file_);
}

// The former pack is closed before anything else, so a failed call, or one with a null name,
// leaves no pack open.
int ImagePack::Open(const char* fileName, const char* folder) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!fileName)
        return 0;
    const std::string path = folder ? std::string(folder) + "\\" + fileName : std::string(fileName);
    // Packs are only read: a missing pack is reported, never created.
    file_ = host::OpenFile(path.c_str(), "rb");
    if (!file_) {
        DebugLog("Image pack %s cannot be opened\n", path.c_str());
        return 0;
    }
    return 1;
}

int64_t ImagePack::Find(const char* entryName) {
    if (!file_ || !entryName)
        return 0;
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        return 0;
    for (int i = 0; i < 5; ++i)
        if (!SkipWord(file_)) {
            DebugLog("Pack header incomplete: %d of 5 words\n", i);
            return 0;
        }
    uint32_t count;
    if (std::fgetc(file_) == EOF || !ReadU32(file_, count)) {
        DebugLog("Pack header incomplete: no entry count\n");
        return 0;
    }
    // The first entry of the name wins; its record reaches to the next record after it or to the end of
    // the file, so the whole directory is read.
    // The directory lies before every record: a count that reaches past the first record is damaged.
    int64_t found = 0;
    // INT64_MAX means that no later record has been seen yet; the same value in firstRecord means
    // that no record position is known.
    int64_t next = INT64_MAX;
    int64_t at = std::ftell(file_);
    int64_t firstRecord = INT64_MAX;
    for (uint32_t i = 0; i < count; ++i, at += 40) {
        // With the lowest record so far at 100, an entry starting at 80 would end at 120 and so
        // read image data as a name. The scan stops there, but keeps a match it already has.
        if (at + 40 > firstRecord) {
            DebugLog("Pack directory of %u entries runs into its records after %u\n", count, i);
            if (found == 0)
                return 0;
            break;
        }
        uint8_t entry[40];
        if (std::fread(entry, 1, sizeof(entry), file_) != sizeof(entry)) {
            if (found == 0) {
                DebugLog("Pack directory ends after %u of %u entries\n", i, count);
                return 0;
            }
            break;
        }
        // The last 8 of the 40 bytes hold the record's position, lowest byte first, so the loop
        // starts from the highest.
        uint64_t raw = 0;
        for (int b = 7; b >= 0; --b)
            raw = (raw << 8) | entry[32 + b];
        const auto position = static_cast<int64_t>(raw);
        // Updated before the name test, so that entries with other names also tighten the bound on
        // the directory.
        if (position > 0 && position < firstRecord)
            firstRecord = position;
        if (found != 0) {
            if (position > found && position < next)
                next = position;
            continue;
        }
        if (!SameName(reinterpret_cast<const char*>(entry), 32, entryName))
            continue;
        // Position 0 is the not-found result and can't be a record; the upper limit keeps the
        // later cast to long lossless where long has 32 bits.
        if (position <= 0 || position > static_cast<int64_t>(0x7FFFFFFF)) {
            DebugLog("Set Data Pos:%ld Error!!\n", static_cast<long>(position));
            return 0;
        }
        found = position;
    }
    if (found == 0) {
        DebugLog("Pack entry %s not found\n", entryName);
        return 0;
    }
    // No record follows, so the file size serves as the end. RecordFits uses the flag only to
    // choose its message.
    recordEndsFile_ = next == INT64_MAX;
    if (recordEndsFile_ && std::fseek(file_, 0, SEEK_END) == 0)
        next = std::ftell(file_);
    // Measuring the end moved the file position, and so did reading the directory; callers expect
    // to read the header next.
    if (std::fseek(file_, static_cast<long>(found), SEEK_SET) != 0) {
        DebugLog("Set Data Pos:%ld Error!!\n", static_cast<long>(found));
        return 0;
    }
    recordEnd_ = next;
    return found;
}

bool ImagePack::RecordFits(const char* entryName, int64_t position) {
    ImageHeader h;
    if (!ReadImageHeader(file_, h))
        return false;
    // The 12 bytes are the three header fields, followed by one byte per pixel: a 640x480 image
    // needs 12 + 307200 = 307212 bytes. recordEnd_ must come from the Find that returned this
    // position.
    const int64_t need = 12 + static_cast<int64_t>(h.width) * h.height;
    if (need > recordEnd_ - position) {
        if (recordEndsFile_)
            DebugLog("Pack image rows truncated: entry %s of %ux%u, %lld bytes left in the file\n", entryName,
                     h.width, h.height, static_cast<long long>(recordEnd_ - position));
        else
            DebugLog("Pack entry %s: %ux%u image larger than its record of %lld bytes\n", entryName, h.width,
                     h.height, static_cast<long long>(recordEnd_ - position));
        return false;
    }
    // Goes back because ReadPackImage and LoadToSurface read the header again themselves.
    return std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

LPDIRECTDRAWSURFACE ReadPackImage(LPDIRECTDRAW dd, std::FILE* file, DDSURFACEDESC* desc, DWORD extraFlags,
                                  DWORD caps) {
    CheckDevicesWhileLoading();
    if (!dd || !file || !desc)
        return nullptr;
    ImageHeader h;
    if (!ReadImageHeader(file, h))
        return nullptr;
    desc->dwSize = 108;
    desc->dwFlags = extraFlags | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc->ddsCaps.dwCaps = caps;
    desc->dwWidth = h.width;
    desc->dwHeight = h.height;
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (FAILED(dd->CreateSurface(desc, &surface, nullptr)))
        return nullptr;
    DDSURFACEDESC locked{};
    locked.dwSize = 108;
    if (FAILED(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) {
        surface->Release();
        return nullptr;
    }
    auto* bits = static_cast<uint8_t*>(locked.lpSurface);
    // Rows are packed tightly in the file, but lie lPitch bytes apart on the surface, which can be
    // more than the width, so each row is read separately.
    for (uint32_t y = 0; y < h.height; ++y) {
        if (std::fread(bits + static_cast<size_t>(y) * locked.lPitch, 1, h.width, file) != h.width) {
            DebugLog("Pack image rows truncated at row %u of %u\n", y, h.height);
            surface->Unlock(nullptr);
            surface->Release();
            return nullptr;
        }
    }
    surface->Unlock(nullptr);
    // Steps over four bytes behind the rows. The result is not checked, so the finished surface is
    // returned either way.
    std::fseek(file, 4, SEEK_CUR);
    return surface;
}

// The surface carries the reference from its creation, so the caller has to release it.
LPDIRECTDRAWSURFACE ImagePack::LoadSurface(const char* entryName, DDSURFACEDESC* desc, DWORD extraFlags,
                                           DWORD caps) {
    if (!DirectDrawObject || !file_)
        return nullptr;
    const int64_t position = Find(entryName);
    if (position == 0 || !RecordFits(entryName, position))
        return nullptr;
    return ReadPackImage(DirectDrawObject, file_, desc, extraFlags, caps);
}

// The object is allocated with new and belongs to the caller; its constructor gets the file placed
// at the start of the record.
FileData* ImagePack::LoadFileData(const char* entryName, DDSURFACEDESC* desc, DWORD extraFlags, DWORD caps) {
    if (!DirectDrawObject || !file_)
        return nullptr;
    const int64_t position = Find(entryName);
    if (position == 0 || !RecordFits(entryName, position))
        return nullptr;
    return new FileData(file_, desc, extraFlags, caps);
}

int ImagePack::LoadToSurface(const char* entryName, LPDIRECTDRAWSURFACE dest, int x, int y,
                             const RECT* sourceRect) {
    if (!dest || !file_)
        return 0;
    CheckDevicesWhileLoading();
    DDSURFACEDESC locked{};
    locked.dwSize = 108;
    if (FAILED(dest->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)))
        return 0;
    const int64_t position = Find(entryName);
    ImageHeader h;
    // The destination is already locked here, so every exit from this point on has to unlock it.
    if (position == 0 || !RecordFits(entryName, position) || !ReadImageHeader(file_, h)) {
        dest->Unlock(nullptr);
        return 0;
    }
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(h.width), static_cast<LONG>(h.height)};
    // Clipped on all four sides, to the image and to the destination.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, static_cast<LONG>(h.width));
    r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(h.height));
    // A negative x skips the columns left of the destination. For a 100-wide image at x = -10 on a
    // 64-wide surface, left becomes 10 and x 0, then right becomes min(100, 10 + 64) = 74, so 64
    // columns are copied.
    if (x < 0) {
        r.left -= x;
        x = 0;
    }
    if (y < 0) {
        r.top -= y;
        y = 0;
    }
    const LONG destW = static_cast<LONG>(locked.dwWidth), destH = static_cast<LONG>(locked.dwHeight);
    r.right = std::min<LONG>(r.right, r.left + (destW - x));
    r.bottom = std::min<LONG>(r.bottom, r.top + (destH - y));
    auto* bits = static_cast<uint8_t*>(locked.lpSurface);
    const int64_t firstPixel = position + 12;
    // The test of left against right protects the unsigned conversion of their difference below. A
    // rectangle clipped to nothing copies no pixels and still returns 1.
    for (LONG row = r.top; row < r.bottom && r.left < r.right; ++row) {
        // With width 640, row 2 and left 10 the read starts 12 + 1280 + 10 = 1302 bytes after the
        // record's start.
        const int64_t at = firstPixel + static_cast<int64_t>(row) * h.width + r.left;
        const size_t n = static_cast<size_t>(r.right - r.left);
        uint8_t* out = bits + static_cast<size_t>(y + (row - r.top)) * locked.lPitch + x;
        // A failure stops the copy, but rows already written stay on the destination.
        if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 || std::fread(out, 1, n, file_) != n) {
            DebugLog("Pack image rows truncated at row %ld\n", static_cast<long>(row));
            dest->Unlock(nullptr);
            return 0;
        }
    }
    dest->Unlock(nullptr);
    return 1;
}
