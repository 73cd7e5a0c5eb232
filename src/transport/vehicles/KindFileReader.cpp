/*
 * Reads a kind file's text header and then its little-endian fields from one shared stream, so the
 * calls must follow the order of the file. The numbers go through Bytes, whose failed flag turns
 * later reads into zeros; the caller checks it before keeping anything.
 */
#include "transport/vehicles/KindFileReader.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/sound/SoundCache.h"

#include <cstring>

namespace {

constexpr int kHeaderWords = 5;
constexpr int kMaxHeaderWord = 64;

} // namespace

bool KindFileReader::Bytes(void* out, size_t n) {
    if (failed) {
        std::memset(out, 0, n);
        return false;
    }
    if (std::fread(out, 1, n, file) != n) {
        DebugLog("ERROR:: %s(%s) is cut short\n", owner, path);
        failed = true;
        // Also wipes the bytes of a partial read, so a cut field does not come out half filled.
        std::memset(out, 0, n);
    }
    return !failed;
}

uint8_t KindFileReader::U8() {
    uint8_t b;
    Bytes(&b, 1);
    return b;
}

// Put together byte by byte, whatever the host's order: 01 02 00 00 gives 513.
uint32_t KindFileReader::U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int16_t KindFileReader::I16() {
    uint8_t b[2];
    Bytes(b, 2);
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

float KindFileReader::F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void KindFileReader::Refuse(const char* why) {
    if (!failed)
        DebugLog("ERROR:: %s(%s) %s\n", owner, path, why);
    failed = true;
}

// The caller owns the array and frees it with delete[].
int16_t* KindFileReader::Array(int n) {
    if (failed || n <= 0)
        return nullptr;
    auto* a = new int16_t[n];
    for (int i = 0; i < n; ++i)
        a[i] = I16();
    if (failed) {
        delete[] a;
        return nullptr;
    }
    return a;
}

bool KindFileReader::Header(char* keyword, size_t size) {
    char word[kMaxHeaderWord + 1] = {};
    for (int w = 0; w < kHeaderWords && !failed; ++w) {
        int c;
        while ((c = std::fgetc(file)) == ' ')
            ;
        int n = 0;
        while (c != EOF && c != ' ' && c != '\n' && n < kMaxHeaderWord) {
            word[n++] = static_cast<char>(c);
            c = std::fgetc(file);
        }
        word[n] = '\0';
        // The first four words must end at a blank, so a line break among them is refused; the
        // fifth may end at either. That ending byte is consumed, which leaves the file at the
        // first binary field.
        if (n == 0 || (w < kHeaderWords - 1 && c != ' ') || (w == kHeaderWords - 1 && c == EOF))
            Refuse("has no five-word header");
    }
    if (failed)
        return false;
    std::snprintf(keyword, size, "%s", word);
    return true;
}

void KindFileReader::Sound(KindSound* sound) {
    char soundName[33] = {};
    if (!Bytes(soundName, 32))
        return;
    sound->record = TheSoundCache.LoadFromFile("Sound", soundName, file);
    sound->minimum = I16();
    sound->random = I16();
    // A negative minimum could become a huge unsigned interval in PlayKindSound.
    if (sound->minimum < 0 || sound->random < 0)
        Refuse("has a negative sound interval");
}

void KindFileReader::SoundsAndValues(KindSound (&sounds)[3], int16_t* first, int16_t* second, int16_t* third,
                                     float* speed) {
    // A mask of 5 means that the first and third sounds follow, one after the other.
    const uint32_t soundMask = U32();
    for (int i = 0; i < 3 && !failed; ++i)
        if (soundMask & (1u << i))
            Sound(&sounds[i]);
    *first = I16();
    *second = I16();
    *third = I16();
    *speed = F32();
    // Written as a negated test so that NaN is refused too.
    if (!failed && !(*speed > 0.0f && *speed < 100.0f))
        Refuse("has a speed value out of range");
}

std::FILE* OpenKindFile(const char* path) {
    return host::OpenFile(path, "rb");
}

bool ReadKindKeyword(const char* path, char* keyword, size_t size) {
    std::FILE* f = OpenKindFile(path);
    if (!f) {
        DebugLog("ERROR:: LoadDynamicUnits(%s) cannot be opened\n", path);
        return false;
    }
    KindFileReader in{f, "LoadDynamicUnits", path};
    const bool ok = in.Header(keyword, size);
    std::fclose(f);
    return ok;
}
