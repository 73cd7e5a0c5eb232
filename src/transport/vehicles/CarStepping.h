// One step of every car, in the order the car pool walks them.
#pragma once

class CarDUnitClass;

// Steps each car of the pool once. A car that stays is handed to `stayed` (when given) right after its
// step; once all have stepped, each car whose step ended it (answer 3) is handed to `ended` (when
// given) and deleted, in the order they ended. While one car steps, the cars a few places on are
// already being fetched, so that the walk waits on memory less.
void StepCarPool(void (*stayed)(CarDUnitClass*), void (*ended)(CarDUnitClass*));
