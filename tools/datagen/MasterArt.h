// The pictures of the master pack "Master.ICF": terrain, ways, trees, effects and small sheets.
#pragma once

#include "Writers.h"

namespace datagen {

void BuildMasterPack(PackWriter& pack);

} // namespace datagen
