// The memory of the last station or bus stop the player removed: its kind, name, centre and every
// place it held on a rail line or bus route, so that a station of the same kind built close by takes
// back the name and the places. A deleted line or route is forgotten with its places, and a place
// past the end of a line that has since grown shorter is dropped.
#pragma once

#include <cstdint>
#include <vector>

class StationUnitClass;

class RebuildMemo {
public:
    static constexpr int kNameSize = 15;
    static constexpr int kNearby = 20;

    struct Link {
        void* path = nullptr; // a TransPath or a BusPath, by the kind
        int index = 0;
        uint8_t slot = 0;
    };

    RebuildMemo() = default;
    virtual ~RebuildMemo() = default;
    RebuildMemo(const RebuildMemo&) = delete;
    RebuildMemo& operator=(const RebuildMemo&) = delete;

    void Remember(StationUnitClass* station);
    bool Matches(StationUnitClass* station) const;
    // Gives the name and the places to the station, then forgets; answers the places kept.
    int Restore(StationUnitClass* station);
    void Clear();
    // A station has just been built and named: a matching memory goes to it, any other is forgotten
    // so that it cannot pass to a later station. Answers the places kept.
    int GiveTo(StationUnitClass* station);
    // A line or route is being deleted: its places go.
    void Forget(const void* path);

    char name[kNameSize] = {};
    uint8_t kind = 0; // the station's type category; 0 nothing remembered
    int16_t centreX = 0, centreY = 0;
    std::vector<Link> links;
};

extern RebuildMemo TheRebuildMemo;

// Station units remember themselves here when they are removed, and a newly placed one takes back
// what a removed one near it held.
void InstallRebuildMemo();
