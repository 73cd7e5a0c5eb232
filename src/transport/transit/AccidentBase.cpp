/*
 * Keeps the list of live incidents and the counts of responders each one needs and has received.
 * The constructor lists an incident and the destructor unlists it. TakeResponder lowers a needed
 * count when a vehicle is claimed, while OnArrive raises a separate arrived count, so the two do
 * not change together.
 */
#include "transport/transit/AccidentBase.h"

#include "transport/transit/DispatchList.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"

#include <algorithm>

std::vector<AccidentBase*> AccidentPool;

AccidentBase::AccidentBase(int cx, int cy, uint8_t kind)
    : x(static_cast<int16_t>(cx)), y(static_cast<int16_t>(cy)), type(kind) {
    AccidentPool.push_back(this);
}

AccidentBase::~AccidentBase() {
    // The other incidents keep their order. After ClearAccidentPool the list no longer holds this
    // one, and the erase removes nothing.
    AccidentPool.erase(std::remove(AccidentPool.begin(), AccidentPool.end(), this), AccidentPool.end());
    TheDispatchList.ReleaseIncident(this);
}

int AccidentBase::OnArrive(uint32_t, CarDUnitClass* vehicle) {
    // A missing vehicle, or one without a kind, becomes class 0 and is not counted.
    switch (vehicle && vehicle->kind ? vehicle->kind->vehicleClass : 0) {
    case 3:
        ++arrivedPolice;
        break;
    case 4:
        ++arrivedFire;
        break;
    case 5:
        ++arrivedMedical;
        break;
    default:
        break;
    }
    return 0;
}

void AccidentBase::EndDispatch() {
    TheDispatchList.ReleaseIncident(this);
    finished = 1;
}

int AccidentBase::TakeResponder(uint8_t kind) {
    uint8_t* count = kind == kResponderPolice      ? &neededPolice
                     : kind == kResponderFire      ? &neededFire
                     : kind == kResponderAmbulance ? &neededMedical
                                                   : nullptr;
    // Refusing at zero also keeps the unsigned count from wrapping to 255.
    if (!count || *count == 0)
        return 0;
    --*count;
    return 1;
}

bool AccidentBase::HasResponder(uint8_t kind) const {
    switch (kind) {
    case kResponderPolice:
        return neededPolice > 0;
    case kResponderFire:
        return neededFire > 0;
    case kResponderAmbulance:
        return neededMedical > 0;
    default:
        return false;
    }
}

void ClearAccidentPool() {
    AccidentPool.clear();
}
