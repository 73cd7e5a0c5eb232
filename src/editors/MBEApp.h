#pragma once

#include "platform/memory/StringSlot.h"
#include "ui/AppWindow.h"

#include <cstdint>
#include <cstdio>

struct MbeModuleRecord;

class MBEApp : public AppWindow {
public:
    MBEApp(uint8_t mode, int32_t first, int32_t second);
    ~MBEApp() override;

    int Run() override { return RunLoop(); }
    // Closes as soon as it is first idle: it opens and closes cleanly, and the screen below returns.
    void OnIdle() override { Quit(); }

    // Reads the module list into a new array of records and their names into ModuleNames (record i and
    // name i describe module i + 1). Answers the number of modules, or -1 (logged) when the file cannot be
    // read or any of its module lines is bad: one line left out would shift every later module number.
    int LoadModuleList(const char* path, const char* pictureFolder, MbeModuleRecord** records);
    // One module line into a record and its name; 0 (nothing added) when the line is no module line.
    int ReadModuleRecord(const char* line, MbeModuleRecord* record);
    // Frees the records of LoadModuleList, the pictures only where the editor owns them.
    void ReleaseModules();

    uint8_t mode;
    StringSlot ModuleNames;
    MbeModuleRecord* ModuleRecords = nullptr;
    int ModuleCount = 0;
};
