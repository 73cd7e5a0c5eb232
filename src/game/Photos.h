// Pictures of the city saved as 8-bit bitmaps: the gallery photo of the current view (a flash, a fade
// to sepia and the logo, named after the game date), a series of 15 views around the current one and
// the whole map in tiles for composing large pictures. All three block: they render, show and save
// frame after frame without returning to the message loop.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <string>
#include <vector>

void SaveGalleryPhoto();
void SaveMultiPhoto();
void SaveFullPhoto();

namespace photo {

constexpr int kFlashFrames = 35;
constexpr int kFadeFrames = 255;
constexpr int kSeriesShots = 15;

// "Gallery\\MM-DD-YYYY.bmp" for the game date, or the first free "(nn)" name when that file exists;
// at 99 the name is used whatever exists.
std::string GalleryName(uint32_t gameDate);
// One flash frame: every channel 15 brighter, at most 255.
void FlashStep(PALETTEENTRY* work);
// One frame of the fade: toward red at a third, green at a quarter of the kept colour's sum and no
// blue, one step per channel.
void SepiaStep(PALETTEENTRY* work, const PALETTEENTRY* kept);

struct Shot {
    int x, y;         // the view centre
    std::string name; // the file it is saved as
};
// The series around (x, y) for the view rotation and zoom divisor.
std::vector<Shot> SeriesShots(int x, int y, int rotation, int divisor);
// The tiles of the whole map for the view rotation and zoom divisor, row by row.
std::vector<Shot> FullMapShots(int rotation, int divisor);

} // namespace photo
