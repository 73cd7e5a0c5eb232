// The box that tells the player a file was not saved: which one and why, in the game's own message
// box; the program goes on, and the old file is as it was.
#pragma once

#include <string>

// The text for a save of `what` (a city's or a file's name) that failed with errno `error` (0 when the
// cause was no error of the system).
std::string SaveFailureText(const char* what, int error);
// Logs the text and shows it in a centred box with one OK button; answers when the player closes it.
void TellSaveFailure(const char* what, int error);
