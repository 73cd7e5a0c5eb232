/*
 * Holds the seam object, whose run pointer starts out null.
 */
#include "world/buildings/SiteEditorSeams.h"

SiteEditorSeams TheSiteEditorSeams;
