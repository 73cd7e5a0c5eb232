// Random file names for captures and photos.
#pragma once

constexpr int RandomNameSize = 16;

// Writes into name (RandomNameSize bytes) the format applied to a random number below count, drawing again
// while "folder\name" or "folder\name.*" already names a file, so a capture never replaces an earlier one.
// Answers 1 with a free name, 0 when every number is taken or the name does not fit (name then empty).
// The draws have a generator of their own: the shared sequence is neither used nor reseeded.
int PickRandomName(const char* folder, char* name, const char* format, int count);
