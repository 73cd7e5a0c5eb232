// The 12-pixel interface font of the panels, statistics and tooltips (the front end's tip font).
#pragma once

#include "host/Gdi.h"

extern HFONT SmallFont;

// Makes the font once (height -12, weight 400, the text character set); returns it.
HFONT CreateSmallFont();
void ReleaseSmallFont();
