// A test body that installs the city file's records keeps what was there before it.
#pragma once

#include "transport/network/Track.h"
#include "world/GameFile.h"

// Keeps the city file's hooks and the track file index as they were before a test body installs
// its own records, and gives them back however the body ends.
class CityHooksKept {
public:
    CityHooksKept() = default;
    CityHooksKept(const CityHooksKept&) = delete;
    CityHooksKept& operator=(const CityHooksKept&) = delete;
    ~CityHooksKept() {
        TheCityFileHooks = hooks_;
        TheTrackFileIndex = tracks_;
    }

private:
    const CityFileHooks hooks_ = TheCityFileHooks;
    const TrackFileIndex tracks_ = TheTrackFileIndex;
};
