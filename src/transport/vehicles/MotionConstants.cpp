/*
 * Keeps the base values apart from the scaled ones, so that SetMotionScale replaces the former
 * scale instead of compounding it: factor 2 and then 1 gives the bases back.
 */
#include "transport/vehicles/MotionConstants.h"

namespace {

constexpr float kMotionBase[kMotionConstantCount] = {0, 1.2f, 0.4f, 2.0f, 0.05f, 20,   2.8f, 1.6f,
                                                     8, 0,    0.4f, 1.6f, 0,     0.5f, 0.01f};

} // namespace

float MotionConstants[kMotionConstantCount] = {0, 1.2f, 0.4f, 2.0f, 0.05f, 20,   2.8f, 1.6f,
                                               8, 0,    0.4f, 1.6f, 0,     0.5f, 0.01f};

void SetMotionScale(float factor) {
    for (int i = 0; i < kMotionConstantCount; ++i)
        MotionConstants[i] = kMotionBase[i] * factor;
}
