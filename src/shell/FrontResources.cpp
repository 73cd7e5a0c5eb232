/*
 * Fills and empties the shared start-up objects: the interface pictures, the title music and
 * effects, and the screen ranges. LoadInterfacePictures reads through InterfaceIFC, so that pack
 * has to be open beforehand or only the last picture can load. Sounds come from two owners,
 * TheSoundManager and TheSoundCache, and ReleaseSoundList has to hand each record back to the
 * right one.
 */
#include "shell/FrontResources.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"
#include "ui/UiSoundTable.h"

#include <cstdio>

namespace {

// Pack entries of InterfacePictures, in its order (the last comes from its own bitmap).
const char* const kPictureNames[NumButtonPicture] = {
    "PlayButton.bmp", "VScroll01.bmp",    "HScroll01.bmp", "CursorUp.bmp", "CursorDown.bmp",
    "CursorLeft.bmp", "CursorRight.bmp",  "CursorLU.bmp",  "CursorLD.bmp", "CursorRU.bmp",
    "CursorRD.bmp",   "CursorNormal.bmp", "numbers.bmp",   "cursorzm.bmp", "cursorp.bmp",
};

// Indexed by effect number and ending just before RainSound, whose record LoadSoundList takes from
// the cache instead.
const char* const kEffectNames[RainSound] = {
    "Open01-1.wav", "Open01-2.wav",  "Lock01.wav",     "ButtonDown.wav", "Bomb01.wav",
    "Bump.wav",     "PutDown01.wav", "Shrink01-1.wav", "Shrink01-2.wav",
};

} // namespace

const char* InterfacePackName() {
    return Is800x600() ? "Interface86.ICF" : "Interface.ICF";
}

// The pack is allocated here and handed over, so the caller has to delete it; one that fails to
// open is deleted before null is returned.
ImagePack* OpenPack(const char* name) {
    auto* pack = new ImagePack(nullptr, nullptr);
    if (!pack->Open(name, "Collection")) {
        delete pack;
        return nullptr;
    }
    return pack;
}

void LoadInterfacePictures() {
    for (int i = 0; i < NumButtonPicture; ++i) {
        // Zeroed anew for each picture, so nothing one load writes into it carries over to the
        // next.
        DDSURFACEDESC desc{};
        InterfacePictures[i] =
            InterfaceIFC ? InterfaceIFC->LoadSurface(kPictureNames[i], &desc, DDSD_CKSRCBLT, kPictureCaps)
                         : nullptr;
    }
    // This picture is read from the folder itself, so it does not depend on InterfaceIFC.
    char name[64];
    std::snprintf(name, sizeof name, "%s\\NumButton.bmp", "Collection");
    DDSURFACEDESC desc{};
    InterfacePictures[NumButtonPicture] =
        LoadBitmap(DirectDrawObject, name, &desc, DDSD_CKSRCBLT, kPictureCaps);
}

void ReleaseInterfacePictures() {
    for (LPDIRECTDRAWSURFACE& s : InterfacePictures) {
        SafeRelease(s);
    }
}

void LoadSoundList() {
    MusicRecord = TheSoundManager.LoadWave("Sound", "music1.wav", nullptr, SOUND_KIND_BY_LENGTH);
    for (int i = 0; i < RainSound; ++i)
        EffectSounds[i] = TheSoundManager.LoadWave("Sound", kEffectNames[i], nullptr, SOUND_KIND_STATIC);
    EffectSounds[RainSound] = TheSoundCache.Load("Sound", "Rain.wav");
    // The tables take record pointers, so they can only be set once the effects are loaded.
    ButtonSoundTable.Set(EffectSounds[ButtonDownSound], nullptr, nullptr, nullptr, nullptr);
    CheckSoundTable.Set(EffectSounds[Lock01Sound], nullptr, nullptr, nullptr, nullptr);
}

void ReleaseSoundList() {
    // Null records are skipped and released ones are set to null, so a second call finds nothing
    // to free.
    auto release = [](SoundRecord*& record) {
        if (!record)
            return;
        // A record the cache lists goes back to the cache; anything else belongs to the sound
        // manager.
        if (TheSoundCache.records.Find(record) >= 0)
            TheSoundCache.Release(record);
        else
            TheSoundManager.FreeRecord(record, 1);
        record = nullptr;
    };
    release(MusicRecord);
    for (SoundRecord*& r : EffectSounds)
        release(r);
    // The tables would otherwise keep pointers to the records just released.
    ButtonSoundTable.Set(nullptr, nullptr, nullptr, nullptr, nullptr);
    CheckSoundTable.Set(nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CreateSystemRanges(int mode) {
    // Any mode other than 1 gets the larger size: mode 0 gives {0, 0, 1024, 768}.
    const LONG width = mode == 1 ? 800 : 1024, height = mode == 1 ? 600 : 768;
    ScreenClipRect = {0, 0, width, height};
    ScreenFullRect = {0, 0, width, height};
    // The old region is a GDI object and is deleted first, so a repeated call does not leak a
    // handle.
    if (FullRange)
        DeleteObject(FullRange);
    FullRange = CreateRectRgn(0, 0, width, height);
    DebugLog("Create system FullRange OK!\n");
}
