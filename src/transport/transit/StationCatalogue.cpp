/*
 * Builds and owns the stop, station and airport entries. Load asks each building type for its info
 * and files a new entry by category in one of three lists. Release deletes them all; the
 * destructor and every Load run it, so a pointer to an earlier entry must not outlive either call.
 */
#include "transport/transit/StationCatalogue.h"

#include "transport/transit/TransitStationType.h"
#include "world/buildings/BuildingType.h"
#include "world/units/StationTypes.h"

StationCatalogue::~StationCatalogue() {
    Release();
}

void StationCatalogue::Release() {
    for (StopType* s : stops)
        delete s;
    for (TransitStationType* s : stations)
        delete s;
    for (StationType* a : airports)
        delete a;
    // The lists are emptied after the deletes, so that a second Release finds nothing to delete
    // again.
    stops.clear();
    stations.clear();
    airports.clear();
}

void StationCatalogue::Load(const std::vector<BuildingType*>& types) {
    Release();
    for (BuildingType* t : types) {
        if (!t)
            continue;
        BuildingInfo info{};
        t->GetInfo(&info, kInfoAll);
        switch (info.category) {
        case kCategoryBusStop:
            if (info.grade == 3)
                stops.push_back(new StopType(t, StationTypeBase::kBusStopGrade3));
            else
                stops.push_back(new StopType2(t));
            break;
        case kCategoryTrainStation:
        case kCategoryRapidStation:
            stations.push_back(new TransitStationType(t->kindName, t));
            break;
        case kCategoryAirport:
            airports.push_back(new StationType(t->kindName, t));
            break;
        default:
            break;
        }
    }
}
