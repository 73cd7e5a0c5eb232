#include "editors/MBEApp.h"

MBEApp::MBEApp(uint8_t m, int32_t, int32_t) : mode(m) {}
