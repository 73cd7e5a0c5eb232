// Looped rail lines for the train benchmarks: a ring of eight tracks with a platform on each long
// side, whose two stations are plain tags that the station track finder answers from a table.
#pragma once

#include <vector>

class Track;
class TrainBaseClass;
class TransPath;

// A ring from (x0, y0), 1000 units long and `height` deep, appended to `tracks`, with a new line
// of `kind` stopping at both platforms. The first call installs the finder.
TransPath* AddLoopLine(TrainBaseClass* kind, float x0, float y0, float height, std::vector<Track*>* tracks);
// Deletes the tracks and forgets the platforms; the finder answers nothing again.
void ReleaseLoopLines(std::vector<Track*>* tracks);
