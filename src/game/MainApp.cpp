#include "game/MainApp.h"

MainApp::MainApp(uint8_t m, uint16_t w, const char* t) : mode(m), word(w), text(t) {}
