#include "game/commands/LineEditorCommand.h"

#include "game/MainApp.h"
#include "platform/DebugLog.h"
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
    editor->Run();
    delete editor;
    DebugLog("delete BusPathEditor OK\n");
}
