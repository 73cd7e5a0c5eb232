/*
 * Hands area removal two functions through TheRemovalSeams, so that it can lay a railway and ask a
 * bridge's prices without knowing either type.
 */
#include "transport/network/AreaRemoval.h"

#include "transport/network/Bridge.h"
#include "transport/network/Railway.h"
#include "world/mapview/MapView.h"
#include "world/units/SectionUnitClass.h"

namespace {

void LayRailway(int x1, int y1, int x2, int y2, int dirType) {
    // A crossing is one lane of railway: its extent along the railway's axis.
    if (dirType == 1)
        x2 = x1;
    else
        y2 = y1;
    // With dirType 1 the cells (4,7) to (6,9) become (4,7) to (4,9).
    SectionUnitClass::Create(x1, y1, 0, x2, y2, &RailwayInstance, -1, dirType);
}

int BridgePrices(WayTypeBase* way, int* build, int* running, int* width) {
    // Any other way, or none, answers 0 and leaves the three outputs untouched.
    auto* bridge = dynamic_cast<Bridge*>(way);
    if (!bridge)
        return 0;
    *build = bridge->prices[0];
    *running = bridge->prices[1];
    *width = bridge->width;
    return 1;
}

} // namespace

void InstallAreaRemoval() {
    TheRemovalSeams.layRailway = LayRailway;
    TheRemovalSeams.bridgePrices = BridgePrices;
}
