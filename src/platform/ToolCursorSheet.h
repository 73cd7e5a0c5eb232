// The cursor sheet "cursorp.bmp" the front end loads at start; the game screen cuts its tool
// cursors from it. Not owned by the code that reads it.
#pragma once

#include "host/DDraw.h"

extern LPDIRECTDRAWSURFACE ToolCursorSheet;
