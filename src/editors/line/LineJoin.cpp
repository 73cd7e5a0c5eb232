/*
 * Tests whether a new stop can stand beside its neighbours on a rail line by searching for a way
 * between their tracks. Check picks the neighbours and hands each to JoinOne, which works by which
 * of the two tracks are already known. Where an outer line has no track yet, the search also
 * chooses one: the pending stop's goes back through the out parameter, while a stop already on the
 * line is changed in place.
 */
#include "editors/line/LineJoin.h"

#include "platform/memory/GeneralSlot.h"
#include "platform/text/StringResources.h"
#include "transport/network/Track.h"
#include "transport/transit/TransPath.h"

#include <cstdio>

namespace {

constexpr UINT kOuterNames = 1225;
constexpr UINT kNotJoined = 2107;
constexpr UINT kTwoOuterNotJoined = 2104;
constexpr UINT kOuterNotJoined = 2105;
constexpr UINT kOuterReason = 2106;

GeneralSlot* EdgeList(uint8_t slot) {
    // Platform slots lie below kEdgeSlot and give a negative index, so they get no list.
    const int list = slot - kEdgeSlot;
    return list >= 0 && list < 4 ? TrackEdgeLists[list] : nullptr;
}

Track* EdgeAt(GeneralSlot* list, int i) {
    return static_cast<Track*>(list->data[i]);
}

std::string Text(UINT number) {
    const char* s = LoadStringBuf(number, 2);
    return s ? s : "";
}

std::string Formatted(UINT number, const char* a, const char* b) {
    char buffer[StringBufferSize];
    std::snprintf(buffer, sizeof buffer, Text(number).c_str(), a, b);
    return buffer;
}

} // namespace

const char* LineJoin::OuterLineName(uint8_t slot) {
    // One buffer for each edge lets a single notice name two outer lines. A later call for the
    // same edge overwrites its text.
    static char names[4][64];
    const int i = slot >= kEdgeSlot && slot <= kLastEdgeSlot ? slot - kEdgeSlot : 0;
    const char* s = LoadStringBuf(kOuterNames + static_cast<UINT>(i), 2);
    std::snprintf(names[i], sizeof names[i], "%s", s ? s : "");
    return names[i];
}

Track* LineJoin::StopTrack(const StopDataClass* stop) {
    return stop ? stop->GetStation() : nullptr;
}

// Looks in one direction only, from the first track through either end, so JoinOne asks again with
// the tracks exchanged.
bool LineJoin::Joined(Track* from, Track* to) {
    if (!from || !to)
        return false;
    return from->FindPath(to, 0, nullptr, nullptr, 1) < kNoWay ||
           from->FindPath(to, 1, nullptr, nullptr, 1) < kNoWay;
}

bool LineJoin::JoinOne(StopDataClass* a, void* station, uint8_t slot, Track** pendingTrack,
                       std::string* notice) {
    const bool pendingOuter = slot >= kEdgeSlot;
    Track* ta = StopTrack(a);
    StopDataClass probe(station, slot);
    // An outer line has no platform to ask, so its track counts as unknown here even when one will
    // be found below.
    Track* tp = pendingOuter ? nullptr : probe.GetStation();
    if (ta && tp) {
        if (Joined(ta, tp) || Joined(tp, ta))
            return true;
        *notice = Text(kNotJoined);
        return false;
    }
    // Past this test exactly one track may be known, and the side without one is an outer line.
    if ((ta && !pendingOuter) || (tp && !a->IsEdge())) {
        // A platform without a track joins nothing.
        *notice = Text(kNotJoined);
        return false;
    }
    if (ta || tp) {
        // The outer line without a track takes the first of its edge tracks that joins the other.
        Track* known = ta ? ta : tp;
        const uint8_t outerSlot = ta ? slot : a->slot;
        GeneralSlot* edges = EdgeList(outerSlot);
        for (int i = 0; edges && i < edges->count; ++i) {
            Track* edge = EdgeAt(edges, i);
            if (Joined(known, edge) || Joined(edge, known)) {
                // The track goes to the side that lacked it. A stop already on the line keeps it
                // even if the other neighbour then refuses the new stop.
                if (ta)
                    *pendingTrack = edge;
                else
                    a->object = edge;
                return true;
            }
        }
        *notice = Formatted(kOuterNotJoined, OuterLineName(outerSlot), nullptr) + "\n" + Text(kOuterReason);
        return false;
    }
    if (!a->IsEdge() || !pendingOuter) {
        // A platform without a track joins nothing.
        *notice = Text(kNotJoined);
        return false;
    }
    GeneralSlot* mine = EdgeList(a->slot);
    GeneralSlot* theirs = EdgeList(slot);
    // Tries the pairs in list order and takes the first that joins, fixing the track of both outer
    // lines at once.
    for (int i = 0; mine && theirs && i < mine->count; ++i)
        for (int j = 0; j < theirs->count; ++j) {
            Track* ea = EdgeAt(mine, i);
            Track* ep = EdgeAt(theirs, j);
            if (Joined(ea, ep) || Joined(ep, ea)) {
                a->object = ea;
                *pendingTrack = ep;
                return true;
            }
        }
    *notice = Formatted(kTwoOuterNotJoined, OuterLineName(a->slot), OuterLineName(slot)) + "\n" +
              Text(kOuterReason);
    return false;
}

bool LineJoin::Check(TransPath* line, void* station, uint8_t slot, int insert, int row, Track** edgeTrack,
                     std::string* notice) {
    *edgeTrack = nullptr;
    notice->clear();
    const int n = line ? line->StopCount() : 0;
    if (n == 0)
        return true;
    // Inserting at row 2 tests stop 2, which will follow the new stop, and then stop 1, which will
    // precede it; row 0 has only a follower.
    if (insert && row >= 0 && row < n) {
        if (!JoinOne(line->Stop(row), station, slot, edgeTrack, notice))
            return false;
        // The second join's edge track is the one kept.
        if (row > 0) {
            Track* second = nullptr;
            if (!JoinOne(line->Stop(row - 1), station, slot, &second, notice))
                return false;
            if (second)
                *edgeTrack = second;
        }
        return true;
    }
    return JoinOne(line->Stop(n - 1), station, slot, edgeTrack, notice);
}
