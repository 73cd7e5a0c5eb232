#include "platform/MacroPlayer.h"

MacroPlayer TheMacroPlayer;
