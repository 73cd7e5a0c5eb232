// The incident pictures: frame strips of fire, smoke, a collapsing building's dust and a car's
// explosion, each frame one column, standing on the footprint's diamond at the bottom of the frame.
// The shapes move through the frames along closed paths, so every loop runs without a jump.
#pragma once

#include "Canvas.h"

namespace datagen {

// Flames over a footprint of `cells` x `cells` map cells.
Canvas FireStrip(int frames, int frameW, int frameH, int cells);
Canvas SmokeStrip(int frames, int frameW, int frameH);
Canvas CollapseStrip(int frames, int frameW, int frameH);
// Played once: a flash, a fireball, then a smoking wreck.
Canvas ExplosionStrip(int frames, int frameW, int frameH);

} // namespace datagen
