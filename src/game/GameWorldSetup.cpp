/*
 * Builds and empties the world around a running city: it installs the hooks, loads the building,
 * station, bridge and vehicle kinds, and lends the map view its sprites. MainApp::Initialize
 * installs the hooks first, then loads sprites and catalogues, and only then makes the city;
 * MainApp::Terminate releases the city, the catalogues and the sprites in that order. The kind
 * tables own what the loader puts in them until the release deletes it. GameWorldEmpty then checks
 * the counts, pools and pointers that the releases should have cleared.
 */
#include "game/GameWorldSetup.h"

#include "host/FileSystem.h"
#include "host/Win32.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "simulation/CityLevel.h"
#include "simulation/development/BuildingIndex.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopSeamsSetup.h"
#include "simulation/economy/MapAction.h"
#include "simulation/events/EventManager.h"
#include "transport/CityFileWiring.h"
#include "transport/network/AreaRemoval.h"
#include "transport/network/Bridge.h"
#include "transport/network/MapSprites.h"
#include "transport/network/PreviewSeamsSetup.h"
#include "transport/network/RailRoad.h"
#include "transport/network/RailServices.h"
#include "transport/network/Track.h"
#include "transport/network/WayDrawing.h"
#include "transport/transit/AirRoute.h"
#include "transport/transit/AirportSeams.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/DispatchList.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/StationCatalogue.h"
#include "transport/transit/StationFileRecords.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/AirDUnitClass.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/DUnitAnimation.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "transport/vehicles/KindFileReader.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/DevelopSeams.h"
#include "world/GameFile.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

BuildingCatalogue GameBuildings;
StationCatalogue GameStations;

namespace {

// Sprite slots of the shared table that the map view takes as its sheets.
enum Slot {
    kLand = 0,
    kField = 1,
    kWater = 2,
    kGreen = 3,
    kStone = 4,
    kBound = 5,
    kRoadTrees = 6,
    kPalms = 7,
    kRoad = 8,
    kRoadMask = 9,
    kCross = 10,
    kCrossMask = 11,
    kPillar = 53,
    kPillarCap = 54,
    kDust1 = 60,
    kDust2 = 61,
    kRuin = 64,
};

// A pool is in use as soon as one slot is taken: with a capacity of 100, a free count of 99
// answers true.
bool Used(const Pool& pool) {
    return pool.freeCount != pool.capacity;
}

bool SaveLevel(std::FILE* f) {
    return TheCityLevel.Save(f);
}
bool LoadLevel(std::FILE* f) {
    return TheCityLevel.Load(f);
}

} // namespace

void InstallGameWorld() {
    // A new map initialises the development manager before the map action's step 1;
    // MainApp::CreateMap runs step 0 itself after a load.
    TheDevelopSeams.newMap = [] {
        DevelopManager::Init();
        TheMapAction.Step(1);
    };
    InstallDevelopSeams();
    TheCityFileHooks.saveLevel = SaveLevel;
    TheCityFileHooks.loadLevel = LoadLevel;
    TheCityFileHooks.saveEvents = [](std::FILE* f) { return TheEventManager.Save(f); };
    TheCityFileHooks.loadEvents = [](std::FILE* f) { return TheEventManager.Load(f); };
    InstallCityFileRecords(&GameBuildings);
    // Stations wrap the kind gatherer installed before them.
    InstallStationFileRecords();
    InstallEffectSeams();
    InstallWayDrawing();
    InstallAreaRemoval();
    InstallTrainTrackFinder();
    InstallPreviewSeams();
    InstallAirportSeams();
    TheRailServices.calcProximityKind = DevelopManager::CalcProximityKind;
    TheRailServices.stationEntryAt = StationLayoutEntry;
    InstallBusServices();
    InstallDispatchServices();
    InstallRebuildMemo();
}

void GameTrafficTick() {
    if (!TheMapView.cells)
        return;
    TheTrafficGenerator.FollowView();
    TheTrafficGenerator.Update();
}

// The order matters: the building index and the stations are both made from GameBuildings.types,
// so the buildings load first. Each vehicle file is then sorted by its keyword into cars, planes,
// trains or leftovers, and only the count of trains is answered.
int LoadGameCatalogues() {
    const int types = GameBuildings.Load();
    DebugLog("Buildings:%d\n", types);
    BuildBuildingIndex(GameBuildings.types);
    GameStations.Load(GameBuildings.types);
    DebugLog("Bridges:%d\n", LoadBridgeTypes());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("DynamicUnit\\*.duf", &found);
    // With no matching file the answer is 0, but the buildings, stations and bridges stay loaded
    // and still need their release.
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Files with none of the three kind keywords: an aircraft's shadow, or a damaged kind.
    struct Other {
        std::string path, stem, word;
    };
    std::vector<Other> others;
    for (const std::string& file : names) {
        const std::string path = "DynamicUnit\\" + file;
        char word[65] = {};
        if (!ReadKindKeyword(path.c_str(), word, sizeof word))
            continue;
        const std::string kind = word;
        // Only the last extension goes: "car.v2.duf" gives "car.v2". Load takes this stem, without
        // the folder.
        const std::string stem = file.substr(0, file.rfind('.'));
        if (kind == "DUCAR") {
            auto* car = new CarBaseClass();
            // A kind that fails to load is never registered. On either failure it is deleted here;
            // otherwise the table keeps the pointer and ReleaseGameCatalogues deletes it.
            if (!car->Load(stem.c_str()) || !RegisterCarKind(car))
                delete car;
            continue;
        }
        if (kind == "DUPLANE") {
            auto* plane = new PlaneBaseClass();
            // Planes are put in the table by hand, so the capacity is tested before the write; a
            // plane that loads when the table is full is deleted.
            if (!plane->Load(stem.c_str()) || PlaneKindCount >= kPlaneKindCapacity)
                delete plane;
            else
                PlaneKinds[PlaneKindCount++] = plane;
            continue;
        }
        if (kind != "DUTRAIN") {
            // Judged only after the loop, because the file search promises no order and the
            // aircraft that draws a shadow may come after it.
            others.push_back({path, stem, kind});
            continue;
        }
        auto* train = new TrainBaseClass();
        if (!train->Load(stem.c_str()) || !RegisterTrainKind(train)) {
            delete train;
            continue;
        }
        DebugLog("Train[%d] = %s\n", TrainKindCount - 1, stem.c_str());
    }
    // Shadows are read by the aircraft that name them; any other such file is a kind gone astray.
    for (const Other& o : others)
        if (!TheDUnitAnimationCache.Holds(o.stem.c_str()))
            DebugLog("ERROR:: LoadDynamicUnits(%s) is no vehicle kind (\"%s\") and no aircraft draws it\n",
                     o.path.c_str(), o.word.c_str());
    return TrainKindCount;
}

void ReleaseGameCatalogues() {
    // The kinds are deleted before their table is cleared, so that the count still leads the loop
    // to each one.
    for (int i = 0; i < TrainKindCount; ++i)
        delete TrainKinds[i];
    ClearTrainKinds();
    for (int i = 0; i < CarKindCount; ++i)
        delete CarKinds[i];
    ClearCarKinds();
    for (int i = 0; i < PlaneKindCount; ++i) {
        delete PlaneKinds[i];
        PlaneKinds[i] = nullptr;
    }
    PlaneKindCount = 0;
    ReleaseBridgeTypes();
    // Stations go before the building types they were made from.
    GameStations.Release();
    GameBuildings.Release();
}

int LoadGameSprites(ImagePack* master) {
    if (!master)
        return 0;
    // Fills MapSprites, so the colour keys and the pointers below must come after it.
    const int loaded = LoadMapSprites(master);
    FileData::SetColorKey(MapSprites[kBound], 0, -1);
    FileData::SetColorKey(MapSprites[kRoadTrees], 0, -1);
    FileData::SetColorKey(MapSprites[kPillarCap], 236, -1);
    MapView::Sheets& s = TheMapView.sheets;
    // The view only borrows these pointers; the sprites stay with MapSprites until
    // ReleaseMapSprites.
    s.land = MapSprites[kLand];
    s.field = MapSprites[kField];
    s.water = MapSprites[kWater];
    s.green = MapSprites[kGreen];
    s.stone = MapSprites[kStone];
    s.bound = MapSprites[kBound];
    s.roadTrees = MapSprites[kRoadTrees];
    s.palms = MapSprites[kPalms];
    s.pillar = MapSprites[kPillar];
    s.pillarCap = MapSprites[kPillarCap];
    TheMapView.roadSprite = MapSprites[kRoad];
    TheMapView.roadMask = MapSprites[kRoadMask];
    TheMapView.crossSprite = MapSprites[kCross];
    TheMapView.crossMask = MapSprites[kCrossMask];
    TheMapView.ruinSprite = MapSprites[kRuin];
    SetConstructOverlays(MapSprites[kDust1], MapSprites[kDust2]);
    return loaded;
}

void ReleaseGameSprites() {
    // The borrowed pointers are dropped before the sprites are released, so that the map view is
    // not left pointing at freed sheets.
    TheMapView.sheets = MapView::Sheets{};
    TheMapView.roadSprite = TheMapView.roadMask = TheMapView.crossSprite = TheMapView.crossMask = nullptr;
    TheMapView.ruinSprite = nullptr;
    SetConstructOverlays(nullptr, nullptr);
    ReleaseWayDrawing();
    ReleaseMapSprites();
}

void ReleaseDynamicUnits(int all) {
    // The sorter holds pointers to units for drawing, so it is emptied before they are deleted.
    TheDUnitSorter.Clear();
    // Gathered first and deleted after, because deleting a unit changes the pool that First and
    // Next are still walking. The cars below are handled the same way.
    std::vector<TrainDUnitClass*> trains;
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next())
        trains.push_back(static_cast<TrainDUnitClass*>(p));
    for (TrainDUnitClass* t : trains)
        delete t;
    std::vector<CarDUnitClass*> cars;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next())
        cars.push_back(static_cast<CarDUnitClass*>(p));
    for (CarDUnitClass* c : cars)
        delete c;
    ReleaseEffectUnits();
    if (all)
        ReleaseAircraft();
}

void ReleaseGameCity() {
    // Moving units go first, while the lines and the map they run on still exist.
    ReleaseDynamicUnits(1);
    TheTransPathManager.Clear();
    TheBusPathManager.Clear();
    TheDispatchList.Clear();
    TheTrafficGenerator.Reset();
    TheRebuildMemo.Clear();
    GameFile::ReleaseCity();
    TheCityLevel.Start(0);
    DebugLog("ReleaseUnit.OK!\n");
}

// Answers false at the first thing left over. It can be true only after city, catalogues and
// sprites have all been released, since it tests kinds and sheets as well as units.
bool GameWorldEmpty() {
    if (TheMapView.cells || TrainKindCount != 0 || HighSpeedTrainKindCount != 0 || CarKindCount != 0 ||
        PlaneKindCount != 0 || !BridgeTypes.empty() || !GameBuildings.types.empty() ||
        !GameStations.stations.empty() || Used(AirDUnitPool) || Used(RouteNodePool))
        return false;
    for (const Pool* pool :
         {&TrainDUnitPool, &CarriageDUnitPool, &LockDataPool, &TrackPool, &RailRoadPool, &NodeUnitPool,
          &StopDataPool, &CarDUnitPool, &EffectDUnitPool, &NullEffectDUnitPool})
        if (Used(*pool))
            return false;
    // The city file's lists can name further pools; a list without one is passed over.
    for (const CityFileList& list : TheCityFileHooks.lists)
        if (list.pool && Used(*list.pool))
            return false;
    for (FileData* sprite : MapSprites)
        if (sprite)
            return false;
    // LoadGameSprites sets the sheets together and ReleaseGameSprites clears them together, so
    // land speaks for the others.
    return TheMapView.sheets.land == nullptr;
}
