// The motion constants of cars, aircraft and trains, scaled from their base values.
#pragma once

constexpr int kMotionConstantCount = 15;
extern float MotionConstants[kMotionConstantCount];

// Each constant becomes its base value times the factor.
void SetMotionScale(float factor);
