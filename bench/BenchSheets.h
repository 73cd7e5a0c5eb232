// Picture sheets for the redraw benchmarks, made in memory so that no data folder is needed.
#pragma once

class FileData;

// columns x rows frames of 64 x fh with a ground diamond at the bottom of each, key 0 around it;
// with `posts`, a post rises from each diamond so that taller frames cover more of the screen.
FileData* GroundSheet(int columns, int rows, int fh, int base, bool posts);
