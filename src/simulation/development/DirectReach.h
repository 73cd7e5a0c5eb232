// What share of the city a set of stops reaches without changing lines: every rail, rapid-transit and
// bus line through the stops is followed, the catchment circles of all their stops are laid on a
// coarse grid, and the covered part is divided by the city area. Lines running off the map add 0.1
// per edge. Neighbouring tiles share their stop sets, so scores are cached by stop set (list 1) and by
// line set (list 2); each list holds at most 100 entries, the oldest giving way to a new one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class StationUnitClass;

class DirectReach {
public:
    static constexpr int kCacheEntries = 100;
    static constexpr int kMaxKey = 10;

    struct Entry {
        uint8_t count = 0;
        uintptr_t ids[kMaxKey] = {};
        float score = 0.0f;
    };
    struct Cache {
        Entry entries[kCacheEntries];
        int count = 0;
        int next = 0; // the entry a new one replaces once the list is full
        const Entry* Find(const uintptr_t* ids, int n) const;
        void Append(const uintptr_t* ids, int n, float score);
    };

    DirectReach();
    ~DirectReach();

    // Allocating the stop cache also takes the list of the stations standing; freeing it drops it.
    void AllocCache(int flags);
    void FreeCache(int flags);
    void ClearCache(int flags);
    void SetParams(int step, int cap);

    // The score of a set of stops; the lines found go to *lines when given. flag 1 also follows the
    // routes through simple bus stops.
    double Query(const std::vector<StationUnitClass*>& stops, std::vector<const void*>* lines, int flag);
    // One transit kind's lines (0 rail, 1 rapid transit, 2 bus) through the stops: their stops go to
    // reached, the map edges they leave by to outerBits.
    void CollectLines(std::vector<StationUnitClass*>& reached, std::vector<const void*>& lines,
                      const std::vector<StationUnitClass*>& stops, int kind, int* outerBits, int flag);
    double Score(const std::vector<StationUnitClass*>& reached, const std::vector<const void*>& lines);

    std::unique_ptr<Cache> stopCache;
    std::unique_ptr<Cache> lineCache;
    // The stations standing while the caches are held, sorted: the stations cannot change during a
    // recount, and a line's stops are checked against them many times a tile.
    std::vector<const void*> standing;
    int32_t gridStep = 1;
    int32_t overlapCap = 6;

private:
    // The lines and stations a query gathers, kept between queries so that a recount allocates once.
    std::vector<const void*> scratchLines_;
    std::vector<StationUnitClass*> scratchReached_;
};

extern DirectReach TheDirectReach;
