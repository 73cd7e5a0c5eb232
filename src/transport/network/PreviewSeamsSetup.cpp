/*
 * Hands the map layer plain functions and values through MapPreviewSeams, so that layer can ask
 * about bridges, joints and station tracks without knowing their classes.
 */
#include "transport/network/PreviewSeamsSetup.h"

#include "transport/network/Bridge.h"
#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/RailServices.h"
#include "transport/network/Track.h"
#include "world/mapview/PreviewSeams.h"

namespace {

int BridgeFactsOf(const WayTypeBase* way, BridgeFacts* out) {
    // A way that is no bridge, or a null one, answers 0 and leaves out unwritten.
    const auto* bridge = dynamic_cast<const Bridge*>(way);
    if (!bridge || !out)
        return 0;
    out->width = bridge->width;
    out->deckHeight = bridge->deckHeight;
    out->price = bridge->prices[0];
    out->runningPrice = bridge->prices[1];
    return 1;
}

int StationEntryLevel(UnitBaseClass* station, int x, int y) {
    // The service is looked up at each call, so one installed later still counts; -1 stands for no
    // entry.
    if (!TheRailServices.stationEntryAt)
        return -1;
    const Track* track = TheRailServices.stationEntryAt(station, x, y);
    return track ? track->GetLevel() : -1;
}

} // namespace

void InstallPreviewSeams() {
    MapPreviewSeams.defaultWay = &ExpresswayInstance;
    MapPreviewSeams.extendJoint = ConnectionKind::ExtendJoint;
    MapPreviewSeams.checkRoadJoint = ConnectionKind::CheckRoadJoint;
    MapPreviewSeams.bridgeFacts = BridgeFactsOf;
    MapPreviewSeams.stationEntryLevel = StationEntryLevel;
}
