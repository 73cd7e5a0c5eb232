/*
 * Lays closed rings of track and puts a two-stop line on each without building real stations. A
 * station is the address of an int tag, and the finder that AddLoopLine installs looks that
 * address up to get the platform's track.
 */
#include "BenchRails.h"

#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"

#include <deque>
#include <map>

namespace {

std::map<const void*, Track*> platforms;
std::deque<int> tags; // a deque keeps the addresses of the tags already handed out

Track* PlatformOf(const UnitBaseClass* station, int) {
    auto it = platforms.find(station);
    return it == platforms.end() ? nullptr : it->second;
}

int TrainStation(const UnitBaseClass*) {
    return 1;
}

void Join(Track* a, Track* b) {
    a->AddNext(b);
    b->AddPrev(a);
}

UnitBaseClass* NewStation(Track* platform) {
    tags.push_back(0);
    // The pointer is only a key for the table and must not be dereferenced, since an int lies
    // behind it.
    auto* station = reinterpret_cast<UnitBaseClass*>(&tags.back());
    platforms[station] = platform;
    return station;
}

} // namespace

TransPath* AddLoopLine(TrainBaseClass* kind, float x0, float y0, float height, std::vector<Track*>* tracks) {
    TheStationTrackFinder = {PlatformOf, TrainStation};
    // Listed in running order: ring[1] runs from x 300 to 500 at y 0, ring[5] back from 500 to 300
    // at `height`, so both berths are 200 long.
    const float pts[][2] = {{0, 0},         {300, 0},      {500, 0},      {1000, 0},
                            {1000, height}, {500, height}, {300, height}, {0, height}};
    std::vector<Track*> ring;
    for (int i = 0; i < 8; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % 8];
        ring.push_back(new Track(a[0] + x0, a[1] + y0, 0, b[0] + x0, b[1] + y0, 0,
                                 i == 1 || i == 5 ? kTrackBerth : kTrackPlain));
        if (i > 0)
            Join(ring[i - 1], ring[i]);
    }
    // The loop joins each track to the one before it, which leaves only the last to the first.
    Join(ring.back(), ring.front());
    tracks->insert(tracks->end(), ring.begin(), ring.end());
    UnitBaseClass* north = NewStation(ring[1]);
    UnitBaseClass* south = NewStation(ring[5]);
    TransPath* line = TheTransPathManager.NewPath(0);
    line->kind = kind;
    line->AddStop(new StopDataClass(north, 1));
    line->AddStop(new StopDataClass(south, 1));
    return line;
}

void ReleaseLoopLines(std::vector<Track*>* tracks) {
    for (Track* t : *tracks)
        delete t;
    tracks->clear();
    platforms.clear();
    tags.clear();
    TheStationTrackFinder = {nullptr, nullptr};
}
