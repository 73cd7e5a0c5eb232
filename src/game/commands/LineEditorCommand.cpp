#include "game/commands/LineEditorCommand.h"

#include "game/MainApp.h"
#include "platform/DebugLog.h"
#include "simulation/weather/ParticlePool.h"
#include "ui/AppWindow.h"

AppWindow* (*NewLineEditor)() = nullptr;

void RunLineEditor() {
    if (!NewLineEditor)
        return;
    if (CurrentMainApp)
        CurrentMainApp->cycle.LinesChanged = 1;
    AppWindow* editor = NewLineEditor();
    if (!editor)
        return;
    // The editor is shown undimmed over a city under weather or fireworks.
    TheParticlePool.SwapPalette();
    editor->Run();
    TheParticlePool.SwapPalette();
    delete editor;
    DebugLog("delete BusPathEditor OK\n");
}
