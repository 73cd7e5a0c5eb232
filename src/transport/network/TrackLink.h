// A node of the singly linked lists that tracks and trains keep: the trains that hold a track end,
// and a train's own switch reservations. Nodes come from TrackLinkPool.
#pragma once

#include "platform/memory/Pool.h"

#include <cstddef>

class TrackLink {
public:
    TrackLink(void* value, TrackLink* next) : value(value), next(next) {}
    virtual ~TrackLink() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void* value = nullptr;
    TrackLink* next = nullptr;
};

constexpr int kTrackLinkPoolSize = 500;
extern Pool TrackLinkPool;
