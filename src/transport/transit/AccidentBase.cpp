#include "transport/transit/AccidentBase.h"

#include "transport/transit/DispatchList.h"

#include <algorithm>

std::vector<AccidentBase*> AccidentPool;

AccidentBase::AccidentBase(int cx, int cy, uint8_t kind, uint8_t responders)
    : x(static_cast<int16_t>(cx)), y(static_cast<int16_t>(cy)), type(kind), needed(responders) {
    AccidentPool.push_back(this);
}

AccidentBase::~AccidentBase() {
    AccidentPool.erase(std::remove(AccidentPool.begin(), AccidentPool.end(), this), AccidentPool.end());
    TheDispatchList.ReleaseIncident(this);
}

int AccidentBase::Start() {
    return TheDispatchList.Dispatch(this);
}

void AccidentBase::Finish() {
    if (finished)
        return;
    TheDispatchList.ReleaseIncident(this);
    finished = 1;
}

int AccidentBase::OnArrive(int, CarDUnitClass*) {
    return ++arrivals;
}

int AccidentBase::TakeResponder(uint8_t bit) {
    if (!HasResponder(bit))
        return 0;
    taken |= bit;
    return 1;
}
