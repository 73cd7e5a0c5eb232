// Objects of static storage at the end of a process: a tool or a test that stops with the building
// catalogue still loaded destroys it after the pool its module buildings live in was made. Under the
// sanitizers the child must end clean.
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/ModuleBuilding.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Made before the world's own globals, as a catalogue of a higher layer or a test's is.
BuildingCatalogue EarlyCatalogue;

} // namespace

TEST(BuildingExitTest, AProcessEndingWithTheBuildingCatalogueLoadedEndsClean) {
    EXPECT_EXIT(
        {
            ModuleBuilding* module = ModuleBuilding::New("exitmodule");
            if (!module)
                std::exit(2);
            EarlyCatalogue.types.push_back(module);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
