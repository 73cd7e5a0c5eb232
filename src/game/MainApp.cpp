#include "game/MainApp.h"

MainApp* CurrentMainApp = nullptr;
