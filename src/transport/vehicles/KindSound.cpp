/*
 * Plays a kind's sound no sooner than its drawn interval allows and gives its record back to the
 * cache.
 */
#include "transport/vehicles/KindSound.h"

#include "host/Random.h"
#include "host/Win32.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"

void ReleaseKindSound(KindSound& sound) {
    if (sound.record)
        TheSoundCache.Release(sound.record);
    sound = KindSound{};
}

void PlayKindSound(KindSound& sound, int volume) {
    if (!sound.record)
        return;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps.
    if (now - sound.lastPlayed < sound.interval)
        return;
    sound.lastPlayed = now;
    if (volume >= 0)
        sound.record->SetVolume(volume);
    // A minimum of 500 and a random of 200 give 500 to 699 ms.
    sound.interval =
        static_cast<uint32_t>((sound.random > 0 ? host::rand() % sound.random : 0) + sound.minimum);
    sound.record->Play(2, 0);
}
