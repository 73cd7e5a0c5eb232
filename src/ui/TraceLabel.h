// The shared trace label into which debug commands, the simulation cycle and several screens print;
// the screens that show it make it and redraw it every frame. Null while no screen has made one.
#pragma once

class TextLabel;

extern TextLabel* TraceLabel;
