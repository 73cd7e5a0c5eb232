// The node graph of the route editor: points on a grid of 20-unit cells, each with a type, up to
// three directed links and, for a check-out, its check-in; written to and read from route list files
// and drawn in the editor's view.
#pragma once

#include "host/DDraw.h"
#include "platform/memory/Pool.h"

#include <cstdint>
#include <string>
#include <vector>

class RouteEditor;
struct SurfaceBits;

// The editor's node types, in the order of its type list; the names are the file's keywords.
enum RouteGraphType : int32_t {
    kRouteTrack = 0,
    kRouteLane = 1,
    kRouteReadyIn = 2,
    kRouteRunwayIn = 3,
    kRouteRunwayOut = 4,
    kRouteBerth = 5,
    kRouteCheckIn = 6,
    kRouteCheckOut = 7,
    kRoutePassenger = 8,
    kRouteFreight = 9,
    kRouteMaintain = 10,
    kRouteLoop = 11,
    kRouteNull = 12,
};
constexpr int32_t kRouteTypeCount = 13;
extern const char* const RouteTypeNames[kRouteTypeCount];
// Palette index of a node's square, by type.
extern const uint8_t RouteTypeColors[kRouteTypeCount];

struct RouteGraphNode {
    static constexpr int kLinks = 3;

    int32_t x = 0, y = 0; // cell
    int32_t z = 0;
    int32_t subX = 10, subY = 10; // point inside the cell, 0..19
    RouteGraphNode* links[kLinks] = {nullptr, nullptr, nullptr};
    RouteGraphNode* partner = nullptr; // a CHECKOUT's CHECKIN, else none
    // A CHECKIN's berth count as the last output found it: kept apart from the partner so that a
    // node retyped between check-in and check-out never takes a count for a node.
    int32_t berths = 0;
    int32_t type = kRouteTrack;
    int32_t dir = 0; // bent-line hint: -1, 0 or 1
};

class RouteGraph {
public:
    static constexpr uint32_t kCapacity = 1000;
    static constexpr int32_t kCellSize = 20;
    static constexpr int kRepair = 1;
    static constexpr int kCheckOnly = 16;

    explicit RouteGraph(RouteEditor* owner);
    RouteGraph(const RouteGraph&) = delete;
    RouteGraph& operator=(const RouteGraph&) = delete;

    // The most recently created node on the cell, or none.
    RouteGraphNode* Find(int32_t x, int32_t y) const;
    int Exists(int32_t x, int32_t y) const { return Find(x, y) != nullptr; }
    // None when the pool is full.
    RouteGraphNode* AddNode(int32_t x, int32_t y);
    void RemoveNode(RouteGraphNode* node);
    void MoveNode(int32_t x, int32_t y, int32_t dx, int32_t dy);
    void SetOffset(int32_t x, int32_t y, int32_t subX, int32_t subY);
    // Links A to B, or undoes that link; a CHECKIN and a CHECKOUT are paired (or unpaired) instead.
    void Link(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    // A new type for a node: a check-in or check-out that stops being one loses its pairing.
    void SetType(RouteGraphNode* node, int32_t type);
    // The same after the node's type was written in place (the node panel): its pairing follows.
    void TypeChanged(RouteGraphNode* node, int32_t oldType);
    // Whether the node is one of this graph's.
    bool Holds(const RouteGraphNode* node) const;
    int GetNodePoint(int32_t x, int32_t y, int32_t* wx, int32_t* wy) const;
    int GetPartnerOffset(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const;
    RouteGraphNode* FindCheckout(const RouteGraphNode* checkin) const;
    void Normalize();
    // Depth first along the links, in slot order; nodes already in the list are not entered again.
    static void CollectReachable(std::vector<RouteGraphNode*>& list, RouteGraphNode* node);
    static int CountReachable(RouteGraphNode* from, const RouteGraphNode* stop, int32_t type);

    // Writes the graph as a route list with the origin added to every cell; flags kRepair and
    // kCheckOnly. 0 when the file cannot be written; in check-only mode 1 only when every list is
    // complete. A write the disk refused leaves the old file and its errno in SaveError.
    int Output(const char* path, int32_t originX, int32_t originY, int flags);
    int SaveError = 0;
    // Empties the graph and reads a route list; a file the game's reader would refuse is refused
    // whole (logged, the graph left empty). 1 when read.
    int Load(const char* path);
    // Every node gone.
    void Reset();
    // Oldest first.
    std::vector<RouteGraphNode*> Nodes() const;
    uint32_t Count() const { return pool.capacity - pool.freeCount; }

    void Draw(LPDIRECTDRAWSURFACE surface, int32_t offsetX, int32_t offsetY, int32_t c);
    void DrawBent(LPDIRECTDRAWSURFACE surface, int32_t offsetX, int32_t offsetY, int32_t c);
    static void DrawMarchingLine(SurfaceBits* bits, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t phase, int32_t colour);

    // Where the graph's log lines go; the editor's trace label unless a test listens.
    static void (*TraceSink)(const char* text);
    static void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

    Pool pool;
    RouteEditor* owner = nullptr;
    int32_t phase = 0;
    uint32_t phaseTime = 0;

private:
    void StepPhase();
    void NodePixel(const RouteGraphNode* n, int32_t offsetX, int32_t offsetY, int32_t c, int32_t* px,
                   int32_t* py) const;
    void DrawNodes(SurfaceBits* bits, int32_t offsetX, int32_t offsetY, int32_t c) const;
};
