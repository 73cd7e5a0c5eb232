/*
 * Holds the shared button and check sound tables; Play ignores an index outside the table or an
 * empty entry.
 */
#include "ui/UiSoundTable.h"

#include "platform/sound/SoundManager.h"

UiSoundTable ButtonSoundTable;
UiSoundTable CheckSoundTable;

void UiSoundTable::Set(SoundRecord* a, SoundRecord* b, SoundRecord* c, SoundRecord* d, SoundRecord* e) {
    entries[0] = a;
    entries[1] = b;
    entries[2] = c;
    entries[3] = d;
    entries[4] = e;
}

void UiSoundTable::Play(int i) const {
    if (i >= 0 && i < kSize && entries[i])
        entries[i]->Play(0, 0);
}
