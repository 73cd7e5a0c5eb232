// The command that runs the line editor over the game screen. The editor lives beside the game, so
// the program gives the game its maker when it starts; without one the command does nothing.
#pragma once

class AppWindow;

constexpr unsigned kLineEditorCommand = 70;

extern AppWindow* (*NewLineEditor)();

// Runs the editor modally and deletes it; the lines it changed are remeasured at the cycle's close.
void RunLineEditor();
