// Platform code that calls up into the shell, which it may not. Built only by the test
// layers.AnUpwardCallDoesNotLink, with the platform's library alone: it must fail to link.
#include "platform/DebugLog.h"

void ChangeMode(int mode); // the shell's

int main() {
    DebugLog("an upward call\n");
    ChangeMode(0);
    return 0;
}
