// A frame sheet drawn under or over a moving unit (an aircraft's shadow), read from its own file in
// "DynamicUnit", with a thinned copy for drawing over everything; and the cache that lets kinds naming
// the same animation share one, counted by its users.
#pragma once

#include "platform/memory/BlockSlot.h"

#include <cstdint>
#include <cstdio>

class FileData;

class DUnitAnimation {
public:
    // With a name: Load (name).
    explicit DUnitAnimation(const char* name = nullptr);
    virtual ~DUnitAnimation();
    DUnitAnimation(const DUnitAnimation&) = delete;
    DUnitAnimation& operator=(const DUnitAnimation&) = delete;

    // Reads "DynamicUnit\\<name>.duf"; a file that is missing leaves no sheet, one whose counts or
    // rows do not hold is refused with a log line. Answers whether the animation was read.
    bool Load(const char* name);
    bool Read(std::FILE* file, const char* path);
    // Frame `frame` with its point at (sx, sy): the sheet itself, masked by what stands on the map,
    // when `ground` is 1, else the thinned copy over everything. A frame outside the sheet draws
    // nothing.
    void Draw(int sx, int sy, int frame, int ground);

    FileData* sheet = nullptr;
    FileData* thinned = nullptr;
    int16_t* starts = nullptr;   // n + 1
    int16_t* xOffsets = nullptr; // n
    int16_t* yOffsets = nullptr; // n
    int16_t width = 0;
    int16_t frames = 0;

private:
    void Release();
};

// Blocks of {name, animation, users}; Get and Release keep the counts.
class DUnitAnimationCache {
public:
    struct Entry {
        char name[32];
        DUnitAnimation* animation;
        int32_t users;
    };

    DUnitAnimationCache();
    ~DUnitAnimationCache();
    DUnitAnimationCache(const DUnitAnimationCache&) = delete;
    DUnitAnimationCache& operator=(const DUnitAnimationCache&) = delete;

    // The cached animation of that name with one more user, or a new one entered with one user.
    DUnitAnimation* Get(const char* name);
    // One user fewer; the last deletes the animation. One not in the cache is left alone.
    void Release(DUnitAnimation* animation);
    int Count() const { return slot_.count; }
    // The users of an animation, 0 when it is not cached.
    int Users(const DUnitAnimation* animation) const;
    // Whether an animation of that name (ASCII case aside, as file names match) is cached.
    bool Holds(const char* name) const;
    void Clear();

private:
    Entry* At(int i) const { return reinterpret_cast<Entry*>(slot_.At(i)); }
    BlockSlot slot_;
};

extern DUnitAnimationCache TheDUnitAnimationCache;
