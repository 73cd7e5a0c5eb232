/*
 * Sends new and delete of the list nodes to a pool with room for 500.
 */
#include "transport/network/TrackLink.h"

Pool TrackLinkPool(kTrackLinkPoolSize, sizeof(TrackLink), alignof(TrackLink));

void* TrackLink::operator new(std::size_t) noexcept {
    return TrackLinkPool.New();
}

void TrackLink::operator delete(void* record) noexcept {
    TrackLinkPool.Delete(record);
}
