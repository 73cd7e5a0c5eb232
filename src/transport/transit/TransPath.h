// Rail lines: a named loop of stops at station platforms and at the map's edges, served by a number
// of trains of one kind, each with a fixed number of carriages. The manager holds the lines of train
// stations (list 0) and of rapid-transit stations (list 1), starts and spaces their trains and saves
// them in the city file's PATHDATA section.
#pragma once

#include "platform/memory/GeneralSlot.h"
#include "platform/memory/Pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Track;
class TrainBaseClass;
class UnitBaseClass;

// Bytes of a PATHDATA record, written and read field by field, little-endian.
class ByteWriter {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void Raw(const void* data, size_t n);
    std::vector<uint8_t> bytes;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // A read past the end answers 0 and marks the reader failed.
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    bool Raw(void* out, size_t n);
    bool Failed() const { return failed_; }
    size_t Position() const { return pos_; }

private:
    bool Take(size_t n);
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// How PATHDATA names stations, tracks and train kinds: the city file installs its object tables
// here. Until it does, stations and tracks are named by their pool slots, kinds by their place in the
// kind table.
struct PathFileIndex {
    uint16_t (*stationToIndex)(const UnitBaseClass* station);
    UnitBaseClass* (*indexToStation)(uint16_t index);
    uint16_t (*kindToIndex)(const TrainBaseClass* kind);
    TrainBaseClass* (*indexToKind)(uint16_t index);
};
extern PathFileIndex ThePathFileIndex;

// The track a station's platform stands for, and the station's type category (1 train station, 4
// rapid transit). The station units install this; until then a station stands for no track.
struct StationTrackFinder {
    Track* (*platformTrack)(const UnitBaseClass* station, int slot);
    int (*category)(const UnitBaseClass* station);
};
extern StationTrackFinder TheStationTrackFinder;
// The finder the program installs: platform n is track n - 1 of the station's rail layout.
extern const StationTrackFinder kStationLayoutTracks;

// The notice box of the lines and routes: a plain notice (yesNo 0) or a question (yesNo 1, answer 1 =
// yes). The editors give it the centred notice box; until then the text goes to the debug log and a
// question is answered no, which leaves the line as it was.
extern int (*LineNoticeBox)(const char* text, int yesNo);

constexpr int kStopDataPoolSize = 1000;
constexpr uint8_t kEdgeSlot = 250;
constexpr uint8_t kLastEdgeSlot = kEdgeSlot + 3; // one slot per edge list
extern Pool StopDataPool;

class StopDataClass {
public:
    StopDataClass(void* object, uint8_t slot) : object(object), slot(slot) {}
    virtual ~StopDataClass() = default;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    Track* GetStation() const;
    bool IsEdge() const { return slot >= kEdgeSlot; }
    void Save(ByteWriter& out) const;
    // A stop record; none (logged) when the record is short, names no object or an edge slot past
    // the four edge lists.
    static StopDataClass* Load(ByteReader& in);

    void* object = nullptr; // a station unit, or for an edge stop its edge track
    uint8_t slot = 0;
};

class TransPath {
public:
    TransPath();
    virtual ~TransPath();
    TransPath(const TransPath&) = delete;
    TransPath& operator=(const TransPath&) = delete;

    int AddStop(StopDataClass* stop);
    int InsertStop(StopDataClass* stop, int index);
    int RemoveStop(int index);
    void RemoveStopsOf(const void* object);
    void RemoveStopsAt(const Track* t);
    // Stops whose object is this (deleted) track go, asking nothing.
    void DropStopsOn(const Track* t);
    StopDataClass* NextStop(const StopDataClass* stop) const;
    StopDataClass* Stop(int i) const;
    int StopCount() const { return stops.count; }
    int HasStop(const StopDataClass* stop) const { return stops.Find(stop) >= 0; }
    TrainBaseClass* GetVehicleKind() const { return kind; }
    int MaxCarriagesFor(TrainBaseClass* k);
    int MaxCarriages() const;
    int SetCarriages(int n);
    int MaxTrains() const;
    int SetTrainCount(int n);
    int AdjustCarriageNum();
    // 'O' when the loop can be measured, 'X' when not (length 0).
    char CalcLength();
    int HasRoomForTrain(int end);
    void UpdateTrains(TrainBaseClass* k);
    void OnTrainRemoved();
    int32_t ExtraCarriageValue() const;
    int32_t CarriageValue() const;
    void Save(ByteWriter& out) const;
    // False (logged) on a short or inconsistent record; what was read of the stops is kept.
    bool Load(ByteReader& in);

    int CarriageLength() const;
    int PlatformLength(const StopDataClass* stop) const;
    // A train of the line has arrived at the stop: the first arrival at each stop since the stops last
    // changed is logged, which shows that a new or edited line is served.
    void NoteArrival(const StopDataClass* stop);

    GeneralSlot stops;
    TrainBaseClass* kind = nullptr;
    uint32_t trainCount = 0;
    uint32_t running = 0;
    uint32_t carriages = 1;
    char name[32] = {};
    int32_t length = 0;

private:
    void FreeStop(StopDataClass* stop, int index);

    uint32_t arrived_ = 0; // the stops (the first 32) reached since the stops changed; not saved
};

class TransPathManager {
public:
    TransPathManager();
    ~TransPathManager();

    TransPath* NewPath(int list);
    TransPath* GetPath(int list, int index) const;
    int GetCount(int list) const;
    void DeletePath(int list, TransPath* line);
    void DeletePathAt(int list, int index);
    void Clear();
    void UpdateTrains();
    void RemoveStopsOf(const UnitBaseClass* station);
    void RemoveStopsAt(const Track* t);
    int NameExists(int list, const char* name) const;
    void ResetTrainCounts();
    int32_t TotalCarriageValue() const;
    void AdjustCarriageNum();
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in);
    // Steps over the lines' records without making a line: a picture of the city has neither the
    // kinds nor the stations the records name. False (logged) when they are cut short.
    static bool Skip(ByteReader& in);

    GeneralSlot lists[2];
};

extern TransPathManager TheTransPathManager;
// The line editor's remembered selection, reset when the lines are cleared.
extern int PathEditorSelection;

// The two high-speed lines of a new high-speed station built facing `direction` (0..3).
void CreateBulletPath(UnitBaseClass* station, int direction);
