// Drawing on top of Canvas: ramps, bevels, panels, isometric tiles and boxes.
#pragma once

#include "Canvas.h"

#include <functional>

namespace datagen {

// A fractional ramp shade, ordered-dithered between its two neighbours.
uint8_t DitherShade(int ramp, double shade, int x, int y);

// Shade s0 at the top (or left) to s1 at the bottom (or right), dithered.
void Gradient(Canvas& c, int x, int y, int w, int h, int ramp, double s0, double s1, bool vertical = true);

// A raised (or sunk) block of one ramp: light on the upper and left edges, shadow on the others.
void Bevel(Canvas& c, int x, int y, int w, int h, int ramp, int face, int depth, bool sunk = false);

// The house style of windows: a dark navy gradient with a gold double frame.
void Panel(Canvas& c, int x, int y, int w, int h);
// A sunk navy well inside a panel (lists, maps, charts).
void Well(Canvas& c, int x, int y, int w, int h);
// Light paper with a gold frame, for the notice windows whose text is dark.
void Paper(Canvas& c, int x, int y, int w, int h);
// Scatters faint dots of a shade over an area (texture).
void Speckle(Canvas& c, int x, int y, int w, int h, uint8_t colour, int perMille, uint32_t seed);

// A strip of frames stacked top to bottom, frame i drawn by draw(canvas, x, y, i).
Canvas FrameStack(int w, int h, int frames, const std::function<void(Canvas&, int, int, int)>& draw);
// The four button states used by every bitmap button: 0 normal, 1 hover, 2 pressed or checked, 3 disabled.
void ButtonFace(Canvas& c, int x, int y, int w, int h, int state);

// Isometric drawing. A cell is 64 x 32; its diamond has its top corner at (cx, top).
void Diamond(Canvas& c, double cx, double top, double halfW, double halfH, uint8_t colour);
// A flat diamond textured with a ramp; light comes from the upper left.
void TerrainDiamond(Canvas& c, double cx, double top, double halfW, double halfH, int ramp, double shade,
                    double grain, uint32_t seed);
// A box standing on a diamond footprint: top face, lit left face, shaded right face.
// (cx, groundTop) is the top corner of the footprint; height in pixels.
void IsoBox(Canvas& c, double cx, double groundTop, double halfW, double halfH, double height, int topRamp,
            int topShade, int sideRamp, int sideShade);
// The 1-pixel outline of a box's silhouette; without its top edges (withTop false) when a roof sits on
// the box.
void OutlineBox(Canvas& c, double cx, double groundTop, double halfW, double halfH, double height,
                uint8_t colour, bool withTop = true);
// Rows of small windows on the two visible faces of a box.
void IsoWindows(Canvas& c, double cx, double groundTop, double halfW, double halfH, double height, int floors,
                uint8_t lit, uint8_t dark, uint32_t seed);

// A solid arrow pointing from its base toward (tipX, tipY), outlined.
void Arrow(Canvas& c, double tipX, double tipY, double dirX, double dirY, double length, double width,
           uint8_t fill, uint8_t outline);

} // namespace datagen
