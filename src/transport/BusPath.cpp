/*
 * Keeps the bus paths: the manager makes each one with new and deletes them in Clear, after which
 * pointers from NewPath are no longer valid.
 */
#include "transport/BusPath.h"

#include <algorithm>

BusPathManager TheBusPathManager;

void BusPath::RemoveStopsOf(const UnitBaseClass* stop) {
    stops.erase(std::remove(stops.begin(), stops.end(), stop), stops.end());
}

BusPath* BusPathManager::NewPath() {
    paths.push_back(new BusPath());
    return paths.back();
}

void BusPathManager::RemoveStopsOf(const UnitBaseClass* stop) {
    for (BusPath* p : paths)
        p->RemoveStopsOf(stop);
}

void BusPathManager::Clear() {
    for (BusPath* p : paths)
        delete p;
    paths.clear();
}
