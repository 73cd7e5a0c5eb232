// Whether a stop may go onto a rail line next to the stops it would stand between: its track and
// theirs must be joined by rail. Outer-line stops (at the map's edges) learn their edge track here,
// the first one of their edge that joins.
#pragma once

#include <cstdint>
#include <string>

class StopDataClass;
class TransPath;
class Track;

class LineJoin {
public:
    // The pending stop: a station and its platform (slot 1..n), or an outer line (slot 250..253, no
    // station). With `insert`, the stop goes before stop `row` and must join stop row and, for row > 0,
    // stop row - 1; otherwise it must join the last stop. An empty line takes any stop. On a pass,
    // *edgeTrack is the edge track found for a pending outer line (none when none was needed). On a
    // refusal, *notice holds the text to show. An outer-line stop of the line whose edge track is found
    // keeps it either way.
    static bool Check(TransPath* line, void* station, uint8_t slot, int insert, int row, Track** edgeTrack,
                      std::string* notice);
    // The track a stop of the line stands for: a platform's track, or an outer line's edge track.
    static Track* StopTrack(const StopDataClass* stop);
    // Whether a train can go from one track to the other, leaving through either end.
    static bool Joined(Track* from, Track* to);
    // The name of an outer line by its slot, "北外線" .. "東外線".
    static const char* OuterLineName(uint8_t slot);

private:
    static bool JoinOne(StopDataClass* a, void* station, uint8_t slot, Track** pendingTrack,
                        std::string* notice);
};
