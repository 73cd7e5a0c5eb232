// The GDI region of the whole screen, selected as clip region before text goes onto surfaces.
#pragma once

#include "host/Gdi.h"

extern HRGN FullScreenRegion;

// (Re)makes the region for the current screen size and writes "Create system FullRange OK!".
HRGN CreateFullScreenRegion();
void ReleaseFullScreenRegion();
