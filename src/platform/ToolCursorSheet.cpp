/*
 * Holds the shared cursor sheet pointer, null until something sets it.
 */
#include "platform/ToolCursorSheet.h"

LPDIRECTDRAWSURFACE ToolCursorSheet = nullptr;
