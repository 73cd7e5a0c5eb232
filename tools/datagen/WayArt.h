// The way sheets of the master pack: ground and elevated rails, expressway decks, pier caps and
// pillars, terminals and ramps, junction and rail curves, branches and their shadows, each cut into the
// bands the way drawing reads them by.
#pragma once

#include "Writers.h"

namespace datagen {

void AddWaySheets(PackWriter& pack);

} // namespace datagen
