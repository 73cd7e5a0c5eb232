// Writes the default data set into the folder named on the command line.
#include "Bridges.h"
#include "DataSet.h"
#include "MapTemplates.h"
#include "StationLayouts.h"
#include "TrainKinds.h"
#include "host/Backend.h"
#include "host/headless/HeadlessBackend.h"
#include "world/Buildings.h"
#include "world/Catalogue.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorvane-datagen DATA_FOLDER\n");
        return 2;
    }
    // The labels are drawn with the program's own text code, on a host without a window.
    host::SetBackend(std::make_unique<host::HeadlessBackend>());
    try {
        return datagen::WriteDataSet(argv[1]) && datagen::WriteTerrainCatalogue(argv[1]) &&
                       datagen::WriteStationLayouts(argv[1]) && datagen::WriteBuildingCatalogue(argv[1]) &&
                       datagen::WriteMapTemplates(argv[1]) && datagen::WriteTrainKinds(argv[1]) &&
                       datagen::WriteBridges(argv[1])
                   ? 0
                   : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvane-datagen: %s\n", e.what());
        return 1;
    }
}
