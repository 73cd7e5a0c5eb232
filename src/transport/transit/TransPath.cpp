/*
 * Keeps the rail lines: each is a closed loop of stops with a train kind, a carriage count and a
 * train count. A stop resolves to a track, either a station platform or an edge track, and every
 * length and limit is worked out from path searches between those tracks. Changing the stops
 * measures the line again, and only a line with a positive length starts trains. The manager owns
 * the lines in two lists, removes trains and stops that refer to something leaving, and reads and
 * writes it all through the byte reader and writer. The last part makes ready high-speed lines for
 * a station.
 */
#include "transport/transit/TransPath.h"

#include "host/Random.h"
#include "platform/DebugLog.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "transport/vehicles/TrainDUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <cmath>
#include <cstdio>
#include <cstring>

Pool StopDataPool(kStopDataPoolSize, sizeof(StopDataClass), alignof(StopDataClass));
TransPathManager TheTransPathManager;

namespace {

// Set wherever the lines are linked in: a station that leaves takes its stops with it.
const bool kStationLeavesLines = [] {
    TheStationHooks.leaveRailLines = [](StationUnitClass* station) {
        TheTransPathManager.RemoveStopsOf(station);
    };
    return true;
}();

} // namespace
int PathEditorSelection = -1;
// Empty until someone fills it in; meanwhile GetStation finds no track for any station stop, and
// lines with such stops measure 'X'.
StationTrackFinder TheStationTrackFinder{nullptr, nullptr};

namespace {

// Platforms count from 1 and the layout's tracks from 0, so slot 2 is GetTrack(1). A slot beyond
// the layout gives null.
Track* LayoutPlatformTrack(const UnitBaseClass* station, int slot) {
    if (!station || station->type != UnitBaseClass::Station)
        return nullptr;
    const RailRoad* layout = static_cast<const StationUnitClass*>(station)->layout;
    return layout && slot >= 1 && slot <= layout->trackCount ? layout->GetTrack(slot - 1) : nullptr;
}

int StationCategoryOf(const UnitBaseClass* station) {
    return station && station->type == UnitBaseClass::Station
               ? static_cast<const StationUnitClass*>(station)->GetCategory()
               : 0;
}

} // namespace

const StationTrackFinder kStationLayoutTracks{LayoutPlatformTrack, StationCategoryOf};

namespace {

constexpr int kNoKindCarriageLength = 33;
constexpr int kEdgePlatformLength = 400;
// Starting value for the search for the shortest platform; with no stops it remains and
// practically any train fits.
constexpr int kNoStopsPlatform = 99999;
constexpr uint32_t kMaxStoredCount = 255; // the editor sets counts through their low byte
constexpr size_t kNameBytes = 30;

// Stands in until a real box is installed. It answers 0, so every question put through Ask counts
// as refused.
int LogNotice(const char* text, int yesNo) {
    DebugLog("%s%s\n", yesNo ? "? " : "", text);
    return 0;
}

uint16_t KindIndex(const TrainBaseClass* kind) {
    for (int i = 0; i < TrainKindCount; ++i)
        if (TrainKinds[i] == kind)
            return static_cast<uint16_t>(i);
    return Pool::None;
}

TrainBaseClass* KindAt(uint16_t index) {
    return index < TrainKindCount ? TrainKinds[index] : nullptr;
}

void Notice(const char* format, int value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    LineNoticeBox(text, 0);
}

// Only an answer of 1 is a yes. A first text with a single number simply ignores b.
int Ask(const char* first, int a, int b, const char* second) {
    char text[240];
    char head[160];
    std::snprintf(head, sizeof head, first, a, b);
    std::snprintf(text, sizeof text, "%s\n%s", head, second);
    return LineNoticeBox(text, 1) == 1;
}

// A leg from a track to itself (a high-speed line starts and ends at one platform) is there already:
// it counts 0 and leaves through the end it was asked for, where the search would find no way.
int32_t Way(Track* from, const Track* to, int end, const TransPath* line, int* out) {
    if (from == to) {
        if (out)
            *out = end;
        return 0;
    }
    int o = end;
    const int32_t r = from->FindPath(to, end, line, &o, 1);
    if (out)
        *out = o;
    return r;
}

} // namespace

int (*LineNoticeBox)(const char* text, int yesNo) = LogNotice;
PathFileIndex ThePathFileIndex{StationPoolIndex, StationAtPoolIndex, KindIndex, KindAt};

// ---------------------------------------------------------------------------------------------------

void ByteWriter::U16(uint16_t v) {
    // Low byte first: 0x1234 is written as 34 12.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
}

// Every read passes through here. The first shortage sets failed_ for good, so callers may read a
// whole record and test Failed once at the end. Comparing with size_ - pos_ avoids the overflow
// that pos_ + n could have.
bool ByteReader::Take(size_t n) {
    if (failed_ || n > size_ - pos_) {
        failed_ = true;
        return false;
    }
    return true;
}

uint8_t ByteReader::U8() {
    if (!Take(1))
        return 0;
    return data_[pos_++];
}

uint16_t ByteReader::U16() {
    if (!Take(2))
        return 0;
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U32() {
    if (!Take(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

bool ByteReader::Raw(void* out, size_t n) {
    // On failure out is left untouched, so its content must not be used before Failed has been
    // checked.
    if (!Take(n))
        return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
}

// ---------------------------------------------------------------------------------------------------

void* StopDataClass::operator new(std::size_t) noexcept {
    // Since this operator is noexcept, a null from the pool makes the whole new expression null
    // without running the constructor; callers test for that.
    return StopDataPool.New();
}

void StopDataClass::operator delete(void* record) noexcept {
    StopDataPool.Delete(record);
}

// The slot decides what object is: from kEdgeSlot on it is the edge track itself, below that a
// station with the slot as its platform number. Only stations of category 1 or 4 give a track.
Track* StopDataClass::GetStation() const {
    if (slot >= kEdgeSlot)
        return static_cast<Track*>(object);
    const auto* station = static_cast<const UnitBaseClass*>(object);
    if (!station || slot == 0 || !TheStationTrackFinder.platformTrack || !TheStationTrackFinder.category)
        return nullptr;
    const int category = TheStationTrackFinder.category(station);
    if (category != 1 && category != 4)
        return nullptr;
    return TheStationTrackFinder.platformTrack(station, slot);
}

void StopDataClass::Save(ByteWriter& out) const {
    if (slot < kEdgeSlot)
        out.U16(ThePathFileIndex.stationToIndex(static_cast<const UnitBaseClass*>(object)));
    else
        out.U16(TheTrackFileIndex.toIndex(static_cast<const Track*>(object)));
    out.U8(slot);
}

StopDataClass* StopDataClass::Load(ByteReader& in) {
    const uint16_t index = in.U16();
    const uint8_t slot = in.U8();
    // Null is also the answer for a stop that is merely dropped; the caller tells the two apart by
    // the reader's Failed.
    if (in.Failed()) {
        DebugLog("Stop record cut short\n");
        return nullptr;
    }
    DebugLog("[%ld:%X]", static_cast<long>(in.Position()), index);
    // The transit graph takes slot - 250 for the edge node; past the last list it would be an address.
    if (slot > kLastEdgeSlot) {
        DebugLog("Stop with slot %u past the edge lists, dropped\n", slot);
        return nullptr;
    }
    void* object = slot < kEdgeSlot ? static_cast<void*>(ThePathFileIndex.indexToStation(index))
                                    : static_cast<void*>(TheTrackFileIndex.toTrack(index));
    // An index from the file may name a track slot that is not in use; such a track must not
    // become a stop.
    if (slot >= kEdgeSlot && object && TrackPool.IsFree(object))
        object = nullptr;
    if (!object) {
        DebugLog("Stop names no %s (index %u), dropped\n", slot < kEdgeSlot ? "station" : "track", index);
        return nullptr;
    }
    return new StopDataClass(object, slot);
}

// ---------------------------------------------------------------------------------------------------

TransPath::TransPath() : stops(10, 5) {
    std::snprintf(name, sizeof name, "%d線", host::rand() % 100);
}

TransPath::~TransPath() {
    // Trains are not told here, unlike in FreeStop, so those of this line have to be gone before
    // it is deleted, as DeletePath sees to.
    for (int i = 0; i < stops.count; ++i)
        delete static_cast<StopDataClass*>(stops.data[i]);
    stops.count = 0;
}

StopDataClass* TransPath::Stop(int i) const {
    return i >= 0 && i < stops.count ? static_cast<StopDataClass*>(stops.data[i]) : nullptr;
}

int TransPath::CarriageLength() const {
    const int l = kind ? kind->GetLength(1) : kNoKindCarriageLength;
    // At least 1, because the callers divide by it.
    return l >= 1 ? l : 1;
}

int TransPath::PlatformLength(const StopDataClass* stop) const {
    const Track* t = stop ? stop->GetStation() : nullptr;
    return t ? t->Length() : kEdgePlatformLength;
}

// Answers 1 when the line has taken ownership of the stop; on 0 the caller still has to delete it.
int TransPath::AddStop(StopDataClass* stop) {
    if (!stop)
        return 0;
    if (kind) {
        // A platform of 400 holds 12 carriages of length 33. Without a kind there is no check at
        // all.
        const int fit = PlatformLength(stop) / CarriageLength();
        if (static_cast<int>(carriages) > fit) {
            Notice("無法指定，本站能容納最大車廂數量為[%d]", fit);
            return 0;
        }
    }
    stops.Add(stop);
    // The arrival bits go by position in the list, so any change of the stops makes them
    // meaningless.
    arrived_ = 0;
    CalcLength();
    return 1;
}

int TransPath::InsertStop(StopDataClass* stop, int index) {
    // An index equal to the count is allowed and appends.
    if (!stop || index < 0 || index > stops.count)
        return 0;
    if (kind) {
        // An edge stop counts as 400 here whatever its track measures, while AddStop goes by the
        // track's own length.
        const int platform = stop->IsEdge() ? kEdgePlatformLength : PlatformLength(stop);
        const int fit = platform / CarriageLength();
        if (static_cast<int>(carriages) > fit) {
            Notice("無法指定，本站能容納最大車廂數量為[%d]", fit);
            return 0;
        }
    }
    stops.Insert(stop, index);
    arrived_ = 0;
    CalcLength();
    return 1;
}

// Call it after the stop has been taken out of the list: index then names the stop that followed,
// or the first one if the last was removed. With no stops left the replacement is null.
void TransPath::FreeStop(StopDataClass* stop, int index) {
    // No train may keep heading for a stop that is gone.
    StopDataClass* replacement = Stop(index < stops.count ? index : 0);
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
        auto* train = static_cast<TrainDUnitClass*>(p);
        if (train->line == this)
            train->ForgetStop(stop, replacement);
    }
    delete stop;
    arrived_ = 0;
}

void TransPath::NoteArrival(const StopDataClass* stop) {
    const int index = stops.Find(stop);
    // One bit per stop in a 32-bit word: later stops are not noted, as a shift that far would be
    // undefined.
    if (index < 0 || index >= 32 || (arrived_ & (1u << index)))
        return;
    arrived_ |= 1u << index;
    DebugLog("Line %.32s: first train at stop %d of %d (%u trains)\n", name, index + 1, stops.count,
             trainCount);
}

// Takes the stop out first and measures what is left, then puts it back if the player refuses.
// Answers 0 only for that refusal; an index without a stop counts as removed.
int TransPath::RemoveStop(int index) {
    auto* stop = static_cast<StopDataClass*>(stops.RemoveAt(index));
    if (!stop)
        return 1;
    const int32_t oldLength = length;
    if (CalcLength() == 'O') {
        // Each train takes its carriages plus 100: a length of 3000 with 8 carriages of 33 gives
        // 3000 / 364, so 8 trains.
        const int q = length / (CarriageLength() * static_cast<int>(carriages) + 100);
        if (q < static_cast<int>(trainCount)) {
            if (!Ask("移除後路線長度只能容納[%d]輛列車", q, 0, "是否確定要移除？")) {
                // The stops are as before, so the old length can be restored without another
                // search.
                length = oldLength;
                stops.Insert(stop, index);
                return 0;
            }
            trainCount = static_cast<uint32_t>(q);
        }
    }
    FreeStop(stop, index);
    return 1;
}

// Asks nothing, since the station is leaving anyway. After a removal i stays put because the next
// stop has moved into its place, and the length is measured once at the end.
void TransPath::RemoveStopsOf(const void* object) {
    for (int i = 0; i < stops.count;) {
        StopDataClass* s = Stop(i);
        if (s->object == object) {
            stops.RemoveAt(i);
            FreeStop(s, i);
        } else {
            ++i;
        }
    }
    CalcLength();
}

void TransPath::RemoveStopsAt(const Track* t) {
    for (int i = 0; i < stops.count;) {
        // A refused removal leaves the stop in place, so the loop has to step past it or it would
        // ask for ever.
        if (Stop(i)->GetStation() == t && RemoveStop(i))
            continue;
        ++i;
    }
}

void TransPath::DropStopsOn(const Track* t) {
    bool dropped = false;
    for (int i = 0; i < stops.count;) {
        StopDataClass* s = Stop(i);
        // The edge test comes first because object is a track only in edge stops.
        if (s->IsEdge() && s->object == t) {
            stops.RemoveAt(i);
            FreeStop(s, i);
            dropped = true;
        } else {
            ++i;
        }
    }
    if (dropped)
        CalcLength();
}

StopDataClass* TransPath::NextStop(const StopDataClass* stop) const {
    if (stops.count == 0)
        return nullptr;
    // Null or a stop no longer in the list leads to the first stop, as does the last one, which
    // closes the loop.
    const int i = stop ? stops.Find(stop) : -1;
    if (i < 0 || i + 1 >= stops.count)
        return Stop(0);
    return Stop(i + 1);
}

// Sets the line's kind if the present carriage count fits the shortest platform with the new
// carriage length, and answers 1. Otherwise the old kind stays and the answer is 0.
int TransPath::MaxCarriagesFor(TrainBaseClass* k) {
    int shortest = kNoStopsPlatform;
    for (int i = 0; i < stops.count; ++i)
        if (PlatformLength(Stop(i)) < shortest)
            shortest = PlatformLength(Stop(i));
    int cl = k ? k->GetLength(1) : kNoKindCarriageLength;
    if (cl < 1)
        cl = 1;
    if (static_cast<int>(carriages) <= shortest / cl) {
        kind = k;
        return 1;
    }
    LineNoticeBox("車廂長度太長", 0);
    return 0;
}

int TransPath::MaxCarriages() const {
    if (stops.count == 0)
        return 1;
    int shortest = kNoStopsPlatform;
    for (int i = 0; i < stops.count; ++i)
        if (PlatformLength(Stop(i)) < shortest)
            shortest = PlatformLength(Stop(i));
    // 20 of the platform are kept free: 400 with carriages of 33 gives 11, one fewer than AddStop
    // would accept.
    return (shortest - 20) / CarriageLength();
}

int TransPath::SetCarriages(int n) {
    // Only the low byte counts, so 256 becomes 0 and is refused below.
    n &= 0xFF;
    const int limit = MaxCarriages();
    if (n < 1 || n > limit) {
        Notice("車廂數量不可少於 [1] 或大於 [%d]", limit);
        return 0;
    }
    const int q = length / (CarriageLength() * n + 100);
    if (q < static_cast<int>(trainCount)) {
        if (!Ask("路線長度只能容納[%d]輛長度[%d]的列車", q, n, "是否確定要變更車廂數？"))
            return 0;
        trainCount = static_cast<uint32_t>(q);
    }
    carriages = static_cast<uint32_t>(n);
    return 1;
}

// Always between 2 and 20: even a line measuring 'X', whose length is 0, is allowed 2.
int TransPath::MaxTrains() const {
    int m = length / (CarriageLength() * static_cast<int>(carriages) + 100);
    if (m < 2)
        m = 2;
    if (m > 20)
        m = 20;
    return m;
}

int TransPath::SetTrainCount(int n) {
    n &= 0xFF;
    const int limit = MaxTrains();
    if (n <= limit) {
        // This sets only the target. Running trains stay when it is lowered; UpdateTrains just
        // starts no more until enough have gone.
        trainCount = static_cast<uint32_t>(n);
        return 1;
    }
    Notice("路線長度只能容納[%d]輛列車", limit);
    return 0;
}

int TransPath::AdjustCarriageNum() {
    const int limit = MaxCarriages();
    // With a limit below 1 the count is left alone, so a line never ends up with no carriages from
    // this.
    if (static_cast<int>(carriages) > limit && limit >= 1)
        carriages = static_cast<uint32_t>(limit);
    return limit;
}

// Answers 'O' for a closed loop and 'X' otherwise. The length is 0 from the start and set only at
// the very end, so every early exit leaves a line that starts no trains.
char TransPath::CalcLength() {
    length = 0;
    if (stops.count < 2)
        return 'X';
    int d = -1;
    int32_t total = 0;
    for (int i = 1; i < stops.count; ++i) {
        Track* from = Stop(i - 1)->GetStation();
        Track* to = Stop(i)->GetStation();
        if (!from || !to)
            return 'X';
        int32_t leg;
        // The first leg has no direction yet: both ends are tried, the shorter wins, and the end
        // it comes out at carries into the next leg.
        if (d < 0) {
            int o0, o1;
            const int32_t r0 = Way(from, to, 0, nullptr, &o0), r1 = Way(from, to, 1, nullptr, &o1);
            leg = r1 < r0 ? r1 : r0;
            d = r1 < r0 ? o1 : o0;
        } else {
            int oOn, oBack;
            int32_t on = Way(from, to, d, nullptr, &oOn);
            const int32_t back = Way(from, to, 1 - d, nullptr, &oBack);
            // Going straight on is favoured by a third: 900 ahead counts as 600 and beats 700
            // after turning back. The guard keeps kNoWay from shrinking into what looks like a
            // real distance.
            if (on < kNoWay)
                on = on * 2 / 3;
            if (back < on) {
                leg = back;
                d = oBack;
            } else {
                // Undoes the favour for the sum. Whole numbers lose a little: 100 becomes 66 and
                // then 99.
                leg = on < kNoWay ? static_cast<int32_t>(on * 1.5) : on;
                d = oOn;
            }
        }
        if (leg >= kNoWay)
            return 'X';
        total += leg;
    }
    // The loop must close: a line whose last stop cannot reach its first would strand every train
    // there, so it is kept but measures 'X' and starts no trains.
    Track* last = Stop(stops.count - 1)->GetStation();
    Track* first = Stop(0)->GetStation();
    if (!last || !first)
        return 'X';
    // The closing leg turns back only if there is no way straight on, however long that way is.
    int32_t closing = Way(last, first, d, nullptr, nullptr);
    if (closing >= kNoWay)
        closing = Way(last, first, 1 - d, nullptr, nullptr);
    if (closing >= kNoWay)
        return 'X';
    length = total + closing;
    return 'O';
}

// Walks the loop from the first stop until it has gone further than one train's share of the
// length or meets a train. The search gets the line itself here, unlike in CalcLength, and a
// negative result is taken as the negated distance to that train.
int TransPath::HasRoomForTrain(int end) {
    if (stops.count < 2)
        return 0;
    if (running == 0)
        return 1;
    const float share = trainCount ? static_cast<float>(length) / static_cast<float>(trainCount) : 0;
    float acc = 0;
    int d = end;
    for (int i = 1; i < stops.count; ++i) {
        Track* from = Stop(i - 1)->GetStation();
        Track* to = Stop(i)->GetStation();
        if (!from || !to)
            return 0;
        int o = d;
        const int32_t r = Way(from, to, d, this, &o);
        // With a share of 500, 400 already walked and -150 returned, the gap is 550 and a train
        // may start.
        if (r < 0)
            return acc - static_cast<float>(r) > share;
        if (r >= kNoWay)
            return 0;
        acc += static_cast<float>(r);
        if (acc > share)
            return 1;
        d = o;
    }
    Track* last = Stop(stops.count - 1)->GetStation();
    Track* first = Stop(0)->GetStation();
    if (!last || !first)
        return 0;
    const int32_t r = Way(last, first, d, this, nullptr);
    // No train was met on the whole way round, so there is room even if the walked length is below
    // the share.
    if (r >= 0)
        return 1;
    return acc - static_cast<float>(r) > share;
}

// Starts at most one train per call, at the first stop, and only if the track end is free and the
// gap large enough. k overrides the line's own kind for this train.
void TransPath::UpdateTrains(TrainBaseClass* k) {
    if (stops.count < 2 || running >= trainCount || length <= 0)
        return;
    TrainBaseClass* use = k ? k : kind;
    // The first high-speed kind stands for the whole family, and each train draws one of them at
    // random.
    if (use && HighSpeedTrainKindCount > 0 && use == HighSpeedTrainKinds[0])
        use = HighSpeedTrainKinds[host::rand() % HighSpeedTrainKindCount];
    if (!use)
        return;
    Track* t0 = Stop(0)->GetStation();
    Track* t1 = Stop(1)->GetStation();
    if (!t0 || !t1)
        return;
    const int32_t r0 = Way(t0, t1, 0, nullptr, nullptr), r1 = Way(t0, t1, 1, nullptr, nullptr);
    const int e = r0 < r1 ? 0 : 1;
    if ((e == 0 ? r0 : r1) >= kNoWay)
        return;
    if (t0->locks[e])
        return; // a train stands there
    float sx, sy, sz, ox, oy, oz;
    t0->GetEndPoint(e, 1, &sx, &sy, &sz);
    t0->GetEndPoint(1 - e, 1, &ox, &oy, &oz);
    const float dx = sx - ox, dy = sy - oy;
    // The larger axis between the two track ends decides: dx = 5 and dy = -20 give heading 0.
    const int heading = std::fabs(dy) >= std::fabs(dx) ? (dy > 0 ? 2 : 0) : (dx > 0 ? 1 : 3);
    if (!HasRoomForTrain(e))
        return;
    // The train is counted before it is made; if the pool has no room, new gives null and the
    // count is taken back.
    ++running;
    auto* train = new TrainDUnitClass(static_cast<float>(static_cast<int>(sx)),
                                      static_cast<float>(static_cast<int>(sy)), sz, heading, e,
                                      static_cast<int>(carriages), t0, this, use);
    if (!train)
        --running;
}

void TransPath::OnTrainRemoved() {
    // The count stops at 0, so a removal cannot take it below.
    if (running > 0)
        --running;
}

int32_t TransPath::ExtraCarriageValue() const {
    const int32_t v = kind ? kind->firstValue : 14000;
    // The first carriage of each train is not counted: without a kind, 5 trains of 4 carriages
    // give 14000 * 5 * 3 = 210000.
    return v * static_cast<int32_t>(trainCount) * (static_cast<int32_t>(carriages) - 1);
}

int32_t TransPath::CarriageValue() const {
    const int32_t v = kind ? kind->thirdValue : 10;
    return v * static_cast<int32_t>(trainCount) * static_cast<int32_t>(carriages);
}

// 42 bytes of line data followed by 3 for each stop. Load and TransPathManager::Skip read the same
// order, so all three must change together.
void TransPath::Save(ByteWriter& out) const {
    out.Raw(name, kNameBytes);
    out.U32(trainCount);
    out.U32(carriages);
    out.U16(kind ? ThePathFileIndex.kindToIndex(kind) : Pool::None);
    out.U16(static_cast<uint16_t>(stops.count));
    for (int i = 0; i < stops.count; ++i)
        Stop(i)->Save(out);
}

bool TransPath::Load(ByteReader& in) {
    char stored[kNameBytes];
    in.Raw(stored, kNameBytes);
    const uint32_t trains = in.U32();
    const uint32_t cars = in.U32();
    const uint16_t kindIndex = in.U16();
    const uint16_t count = in.U16();
    if (in.Failed()) {
        DebugLog("Line record cut short\n");
        return false;
    }
    if (trains > kMaxStoredCount || cars > kMaxStoredCount) {
        DebugLog("Line record with %u trains of %u carriages refused\n", trains, cars);
        return false;
    }
    // Clears the part of name beyond the stored bytes, so nothing of the random starting name is
    // left behind them.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, stored, kNameBytes);
    trainCount = trains;
    // A stored 0 becomes 1, as a train has at least one carriage.
    carriages = cars ? cars : 1;
    kind = kindIndex == Pool::None ? nullptr : ThePathFileIndex.indexToKind(kindIndex);
    if (kindIndex != Pool::None && !kind)
        DebugLog("Line %s names no train kind (index %u)\n", name, kindIndex);
    DebugLog("SN:%d", count);
    for (int i = 0; i < count; ++i) {
        DebugLog("<%ld", static_cast<long>(in.Position()));
        const size_t before = in.Position();
        StopDataClass* stop = StopDataClass::Load(in);
        // A cut-off record ends the load, while a stop that was read in full but names nothing is
        // just left out.
        if (in.Failed() || in.Position() == before) {
            delete stop;
            CalcLength();
            return false;
        }
        if (stop)
            stops.Add(stop);
    }
    CalcLength();
    return true;
}

// ---------------------------------------------------------------------------------------------------

TransPathManager::TransPathManager() : lists{GeneralSlot(10, 5), GeneralSlot(10, 5)} {}

TransPathManager::~TransPathManager() {
    for (GeneralSlot& l : lists) {
        for (int i = 0; i < l.count; ++i)
            delete static_cast<TransPath*>(l.data[i]);
        l.count = 0;
    }
}

TransPath* TransPathManager::NewPath(int list) {
    auto* line = new TransPath();
    lists[list ? 1 : 0].Add(line);
    return line;
}

TransPath* TransPathManager::GetPath(int list, int index) const {
    const GeneralSlot& l = lists[list ? 1 : 0];
    return index >= 0 && index < l.count ? static_cast<TransPath*>(l.data[index]) : nullptr;
}

int TransPathManager::GetCount(int list) const {
    return lists[list ? 1 : 0].count;
}

void TransPathManager::DeletePath(int list, TransPath* line) {
    if (!line)
        return;
    // Trains go first because they point at the line, and the memo forgets it while the pointer is
    // still valid.
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
        auto* train = static_cast<TrainDUnitClass*>(p);
        if (train->line == line)
            delete train;
    }
    TheRebuildMemo.Forget(line);
    lists[list ? 1 : 0].Remove(line);
    delete line;
}

void TransPathManager::DeletePathAt(int list, int index) {
    DeletePath(list, GetPath(list, index));
}

void TransPathManager::Clear() {
    for (int list = 0; list < 2; ++list)
        while (GetCount(list) > 0)
            DeletePath(list, GetPath(list, GetCount(list) - 1));
    PathEditorSelection = -1;
}

void TransPathManager::UpdateTrains() {
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < GetCount(list); ++i)
            GetPath(list, i)->UpdateTrains(nullptr);
}

void TransPathManager::RemoveStopsOf(const UnitBaseClass* station) {
    const int category = TheStationTrackFinder.category ? TheStationTrackFinder.category(station) : 1;
    // Stops of category 1 stations are looked for in list 0, those of all others in list 1.
    const int list = category == 1 ? 0 : 1;
    for (int i = 0; i < GetCount(list); ++i)
        GetPath(list, i)->RemoveStopsOf(station);
}

void TransPathManager::RemoveStopsAt(const Track* t) {
    for (int i = 0; i < GetCount(0); ++i)
        GetPath(0, i)->RemoveStopsAt(t);
}

int TransPathManager::NameExists(int list, const char* text) const {
    for (int i = 0; i < GetCount(list); ++i) {
        const TransPath* line = GetPath(list, i);
        // Comparing addresses leaves out the line whose own name buffer was passed in, so it does
        // not clash with itself.
        if (line->name != text && std::strcmp(line->name, text) == 0)
            return 1;
    }
    return 0;
}

void TransPathManager::ResetTrainCounts() {
    // All counts have to be 0 before the trains are gone through, as each train adds itself to its
    // own line.
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < GetCount(list); ++i)
            GetPath(list, i)->running = 0;
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
        auto* train = static_cast<TrainDUnitClass*>(p);
        if (train->line)
            ++train->line->running;
    }
}

int32_t TransPathManager::TotalCarriageValue() const {
    int32_t sum = 0;
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < GetCount(list); ++i)
            sum += GetPath(list, i)->CarriageValue();
    return sum;
}

void TransPathManager::AdjustCarriageNum() {
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < GetCount(list); ++i)
            GetPath(list, i)->AdjustCarriageNum();
}

void TransPathManager::Save(ByteWriter& out) const {
    for (int list = 0; list < 2; ++list) {
        out.U16(static_cast<uint16_t>(GetCount(list)));
        for (int i = 0; i < GetCount(list); ++i)
            GetPath(list, i)->Save(out);
    }
}

bool TransPathManager::Load(ByteReader& in) {
    for (int list = 0; list < 2; ++list) {
        const uint16_t count = in.U16();
        if (in.Failed()) {
            DebugLog("PATHDATA line count cut short\n");
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (list == 0)
                DebugLog(".%ld", static_cast<long>(in.Position()));
            TransPath* line = NewPath(list);
            if (!line->Load(in)) {
                // Only the broken line is removed; lines read before it stay in the lists, and
                // clearing them is up to the caller.
                DeletePath(list, line);
                return false;
            }
            if (list == 0)
                DebugLog(".%ld", static_cast<long>(in.Position()));
        }
    }
    return true;
}

// Reads past the lines without making any, so that the reader stands right behind them. A failed
// read gives a count of 0, which ends both loops.
bool TransPathManager::Skip(ByteReader& in) {
    constexpr size_t kStopBytes = 3; // u16 object, u8 slot
    std::vector<uint8_t> stops;
    for (int list = 0; list < 2; ++list) {
        const uint16_t count = in.U16();
        for (int i = 0; i < count && !in.Failed(); ++i) {
            char name[kNameBytes];
            in.Raw(name, sizeof name);
            in.U32();                                // trains
            in.U32();                                // carriages
            in.U16();                                // kind
            stops.resize(in.U16() * kStopBytes + 1); // never empty: Raw copies into it
            in.Raw(stops.data(), stops.size() - 1);
        }
    }
    if (in.Failed())
        DebugLog("PATHDATA lines cut short\n");
    return !in.Failed();
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Takes the first track in the edge list that can be reached through either end, which need not be
// the nearest.
Track* FindReachableStation(const StopDataClass& stop, int list) {
    Track* from = stop.GetStation();
    GeneralSlot* edges = list >= 0 && list < 4 ? TrackEdgeLists[list] : nullptr;
    if (!from || !edges)
        return nullptr;
    for (int i = 0; i < edges->count; ++i) {
        auto* edge = static_cast<Track*>(edges->data[i]);
        if (from->FindPath(edge, 1, nullptr, nullptr, 1) < kNoWay ||
            from->FindPath(edge, 0, nullptr, nullptr, 1) < kNoWay)
            return edge;
    }
    return nullptr;
}

// A stop that cannot be had (no edge track reached, a full pool, refused) is left out.
void AddStationStop(TransPath* line, UnitBaseClass* station, int platform) {
    auto* stop = new StopDataClass(station, static_cast<uint8_t>(platform));
    if (stop && !line->AddStop(stop))
        delete stop;
}

void AddEdgeStop(TransPath* line, UnitBaseClass* station, int platform, int list) {
    // Lives on the stack only to turn station and platform into a track; it never joins a line.
    const StopDataClass probe(station, static_cast<uint8_t>(platform));
    Track* edge = FindReachableStation(probe, list);
    if (!edge)
        return;
    // The slot names the edge list the track came from.
    auto* stop = new StopDataClass(edge, static_cast<uint8_t>(kEdgeSlot + list));
    // A refused stop still belongs to this function and is deleted here.
    if (stop && !line->AddStop(stop))
        delete stop;
}

// The five stops run from the platform to one edge, back, to the other edge and back. First and
// last are the same platform, so the closing leg counts 0.
void MakeBulletLine(UnitBaseClass* station, int platform, int firstList, int secondList) {
    TransPath* line = TheTransPathManager.NewPath(0);
    // The kind is set before the stops, so that AddStop can check each platform against it.
    line->MaxCarriagesFor(HighSpeedTrainKindCount > 0 ? HighSpeedTrainKinds[0] : nullptr);
    AddStationStop(line, station, platform);
    AddEdgeStop(line, station, platform, firstList);
    AddStationStop(line, station, platform);
    AddEdgeStop(line, station, platform, secondList);
    AddStationStop(line, station, platform);
    // Carriages come before trains because the train limit depends on them. Either call may refuse
    // and leave the earlier value.
    line->SetCarriages(9);
    line->SetTrainCount(10);
}

} // namespace

void CreateBulletPath(UnitBaseClass* station, int direction) {
    DebugLog("CreateBulletPath[%d]", direction);
    // Only the lowest bit counts: 0 uses edge lists 0 and 2, 1 uses lists 1 and 3. The second line
    // leaves from platform 2 and visits the same two edges in the opposite order.
    const int p = direction & 1;
    DebugLog("NewLane1");
    MakeBulletLine(station, 1, p, p + 2);
    DebugLog("NewLane2");
    MakeBulletLine(station, 2, p + 2, p);
}
