#include "transport/vehicles/CarStepping.h"

#include "transport/vehicles/CarDUnitClass.h"

#include <vector>

namespace {

// How far ahead the car itself and, nearer, the cells around it are fetched.
constexpr size_t kFetchCarAhead = 16;
constexpr size_t kFetchCellsAhead = 8;

} // namespace

void StepCarPool(void (*stayed)(CarDUnitClass*), void (*ended)(CarDUnitClass*)) {
    std::vector<CarDUnitClass*> cars, done;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        cars.push_back(static_cast<CarDUnitClass*>(p));
    const size_t n = cars.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kFetchCarAhead < n)
            __builtin_prefetch(cars[i + kFetchCarAhead]->position);
        if (i + kFetchCellsAhead < n)
            cars[i + kFetchCellsAhead]->PrefetchStep();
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
