// Writes the default data set into the folder named on the command line.
#include "AirportRoutes.h"
#include "Bridges.h"
#include "CarKinds.h"
#include "DataSet.h"
#include "DevelopTableFile.h"
#include "MapTemplates.h"
#include "PlaneKinds.h"
#include "StationLayouts.h"
#include "TrainKinds.h"
#include "host/Backend.h"
#include "host/headless/HeadlessBackend.h"
#include "world/Buildings.h"
#include "world/Catalogue.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorvane-datagen DATA_FOLDER\n");
        return 2;
    }
    // The labels are drawn with the program's own text code, on a host without a window.
    host::SetBackend(std::make_unique<host::HeadlessBackend>());
    try {
        using Writer = bool (*)(const std::filesystem::path&);
        const Writer writers[] = {
            datagen::WriteDataSet,           datagen::WriteTerrainCatalogue, datagen::WriteStationLayouts,
            datagen::WriteBuildingCatalogue, datagen::WriteBridges,          datagen::WriteTrainKinds,
            datagen::WritePlaneKinds,        datagen::WriteCarKinds,         datagen::WriteDevelopTables,
            datagen::WriteMapTemplates,      datagen::WriteAirportRoutes};
        for (Writer write : writers)
            if (!write(argv[1]))
                return 1;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvane-datagen: %s\n", e.what());
        return 1;
    }
}
