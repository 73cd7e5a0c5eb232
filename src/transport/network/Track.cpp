/*
 * Keeps the graph of track pieces that trains run on. A track has two ends, each with up to two
 * linked neighbours, a list of the trains that lock it in that direction, and switch flags. Link
 * and point changes made here mark a compact copy of the graph as stale; FindPath rebuilds it when
 * next asked and searches it through BeginSearch and SearchBelow, with results memoised per node.
 * CollectPath and PickToward use FindPath to choose at a fork. Load turns stored indices into
 * pointers without looking at the slots, so DropLinksToFreeTracks belongs after loading.
 */
#include "transport/network/Track.h"

#include "host/Random.h"
#include "platform/DebugLog.h"
#include "platform/memory/GeneralSlot.h"
#include "transport/network/TrackLink.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "ui/controls/TextLabel.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

Pool TrackPool(kTrackPoolSize, sizeof(Track), alignof(Track));
GeneralSlot* TrackEdgeLists[4] = {nullptr, nullptr, nullptr, nullptr};
TrackSearchCounters TheTrackSearchCounters;

namespace {

// A word's position is the kind value FindTrackKind returns, so the order must match the kind
// constants.
constexpr const char* kKindWords[] = {"NULL", "TRACK", "BERTH",      "MAINTAIN",
                                      "TURN", "TEMP",  "BERTHFORTH", "BERTHBACK"};
// A chain of TEMP tracks is followed this far when asking whether it leads on; a longer one (or a
// ring of them) counts as closed.
constexpr int kTempDepth = 64;
// Tracks a lock may pass through on its way to the unit in front: that unit's track lies at most
// two links away, so the walk meets only a handful.
constexpr int kLockVisitLimit = 32;
constexpr float kLaneShift = 3.0f;
constexpr float kLaneShiftDiagonal = 2.121f;
constexpr float kEdgeInset = 20.0f;

uint16_t DefaultToIndex(const Track* t) {
    return t ? Pool::IndexOf(t) : Pool::None;
}

// Whether the slot is in use is not asked: while a file is read, a link may name a record that
// comes later.
Track* DefaultToTrack(uint16_t index) {
    if (index >= TrackPool.capacity)
        return nullptr;
    return static_cast<Track*>(TrackPool.GetAt(index));
}

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    if (!TraceLabel)
        return;
    char line[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TraceLabel->Printf("%s", line);
}

int IndexForTrace(const Track* t) {
    return t ? Pool::IndexOf(t) : -1;
}

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutF32(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

float GetF32(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Levels above 0 are stored one higher: 1 becomes 2, while 0 and -1 stay as they are. GetLevel
// undoes this.
float StoredHeight(int level) {
    return static_cast<float>(level > 0 ? level + 1 : level);
}

// The graph as the search reads it. A node is one end of one track, numbered 2 x pool index + end;
// its two successors are the linked tracks' nodes the way leads into (their far end from this end's
// point), so that the search follows small arrays instead of the records' pointers.
constexpr uint16_t kNoNode = 0xFFFF;
constexpr uint32_t kNodes = 2 * kTrackPoolSize;

struct SearchNode {
    int32_t memo;     // 0 none; kNoWay also while the node is being searched
    uint32_t stamp;   // the search the memo belongs to << 1 | the out end memoised with it
    uint16_t succ[2]; // by link slot, kNoNode for none
    int32_t length;   // Track::Length of the node's track
};
static_assert(sizeof(SearchNode) == 16);

SearchNode searchNodes[kNodes];
Track* searchTracks[kTrackPoolSize];
bool searchGraphStale = true;
// The search the memo belongs to: below 2^31, so that it fits a stamp with its out end.
uint32_t searchEpoch = 1;
constexpr uint32_t kEpochLimit = 1u << 31;

void MarkGraphChanged() {
    searchGraphStale = true;
}

// By slot, not along the pool's used list: a caller may be walking that list (its cursor is the
// pool's own) when it asks for a search.
void BuildSearchGraph() {
    const uint32_t slots = TrackPool.capacity < kTrackPoolSize ? TrackPool.capacity : kTrackPoolSize;
    for (uint32_t index = 0; index < kTrackPoolSize; ++index) {
        auto* t = index < slots ? static_cast<Track*>(TrackPool.GetAt(index)) : nullptr;
        if (t && TrackPool.IsFree(t))
            t = nullptr;
        searchTracks[index] = t;
        for (int end = 0; end < 2; ++end) {
            SearchNode& node = searchNodes[2 * index + end];
            node = SearchNode{0, 0, {kNoNode, kNoNode}, 0};
            if (!t)
                continue;
            node.length = t->Length();
            for (int s = 0; s < 2; ++s) {
                const Track* n = t->LinksAt(end)[s];
                const uint16_t ni = n ? n->PoolIndex() : kNoNode;
                // The way enters the neighbour at the end nearest this point and goes on to its
                // far end. If end 0 of track 3 touches end 1 of track 7, FarEnd gives 0 and the
                // successor of node 6 is node 14.
                node.succ[s] = ni < kTrackPoolSize
                                   ? static_cast<uint16_t>(2 * ni + n->FarEnd(t->x[end], t->y[end]))
                                   : kNoNode;
            }
        }
    }
    searchGraphStale = false;
}

// Opens a node: 1 with the result when it is answered without searching its links (memo, a train of
// the line, a dead end, the target one link away); else 0, the node marked as being searched.
template <bool kLine>
[[gnu::always_inline]] inline int BeginSearch(uint32_t v, uint32_t target, const TransPath* line,
                                              uint32_t epoch, int32_t* result, uint32_t* outEnd) {
    SearchNode& node = searchNodes[v];
    const uint32_t end = v & 1;
    // A memo counts only with this search's stamp. For a node still being searched it is kNoWay,
    // which cuts a ring instead of going round it.
    if ((node.stamp >> 1) == epoch && node.memo != 0) {
        *result = node.memo;
        *outEnd = node.stamp & 1;
        return 1;
    }
    node.memo = kNoWay; // being searched: a way back here is cut
    node.stamp = epoch << 1 | end;
    *outEnd = end;
    if (kLine) {
        ++TheTrackSearchCounters.lineChecks;
        const Track* t = searchTracks[v >> 1];
        for (TrackLink* n = t->locks[end]; n; n = n->next) {
            const auto* train = static_cast<const TrainDUnitClass*>(n->value);
            if (train && train->line == line) {
                // The way enters at the other end, so the distance runs from there to the train.
                // It is returned negative to tell a train from a plain length: entry at (100, 40)
                // and a train at (130, 40) give -30.
                const int other = 1 - static_cast<int>(end);
                *result = -static_cast<int32_t>(std::fabs(t->x[other] - train->position[0]) +
                                                std::fabs(t->y[other] - train->position[1]));
                node.memo = *result;
                return 1;
            }
        }
    }
    const uint16_t s0 = node.succ[0], s1 = node.succ[1];
    if (s0 == kNoNode && s1 == kNoNode) {
        *result = kNoWay;
        return 1;
    }
    // The target's own length does not count: the answer is the length of this track alone, and
    // the out end is the target's end in the walking direction.
    for (uint16_t n : {s0, s1})
        if (n != kNoNode && (n >> 1) == target) {
            *result = node.length;
            node.memo = *result;
            *outEnd = n & 1u;
            node.stamp = epoch << 1 | *outEnd;
            return 1;
        }
    return 0;
}

// A node waiting for the answer of one of its links.
struct SearchFrame {
    int32_t result0; // the first link's answer, once the second is being asked
    uint16_t node;
    uint8_t stage;   // the link being asked
    uint8_t outEnd0; // the first link's out end
};

// A node is on the search stack only while its memo marks it as being searched, so one frame per node
// (and the start) always suffices.
constexpr size_t kSearchFrames = kNodes + 2;
SearchFrame searchFrames[kSearchFrames];

} // namespace

// Save and Load translate links through this pair, so the two functions must be inverses of each
// other; by default the index is the pool slot.
TrackFileIndex TheTrackFileIndex{DefaultToIndex, DefaultToTrack};

int FindTrackKind(const char* word) {
    if (!word)
        return kTrackNull;
    for (int i = 0; i < static_cast<int>(std::size(kKindWords)); ++i)
        if (std::strcmp(word, kKindWords[i]) == 0)
            return i;
    return kTrackNull;
}

void CreateTrackEdgeLists() {
    for (GeneralSlot*& list : TrackEdgeLists)
        if (!list)
            list = new GeneralSlot(16, 16);
}

void FreeTrackEdgeLists() {
    for (GeneralSlot*& list : TrackEdgeLists) {
        delete list;
        list = nullptr;
    }
}

void DropLinksToFreeTracks() {
    // This walk uses the pool's own cursor, so a caller must not be in the middle of its own walk
    // over TrackPool.
    for (void* p = TrackPool.First(); p; p = TrackPool.Next()) {
        auto* t = static_cast<Track*>(p);
        for (int end = 0; end < 2; ++end)
            for (Track*& link : t->LinksAt(end))
                if (link && TrackPool.IsFree(link))
                    link = nullptr;
    }
    MarkGraphChanged();
}

// Being noexcept, a null from the pool makes the new expression yield null without running a
// constructor.
void* Track::operator new(std::size_t) noexcept {
    MarkGraphChanged();
    return TrackPool.New();
}

void Track::operator delete(void* record) noexcept {
    MarkGraphChanged();
    TrackPool.Delete(record);
}

Track::Track() = default;

Track::Track(float x1, float y1, int h1, float x0, float y0, int h0, int kind) {
    Set(x1, y1, h1, x0, y0, h0, kind);
}

Track::Track(std::FILE* file) {
    Load(file);
}

Track::~Track() {
    // The trains registered here must find their way again; re-seating them (and clearing a train's
    // current track that names this one) is the trains' own work, driven by this mark.
    NotifyLockOwners();
    // Only now may the nodes go, because NotifyLockOwners finds the trains through them.
    for (TrackLink*& head : locks)
        while (TrackLink* node = head) {
            head = node->next;
            delete node;
        }
    for (int end = 0; end < 2; ++end)
        for (Track* n : LinksAt(end))
            if (n && !TrackPool.IsFree(n))
                n->ReplaceLink(this, nullptr);
    next[0] = next[1] = prev[0] = prev[1] = nullptr;
    MarkGraphChanged();
    // Needs kind unchanged, since only a kTrackEdge track is looked up in the lists.
    LeaveEdgeLists();
    // A reservation that names this track must not clear flags in whatever record takes its slot.
    for (void* p = LockDataPool.First(); p; p = LockDataPool.Next()) {
        auto* r = static_cast<LockDataClass*>(p);
        if (r->track == this)
            r->track = nullptr;
    }
    ForgetTrackInTrains(this);
}

void Track::Clear() {
    next[0] = next[1] = prev[0] = prev[1] = nullptr;
    locks[0] = locks[1] = nullptr;
    heading[0] = heading[1] = 0;
    for (uint32_t& f : switchFlags)
        f = 0;
    crossing[0] = crossing[1] = 0;
    for (int e = 0; e < 2; ++e)
        x[e] = y[e] = h[e] = 0;
    kind = kTrackNull;
    MarkGraphChanged();
}

void Track::LeaveEdgeLists() {
    if (kind != kTrackEdge)
        return;
    for (GeneralSlot* list : TrackEdgeLists)
        if (list)
            while (list->Remove(this)) {
            }
}

uint16_t Track::PoolIndex() const {
    return Pool::IndexOf(this);
}

// The first point becomes end 1 and the second end 0. Headings point outward in steps of 45
// degrees: 0 is x growing, 2 y growing, 4 x falling, 6 y falling. Only these four are set here, by
// the larger difference, with y winning a tie. End 0 at (100, 20) and end 1 at (40, 20) give dx =
// 60, so headings 0 and 4.
void Track::Set(float x1, float y1, int h1, float x0, float y0, int h0, int k) {
    MarkGraphChanged();
    x[1] = x1;
    y[1] = y1;
    h[1] = static_cast<float>(static_cast<int16_t>(h1));
    x[0] = x0;
    y[0] = y0;
    h[0] = static_cast<float>(static_cast<int16_t>(h0));
    kind = static_cast<uint8_t>(k < 0 ? 0 : k);
    const float dx = x0 - x1, dy = y0 - y1;
    if (std::fabs(dy) >= std::fabs(dx)) {
        heading[0] = dy >= 0 ? 2 : 6;
        heading[1] = dy >= 0 ? 6 : 2;
    } else {
        heading[0] = dx >= 0 ? 0 : 4;
        heading[1] = dx >= 0 ? 4 : 0;
    }
}

void Track::SetByTiles(uint32_t tile0, uint32_t tile1, int level0, int level1, int k, int direction) {
    MarkGraphChanged();
    kind = static_cast<uint8_t>(k < 0 ? 0 : k);
    // The row is in the high half of a tile word and the column in the low half, both counted from
    // 1: 0x00030005 is column 5, row 3 and gives x = 80, y = 40. With a kind and direction handled
    // in neither branch below, the points stay at these tile corners and the headings are kept.
    x[0] = static_cast<float>((static_cast<int>(tile0 & 0xFFFF) - 1) * 20);
    y[0] = static_cast<float>((static_cast<int>(tile0 >> 16) - 1) * 20);
    x[1] = static_cast<float>((static_cast<int>(tile1 & 0xFFFF) - 1) * 20);
    y[1] = static_cast<float>((static_cast<int>(tile1 >> 16) - 1) * 20);
    // Heights travel with their points when the ends are ordered.
    h[0] = StoredHeight(level0);
    h[1] = StoredHeight(level1);
    auto swapEnds = [this] {
        std::swap(x[0], x[1]);
        std::swap(y[0], y[1]);
        std::swap(h[0], h[1]);
    };
    if ((kind == kTrackPlain || kind == kTrackCrossing) && direction >= 1 && direction <= 4) {
        if (direction == 1) {
            if (y[0] > y[1])
                swapEnds();
            // End 0 has the smaller y. The track runs along the middle of its tiles to the far
            // border of the last one, so a single tile at (80, 40) gives (90, 40) to (90, 60), and
            // the next tile's track begins at exactly that point.
            x[0] += 10, x[1] += 10, y[1] += 20;
            heading[0] = 6, heading[1] = 2;
        } else if (direction == 2) {
            if (x[0] > x[1])
                swapEnds();
            y[0] += 10, y[1] += 10, x[1] += 20;
            heading[0] = 4, heading[1] = 0;
        } else {
            if (x[0] > x[1])
                swapEnds();
            // A diagonal runs between the facing corners of the two tiles, one unit inside each:
            // tiles at (80, 40) and (120, 80) give (99, 59) to (121, 81).
            x[0] += 19, x[1] += 1;
            if (y[0] <= y[1])
                y[0] += 19, y[1] += 1;
            else
                y[0] += 1, y[1] += 19;
            heading[0] = direction == 3 ? 3 : 5;
            heading[1] = direction == 3 ? 7 : 1;
        }
    } else if (kind == kTrackTurn && direction >= 0 && direction <= 7) {
        struct Shift {
            int8_t x0, y0, x1, y1;
            uint8_t h0, h1;
        };
        // The ends of a turn are not reordered: tile0 is end 0. The table gives each end's offset
        // in its tile and its outward heading; entry 0 goes from (1, 1), heading 5, to the middle
        // of the far side at (10, 20), heading 2.
        static constexpr Shift kTurnShifts[8] = {
            {1, 1, 10, 20, 5, 2},  {10, 0, 1, 19, 6, 3},  {0, 10, 19, 1, 4, 7},  {1, 1, 20, 10, 5, 0},
            {10, 0, 19, 19, 6, 1}, {19, 1, 10, 20, 7, 2}, {1, 19, 20, 10, 3, 0}, {0, 10, 19, 19, 4, 1},
        };
        const Shift& s = kTurnShifts[direction];
        x[0] += s.x0, y[0] += s.y0, x[1] += s.x1, y[1] += s.y1;
        heading[0] = s.h0, heading[1] = s.h1;
    }
    NotifyLockOwners();
}

// Bytes 0 to 7 hold the link indices, 8 and 9 the headings, 10 to 33 the two points at 12 bytes
// each, and 34 the kind. Locks, crossing marks and switch flags are not stored, so a loaded track
// starts without them.
bool Track::Save(std::FILE* file) const {
    uint8_t r[kTrackRecordSize];
    PutU16(r + 0, TheTrackFileIndex.toIndex(next[0]));
    PutU16(r + 2, TheTrackFileIndex.toIndex(next[1]));
    PutU16(r + 4, TheTrackFileIndex.toIndex(prev[0]));
    PutU16(r + 6, TheTrackFileIndex.toIndex(prev[1]));
    r[8] = heading[0];
    r[9] = heading[1];
    for (int e = 0; e < 2; ++e) {
        PutF32(r + 10 + 12 * e, x[e]);
        PutF32(r + 14 + 12 * e, y[e]);
        PutF32(r + 18 + 12 * e, h[e]);
    }
    r[34] = kind;
    return std::fwrite(r, 1, sizeof r, file) == sizeof r;
}

bool Track::Load(std::FILE* file) {
    // Has to come before Clear, which resets the kind that LeaveEdgeLists tests.
    LeaveEdgeLists();
    Clear();
    uint8_t r[kTrackRecordSize];
    if (std::fread(r, 1, sizeof r, file) != sizeof r) {
        DebugLog("Track[%d] record cut short\n", PoolIndex());
        return false;
    }
    next[0] = TheTrackFileIndex.toTrack(GetU16(r + 0));
    next[1] = TheTrackFileIndex.toTrack(GetU16(r + 2));
    prev[0] = TheTrackFileIndex.toTrack(GetU16(r + 4));
    prev[1] = TheTrackFileIndex.toTrack(GetU16(r + 6));
    // Keeps the rule that AddLink and ReplaceLink also keep: no link to the track itself and no
    // neighbour twice at one end.
    for (int end = 0; end < 2; ++end) {
        LinkPair& links = LinksAt(end);
        if (links[0] == this)
            links[0] = nullptr;
        if (links[1] == this || links[1] == links[0])
            links[1] = nullptr;
    }
    heading[0] = r[8];
    heading[1] = r[9];
    for (int e = 0; e < 2; ++e) {
        x[e] = GetF32(r + 10 + 12 * e);
        y[e] = GetF32(r + 14 + 12 * e);
        h[e] = GetF32(r + 18 + 12 * e);
    }
    kind = r[34];
    MarkGraphChanged();
    if (kind == kTrackEdge) {
        // A track running in x goes to list 1 or 3, others to list 0 or 2, and the position of end
        // 0 decides which of the two. End 0 at x = 0 and end 1 at x = 20 give list 1.
        const int list = x[0] != x[1] ? (x[0] <= 0 ? 1 : 3) : (y[0] <= 0 ? 0 : 2);
        if (TrackEdgeLists[list])
            TrackEdgeLists[list]->Add(this);
    }
    return true;
}

// Sets this side only; the matching link in t is up to the caller. Returns the slot, also for a
// link that was there already, or -1 for null, the track itself or a full end.
int Track::AddLink(int end, Track* t) {
    if (!t || t == this)
        return -1;
    LinkPair& links = LinksAt(end);
    for (int s = 0; s < 2; ++s)
        if (links[s] == t)
            return s;
    for (int s = 0; s < 2; ++s)
        if (!links[s]) {
            links[s] = t;
            MarkGraphChanged();
            NotifyLockOwners();
            Trace(end == 0 ? "%d Next[%d] %d\n" : "%d Prev[%d] %d\n", PoolIndex(), s, t->PoolIndex());
            return s;
        }
    return -1;
}

int Track::AddNext(Track* t) {
    for (int s = 0; s < 2; ++s)
        if (t && next[s] == t)
            return s;
    AddLink(0, t);
    return 0;
}

int Track::AddPrev(Track* t) {
    for (int s = 0; s < 2; ++s)
        if (t && prev[s] == t)
            return s;
    AddLink(1, t);
    return 0;
}

void Track::ReplaceLink(Track* old, Track* replacement) {
    if (!old)
        return;
    if (replacement == this)
        replacement = nullptr;
    for (int end = 0; end < 2; ++end) {
        LinkPair& links = LinksAt(end);
        for (int s = 0; s < 2; ++s)
            if (links[s] == old) {
                // If the other slot already names the replacement, this one is emptied: {A, B}
                // with A replaced by B becomes {null, B}. Slot 0 can thus be empty while slot 1 is
                // used, so readers have to test both.
                links[s] = links[1 - s] == replacement ? nullptr : replacement;
                MarkGraphChanged();
                Trace(end == 0 ? "%d Next %d => %d\n" : "%d Prev %d => %d\n", PoolIndex(), IndexForTrace(old),
                      IndexForTrace(replacement));
            }
    }
    NotifyLockOwners();
}

void Track::Unlink(Track* other) {
    if (!other)
        return;
    ReplaceLink(other, nullptr);
    other->ReplaceLink(this, nullptr);
}

int Track::ConnectAt(Track* other, float px, float py, float) {
    if (!other || other == this)
        return 0;
    // 1 - FarEnd is the nearer end. The given point picks the end of other; that end's lane point
    // then picks the end of this track.
    const int otherEnd = 1 - other->FarEnd(px, py);
    const bool otherHad = other->LinksAt(otherEnd)[0] == this || other->LinksAt(otherEnd)[1] == this;
    if (other->AddLink(otherEnd, this) < 0)
        return 0;
    float lx, ly, lh;
    other->GetEndPoint(otherEnd, 1, &lx, &ly, &lh);
    const int myEnd = 1 - FarEnd(lx, ly);
    const int s = AddLink(myEnd, other);
    if (s < 0) {
        // This end is full: the other side must not keep a one-sided link.
        if (!otherHad) {
            LinkPair& links = other->LinksAt(otherEnd);
            for (int i = 0; i < 2; ++i)
                if (links[i] == this)
                    links[i] = nullptr;
            MarkGraphChanged();
        }
        return 0;
    }
    return s;
}

// Hands the neighbours over: those at prev to prevHeir, those at next to nextHeir. A null heir
// just drops them, and an end whose heir is this track stays as it is. A neighbour that is itself
// the heir only loses its link, because ReplaceLink and AddLink refuse a link to oneself.
void Track::Splice(Track* prevHeir, Track* nextHeir) {
    for (int end = 0; end < 2; ++end) {
        Track* heir = end == 0 ? nextHeir : prevHeir;
        if (heir == this)
            continue;
        LinkPair& links = LinksAt(end);
        for (int s = 0; s < 2; ++s) {
            Track* n = links[s];
            if (!n)
                continue;
            links[s] = nullptr;
            MarkGraphChanged();
            n->ReplaceLink(this, heir);
            if (heir && heir->AddLink(end, n) < 0)
                n->ReplaceLink(heir, nullptr); // the heir's end is full: no one-sided link
        }
    }
    NotifyLockOwners();
}

// Takes this track out and joins each track before it with each one after it. Bypass first clears
// the links that p and n have to this track, which frees the slot the new link needs; the Unlink
// calls then clear this track's own side.
void Track::JoinAcross() {
    Track* ps[2] = {prev[0], prev[1]};
    Track* ns[2] = {next[0], next[1]};
    for (Track* p : ps)
        for (Track* n : ns)
            if (p && n)
                Bypass(p, n);
    for (Track* p : ps)
        Unlink(p);
    for (Track* n : ns)
        Unlink(n);
    NotifyLockOwners();
}

void Track::Bypass(Track* p, Track* n) {
    if (!p || !n || p == n)
        return;
    // The mean of the four end points picks the ends that face each other. With p from x = 0 to 20
    // and n from 40 to 60 it lies at x = 30, so n is joined at 40 and p at 20.
    const float mx = (p->x[0] + p->x[1] + n->x[0] + n->x[1]) * 0.25f;
    const float my = (p->y[0] + p->y[1] + n->y[0] + n->y[1]) * 0.25f;
    p->ReplaceLink(this, nullptr);
    n->ReplaceLink(this, nullptr);
    p->ConnectAt(n, mx, my, p->h[0]);
}

void Track::DropStaleLinks() {
    for (int end = 0; end < 2; ++end) {
        LinkPair& links = LinksAt(end);
        for (int s = 0; s < 2; ++s) {
            Track* n = links[s];
            if (!n)
                continue;
            // The points are compared exactly, so a link survives only if one end of the neighbour
            // has the very coordinates of this end.
            const bool differs0 = n->x[0] != x[end] || n->y[0] != y[end];
            const bool differs1 = n->x[1] != x[end] || n->y[1] != y[end];
            if (differs0 && differs1)
                Unlink(n);
        }
    }
    NotifyLockOwners();
}

int Track::IsLinkedTo(const Track* other, int deep) const {
    if (!other)
        return 0;
    if (other == this)
        return 1;
    const Track* links[4] = {next[0], next[1], prev[0], prev[1]};
    for (const Track* l : links)
        if (l == other)
            return 1;
    if (deep)
        for (const Track* l : links)
            if (l && l->IsLinkedTo(other, 0))
                return 1;
    return 0;
}

void Track::NotifyLockOwners() {
    for (TrackLink* head : locks)
        for (TrackLink* n = head; n; n = n->next)
            if (n->value)
                static_cast<TrainDUnitClass*>(n->value)->MarkWayChanged();
}

void Track::GetEndPoint(int end, int lane, float* px, float* py, float* ph) const {
    float ex = x[end], ey = y[end];
    // The lane lies a quarter turn from the heading: heading 0 (x growing) shifts y by +3, heading
    // 2 (y growing) shifts x by -3. Only with lane set is an edge track's point also pulled back
    // 20 units against its heading.
    if (lane) {
        switch (heading[end]) {
        case 0:
            ey += kLaneShift;
            break;
        case 2:
            ex -= kLaneShift;
            break;
        case 4:
            ey -= kLaneShift;
            break;
        case 6:
            ex += kLaneShift;
            break;
        case 1:
            ex -= kLaneShiftDiagonal, ey += kLaneShiftDiagonal;
            break;
        case 3:
            ex -= kLaneShiftDiagonal, ey -= kLaneShiftDiagonal;
            break;
        case 5:
            ex += kLaneShiftDiagonal, ey -= kLaneShiftDiagonal;
            break;
        case 7:
            ex += kLaneShiftDiagonal, ey += kLaneShiftDiagonal;
            break;
        default:
            break;
        }
        if (kind == kTrackEdge) {
            switch (heading[end]) {
            case 0:
                ex -= kEdgeInset;
                break;
            case 2:
                ey -= kEdgeInset;
                break;
            case 4:
                ex += kEdgeInset;
                break;
            case 6:
                ey += kEdgeInset;
                break;
            default:
                break;
            }
        }
    }
    if (px)
        *px = ex;
    if (py)
        *py = ey;
    if (ph)
        *ph = h[end];
}

// Distance is the sum of the x and y differences. A tie gives end 1.
int Track::FarEnd(float px, float py) const {
    const float d0 = std::fabs(px - x[0]) + std::fabs(py - y[0]);
    const float d1 = std::fabs(px - x[1]) + std::fabs(py - y[1]);
    return d0 <= d1 ? 1 : 0;
}

// The larger part of the movement from a to b picks the axis, then the end lying further that way
// is taken. Moving from (0, 0) to (10, 2) with x[0] = 40 and x[1] = 20 gives end 0; equal
// coordinates give end 1.
int Track::EndAhead(float ax, float ay, float bx, float by) const {
    const float dx = bx - ax, dy = by - ay;
    const bool alongY = std::fabs(dy) >= std::fabs(dx);
    const float c0 = alongY ? y[0] : x[0], c1 = alongY ? y[1] : x[1];
    const float d = alongY ? dy : dx;
    if (c0 == c1)
        return 1;
    if (d >= 0)
        return c0 > c1 ? 0 : 1;
    return c0 < c1 ? 0 : 1;
}

int Track::Length() const {
    return static_cast<int>(std::fabs(x[0] - x[1]) + std::fabs(y[0] - y[1])) + 1;
}

int Track::GetLevel() const {
    float v = h[0];
    if (v >= 1.0f)
        v -= 1.0f;
    return static_cast<int>(v);
}

void Track::GetEndTiles(uint32_t* tile0, uint32_t* tile1) const {
    int cx, cy;
    TheMapView.WorldToCell(x[0], y[0], &cx, &cy, nullptr);
    if (tile0)
        *tile0 = static_cast<uint32_t>(cy) << 16 | (static_cast<uint32_t>(cx) & 0xFFFF);
    TheMapView.WorldToCell(x[1], y[1], &cx, &cy, nullptr);
    if (tile1)
        *tile1 = static_cast<uint32_t>(cy) << 16 | (static_cast<uint32_t>(cx) & 0xFFFF);
}

void Track::Move(float dx, float dy) {
    MarkGraphChanged();
    for (int e = 0; e < 2; ++e) {
        x[e] += dx;
        y[e] += dy;
    }
}

int Track::OpenAt(int end, int depth) const {
    if (kind == kTrackNull)
        return 0;
    if (kind != kTrackTemp)
        return 1;
    if (depth >= kTempDepth)
        return 0;
    // A TEMP track is open if something behind it is. With no link at that end PickNextAt returns
    // the track itself, so this counts as open too.
    return PickNextAt(end, nullptr, depth + 1) ? 1 : 0;
}

int Track::IsOpenAt(int end) const {
    return OpenAt(end, 0);
}

int Track::IsOpenFrom(float px, float py, float) const {
    return OpenAt(FarEnd(px, py), 0);
}

// Tries both slots from a random first one, so that a fork with two open ways is shared between
// them. With value set, a neighbour has to hold that train's lock; otherwise it has to be open.
// Null means that links exist but none will do; the track itself means that the line ends here.
Track* Track::PickNextAt(int end, const TrainDUnitClass* value, int depth) const {
    const LinkPair& links = LinksAt(end);
    const int first = host::rand() & 1;
    int empty = 0;
    for (int i = 0; i < 2; ++i) {
        Track* n = links[(first + i) & 1];
        if (!n) {
            ++empty;
            continue;
        }
        const int meet = n->FarEnd(x[end], y[end]);
        if (value ? n->HoldsLock(value, meet) : n->OpenAt(meet, depth))
            return n;
    }
    return empty == 2 ? const_cast<Track*>(this) : nullptr;
}

Track* Track::PickNext(int end, const TrainDUnitClass* value) const {
    return PickNextAt(end, value, 0);
}

int Track::SwitchSide(int* outSide, int end, int mode) const {
    const int group = mode == 1 ? end : 1 - end;
    const LinkPair& links = LinksAt(group);
    if (!links[0] || !links[1])
        return 0;
    const Track* t;
    const Track* s;
    if (links[0]->kind == kTrackTurn)
        t = links[0], s = links[1];
    else if (links[1]->kind == kTrackTurn)
        t = links[1], s = links[0];
    else
        return 0;
    const bool alongY = s->x[0] == s->x[1];
    const bool alongX = s->y[0] == s->y[1];
    if (!alongY && !alongX)
        return 0;
    // start is the turn's end on the straight track's line, so far shows which way the turn bends
    // off. With the straight at x = 90 and a turn from (90, 60) to (101, 79) both coordinates
    // grow, giving side 3; towards (79, 79) x falls, giving side 2.
    const int start = alongY ? (t->x[0] == s->x[0] ? 0 : 1) : (t->y[0] == s->y[0] ? 0 : 1);
    const int far = 1 - start;
    const bool bothGreater = t->x[far] > t->x[start] && t->y[far] > t->y[start];
    const bool bothSmaller = t->x[far] < t->x[start] && t->y[far] < t->y[start];
    const bool same = bothGreater || bothSmaller;
    const int side = alongY ? (same ? 3 : 2) : (same ? 2 : 3);
    if (outSide)
        *outSide = side;
    return 1;
}

// When not releasing at a switch, 1 means that a flag is set and the train has no reservation
// here; 0 means that nothing holds it up, and any flag it needs has just been set. A crossing
// asked without other only reports whether one of its two marks is set.
int Track::CanPass(int end, int mode, Track* other, TrainDUnitClass* train, int release) {
    if (kind == kTrackCrossing) {
        if (!other)
            return crossing[0] == 1 || crossing[1] == 1;
        if (mode == 1)
            crossing[end] = release ? 0 : 1;
    }
    int side = 0;
    if (!SwitchSide(&side, end, mode))
        return 0;
    const int g = mode == 1 ? end : 1 - end;
    const LockDataClass* held = train ? train->FindLock(this, g) : nullptr;
    uint32_t& a = switchFlags[2 * g];
    uint32_t& b = switchFlags[2 * g + 1];
    const bool otherTurn = other && other->kind == kTrackTurn;
    // One flag is enough here: the first in mode 1, the second otherwise. In mode 1 on side 2 with
    // a straight track as other, the first caller sets a and gets 0, a train without a reservation
    // then gets 1, and a release puts a back to 0.
    const bool sameWay = (side == 2 && !otherTurn) || (side == 3 && otherTurn);
    if (sameWay) {
        const bool useA = mode == 1;
        uint32_t& flag = useA ? a : b;
        if (flag) {
            if (release) {
                flag = 0;
                return 1;
            }
            return held ? 0 : 1;
        }
        if (release)
            return 0;
        flag = 1;
        if (train)
            train->AddLock(this, g, useA ? 1 : 0, useA ? 0 : 1);
        return 0;
    }
    if (mode == 1) {
        if (!held && train)
            train->AddLock(this, g, 0, 0);
        return release;
    }
    if (!a && !b) {
        if (release)
            return 0;
        a = b = 1;
        if (train)
            train->AddLock(this, g, 1, 1);
        return 0;
    }
    if (!release)
        return held ? 0 : 1;
    a = b = 0;
    return 1;
}

Track* Track::PickAtSwitch(int end, TrainDUnitClass* train) const {
    int side = 0;
    if (!SwitchSide(&side, end, 1))
        return PickNext(end);
    const LockDataClass* r = train ? train->FindLock(this, end) : nullptr;
    // At a switch a train without a reservation gets no track, unlike at a plain end, where
    // PickNext chooses.
    if (!r)
        return nullptr;
    const bool slot0 = (r->straight && side == 2) || (!r->straight && side == 3);
    return LinksAt(end)[slot0 ? 0 : 1];
}

Track* Track::PickToward(int end, TrainDUnitClass* train, const Track* target) {
    int side = 0;
    if (!SwitchSide(&side, end, 1) || (train && train->FindLock(this, end)))
        return PickAtSwitch(end, train);
    LinkPair& links = LinksAt(end);
    for (Track* n : links)
        if (n == target)
            return n;
    int32_t r[2];
    for (int s = 0; s < 2; ++s)
        r[s] = links[s]->FindPath(target, links[s]->FarEnd(x[end], y[end]), nullptr, nullptr, 1);
    return r[1] < r[0] ? links[1] : links[0];
}

void Track::ClearSwitchFlags(int group, int first, int second) {
    if (group < 0 || group > 1)
        return;
    if (first)
        switchFlags[2 * group] = 0;
    if (second)
        switchFlags[2 * group + 1] = 0;
}

// The list owns its nodes but not the trains. New entries go to the front, and a train may appear
// more than once.
void Track::AddLockEntry(TrainDUnitClass* value, int end) {
    if (auto* node = new TrackLink(value, locks[end]))
        locks[end] = node;
}

int Track::RemoveLockEntry(const TrainDUnitClass* value, int end) {
    for (TrackLink** p = &locks[end]; *p; p = &(*p)->next)
        if ((*p)->value == value) {
            TrackLink* node = *p;
            *p = node->next;
            delete node;
            return 1;
        }
    return 0;
}

int Track::HoldsLock(const TrainDUnitClass* value, int end) const {
    for (TrackLink* n = locks[end]; n; n = n->next)
        if (n->value == value)
            return 1;
    return 0;
}

int Track::Lock(CarriageDUnitClass* train) {
    if (!train)
        return 0;
    TrainDUnitClass* owner = train->GetEngine();
    // The end ahead follows from the movement from reference to position. A unit with none in
    // front passes null and locks just this track.
    const int k = EndAhead(train->reference[0], train->reference[1], train->position[0], train->position[1]);
    const Track* c = train->Front() ? train->Front()->track : nullptr;
    const Track* visited[kLockVisitLimit];
    int visitedCount = 0;
    return LockFrom(owner, k, c, visited, &visitedCount);
}

int Track::LockFrom(TrainDUnitClass* owner, int k, const Track* c, const Track** visited, int* visitedCount) {
    if (HoldsLock(owner, k))
        return 1;
    if (!c) {
        AddLockEntry(owner, k);
        return 1;
    }
    if (c == this)
        return 0;
    for (int i = 0; i < *visitedCount; ++i)
        if (visited[i] == this)
            return 0;
    if (*visitedCount >= kLockVisitLimit)
        return 0;
    visited[(*visitedCount)++] = this;
    bool found = false;
    // The neighbours on the way to c are locked first. The call on c itself adds no entry and can
    // return 0, so found goes by the links and not by the inner result.
    for (Track* n : LinksAt(k))
        if (n && n->IsLinkedTo(c, 1)) {
            n->LockFrom(owner, k, c, visited, visitedCount);
            found = true;
        }
    if (!found)
        return 0;
    AddLockEntry(owner, k);
    return 1;
}

// Follows links only from ends where the train held a lock, and removes the entries before going
// on, so a ring ends at the first track already released.
void Track::ReleaseLocks(const TrainDUnitClass* value) {
    for (int end = 0; end < 2; ++end) {
        if (!HoldsLock(value, end))
            continue;
        while (RemoveLockEntry(value, end)) {
        }
        if (kind == kTrackCrossing)
            crossing[end] = 0;
        for (Track* n : LinksAt(end))
            if (n)
                n->ReleaseLocks(value);
    }
}

// The search below a start node that BeginSearch left open; a search with a line and one without
// are compiled apart, so that the one without carries none of the line's tests.
template <bool kLine>
void SearchBelow(uint32_t v, uint32_t targetIndex, const TransPath* line, uint32_t epoch, int32_t* result,
                 uint32_t* out) {
    // Depth first with an explicit stack: a chain of every track in the pool is as deep as it gets.
    // The node in hand (its link being asked, and the first link's answer once the second is asked)
    // lives in locals; only the nodes above it wait on the stack.
    uint32_t calls = 0, expansions = 1;
    size_t depth = 0;
    uint32_t stage = 0, o0 = 0;
    int32_t r0 = 0;
    bool done = false;
    while (!done) {
        const uint32_t n = searchNodes[v].succ[stage];
        int32_t r = kNoWay;
        uint32_t o;
        if (n == kNoNode) {
            o = v & 1;
        } else {
            ++calls;
            if (!BeginSearch<kLine>(n, targetIndex, line, epoch, &r, &o)) {
                if (depth + 1 < kSearchFrames) {
                    ++expansions;
                    searchFrames[depth++] = SearchFrame{
                        r0, static_cast<uint16_t>(v), static_cast<uint8_t>(stage), static_cast<uint8_t>(o0)};
                    v = n;
                    stage = 0;
                    continue;
                }
                o = n & 1;
            }
        }
        // (r, o) answers link `stage` of node v; once both are in, v is done and answers its caller.
        for (;;) {
            if (stage == 0) {
                r0 = r;
                o0 = o;
                stage = 1;
                break;
            }
            SearchNode& node = searchNodes[v];
            const int32_t length = node.length;
            int32_t total;
            uint32_t out1;
            if (!kLine) {
                // The shorter way wins and a tie goes to link 0. Answers of 41 and kNoWay on a
                // track 21 long give 62; the cap keeps an unreachable target at kNoWay.
                const bool second = r < r0;
                total = (second ? r : r0) + length;
                if (total > kNoWay)
                    total = kNoWay;
                out1 = second ? o : o0;
            } else {
                // The answers are compared without their signs, and the track's length moves the
                // result away from 0: -30 on a track 21 long becomes -51, so the sign still tells
                // that a train was met.
                const bool second = std::abs(r) < std::abs(r0);
                total = second ? r : r0;
                out1 = second ? o : o0;
                if (total >= 0)
                    total = total + length > kNoWay ? kNoWay : total + length;
                else
                    total -= length;
            }
            node.memo = total;
            node.stamp = epoch << 1 | out1;
            if (depth == 0) {
                *result = total;
                *out = out1;
                done = true;
                break;
            }
            const SearchFrame& f = searchFrames[--depth];
            v = f.node;
            stage = f.stage;
            r0 = f.result0;
            o0 = f.outEnd0;
            r = total;
            o = out1;
        }
    }
    TheTrackSearchCounters.calls += calls;
    TheTrackSearchCounters.expansions += expansions;
}

void Track::GraphChanged() {
    MarkGraphChanged();
}

// Without a line, the result is the sum of the lengths from this track up to the one before the
// target: two tracks of 21 and then the target give 42. A start that is the target gives kNoWay
// with outEnd left untouched.
int32_t Track::FindPath(const Track* target, int end, const TransPath* line, int* outEnd, int reset) {
    ++TheTrackSearchCounters.calls;
    if (target == this)
        return kNoWay;
    if (searchGraphStale)
        BuildSearchGraph();
    // A new epoch voids all memos without clearing them. With reset 0 they stay in use, which is
    // right only for the same target and line. At the limit the stamps are zeroed before the
    // numbers start again at 1, or old ones could match.
    if (reset && ++searchEpoch == kEpochLimit) {
        for (SearchNode& n : searchNodes)
            n.stamp = 0;
        searchEpoch = 1;
    }
    const uint32_t epoch = searchEpoch;
    // A null target becomes a number that no track has, so only trains of the line can be found.
    const uint32_t targetIndex = target ? target->PoolIndex() : kNoNode;
    int32_t result = kNoWay;
    uint32_t out = static_cast<uint32_t>(end);
    uint32_t v = 2u * PoolIndex() + (end == 0 ? 0u : 1u);
    const int answered = line ? BeginSearch<true>(v, targetIndex, line, epoch, &result, &out)
                              : BeginSearch<false>(v, targetIndex, line, epoch, &result, &out);
    if (answered) {
        if (outEnd)
            *outEnd = static_cast<int>(out);
        return result;
    }
    if (line)
        SearchBelow<true>(v, targetIndex, line, epoch, &result, &out);
    else
        SearchBelow<false>(v, targetIndex, line, epoch, &result, &out);
    if (outEnd)
        *outEnd = static_cast<int>(out);
    return result;
}

int Track::CollectPath(const Track* target, int end, GeneralSlot* list) {
    std::set<std::pair<const Track*, int>> visited;
    Track* t = this;
    int e = end;
    // A track may be passed once in each direction, so it is remembered together with its end. The
    // list gets this track and those after it but not the target, and keeps what was added when
    // the result is 0.
    while (visited.insert({t, e}).second) {
        list->Add(t);
        LinkPair& links = t->LinksAt(e);
        if (target && (links[0] == target || links[1] == target))
            return 1;
        Track* chosen;
        if (links[0] && links[1]) {
            int32_t r[2];
            for (int s = 0; s < 2; ++s)
                r[s] = links[s]->FindPath(target, links[s]->FarEnd(t->x[e], t->y[e]), nullptr, nullptr, 1);
            if (r[0] >= kNoWay && r[1] >= kNoWay)
                return 0; // the target cannot be reached from here
            chosen = r[1] < r[0] ? links[1] : links[0];
        } else {
            chosen = links[0] ? links[0] : links[1];
        }
        if (!chosen)
            return 0;
        // Has to be worked out before t moves on, since it uses the old track's end point.
        e = chosen->FarEnd(t->x[e], t->y[e]);
        t = chosen;
    }
    return 0; // came round to a track already walked: the way never reaches the target
}
