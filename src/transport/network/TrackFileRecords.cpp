#include "transport/network/TrackFileRecords.h"

#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "world/GameFile.h"

namespace {

bool SaveTrack(const void* o, std::FILE* f) {
    return static_cast<const Track*>(o)->Save(f);
}
void* LoadTrack(std::FILE* f, bool*) {
    auto* t = new Track();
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

void InstallTrackFileRecords() {
    TheCityFileHooks.lists[GameFile::kTracks] = CityFileList{&TrackPool, SaveTrack, LoadTrack, DestroyTrack};
    TheCityFileHooks.lists[GameFile::kRailRoads] =
        CityFileList{&RailRoadPool, SaveRailRoad, LoadRailRoad, DestroyRailRoad};
    TheTrackFileIndex = TrackFileIndex{TrackToIndex, IndexToTrack};
}
