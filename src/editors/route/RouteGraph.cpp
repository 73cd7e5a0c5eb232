/*
 * Keeps the node graph of the route editor in a fixed pool, lets callers edit it by grid cell,
 * draws it, and turns it into route list text and back. Nodes refer to each other by raw pointer,
 * through their links and through the partner that ties a CHECKOUT to its CHECKIN, so removals and
 * type changes have to clear those pointers in other nodes. Output splits the graph into connected
 * lists, orders and checks each one, and swaps pointers for positions in the list; Load does the
 * reverse. Both drawing methods share one animation phase, whose dots run along each link towards
 * its target.
 */
#include "editors/route/RouteGraph.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Draw.h"
#include "transport/transit/AirRoute.h"
#include "transport/transit/RouteListFile.h"
#include "ui/controls/TextLabel.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Indexed by the editor's type, not the game's. Output writes these words into files and
// EditorType looks types up by them, so the order must stay in step with the kRoute constants and
// with the colours below.
const char* const RouteTypeNames[kRouteTypeCount] = {
    "TRACK",    "LANE",      "READYIN", "RUNWAYIN", "RUNWAYOUT", "BERTH", "CHECKIN",
    "CHECKOUT", "PASSENGER", "FREIGHT", "MAINTAIN", "LOOP",      "NULL"};
// Palette indices in the same order as the names. DrawNodes falls back to the kRouteNull entry for
// a type out of range.
const uint8_t RouteTypeColors[kRouteTypeCount] = {194, 137, 234, 234, 234, 236, 19,
                                                  24,  236, 236, 236, 73,  255};

namespace {

// A phase lasts longer than this, since StepPhase waits until more than 50 ms have passed.
constexpr uint32_t kPhaseMs = 50;
// Both the number of animation steps and the distance in pixels between two dots of a link;
// because they are equal, the pattern joins up when the phase wraps from 4 to 0.
constexpr int32_t kPhases = 5;
constexpr uint8_t kLinkColor = 194;
// Used when either end of a link has z above 0.
constexpr uint8_t kRaisedLinkColor = 225;

// The text goes through "%s" so that a percent sign in it, as from a file path, is not taken for a
// format. Without a label the text is dropped.
void TraceToLabel(const char* text) {
    if (TraceLabel != nullptr)
        TraceLabel->Printf("%s", text);
}

// The editor's type of a type of the game's numbering.
int32_t EditorType(int32_t gameType) {
    // The two numberings are matched by keyword. Game type 9 is READYIN, found at 2 in
    // RouteTypeNames; game type 4 is TRACK, found at 0. A number outside the table leaves keyword
    // null and ends as a track.
    const char* const* keyword = nullptr;
    static const char* const kGameNames[] = {"NULL",  "LANE",      "RUNWAYIN", "RUNWAYOUT", "TRACK",
                                             "BERTH", "PASSENGER", "FREIGHT",  "MAINTAIN",  "READYIN",
                                             "LOOP",  "CHECKIN",   "CHECKOUT"};
    if (gameType >= 0 && gameType < static_cast<int32_t>(sizeof kGameNames / sizeof *kGameNames))
        keyword = &kGameNames[gameType];
    for (int32_t t = 0; keyword != nullptr && t < kRouteTypeCount; ++t)
        if (std::string(RouteTypeNames[t]) == *keyword)
            return t;
    return kRouteTrack;
}

// The rank of a link's target in the file's link order; the types outside it come last.
int LinkRank(int32_t type) {
    static constexpr int32_t kOrder[] = {kRouteReadyIn,  kRouteLoop, kRouteCheckIn, kRouteBerth,
                                         kRouteCheckOut, kRouteLane, kRouteTrack};
    for (int i = 0; i < static_cast<int>(sizeof kOrder / sizeof *kOrder); ++i)
        if (kOrder[i] == type)
            return i;
    // One past the last index of kOrder, so unlisted types sort behind TRACK, which has 6.
    return 7;
}

bool Contains(const std::vector<RouteGraphNode*>& list, const RouteGraphNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Counts from 1, as route list records do; 0 stands for a node that is not in the list, which Load
// reads as no link.
int PositionOf(const std::vector<RouteGraphNode*>& list, const RouteGraphNode* node) {
    auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}

// Takes the first node of the type to position at; false when the list has none.
bool MoveFirstOfType(std::vector<RouteGraphNode*>& list, int32_t type, size_t at) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const RouteGraphNode* n) { return n->type == type; });
    if (it == list.end())
        return false;
    // The pointer is saved first because erase invalidates the iterator. The position is clamped
    // after the erase: in a list of two, a node meant for position 2 goes to 1, the end of what is
    // left.
    RouteGraphNode* n = *it;
    list.erase(it);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), n);
    return true;
}

// A cell and its point inside it from a world coordinate, the point kept 0..19.
void SplitWorld(int32_t world, int32_t* cell, int32_t* sub) {
    *cell = world / RouteGraph::kCellSize;
    *sub = world - RouteGraph::kCellSize * *cell;
    // Division truncates towards zero, so negative coordinates need a step back. World -7 gives
    // cell 0 and point -7, corrected to cell -1 and point 13; -1 * 20 + 13 is -7 again.
    if (*sub < 0) {
        *sub += RouteGraph::kCellSize;
        *cell -= 1;
    }
}

// The remainder as 0..m-1 for a negative a too: Mod(-1, 5) is 4, where -1 % 5 would be -1.
// DrawMarchingLine needs this while i is smaller than the phase.
int Mod(int a, int m) {
    return ((a % m) + m) % m;
}

} // namespace

void (*RouteGraph::TraceSink)(const char* text) = TraceToLabel;

// Messages are cut to 511 characters by the buffer. A null TraceSink silences tracing.
void RouteGraph::Trace(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (TraceSink != nullptr)
        TraceSink(text);
}

// The phase clock starts at the present time, so the first draw does not step the phase at once.
RouteGraph::RouteGraph(RouteEditor* editor)
    : pool(kCapacity, sizeof(RouteGraphNode), alignof(RouteGraphNode)), owner(editor),
      phaseTime(timeGetTime()) {}

// Returns a snapshot in the reverse of the pool's walking order. First and Next keep the walk's
// position in the pool, so a loop over the pool itself would be disturbed by Find or FindCheckout
// inside it; a loop over the snapshot is not, and it can also remove nodes as it goes.
std::vector<RouteGraphNode*> RouteGraph::Nodes() const {
    std::vector<RouteGraphNode*> nodes;
    Pool& p = const_cast<Pool&>(pool);
    for (void* e = p.First(); e != nullptr; e = p.Next())
        nodes.push_back(static_cast<RouteGraphNode*>(e));
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

// Nothing keeps two nodes from sharing a cell; the first one in pool order is then returned.
RouteGraphNode* RouteGraph::Find(int32_t x, int32_t y) const {
    Pool& p = const_cast<Pool&>(pool);
    for (void* e = p.First(); e != nullptr; e = p.Next()) {
        auto* n = static_cast<RouteGraphNode*>(e);
        if (n->x == x && n->y == y)
            return n;
    }
    return nullptr;
}

// Returns null when the pool has no slot to give. The cell is not checked for another node, which
// Load relies on when it creates its nodes at (0, 0).
RouteGraphNode* RouteGraph::AddNode(int32_t x, int32_t y) {
    void* e = pool.New();
    if (e == nullptr)
        return nullptr;
    auto* n = new (e) RouteGraphNode;
    n->x = x, n->y = y;
    return n;
}

void RouteGraph::RemoveNode(RouteGraphNode* node) {
    if (!Holds(node))
        return;
    // Links and partners that point at the node are cleared before its slot goes back to the pool;
    // otherwise they would point at freed memory, or at whichever node takes the slot next.
    for (RouteGraphNode* n : Nodes()) {
        for (RouteGraphNode*& link : n->links)
            if (link == node)
                link = nullptr;
        if (n->partner == node)
            n->partner = nullptr;
    }
    pool.Delete(node);
}

void RouteGraph::Reset() {
    pool.Reset();
}

// Links hold pointers and not cells, so they follow the node. The point inside the cell stays as
// it is, and an unknown cell is ignored.
void RouteGraph::MoveNode(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    if (RouteGraphNode* n = Find(x, y)) {
        n->x += dx;
        n->y += dy;
    }
}

void RouteGraph::SetOffset(int32_t x, int32_t y, int32_t subX, int32_t subY) {
    RouteGraphNode* n = Find(x, y);
    if (n == nullptr)
        return;
    n->subX = subX;
    n->subY = subY;
    Trace(" \n(%d,%d,%d)\n", n->x, n->y, n->z);
    Trace(" type:%d dir:%d\n", n->type, n->dir);
}

// Works as a switch: linking a to b a second time takes the link away. The link runs one way, so a
// two-way connection takes a second call with the ends swapped.
void RouteGraph::Link(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    RouteGraphNode* a = Find(ax, ay);
    RouteGraphNode* b = Find(bx, by);
    if (a == nullptr || b == nullptr || a == b)
        return;
    RouteGraphNode* checkin = a->type == kRouteCheckIn ? a : b->type == kRouteCheckIn ? b : nullptr;
    RouteGraphNode* checkout = a->type == kRouteCheckOut ? a : b->type == kRouteCheckOut ? b : nullptr;
    // A CHECKIN and a CHECKOUT are paired instead of linked, whichever was named first. The
    // pairing is stored only on the CHECKOUT.
    if (checkin != nullptr && checkout != nullptr) {
        if (checkout->partner == checkin) {
            checkout->partner = nullptr;
            return;
        }
        // Keeps a CHECKIN to one CHECKOUT: the earlier one is released before the new one is
        // paired.
        if (RouteGraphNode* old = FindCheckout(checkin))
            old->partner = nullptr;
        checkout->partner = checkin;
        return;
    }
    // Both ends forget their bend direction, which DrawBent works out again from the changed
    // links.
    a->dir = b->dir = 0;
    for (RouteGraphNode*& link : a->links)
        if (link == b) {
            link = nullptr;
            return;
        }
    // The first free slot is used, which may be a gap left by a removed link. With no slot free
    // the graph stays unchanged.
    for (RouteGraphNode*& link : a->links)
        if (link == nullptr) {
            link = b;
            return;
        }
}

// A type out of range is ignored, and so is the type the node already has, which keeps its berths
// and partner.
void RouteGraph::SetType(RouteGraphNode* node, int32_t type) {
    if (node == nullptr || type < 0 || type >= kRouteTypeCount || node->type == type)
        return;
    const int32_t old = node->type;
    node->type = type;
    TypeChanged(node, old);
}

// For use after node->type has been set, with the type it had before. Links survive the change;
// what belonged to the old type does not.
void RouteGraph::TypeChanged(RouteGraphNode* node, int32_t oldType) {
    if (node == nullptr || node->type == oldType)
        return;
    // Checkouts paired with the former CHECKIN let go of it, because the pointer is on their side
    // and clearing this node's own partner would not reach it.
    if (oldType == kRouteCheckIn) {
        for (RouteGraphNode* n : Nodes())
            if (n->partner == node)
                n->partner = nullptr;
    }
    node->berths = 0;
    node->partner = nullptr;
}

// Compares addresses without reading the node, so it can be asked about a pointer whose node has
// already been removed. Output depends on that while repairing.
bool RouteGraph::Holds(const RouteGraphNode* node) const {
    const std::vector<RouteGraphNode*> nodes = Nodes();
    return node != nullptr && std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// World coordinates, 20 to a cell: cell 3 with point 7 gives 67. When no node is there both
// results are 0, which is also a valid position, so the return value has to be checked.
int RouteGraph::GetNodePoint(int32_t x, int32_t y, int32_t* wx, int32_t* wy) const {
    const RouteGraphNode* n = Find(x, y);
    *wx = n ? n->x * kCellSize + n->subX : 0;
    *wy = n ? n->y * kCellSize + n->subY : 0;
    return n ? 1 : 0;
}

// The distance from cell to cell in world units, leaving out the points inside the cells: a
// partner two cells to the right gives dx 40. A CHECKOUT knows its partner; for a CHECKIN the pool
// has to be searched.
int RouteGraph::GetPartnerOffset(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const {
    *dx = *dy = 0;
    const RouteGraphNode* n = Find(x, y);
    if (n == nullptr)
        return 0;
    const RouteGraphNode* p = n->type == kRouteCheckOut  ? n->partner
                              : n->type == kRouteCheckIn ? FindCheckout(n)
                                                         : nullptr;
    if (p == nullptr)
        return 0;
    *dx = (p->x - n->x) * kCellSize;
    *dy = (p->y - n->y) * kCellSize;
    return 1;
}

RouteGraphNode* RouteGraph::FindCheckout(const RouteGraphNode* checkin) const {
    if (checkin == nullptr || checkin->type != kRouteCheckIn)
        return nullptr;
    Pool& p = const_cast<Pool&>(pool);
    for (void* e = p.First(); e != nullptr; e = p.Next()) {
        auto* n = static_cast<RouteGraphNode*>(e);
        if (n->type == kRouteCheckOut && n->partner == checkin)
            return n;
    }
    return nullptr;
}

// Shifts the graph so that its smallest x and smallest y become 0: cells 5 and 9 become 0 and 4.
// The two minima may come from different nodes.
void RouteGraph::Normalize() {
    std::vector<RouteGraphNode*> nodes = Nodes();
    if (nodes.empty())
        return;
    int32_t minX = nodes[0]->x, minY = nodes[0]->y;
    for (const RouteGraphNode* n : nodes) {
        minX = std::min(minX, n->x);
        minY = std::min(minY, n->y);
    }
    for (RouteGraphNode* n : nodes) {
        n->x -= minX;
        n->y -= minY;
    }
}

// Follows links depth first. The node is added before its links are visited, which is what ends
// the recursion on a loop.
void RouteGraph::CollectReachable(std::vector<RouteGraphNode*>& list, RouteGraphNode* node) {
    if (node == nullptr || Contains(list, node))
        return;
    list.push_back(node);
    for (RouteGraphNode* link : node->links)
        CollectReachable(list, link);
}

// Counts the nodes of one type that can be reached without passing through stop. A node may wait
// in next more than once, and the check against seen keeps it from being counted twice.
int RouteGraph::CountReachable(RouteGraphNode* from, const RouteGraphNode* stop, int32_t type) {
    if (from == nullptr || from == stop)
        return 0;
    std::vector<RouteGraphNode*> seen;
    std::vector<RouteGraphNode*> next{from};
    int count = 0;
    while (!next.empty()) {
        RouteGraphNode* n = next.back();
        next.pop_back();
        if (n == nullptr || n == stop || Contains(seen, n))
            continue;
        seen.push_back(n);
        count += n->type == type;
        for (RouteGraphNode* link : n->links)
            next.push_back(link);
    }
    return count;
}

// With kCheckOnly nothing is written and the result tells whether the lists passed the checks;
// otherwise it is 1 once the file is committed, even if a list was incomplete. Berth counts are
// stored in the nodes in both modes, and repairs change the graph itself and stay even if the
// write then fails.
int RouteGraph::Output(const char* path, int32_t originX, int32_t originY, int flags) {
    const bool checkOnly = (flags & kCheckOnly) != 0;
    const bool repair = (flags & kRepair) != 0;
    std::unique_ptr<host::ReplacingFile> file;
    // Cleared first so that an error left from an earlier call is not taken for this one's.
    SaveError = 0;
    if (!checkOnly) {
        // Opened before the lists are built, so a path that cannot be opened returns before a
        // repair can touch the graph.
        file = std::make_unique<host::ReplacingFile>(path, "w");
        if (file->file() == nullptr) {
            SaveError = file->error();
            Trace(" Can't open %s.\n", path);
            return 0;
        }
    }
    Trace(" \nRun Output Function\n");
    std::string text;
    if (!checkOnly)
        text += "ZORVA DESCRIPTION 101 TYPE: ROUTELIST\n";
    std::vector<RouteGraphNode*> pending = Nodes();
    int ok = 1;
    auto takeFromPending = [&](const std::vector<RouteGraphNode*>& list) {
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const RouteGraphNode* n) { return Contains(list, n); }),
                      pending.end());
    };
    while (!pending.empty()) {
        Trace(" Search a route list");
        std::vector<RouteGraphNode*> list;
        CollectReachable(list, pending.front());
        takeFromPending(list);
        // Links lead one way, so nodes that only point into the list are not found by following
        // it. Passes repeat until one adds nothing, because a node just added may itself be the
        // target of another.
        for (bool added = true; added;) {
            added = false;
            for (RouteGraphNode* n : std::vector<RouteGraphNode*>(pending)) {
                // Pending is trimmed only after the pass, so n may have come in through a node
                // handled earlier in it.
                if (Contains(list, n))
                    continue;
                bool into = false;
                for (const RouteGraphNode* link : n->links)
                    into = into || (link != nullptr && Contains(list, link));
                if (into) {
                    CollectReachable(list, n);
                    added = true;
                }
            }
            takeFromPending(list);
        }
        Trace("(%d nodes)\n", static_cast<int>(list.size()));

        // One point for each of the four required nodes: READYIN, RUNWAYIN, RUNWAYOUT and an entry
        // LANE linked to the RUNWAYIN.
        int score = 0;
        if (MoveFirstOfType(list, kRouteReadyIn, 0))
            ++score;
        else
            Trace("  Lack READYIN node.\n");
        if (MoveFirstOfType(list, kRouteRunwayIn, 1))
            ++score;
        else
            Trace("  Lack RUNWAYININ node.\n");
        if (MoveFirstOfType(list, kRouteRunwayOut, 2))
            ++score;
        else
            Trace("  Lack READYOUT node.\n");
        RouteGraphNode* runwayIn = list.size() > 1 && list[1]->type == kRouteRunwayIn ? list[1] : nullptr;
        auto entry = std::find_if(list.begin(), list.end(), [&](const RouteGraphNode* n) {
            return runwayIn != nullptr && n->type == kRouteLane &&
                   std::find(std::begin(n->links), std::end(n->links), runwayIn) != std::end(n->links);
        });
        // Putting the lane in front moves the others up by one, so a complete list begins LANE,
        // READYIN, RUNWAYIN, RUNWAYOUT. Record numbers are taken from the final order, so
        // reordering has to be finished before they are written.
        if (entry != list.end()) {
            RouteGraphNode* lane = *entry;
            list.erase(entry);
            list.insert(list.begin(), lane);
            ++score;
        } else {
            Trace("  Lack Entry LANE node.\n");
        }

        std::vector<RouteGraphNode*> paired, unpaired;
        for (RouteGraphNode* n : list) {
            if (n->type != kRouteCheckOut)
                continue;
            RouteGraphNode* in = n->partner;
            if (in != nullptr && in->type == kRouteCheckIn && Contains(list, in)) {
                // Berths are counted from the CHECKIN along its links, stopping at its own
                // CHECKOUT so that what lies beyond is left out.
                in->berths = CountReachable(in, n, kRouteBerth);
                Trace("  find %d BERTH.\n", in->berths);
                paired.push_back(n);
                paired.push_back(in);
            } else {
                Trace("  No match CHECKIN node.\n");
                unpaired.push_back(n);
            }
        }
        // Needs its own pass, since a CHECKIN is known to be unpaired only after the list's
        // checkouts have been gone through.
        for (RouteGraphNode* n : list)
            if (n->type == kRouteCheckIn && !Contains(paired, n))
                unpaired.push_back(n);
        // Once 0, ok stays 0 for the lists that follow, so one bad list fails the whole check.
        if (score < 4 || !unpaired.empty())
            ok = 0;

        // A check ends here for each list, before repair, so kCheckOnly wins when both flags are
        // set.
        if (checkOnly)
            continue;
        // ok may be 0 because of an earlier list; a list with four points and nothing unpaired
        // still passes through here unchanged.
        if (repair && ok == 0) {
            if (score < 4) {
                for (RouteGraphNode* n : list) {
                    // The other half of a pair is noted before RemoveNode clears the pointers that
                    // lead to it. It may belong to another list and would be left without its
                    // partner.
                    if (n->type == kRouteCheckIn)
                        unpaired.push_back(FindCheckout(n));
                    else if (n->type == kRouteCheckOut)
                        unpaired.push_back(n->partner);
                    RemoveNode(n);
                }
                Trace(" Remove %d node\n", static_cast<int>(list.size()));
                // The nodes are gone, so their pointers must not reach the writing code; the empty
                // list is then skipped.
                list.clear();
            }
            std::vector<RouteGraphNode*> converted;
            for (RouteGraphNode* n : unpaired) {
                // The entries can be null, already removed or repeated. Holds sorts out the first
                // two without reading the node.
                if (!Holds(n) || Contains(converted, n))
                    continue;
                SetType(n, kRouteTrack);
                converted.push_back(n);
            }
            if (!converted.empty())
                Trace(" Convert %d node\n", static_cast<int>(converted.size()));
        }
        if (list.empty())
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "%03d %05d %05d\n", static_cast<int>(list.size()), 0, 0);
        text += line;
        for (size_t i = 0; i < list.size(); ++i) {
            const RouteGraphNode* n = list[i];
            std::vector<const RouteGraphNode*> links;
            // Empty slots are closed up, so the written links have no gaps.
            for (const RouteGraphNode* link : n->links)
                if (link != nullptr)
                    links.push_back(link);
            // The order decides which links are written, as a record has room for three. Links to
            // a TRACK and a BERTH are written with the BERTH first, ranks 6 and 3; equal ranks
            // keep their slot order.
            std::stable_sort(links.begin(), links.end(),
                             [](const RouteGraphNode* a, const RouteGraphNode* b) {
                                 return LinkRank(a->type) < LinkRank(b->type);
                             });
            int fields[3] = {0, 0, 0};
            for (size_t k = 0; k < links.size() && k < 3; ++k)
                fields[k] = PositionOf(list, links[k]);
            // The last number depends on the type: the berth count for a CHECKIN, the partner's
            // position for a CHECKOUT, otherwise 0.
            int extra = 0;
            if (n->type == kRouteCheckIn)
                extra = n->berths;
            else if (n->type == kRouteCheckOut && n->partner != nullptr && n->partner->type == kRouteCheckIn)
                extra = PositionOf(list, n->partner);
            const int type = n->type >= 0 && n->type < kRouteTypeCount ? n->type : kRouteTrack;
            // The origin is added in cells before scaling: cell 3, origin 2 and point 7 give (3 +
            // 2) * 20 + 7, written as 00107.
            std::snprintf(line, sizeof line, "%03d %05d %05d %05d %03d %03d %03d %03d %s\n",
                          static_cast<int>(i) + 1, (n->x + originX) * kCellSize + n->subX,
                          (n->y + originY) * kCellSize + n->subY, n->z, fields[0], fields[1], fields[2],
                          extra, RouteTypeNames[type]);
            text += line;
        }
    }
    if (!checkOnly) {
        // A count of zero in place of another list's count closes the file.
        text += "000";
        // Cleared so that a short write which sets no errno is reported as EIO and not as some
        // older error.
        errno = 0;
        const bool written = std::fwrite(text.data(), 1, text.size(), file->file()) == text.size();
        if (!written)
            SaveError = errno ? errno : EIO;
        else if (!file->Commit())
            SaveError = file->error();
        if (SaveError) {
            Trace(" Can't write %s.\n", path);
            return 0;
        }
    }
    Trace("Output Complete\n \n");
    return checkOnly ? ok : 1;
}

// The graph is reset before the file is opened, so a failed load does not bring the former graph
// back.
int RouteGraph::Load(const char* path) {
    Reset();
    std::FILE* f = host::OpenFile(path, "rb");
    if (f == nullptr)
        return 0;
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    std::vector<RouteListSection> lists;
    RouteListFault fault;
    if (!ReadRouteListText(text, INT32_MAX, kCapacity, &lists, &fault)) {
        Trace(" %s refused: %s (list %d, node %d)\n", path, fault.why, fault.list, fault.node);
        DebugLog("RouteGraph: %s refused: %s (list %d, node %d)\n", path, fault.why, fault.list, fault.node);
        return 0;
    }
    for (const RouteListSection& section : lists) {
        std::vector<RouteGraphNode*> made;
        // The section's nodes are all created first, because a record may link to one that comes
        // later. Link numbers count from 1 within their own section, hence made is built anew for
        // each.
        for (size_t i = 0; i < section.nodes.size(); ++i)
            made.push_back(AddNode(0, 0));
        for (size_t i = 0; i < section.nodes.size(); ++i) {
            const RouteListRecord& r = section.nodes[i];
            RouteGraphNode* n = made[i];
            SplitWorld(static_cast<int32_t>(ApplyRouteListOffset(r.x, section.offsetX)), &n->x, &n->subX);
            SplitWorld(static_cast<int32_t>(ApplyRouteListOffset(r.y, section.offsetY)), &n->y, &n->subY);
            n->z = static_cast<int32_t>(r.z);
            for (int k = 0; k < RouteGraphNode::kLinks; ++k)
                n->links[k] = r.links[k] > 0 ? made[static_cast<size_t>(r.links[k] - 1)] : nullptr;
            // A keyword the editor does not know is a plain track.
            n->type = r.knownType ? EditorType(r.type) : EditorType(kNodeTrack);
            // Reads n->type, so the type has to be set first. The number is a partner only on a
            // CHECKOUT; on a CHECKIN it is the berth count, which is not loaded because Output
            // counts it again.
            n->partner =
                n->type == kRouteCheckOut && r.extra > 0 ? made[static_cast<size_t>(r.extra - 1)] : nullptr;
        }
    }
    return 1;
}

// Moves on by one phase at most, however long the pause was. The unsigned difference stays right
// when timeGetTime wraps to 0. Since the time is checked here, drawing more often does not speed
// the dots up.
void RouteGraph::StepPhase() {
    const uint32_t now = timeGetTime();
    if (now - phaseTime > kPhaseMs) {
        phase = (phase + 1) % kPhases;
        phaseTime = now;
    }
}

// c is the size of a cell in pixels. With c 10, offset 2, cell 3 and point 10 the result is 10 *
// 10 / 20 + (2 + 3) * 10 = 55.
void RouteGraph::NodePixel(const RouteGraphNode* n, int32_t offsetX, int32_t offsetY, int32_t c, int32_t* px,
                           int32_t* py) const {
    *px = n->subX * c / kCellSize + (offsetX + n->x) * c;
    *py = n->subY * c / kCellSize + (offsetY + n->y) * c;
}

void RouteGraph::DrawNodes(SurfaceBits* bits, int32_t offsetX, int32_t offsetY, int32_t c) const {
    // Markers are larger only at full zoom, where a cell is 20 pixels wide.
    const int32_t s = c == kCellSize ? 2 : 1;
    for (const RouteGraphNode* n : Nodes()) {
        int32_t px, py;
        NodePixel(n, offsetX, offsetY, c, &px, &py);
        const int type = n->type >= 0 && n->type < kRouteTypeCount ? n->type : kRouteNull;
        FillPixels(bits, px - s, py - s, px + 1 + s, py + 1 + s, RouteTypeColors[type]);
    }
}

void RouteGraph::Draw(LPDIRECTDRAWSURFACE surface, int32_t offsetX, int32_t offsetY, int32_t c) {
    StepPhase();
    SurfaceBits bits;
    if (LockSurfaceBits(surface, &bits) == nullptr)
        return;
    DrawNodes(&bits, offsetX, offsetY, c);
    for (const RouteGraphNode* n : Nodes()) {
        int32_t px, py;
        NodePixel(n, offsetX, offsetY, c, &px, &py);
        for (const RouteGraphNode* t : n->links) {
            if (t == nullptr)
                continue;
            int32_t qx, qy;
            NodePixel(t, offsetX, offsetY, c, &qx, &qy);
            const int colour = n->z > 0 || t->z > 0 ? kRaisedLinkColor : kLinkColor;
            // The two directions of a two-way link run side by side.
            const int32_t dy = px < qx ? 1 : -1;
            // Each direction is moved to its own side. From (10,10) to (50,10) the line runs at y
            // 11, and the way back at y 9. Vertical links are parted by dx instead: downwards at x
            // - 1, upwards at x + 1.
            const int32_t y1 = py + dy, y2 = qy + dy;
            const int32_t dx = y2 < y1 ? 1 : -1;
            DrawMarchingLine(&bits, px + dx, y1, qx + dx, y2, phase, colour);
        }
    }
}

// Draws slanted links as two straight legs joined by a diagonal. A node's dir records how its line
// leaves it, 1 along the row and -1 along the column, and shapes the links that lead to it. A
// target later in the order still has its dir from the previous drawing, so shapes can take
// several frames to settle.
void RouteGraph::DrawBent(LPDIRECTDRAWSURFACE surface, int32_t offsetX, int32_t offsetY, int32_t c) {
    StepPhase();
    SurfaceBits bits;
    if (LockSurfaceBits(surface, &bits) == nullptr)
        return;
    DrawNodes(&bits, offsetX, offsetY, c);
    for (RouteGraphNode* n : Nodes()) {
        n->dir = 0;
        int32_t px, py;
        NodePixel(n, offsetX, offsetY, c, &px, &py);
        for (const RouteGraphNode* t : n->links) {
            if (t == nullptr)
                continue;
            int32_t qx, qy;
            NodePixel(t, offsetX, offsetY, c, &qx, &qy);
            const int colour = n->z > 0 || t->z > 0 ? kRaisedLinkColor : kLinkColor;
            if (px == qx || py == qy) {
                n->dir = px == qx ? -1 : 1;
                DrawMarchingLine(&bits, px, py, qx, qy, phase, colour);
                continue;
            }
            // The target has no direction to fit yet, so the link is drawn straight and n->dir is
            // left alone.
            if (t->dir == 0) {
                DrawMarchingLine(&bits, px, py, qx, qy, phase, colour);
                continue;
            }
            const int32_t ax = std::abs(qx - px), ay = std::abs(qy - py);
            const int32_t sx = qx > px ? 1 : -1, sy = qy > py ? 1 : -1;
            // Half the shorter side, so the diagonal leaves part of both legs. From (0,0) to
            // (100,40) leg is 20: the first form goes by (80,0) and (100,20), the second by (0,20)
            // and (20,40).
            const int32_t leg = std::min(ax, ay) / 2;
            if (t->dir == -1) {
                // Along the row first, then down the target's column.
                n->dir = 1;
                DrawMarchingLine(&bits, px, py, qx - sx * leg, py, phase, colour);
                DrawMarchingLine(&bits, qx - sx * leg, py, qx, py + sy * leg, phase, colour);
                DrawMarchingLine(&bits, qx, py + sy * leg, qx, qy, phase, colour);
            } else {
                n->dir = -1;
                DrawMarchingLine(&bits, px, py, px, qy - sy * leg, phase, colour);
                DrawMarchingLine(&bits, px, qy - sy * leg, px + sx * leg, qy, phase, colour);
                DrawMarchingLine(&bits, px + sx * leg, qy, qx, qy, phase, colour);
            }
        }
    }
}

// Steps along the longer axis and moves the shorter one when the error reaches half: 4 across and
// 1 down drops after the second step. The end point is not drawn, so joined segments do not share
// a pixel and a line of no length draws nothing.
void RouteGraph::DrawMarchingLine(SurfaceBits* bits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t phase, int32_t colour) {
    const int32_t ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
    const int32_t sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const int32_t steps = std::max(ax, ay);
    int32_t x = x1, y = y1, e = 0;
    for (int32_t i = 0; i < steps; ++i) {
        // Phase 0 lights steps 0, 5, 10 and phase 1 lights 1, 6, 11, so the dots move towards (x2,
        // y2) and show which way the link runs.
        if (Mod(i - phase, kPhases) == 0)
            PutPixel(bits, x, y, colour);
        if (ax >= ay) {
            x += sx;
            e += ay;
            if (2 * e >= ax) {
                y += sy;
                e -= ax;
            }
        } else {
            y += sy;
            e += ax;
            if (2 * e >= ay) {
                x += sx;
                e -= ay;
            }
        }
    }
}
