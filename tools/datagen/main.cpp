// Writes the default data set into the folder named on the command line.
#include "DataSet.h"
#include "StationLayouts.h"
#include "TrainKinds.h"
#include "world/Catalogue.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorvane-datagen DATA_FOLDER\n");
        return 2;
    }
    try {
        return datagen::WriteDataSet(argv[1]) && datagen::WriteTerrainCatalogue(argv[1]) &&
                       datagen::WriteStationLayouts(argv[1]) && datagen::WriteTrainKinds(argv[1])
                   ? 0
                   : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvane-datagen: %s\n", e.what());
        return 1;
    }
}
