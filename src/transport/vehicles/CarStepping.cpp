#include "transport/vehicles/CarStepping.h"

#include "transport/vehicles/CarDUnitClass.h"

#include <vector>

namespace {

// How far ahead the car itself is fetched.
constexpr size_t kFetchCarAhead = 16;

// The pool's order as last walked, kept while no car joins or leaves: following the used list is
// one dependent read per car, scattered over the pool.
std::vector<CarDUnitClass*> walkOrder;
uint32_t walkChanges = 0;
bool walkKnown = false;

const std::vector<CarDUnitClass*>& PoolOrder() {
    if (!walkKnown || walkChanges != CarDUnitPool.changes) {
        walkOrder.clear();
        for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
            walkOrder.push_back(static_cast<CarDUnitClass*>(p));
        walkChanges = CarDUnitPool.changes;
        walkKnown = true;
    }
    return walkOrder;
}

} // namespace

void StepCarPool(void (*stayed)(CarDUnitClass*), void (*ended)(CarDUnitClass*)) {
    // The kept order is only walked again at the next step, so the cars that end or join during this
    // one leave it as it is.
    const std::vector<CarDUnitClass*>& cars = PoolOrder();
    static std::vector<CarDUnitClass*> done;
    done.clear();
    const size_t n = cars.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kFetchCarAhead < n)
            __builtin_prefetch(cars[i + kFetchCarAhead]->position);
        CarDUnitClass* car = cars[i];
        if (car->Update() == 3)
            done.push_back(car);
        else if (stayed)
            stayed(car);
    }
    for (CarDUnitClass* car : done) {
        if (ended)
            ended(car);
        delete car;
    }
}
