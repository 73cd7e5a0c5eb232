/*
 * Answers the MCI commands for video and CD audio devices without playing anything. An open checks
 * the request, reads the frame size for a video, and adds an entry to one shared device list under
 * a new id; later commands look the entry up by that id. Window and destination settings are only
 * stored, to be read back through MciDeviceView. A play reports its end at once. Entries stay
 * listed until they are closed singly or all together.
 */
#include "host/Mci.h"

#include "host/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Kind { Video, CdAudio };

struct Device {
    MCIDEVICEID id;
    Kind kind;
    int width = 0;
    int height = 0;
    HWND window = nullptr;
    RECT destination{};
};

std::vector<Device>& Devices() {
    static std::vector<Device> devices;
    return devices;
}

// The pointer leads into the vector, so it is good only until the next open or close, which may
// move or remove entries.
Device* Find(MCIDEVICEID id) {
    for (Device& d : Devices())
        if (d.id == id)
            return &d;
    return nullptr;
}

// The loop stops at the first terminator, and the final comparison is true only if both strings
// ended there. The casts matter because tolower is undefined for negative char values, such as
// bytes above 127 where char is signed.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool EndsWith(const char* text, const char* tail) {
    size_t n = std::strlen(text), m = std::strlen(tail);
    // The length test must come first, or the pointer could land before the start of the text. For
    // "INTRO.AVI" and ".avi", 9 - 4 starts the comparison at offset 5.
    return n >= m && SameText(text + n - m, tail);
}

uint32_t Le32(const unsigned char* p) {
    // The top byte is widened to unsigned before the shift, since a value of 128 or more would not
    // fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The frame size from the main AVI header: "RIFF" size "AVI " "LIST" size "hdrl" "avih" size, then ten
// 32-bit fields of which the ninth and tenth are width and height.
MCIERROR ReadAviSize(const char* element, int* width, int* height) {
    std::FILE* f = host::OpenFile(element, "rb", host::PathSource::Data);
    if (!f)
        return MCIERR_FILE_NOT_FOUND;
    // 32 bytes of chunk headers plus ten 4-byte fields make 72. Width is then read at offset 64
    // and height at 68, the last four bytes.
    unsigned char h[72]; // through the height field
    size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < sizeof h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0 ||
        std::memcmp(h + 12, "LIST", 4) != 0 || std::memcmp(h + 20, "hdrl", 4) != 0 ||
        std::memcmp(h + 24, "avih", 4) != 0 || Le32(h + 28) < 40)
        return MCIERR_INVALID_FILE;
    uint32_t w = Le32(h + 32 + 32), hgt = Le32(h + 32 + 36);
    // The upper limit also keeps the conversion to int below within range.
    if (w == 0 || hgt == 0 || w > 4096 || hgt > 4096)
        return MCIERR_INVALID_FILE;
    *width = static_cast<int>(w);
    *height = static_cast<int>(hgt);
    return 0;
}

MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMSA* p) {
    if (!p)
        return MCIERR_MISSING_PARAMETER;
    static MCIDEVICEID nextId = 1;
    Device d{};
    if ((flags & MCI_OPEN_ELEMENT) && p->lpstrElementName) {
        // The device type follows from the extension; only video files are known.
        if (!EndsWith(p->lpstrElementName, ".avi"))
            return MCIERR_CANNOT_LOAD_DRIVER;
        if (MCIERROR e = ReadAviSize(p->lpstrElementName, &d.width, &d.height))
            return e;
        d.kind = Kind::Video;
    } else if ((flags & MCI_OPEN_TYPE) && p->lpstrDeviceType && SameText(p->lpstrDeviceType, "cdaudio")) {
        d.kind = Kind::CdAudio;
    } else {
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    // The id is taken only after every check has passed, so a failed open leaves no entry behind.
    // Zero is skipped when the counter wraps and is never given out.
    d.id = nextId++;
    if (nextId == 0)
        nextId = 1;
    Devices().push_back(d);
    p->wDeviceID = d.id;
    return 0;
}

void Notify(DWORD_PTR flags, DWORD_PTR callback, WPARAM code, MCIDEVICEID id) {
    // Posted to the queue, with the device id in lParam so the receiver can tell which device
    // finished.
    if (flags & MCI_NOTIFY)
        PostMessageA(reinterpret_cast<HWND>(callback), MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    // Handled before the lookup because no device id exists yet.
    if (message == MCI_OPEN)
        return Open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(param));
    Device* d = Find(device);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
    case MCI_CLOSE: {
        auto& all = Devices();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].id == device) {
                // Erasing invalidates d and shifts the later entries, so the loop has to stop
                // here.
                all.erase(all.begin() + static_cast<long>(i));
                break;
            }
        return 0;
    }
    case MCI_STOP:
        // Nothing plays on: a play has always ended by the time a stop arrives.
        return 0;
    case MCI_PLAY: {
        if (d->kind != Kind::Video)
            return MCIERR_HARDWARE; // no disc in a drive that is not there
        auto* p = reinterpret_cast<MCI_PLAY_PARMS*>(param);
        // No frames can be shown: the video has ended as soon as it starts.
        Notify(flags, p ? p->dwCallback : 0, MCI_NOTIFY_SUCCESSFUL, d->id);
        return 0;
    }
    case MCI_WHERE: {
        auto* p = reinterpret_cast<MCI_DGV_RECT_PARMS*>(param);
        // A null parameter block is reported as missing even for a CD device; the device kind only
        // decides the error when a block was given.
        if (!p || d->kind != Kind::Video)
            return p ? MCIERR_UNSUPPORTED_FUNCTION : MCIERR_MISSING_PARAMETER;
        if (flags & MCI_DGV_WHERE_SOURCE)
            p->rc = {0, 0, d->width, d->height};
        else if (flags & MCI_DGV_WHERE_DESTINATION)
            p->rc = d->destination;
        else
            return MCIERR_MISSING_PARAMETER;
        return 0;
    }
    case MCI_WINDOW: {
        auto* p = reinterpret_cast<MCI_DGV_WINDOW_PARMSA*>(param);
        if (!p || d->kind != Kind::Video)
            return p ? MCIERR_UNSUPPORTED_FUNCTION : MCIERR_MISSING_PARAMETER;
        if (flags & MCI_DGV_WINDOW_HWND)
            d->window = p->hWnd;
        return 0;
    }
    case MCI_PUT: {
        auto* p = reinterpret_cast<MCI_DGV_RECT_PARMS*>(param);
        if (!p || d->kind != Kind::Video)
            return p ? MCIERR_UNSUPPORTED_FUNCTION : MCIERR_MISSING_PARAMETER;
        if (flags & MCI_DGV_PUT_DESTINATION)
            d->destination = p->rc;
        return 0;
    }
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR mciSendStringA(const char* command, char*, UINT, HWND) {
    // Case is ignored but the text must otherwise match exactly. The id counter is not reset, so
    // ids from before the clear fail the lookup instead of reaching a newly opened device.
    if (command && SameText(command, "close all")) {
        Devices().clear();
        return 0;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
}

namespace host {

int OpenMciDeviceCount() {
    return static_cast<int>(Devices().size());
}

// Either output may be null if the caller doesn't want it. For an unknown id neither is written.
bool MciDeviceView(MCIDEVICEID device, HWND* window, RECT* destination) {
    Device* d = Find(device);
    if (!d)
        return false;
    if (window)
        *window = d->window;
    if (destination)
        *destination = d->destination;
    return true;
}

} // namespace host
