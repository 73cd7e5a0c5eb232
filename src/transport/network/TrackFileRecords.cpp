/*
 * Connects tracks and station layouts to the generic city-file code through plain functions that
 * save, load and destroy one record behind an untyped pointer. InstallTrackFileRecords fills both
 * list entries and switches the naming of tracks from pool slots to object-table indexes. It has
 * to run before a city is read or written, because the links in the records go through that
 * naming.
 */
#include "transport/network/TrackFileRecords.h"

#include "platform/DebugLog.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "world/GameFile.h"

namespace {

bool SaveTrack(const void* o, std::FILE* f) {
    return static_cast<const Track*>(o)->Save(f);
}
void* LoadTrack(std::FILE* f, bool*) {
    auto* t = new Track();
    // new answers null when the pool is full, and a record that fails to load is given back, so
    // null covers both failures.
    if (t && !t->Load(f)) {
        delete t;
        return nullptr;
    }
    return t;
}
void DestroyTrack(void* o) {
    delete static_cast<Track*>(o);
}
bool SaveRailRoad(const void* o, std::FILE* f) {
    return static_cast<const RailRoad*>(o)->Save(f);
}
void* LoadRailRoad(std::FILE* f, bool*) {
    auto* r = new RailRoad();
    if (r && !r->Load(f)) {
        delete r;
        return nullptr;
    }
    return r;
}
void DestroyRailRoad(void* o) {
    delete static_cast<RailRoad*>(o);
}

uint16_t TrackToIndex(const Track* t) {
    return TheGameFile.ObjectToIndex(GameFile::kTrack, t);
}
Track* IndexToTrack(uint16_t index) {
    return static_cast<Track*>(TheGameFile.IndexToObject(GameFile::kTrack, index));
}

} // namespace

bool TrackLinksReturned() {
    for (void* p = TrackPool.First(); p; p = TrackPool.Next()) {
        const auto* t = static_cast<const Track*>(p);
        for (int end = 0; end < 2; ++end)
            for (const Track* n : t->LinksAt(end)) {
                if (!n)
                    continue;
                // The free-slot test comes first because a link can name a slot that no track was
                // read into.
                const bool returned = !TrackPool.IsFree(n) && n->IsLinkedTo(t, 0);
                if (!returned) {
                    DebugLog("Track[%u] links track %u, which does not link back\n", t->PoolIndex(),
                             n->PoolIndex());
                    return false;
                }
            }
    }
    return true;
}

void InstallTrackFileRecords() {
    TheCityFileHooks.lists[GameFile::kTracks] =
        CityFileList{&TrackPool, SaveTrack, LoadTrack, DestroyTrack, TrackLinksReturned};
    TheCityFileHooks.lists[GameFile::kRailRoads] =
        CityFileList{&RailRoadPool, SaveRailRoad, LoadRailRoad, DestroyRailRoad};
    TheTrackFileIndex = TrackFileIndex{TrackToIndex, IndexToTrack};
}
