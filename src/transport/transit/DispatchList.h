// The dispatch of police cars, fire engines and ambulances: public service buildings in reach of an
// incident send a vehicle each, every vehicle out is recorded with its incident and its home, an
// arrival is reported to the incident once, and when an incident ends its vehicles go home or on to
// another incident in reach of their home. A record never keeps an incident that has gone.
#pragma once

#include <cstdint>
#include <vector>

class AccidentBase;
class BuildingUnitClass;
class CarBaseClass;
class CarDUnitClass;

// Service codes of public buildings.
constexpr int kServiceHospital = 3;
constexpr int kServicePolice = 4;
constexpr int kServiceFire = 5;
constexpr int kRoadSearchRings = 10;

// A public service building as the dispatch sees it: the building (which holds the count of its
// vehicles at home), its service code, its level and its centre.
struct ServicePost {
    BuildingUnitClass* building = nullptr;
    int code = 0;
    int level = 0;
    int x = 0, y = 0;
};

// Where the posts come from and how far they reach. The default walks the building pool and takes
// the hospitals, police and fire stations of the building records.
struct DispatchSeams {
    void (*posts)(std::vector<ServicePost>* out);
    int (*radius)(int code, int level);
};
extern DispatchSeams TheDispatchSeams;

struct DispatchRecord {
    AccidentBase* incident = nullptr; // none once the incident has gone
    CarDUnitClass* vehicle = nullptr;
    ServicePost home;
    int16_t buildingX = 0, buildingY = 0; // the home building's first tile, to know it again
    int16_t homeX = 0, homeY = 0;         // the road cell the vehicle started from
    uint8_t arrived = 0;
};

class DispatchList {
public:
    int Dispatch(AccidentBase* incident);
    int DispatchFromBuilding(const ServicePost& post);
    bool InReach(int x, int y, const AccidentBase* incident, const ServicePost& post) const;
    int SendVehicle(int x, int y, const ServicePost& post, AccidentBase* incident);
    // The road cell within nine cells of (x, y) nearest to (tx, ty), found ring by ring.
    static int FindRoadNear(int* x, int* y, int tx, int ty);
    void ReleaseIncident(AccidentBase* incident);
    int OnVehicleArrived(CarDUnitClass* vehicle);
    void RemoveVehicle(CarDUnitClass* vehicle);
    void Clear();
    // Vehicles a post has at home; none without a building.
    static int Available(const BuildingUnitClass* building);

    std::vector<DispatchRecord> records;
};

extern DispatchList TheDispatchList;

// The vehicle class a service code sends (0 none) and the responder bits of codes and classes.
int ServiceVehicleClass(int code);
uint8_t ServiceResponderBit(int code);
uint8_t VehicleResponderBit(int vehicleClass);
// The cars' seams for service vehicles.
void InstallDispatchServices();
