// Private traffic over the car fixtures: the view at full zoom, unturned, the private car kind
// registered and the generator empty; everything put back afterwards.
#pragma once

#include "CarWorld.h"

#include "platform/graphics/Projection.h"
#include "transport/vehicles/TrafficGenerator.h"

namespace cartest {

class TrafficFixture : public CarWorld {
protected:
    void SetUp() override {
        CarWorld::SetUp();
        savedZoom = ZoomDivisor;
        savedRotation = ViewRotation;
        ZoomDivisor = 1;
        ViewRotation = 0;
        ClearCarKinds();
        RegisterCarKind(privateKind);
        TheTrafficGenerator.Reset();
    }
    void TearDown() override {
        TheTrafficGenerator.Reset();
        ClearCarKinds();
        ZoomDivisor = savedZoom;
        ViewRotation = savedRotation;
        CarWorld::TearDown();
    }

private:
    int savedZoom = 1, savedRotation = 0;
};

} // namespace cartest
