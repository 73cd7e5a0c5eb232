#include "host/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Tests never open a window or an audio device.
    setenv("ZORVANE_HOST", "headless", 1);
    host::AllowHeadlessDefault();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
