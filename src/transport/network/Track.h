// One straight piece of rail between two ends: linked to at most two neighbours at each end, locked
// by the trains that run on it, and searched for the shortest way. Records come from TrackPool.
//
// End 0's neighbours are the "next" links, end 1's the "prev" links; the links of one end are one
// link group. Links are kept symmetric: when a track names a neighbour, the neighbour names it back.
#pragma once

#include "platform/memory/Pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class GeneralSlot;
class TrackLink;
class CarriageDUnitClass;
class TrainDUnitClass;
class TransPath;

enum TrackKind : uint8_t {
    kTrackNull = 0,
    kTrackPlain = 1, // "TRACK"
    kTrackBerth = 2,
    kTrackMaintain = 3,
    kTrackTurn = 4,
    kTrackTemp = 5,
    kTrackBerthForth = 6,
    kTrackBerthBack = 7,
    kTrackEdge = 8,     // runs off the map; set only by code
    kTrackCrossing = 9, // level crossing; set only by code
};

// The index of a layout keyword in the kind table (exact match), 0 for any other word.
int FindTrackKind(const char* word);

constexpr int32_t kNoWay = 99999;
constexpr int kTrackPoolSize = 5000;
constexpr size_t kTrackRecordSize = 35;

class Track final {
public:
    Track();
    Track(float x1, float y1, int h1, float x0, float y0, int h0, int kind);
    explicit Track(std::FILE* file);
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void Set(float x1, float y1, int h1, float x0, float y0, int h0, int kind);
    // Tiles packed as y << 16 | x.
    void SetByTiles(uint32_t tile0, uint32_t tile1, int level0, int level1, int kind, int direction);

    // The 35-byte city-file record, little-endian; links as track-table indexes (0xFFFF none).
    // Load answers false (logged) on a short record and leaves the track cleared.
    bool Save(std::FILE* file) const;
    bool Load(std::FILE* file);

    // Links. Adding a neighbour already held answers its slot and stores nothing; a third one at an
    // end is refused (the answer is then 0 and nothing is stored, as for slot 0).
    int AddNext(Track* t);
    int AddPrev(Track* t);
    // Every link equal to old becomes new; where new is already held at that end the link is dropped.
    void ReplaceLink(Track* old, Track* replacement);
    int ConnectAt(Track* other, float x, float y, float h);
    // Hands this track's neighbours to the heirs; an heir that is none or this track keeps nothing,
    // and an heir that is this track leaves that end's links in place.
    void Splice(Track* prevHeir, Track* nextHeir);
    // Joins every prev neighbour to every next neighbour around this track, which keeps no links.
    void JoinAcross();
    void Bypass(Track* p, Track* n);
    void DropStaleLinks();
    int IsLinkedTo(const Track* other, int deep) const;
    void NotifyLockOwners();
    // Both sides forget each other.
    void Unlink(Track* other);

    // Geometry.
    void GetEndPoint(int end, int lane, float* px, float* py, float* ph) const;
    int FarEnd(float px, float py) const;
    int EndAhead(float ax, float ay, float bx, float by) const;
    int Length() const;
    int GetLevel() const;
    void GetEndTiles(uint32_t* tile0, uint32_t* tile1) const;
    void Move(float dx, float dy);

    // Route choice.
    int IsOpenAt(int end) const;
    int IsOpenFrom(float px, float py, float ph) const;
    // A neighbour at the end: with a train, one whose meeting end the train holds; without, an open
    // one. This track itself at a dead end; none when links exist but none is taken.
    Track* PickNext(int end, const TrainDUnitClass* value = nullptr) const;
    int SwitchSide(int* outSide, int end, int mode) const;
    int CanPass(int end, int mode, Track* other, TrainDUnitClass* train, int release);
    Track* PickAtSwitch(int end, TrainDUnitClass* train) const;
    Track* PickToward(int end, TrainDUnitClass* train, const Track* target);
    void ClearSwitchFlags(int group, int first, int second);

    // Locks.
    void AddLockEntry(TrainDUnitClass* value, int end);
    // The first node with the value is unlinked and deleted; answers whether one was.
    int RemoveLockEntry(const TrainDUnitClass* value, int end);
    int HoldsLock(const TrainDUnitClass* value, int end) const;
    int Lock(CarriageDUnitClass* unit);
    void ReleaseLocks(const TrainDUnitClass* value);

    // Length of the shortest way to the target leaving through `end`, kNoWay when there is none; with
    // a line, a train of that line met on the way ends the search with minus the distance to it.
    // Top-level callers pass reset = 1.
    // The memo (one length per track end) lives beside the search's arrays, not in the records.
    int32_t FindPath(const Track* target, int end, const TransPath* line, int* outEnd, int reset);
    // The search walks an array form of the links (each end's two neighbours as the ends they are
    // entered by, and each track's length), made again at the next search after any change to links
    // or ends. The operations of this class call it themselves.
    static void GraphChanged();
    // Appends the tracks of the way (not the target); 0 when the target cannot be reached.
    int CollectPath(const Track* target, int end, GeneralSlot* list);

    using LinkPair = Track* [2];
    LinkPair& LinksAt(int end) { return end == 0 ? next : prev; }
    const LinkPair& LinksAt(int end) const { return end == 0 ? next : prev; }
    uint16_t PoolIndex() const;

    // The search reads a copy of the links and ends kept as arrays (see GraphChanged): code that
    // writes these fields itself, not through the operations above, must call GraphChanged after.
    Track* next[2] = {nullptr, nullptr}; // neighbours at end 0
    Track* prev[2] = {nullptr, nullptr}; // neighbours at end 1
    float x[2] = {0, 0}, y[2] = {0, 0};  // indexed by end
    uint8_t kind = kTrackNull;
    uint8_t heading[2] = {0, 0}; // direction code out of the track from each end
    float h[2] = {0, 0};
    TrackLink* locks[2] = {nullptr, nullptr};
    uint32_t switchFlags[4] = {0, 0, 0, 0}; // group 0 first, second; group 1 first, second
    uint32_t crossing[2] = {0, 0};

private:
    void Clear();
    int AddLink(int end, Track* t);
    int LockFrom(TrainDUnitClass* owner, int k, const Track* c, const Track** visited, int* visitedCount);
    int OpenAt(int end, int depth) const;
    Track* PickNextAt(int end, const TrainDUnitClass* value, int depth) const;
    void LeaveEdgeLists();
};

extern Pool TrackPool;

// The four lists of edge tracks (by the map side their end 0 lies on), made when a city is created
// or loaded; none until then.
extern GeneralSlot* TrackEdgeLists[4];
void CreateTrackEdgeLists();
void FreeTrackEdgeLists();

// How the city file names tracks. The city file's writer and reader install their table lookups
// here; until they do, a track is named by its pool slot.
struct TrackFileIndex {
    uint16_t (*toIndex)(const Track* t);
    Track* (*toTrack)(uint16_t index);
};
extern TrackFileIndex TheTrackFileIndex;

// Statistics of the searches.
struct TrackSearchCounters {
    uint32_t calls = 0, expansions = 0, lineChecks = 0;
};
extern TrackSearchCounters TheTrackSearchCounters;

// After a city's tracks were read: links that name a slot no track was read into are dropped.
void DropLinksToFreeTracks();
