// The text of a route list file ("*.rut") read into its lists, with every check a reader needs: the
// game's airports and the route editor read through this one reader, so a file one of them takes the
// other takes too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One node line as written: world units before the list's offsets.
struct RouteListRecord {
    float x = 0, y = 0, z = 0;
    int32_t links[3] = {0, 0, 0}; // 1-based positions in the same list, 0 for none
    int32_t extra = 0;            // a CHECKIN's berth count, a CHECKOUT's CHECKIN position, else 0
    int32_t type = 0;             // RouteNodeType (AirRoute.h); NULL for a keyword outside the table
    bool knownType = true;        // false for a keyword outside the table
};

struct RouteListSection {
    float offsetX = 0, offsetY = 0;
    std::vector<RouteListRecord> nodes; // by position: nodes[k - 1] is the node numbered k
};

// Why a file was refused: a fixed text and where the reader stood (1-based; node 0 is the list line).
struct RouteListFault {
    const char* why = nullptr;
    int32_t list = 0;
    int32_t node = 0;
};

// Reads at most maxLists lists, the first list count of 0 (or the end of the text) ending the file,
// with at most nodeLimit nodes in all. A link or pairing to no node of its list is read as none. A
// record that is not one line of its own, a number out of range, a check-out paired with a node that
// is no check-in or a negative berth count refuses the whole file: false, *fault says why and *out is
// left empty.
bool ReadRouteListText(const std::string& text, int32_t maxLists, uint32_t nodeLimit,
                       std::vector<RouteListSection>* out, RouteListFault* fault);

// A coordinate with its list's offset as the editor applies it: added, and mirrored when negative.
float ApplyRouteListOffset(float value, float offset);
