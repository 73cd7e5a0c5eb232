// Every global object of the world, in one place so that they are made in this order and destroyed in
// the reverse: the unit pools outlive the map view whose cells point into them.
#include "world/mapview/MapView.h"
#include "world/mapview/ZoneMarks.h"
#include "world/units/NodeUnitClass.h"

Pool NodeUnitPool(20000, sizeof(NodeUnitClass), alignof(NodeUnitClass));

// Before the map view: its release marks every block, to its last.
ZoneMarks TheZoneMarks;
MapView TheMapView;
