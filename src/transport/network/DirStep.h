// Cell steps in the 8-way codes (0 -y, 1 +x, 2 +y, 3 -x; 4 -x-y, 5 +x-y, 6 +x+y, 7 -x+y), the
// code of a pair of such directions, and the four-way measures of the turning units.
#pragma once

// Moves (x, y) one cell in direction d; another d leaves it.
void StepDir8(int d, int* x, int* y);
int DirPairCode(int current, int next);

// Four-way heading from one point to another (0 -y, 1 +x, 2 +y, 3 -x); equal points give 3.
int Dir4Of(float fromX, float fromY, float toX, float toY);
// Turn from the old heading to the new: 1 one way round, -1 the other, 2 or -2 a U-turn.
int TurnCode4(int next, int old);
int TurnCode8(int next, int old);
// Angle of the point seen from the centre, in [0, 2 pi).
double AngleOf(float centreX, float centreY, float px, float py);
