// The centred notice box: a short text in a fixed-size modal message box in the middle of the
// screen, the game paused while it is open. The line editor and the lines' own checks use it.
#pragma once

#include "host/Win32.h"

// Style 0 one OK button, 4 yes and no; answers what the box answers (6 yes, 7 no for style 4). x
// and y are accepted for the callers' sake; the box is always centred.
int ShowNoticeBox(int x, int y, int style, const char* text);
// The box's rectangle on a screen of that size: 470 x 255 in the middle.
RECT NoticeBoxRect(int screenWidth, int screenHeight);
// Gives the lines and bus routes this box for their notices and questions.
void InstallNoticeBox();
