// The five sounds of a kind of control; any entry may be empty.
#pragma once

struct SoundRecord;

class UiSoundTable {
public:
    static constexpr int kSize = 5;

    void Set(SoundRecord* a, SoundRecord* b, SoundRecord* c, SoundRecord* d, SoundRecord* e);
    // Plays entry i once when it is set.
    void Play(int i) const;

    SoundRecord* entries[kSize] = {};
};

// Filled by the front end: entry 0 plays when a button is pressed, entry 1 on a click.
extern UiSoundTable ButtonSoundTable;
// Entry 0 plays when a check box or radio button is pressed.
extern UiSoundTable CheckSoundTable;
