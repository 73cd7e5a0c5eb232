/*
 * Reads the text of a route list file into sections of nodes, checking it strictly as it goes. The
 * text is first split into words that remember their lines; ReadRouteListText then takes a
 * five-word header and, for each list, a line with a count and two offsets followed by one line
 * for each node. A second pass over each list settles links and check-in pairs. Any refusal
 * empties the output and reports the list and node, so a caller never gets part of a file.
 */
#include "transport/transit/RouteListFile.h"

#include "transport/transit/AirRoute.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Coordinates beyond this are not positions on any map; refusing them keeps the integer casts sound.
constexpr float kCoordinateLimit = 1.0e6f;
// Number, x, y, z, three links, the extra value and the type keyword.
constexpr size_t kNodeLineWords = 9;

// The file's words with the line each stands on: the editor writes one record a line, so a record
// whose words do not fill one line of their own is a damaged or shuffled file.
struct Words {
    std::vector<std::string> words;
    std::vector<int> lines;
    // Shared by all the readers, which move it on only after a successful read.
    size_t at = 0;

    explicit Words(const std::string& text) {
        size_t i = 0;
        int line = 0;
        while (i < text.size()) {
            // Newlines are counted within the white space, so blank lines advance the number too.
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                line += text[i++] == '\n';
            size_t j = i;
            while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            if (j > i) {
                words.emplace_back(text, i, j - i);
                lines.push_back(line);
            }
            i = j;
        }
    }
    bool End() const { return at >= words.size(); }
    // Whether the next n words are the whole of one line.
    bool Line(size_t n) const {
        if (n == 0 || at + n > words.size() || (at > 0 && lines[at - 1] == lines[at]))
            return false;
        return lines[at + n - 1] == lines[at] && (at + n == words.size() || lines[at + n] != lines[at]);
    }
    bool Int(int* out) {
        if (End())
            return false;
        const char* s = words[at].c_str();
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(s, &end, 10);
        // The whole word must be a number, so "12a" fails, and errno catches values too large for
        // a long.
        if (end == s || *end || errno || v < -1000000 || v > 1000000)
            return false;
        ++at;
        *out = static_cast<int>(v);
        return true;
    }
    bool Float(float* out) {
        if (End())
            return false;
        const char* s = words[at].c_str();
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        // strtof also accepts "inf" and "nan"; a NaN would slip past the limit comparison, hence
        // the separate test.
        if (end == s || *end || !std::isfinite(v) || std::fabs(v) > kCoordinateLimit)
            return false;
        ++at;
        *out = v;
        return true;
    }
    bool Word(std::string* out) {
        if (End())
            return false;
        *out = words[at++];
        return true;
    }
};

} // namespace

float ApplyRouteListOffset(float value, float offset) {
    // Only a negative offset folds the result to a positive value: 3 with offset -5 gives 2.
    return offset >= 0 ? value + offset : std::fabs(value + offset);
}

bool ReadRouteListText(const std::string& text, int32_t maxLists, uint32_t nodeLimit,
                       std::vector<RouteListSection>* out, RouteListFault* fault) {
    out->clear();
    Words in(text);
    int32_t list = 0, node = 0;
    // List and node are captured by reference, so the fault names the place reached at the time of
    // the call; node 0 means the trouble lies outside the node lines.
    auto refuse = [&](const char* why) {
        *fault = RouteListFault{why, list + 1, node};
        out->clear();
        return false;
    };
    if (in.words.size() < 5)
        return refuse("header cut short");
    if (!in.Line(5))
        return refuse("header is not one line of five words");
    in.at = 5;
    uint32_t total = 0;
    for (list = 0; list < maxLists && !in.End(); ++list) {
        int n = 0;
        node = 0;
        // Must be asked before the count is read, since that moves the position. The result is
        // judged only after the count, so a closing count below 1 may stand on a line of any
        // length.
        const bool ownLine = in.Line(3);
        if (!in.Int(&n))
            return refuse("node count is not a number");
        if (n < 1)
            break;
        if (!ownLine)
            return refuse("list line is not a count and two offsets");
        // Subtracting avoids an overflowing sum, and the total never exceeds the limit: with 90 of
        // 100 nodes used, a list of 11 is refused because 10 remain.
        if (static_cast<uint32_t>(n) > nodeLimit - total)
            return refuse("more nodes than the route node pool holds");
        total += static_cast<uint32_t>(n);
        RouteListSection section;
        if (!in.Float(&section.offsetX) || !in.Float(&section.offsetY))
            return refuse("route offset missing");
        section.nodes.resize(static_cast<size_t>(n));
        // Node lines may come in any order; n lines with distinct numbers from 1 to n fill every
        // record exactly once.
        std::vector<bool> seen(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            node = i + 1;
            int k = 0;
            float x = 0, y = 0, z = 0;
            if (!in.Line(kNodeLineWords))
                return refuse("node line is not nine words");
            if (!in.Int(&k) || !in.Float(&x) || !in.Float(&y) || !in.Float(&z))
                return refuse("node line cut short");
            if (k < 1 || k > n || seen[static_cast<size_t>(k - 1)])
                return refuse("node number out of range or repeated");
            seen[static_cast<size_t>(k - 1)] = true;
            // From here a fault names the node by its own number instead of its position in the
            // list.
            node = k;
            RouteListRecord& r = section.nodes[static_cast<size_t>(k - 1)];
            r.x = x, r.y = y, r.z = z;
            for (int j = 0; j < 3; ++j)
                if (!in.Int(&r.links[j]))
                    return refuse("node links cut short");
            if (!in.Int(&r.extra))
                return refuse("node links cut short");
            std::string keyword;
            if (!in.Word(&keyword))
                return refuse("node type missing");
            r.type = FindRouteNodeType(keyword.c_str());
            // A null type counts as known only when the file really says NULL, which keeps it
            // apart from an unrecognised keyword.
            r.knownType = r.type != kNodeNull || keyword == "NULL";
        }
        // Needs a pass of its own because a check-out may name a node that stands later in the
        // file.
        for (int i = 0; i < n; ++i) {
            node = i + 1;
            RouteListRecord& r = section.nodes[static_cast<size_t>(i)];
            // A link to no node of the list is no link.
            for (int j = 0; j < 3; ++j)
                if (r.links[j] < 0 || r.links[j] > n)
                    r.links[j] = 0;
            // For a check-in the extra value is a count and may exceed n; for other types it is
            // treated as a node number, with 0 for none.
            if (r.type == kNodeCheckIn) {
                if (r.extra < 0)
                    return refuse("check-in with a negative count");
            } else if (r.extra < 0 || r.extra > n) {
                r.extra = 0;
            } else if (r.type == kNodeCheckOut && r.extra != 0 &&
                       section.nodes[static_cast<size_t>(r.extra - 1)].type != kNodeCheckIn) {
                return refuse("check-out paired with a node that is no check-in");
            }
        }
        out->push_back(std::move(section));
    }
    return true;
}
