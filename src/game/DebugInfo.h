// The developer's overlay of the game screen, drawn at the screen's top-left while the trace label
// shows: the rates and the cycle, the cell under the mouse and its demand cell, the unit pools and
// the city's figures.
#pragma once

#include "host/Gdi.h"

class MainApp;

void DrawDebugInfo(const MainApp& game, HDC dc, float frameRate, float cycleRate);
