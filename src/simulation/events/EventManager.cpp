/*
 * Runs a queue of timed messages and watches funds, mood and service levels, answering with notice
 * boxes, game endings and incident timers. Update draws random incidents, checks the notices and
 * then delivers what fell due; Deliver posts each message to its target, and those addressed to
 * the manager are handled in OnCommand. Incidents travel through the queue as raw addresses, so
 * they are looked up in AccidentPool before use. Reset clears the old city, LoadBitmaps prepares
 * mood band, notice bits and weather countdown for the next, and Save and Load carry incidents and
 * queue across with addresses turned into list places.
 */
#include "simulation/events/EventManager.h"

#include "host/Random.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/incidents/Accidents.h"
#include "simulation/mood/CitizenMood.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/transit/AccidentBase.h"
#include "transport/transit/DispatchList.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

EventManager TheEventManager;

namespace {

uint32_t SpeedOne() {
    return 1;
}
uint32_t NoSpeed() {
    return 0;
}
void NoExit(int) {}
void NoCentre(int, int) {}
int NoTutorial() {
    return 0;
}
uint16_t RealBox(uint16_t style, uint16_t icon, const char* text) {
    return TheEventManager.ShowNotice(style, icon, text);
}
uint16_t PoolPost(const MsgRecord& record) {
    return TheMsgPool.Post(record);
}

// Filled by position, so the order must follow the fields of EventSeams. The null entries are the
// small-message strip; removeMessage is tested before each call here.
constexpr EventSeams kLeastBodies = {SpeedOne, NoSpeed, NoExit,     NoCentre, nullptr, nullptr,
                                     nullptr,  nullptr, NoTutorial, RealBox,  PoolPost};

constexpr uint16_t kStyleOk = 0;
constexpr uint16_t kStyleYesNoCancel = 3;
constexpr uint16_t kIconWarning = 28;
constexpr uint16_t kIconInfo = 16;
constexpr uint16_t kAnswerYes = 6;
constexpr uint16_t kAnswerNo = 7;
constexpr int kTextSize = 2048;

// Watched statistics: series, name text, higher is better, reference (a target index or a value).
struct Watch {
    int series;
    unsigned name;
    bool higherIsBetter;
    int target; // index into CityTargets, or -1 for `limit`
    float limit;
};
// A row's place is also its bit in noticeBits.
constexpr Watch kWatches[7] = {{series::kEducation, 1409, true, 1, 0},
                               {series::kHealth, 1410, true, 2, 0},
                               {series::kFire, 1411, true, 3, 0},
                               {series::kPolice, 1412, true, 4, 0},
                               {series::kUnemployment, 1413, false, -1, 0.03f},
                               {series::kCrime, 1414, false, -1, 0.1f},
                               {series::kQualityOfLife, 1415, true, 0, 0}};

// Both tables are indexed by the band just entered, 0 being the lowest mood.
constexpr unsigned kFallingBand[5] = {2315, 2316, 2317, 2318, 2319};
constexpr unsigned kRisingBand[5] = {2310, 2311, 2312, 2313, 2314};

// These two flags turn away a check that is entered again while its own box is still open.
bool MoodCheckRunning = false;
bool NoticeCheckRunning = false;

// The format text with one inserted name.
void FormatWith(char* out, unsigned format, const char* name) {
    char f[512], n[256];
    const char* fs = LoadStringBuf(format, 2);
    std::snprintf(f, sizeof f, "%s", fs ? fs : "%s");
    std::snprintf(n, sizeof n, "%s", name ? name : "");
    std::snprintf(out, kTextSize, f, n);
}

const char* Text(unsigned id) {
    const char* t = LoadStringBuf(id, 1);
    return t ? t : "";
}

} // namespace

EventSeams TheEventSeams = kLeastBodies;

void ResetEventSeams() {
    TheEventSeams = kLeastBodies;
}

bool IsLiveAccident(const AccidentBase* incident) {
    // Compares addresses without reading through the pointer, so an already deleted incident can
    // be asked about.
    return incident && std::find(AccidentPool.begin(), AccidentPool.end(), incident) != AccidentPool.end();
}

EventManager::EventManager() = default;

EventManager::~EventManager() = default;

uint16_t EventManager::ShowNotice(uint16_t style, uint16_t icon, const char* text) {
    // The box stops the city until it is answered: the log tells its first line.
    const char* text0 = text ? text : "";
    DebugLog("EventNotice: %.*s\n", static_cast<int>(std::strcspn(text0, "\n")), text0);
    // On a 1024 x 768 screen the box starts at (277, 256).
    const int32_t left = (ScreenWidth - 470) / 2, top = (ScreenHeight - 255) / 2;
    return ShowMessageBox(left, top, left + 470, top + 255, style, icon, text, &NoticeImages, 0);
}

void EventManager::Update() {
    const uint32_t day = GameDate;
    // A lastDay of 0 means not started: this tick just notes the date, so a loaded city's whole
    // age does not count as elapsed days.
    if (lastDay == 0) {
        lastDay = day;
        return;
    }
    RandomAccident();
    CheckNotices();
    const uint32_t elapsed = day - lastDay;
    lastDay = day;
    if (EventSlot.count == 0 || elapsed == 0)
        return;
    // Deliver adds the head's delay to its successor, so each new head again counts from lastDay.
    // With delays 2 and 3 and 4 days elapsed, the first goes out, the second becomes 5 and stays,
    // and 5 - 4 = 1 remains. A delay equal to the elapsed days is left at 0 and goes out when the
    // date next moves.
    while (EventSlot.count > 0) {
        const uint16_t head = QueuedAt(0);
        if (EventPool[head].delay >= elapsed)
            break;
        // Copied because Deliver clears the slot, and PostDelayed may hand out the same slot
        // again. The param is put back by hand since PostDelayed stores null there.
        const EventEntry copy = EventPool[head];
        Deliver(head);
        if (copy.period != 0) {
            const uint16_t again = PostDelayed(copy.period, copy.target, copy.messageId, copy.value);
            if (again != kNone)
                EventPool[again].param = copy.param;
        }
    }
    // Cannot wrap: the loop leaves a head only when its delay is at least the elapsed days.
    if (EventSlot.count > 0)
        EventPool[QueuedAt(0)].delay -= elapsed;
}

void* EventManager::Deliver(uint16_t handle) {
    EventEntry& e = EventPool[handle];
    void* param = e.param;
    const MsgRecord record{MsgPool::kCommand, nullptr, e.target, e.messageId, e.value};
    // A silenced event, or one with a param, is not posted but still leaves the queue.
    if (!silence && !param)
        TheEventSeams.post(record);
    // Must be read before RemoveEvent, which resets the entry that e refers to. The successor then
    // takes the delay over, so its due day does not move.
    const uint32_t delay = e.delay;
    const uint16_t next = RemoveEvent(handle);
    if (next != kNone)
        EventPool[next].delay += delay;
    return param;
}

// Leaves the successor's delay alone: a caller that keeps the queue running must add the removed
// delay to it, as Deliver and CancelEvent do.
uint16_t EventManager::RemoveEvent(uint16_t handle) {
    const int32_t at = EventSlot.Find(handle);
    if (at < 0)
        return kNone;
    EventSlot.RemoveAt(at);
    EventPool[handle] = EventEntry{};
    // After the removal the successor stands at the same index.
    return at < EventSlot.count ? QueuedAt(at) : kNone;
}

// Reduces remaining to the delay after the predecessor. With delays 2, 3, 5, a new event in 7 days
// passes two entries (7 - 2 - 3 = 2) and lands at index 2 with delay 2. The strict comparison puts
// events due on the same day in the order they were posted.
int EventManager::FindInsertPos(uint32_t* remaining) const {
    for (int i = 0; i < EventSlot.count; ++i) {
        const EventEntry& e = EventPool[QueuedAt(i)];
        if (*remaining < e.delay)
            return i;
        *remaining -= e.delay;
    }
    return EventSlot.count;
}

uint16_t EventManager::PostDelayed(uint32_t delay, MsgReceiver* target, uint16_t id, LPARAM value) {
    if (delay == 0)
        return kNone;
    int handle = -1;
    // The handle is the pool index, so a freed handle can later belong to another event.
    for (int i = 0; i < kPoolSize; ++i)
        if (!EventPool[i].used) {
            handle = i;
            break;
        }
    if (handle < 0) {
        DebugLog("EventManager: all %d events queued, message %u refused\n", kPoolSize, id);
        return kNone;
    }
    uint32_t remaining = delay;
    const int at = FindInsertPos(&remaining);
    // The follower now counts from the new entry: in the example above its 5 becomes 3.
    if (at < EventSlot.count)
        EventPool[QueuedAt(at)].delay -= remaining;
    // An unchanged count shows that the insertion failed. The follower gets its days back, and the
    // pool slot is still free because it is marked used only after success.
    const int32_t before = EventSlot.count;
    EventSlot.Insert(static_cast<uint32_t>(handle), at);
    if (EventSlot.count == before) {
        if (at < EventSlot.count)
            EventPool[QueuedAt(at)].delay += remaining;
        return kNone;
    }
    EventPool[handle] = EventEntry{remaining, target, value, 0, nullptr, id, true};
    return static_cast<uint16_t>(handle);
}

void EventManager::CancelEvent(uint16_t handle) {
    // Also turns away kNone, which lies beyond the pool.
    if (handle >= kPoolSize || !EventPool[handle].used)
        return;
    const uint32_t delay = EventPool[handle].delay;
    const uint16_t next = RemoveEvent(handle);
    if (next != kNone)
        EventPool[next].delay += delay;
}

int64_t EventManager::DaysUntil(uint16_t handle) const {
    // 64 bits wide, so the sum of up to 64 delays of 32 bits cannot overflow.
    int64_t sum = 0;
    for (int i = 0; i < EventSlot.count; ++i) {
        sum += EventPool[QueuedAt(i)].delay;
        if (QueuedAt(i) == handle)
            return sum;
    }
    return -1;
}

const EventEntry* EventManager::Entry(uint16_t handle) const {
    return handle < kPoolSize && EventPool[handle].used ? &EventPool[handle] : nullptr;
}

// Called twice in an incident's life: the first time finishes it and queues a second message, the
// second time deletes it.
void EventManager::OnIncidentTime(AccidentBase* incident) {
    if (incident->finished) {
        delete incident;
        return;
    }
    incident->Finish();
    // Finished while paused (a box opened by an earlier message of the tick): the span is counted at
    // the speed the game comes back with, so the incident is still deleted later instead of staying.
    uint32_t speed = TheEventSeams.gameSpeed();
    if (speed == 0)
        speed = TheEventSeams.resumeSpeed();
    // With neither speed known, 1 still gives a delay that PostDelayed accepts.
    if (speed == 0)
        speed = 1;
    PostDelayed(speed * 30, this, kIncidentTime, reinterpret_cast<LPARAM>(incident));
}

// The cell holds x in its low 16 bits and y in the next 16: 0x00140030 is (48, 20). Yes moves the
// view and keeps the strip message, No removes the message, and any other answer leaves both
// alone.
void EventManager::AskAbout(uint16_t id, LPARAM cell, const char* text) {
    const uint16_t answer = TheEventSeams.showBox(kStyleYesNoCancel, kIconInfo, text);
    if (answer == kAnswerYes)
        TheEventSeams.centerViewAbove(static_cast<int16_t>(cell & 0xFFFF),
                                      static_cast<int16_t>((cell >> 16) & 0xFFFF));
    else if (answer == kAnswerNo && TheEventSeams.removeMessage)
        TheEventSeams.removeMessage(this, id, cell);
}

int EventManager::OnCommand(WORD id, LPARAM value) {
    char text[kTextSize];
    if (id == kGameOver) {
        TheEventSeams.showBox(kStyleOk, kIconWarning, Text(2301));
        Reset();
        TheEventSeams.exitGame(2);
    } else if (id == kIncidentTime || id == kIncidentNotice) {
        auto* incident = reinterpret_cast<AccidentBase*>(value);
        // The incident may have been deleted after the message was posted; the address is then
        // dropped unread.
        if (!IsLiveAccident(incident))
            return 1;
        if (id == kIncidentTime)
            OnIncidentTime(incident);
        else if (incident->Describe(id, static_cast<uint32_t>(value)) == 1 && TheEventSeams.removeMessage)
            TheEventSeams.removeMessage(this, id, value);
    } else if (id >= kBuildingDamaged && id <= kBuildingDamaged + 15) {
        // The name follows the building kind: id 515 takes text 3019 + 2 = 3021.
        FormatWith(text, 2307, Text(3019 + (id - kBuildingDamaged)));
        AskAbout(id, value, text);
    } else if (id >= kBadlyHandled && id <= kBadlyHandled + 3) {
        FormatWith(text, 2306, Text(2302 + (id - kBadlyHandled)));
        AskAbout(id, value, text);
    }
    return 1;
}

// The handle doubles as the state: while it is set, the countdown runs and low funds bring no
// further box. Funds back above the limit cancel the countdown and free the handle for another
// round.
void EventManager::CheckBankrupt(float funds) {
    if (funds <= kBankruptFunds) {
        if (bankruptHandle != kNone)
            return;
        // Stored before the box opens, so a call made while it is open finds the countdown already
        // running.
        bankruptHandle = PostDelayed(kBankruptDays, this, kGameOver, 0);
        TheEventSeams.showBox(kStyleYesNoCancel, kIconWarning, Text(2308));
    } else if (bankruptHandle != kNone) {
        CancelEvent(bankruptHandle);
        bankruptHandle = kNone;
        TheEventSeams.showBox(kStyleOk, kIconInfo, Text(2309));
    }
}

void EventManager::OnMoodChange(float mood) {
    if (MoodCheckRunning)
        return;
    MoodCheckRunning = true;
    // Five bands of 0.2 each: mood 0.55 gives band 2. The cast cuts toward zero, so -0.1 would
    // also give band 0; that is why a negative mood is tested on its own.
    const int band = static_cast<int>(mood * 5.0f);
    char text[kTextSize];
    if (mood < 0.0f) {
        if (TheCityLevel.level != CityLevel::kFreeRank) {
            TheEventSeams.showBox(kStyleOk, kIconWarning, Text(2320));
            TheEventSeams.exitGame(4);
        }
    } else if (band != moodBand && band >= 0 && band <= 4) {
        // The middle of the new band. A change is announced only once the mood has passed it:
        // rising into band 3 needs more than 0.7, falling into band 2 less than 0.5. Until then
        // moodBand keeps its old value, so a mood swinging around a border brings no boxes.
        const float t = 0.1f + 0.2f * static_cast<float>(band);
        const bool falling = band < moodBand;
        if (falling ? mood < t : mood > t) {
            moodBand = band;
            FormatWith(text, 2321, Text(falling ? kFallingBand[band] : kRisingBand[band]));
            TheEventSeams.showBox(kStyleOk, kIconWarning, text);
        }
    }
    MoodCheckRunning = false;
}

void EventManager::CheckNotices() {
    const bool scores = CityOptionFlags[2] && *CityOptionFlags[2] != 0;
    if (!scores || !NoticeImages.background || NoticeCheckRunning)
        return;
    NoticeCheckRunning = true;
    const int shown = TheEventSeams.tutorialUpdate();
    char text[kTextSize];
    for (int i = 0; i < 7; ++i) {
        const Watch& w = kWatches[i];
        const float v = Census.values[w.series][0];
        const float r = w.target >= 0 ? CityTargets[w.target] : w.limit;
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        bool warn = false;
        // A statistic must first be over 10 percent better than its reference to set its bit, and
        // only then can it warn. With a target of 0.5 the bit is set above 0.55 and the warning
        // comes below 0.5; with a limit of 0.1 the bit is set below 0.09 and the warning comes
        // above 0.1.
        if (w.higherIsBetter) {
            if (v >= r && v > 1.1f * r)
                noticeBits |= bit;
            else if (v < r && (noticeBits & bit))
                warn = true;
        } else {
            if (v <= r && v < 0.9f * r)
                noticeBits |= bit;
            else if (v > r && (noticeBits & bit))
                warn = true;
        }
        if (!warn)
            continue;
        // One warning per decline: the bit must be earned again. It is cleared even when a
        // training window holds the box back, so that warning is not made up later.
        noticeBits &= static_cast<uint16_t>(~bit);
        if (shown)
            continue;
        FormatWith(text, w.higherIsBetter ? 2324 : 2325, Text(w.name));
        TheEventSeams.showBox(kStyleOk, kIconWarning, text);
    }
    NoticeCheckRunning = false;
}

void EventManager::Reset() {
    // Makes the next Update start afresh from the new city's date.
    lastDay = 0;
    while (EventSlot.count > 0)
        RemoveEvent(QueuedAt(0));
    for (EventEntry& e : EventPool)
        e = EventEntry{};
    // Left set, it would make CheckBankrupt believe that a countdown is already running.
    bankruptHandle = kNone;
    // Messages already posted for the incidents must not reach them after they went.
    TheMsgPool.CancelTarget(this);
    ReleaseBitmaps();
    TheDispatchList.Clear();
    DropAccidents();
    TheParticlePool.Clear();
    if (weatherRunning) {
        // The timer goes with the weather, so it cannot end weather started later.
        if (weatherTimer != kNone)
            TheTimerManager.RemoveTimer(weatherTimer);
        weatherTimer = kNone;
        weatherRunning = 0;
        if (SoundRecord* s = EffectSounds[RainSound])
            s->Stop();
    }
}

int EventManager::LoadBitmaps() {
    // Frees the surfaces of an earlier call before their pointers are overwritten.
    ReleaseBitmaps();
    if (InterfaceIFC) {
        DDSURFACEDESC desc{};
        constexpr DWORD kCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        NoticeImages.background = InterfaceIFC->LoadSurface("IMBG.bmp", &desc, DDSD_CKSRCBLT, kCaps);
        DDSURFACEDESC buttonDesc{};
        LPDIRECTDRAWSURFACE button =
            InterfaceIFC->LoadSurface("按鈕ok.bmp", &buttonDesc, DDSD_CKSRCBLT, kCaps);
        for (int i = 0; i < 7; ++i) {
            NoticeImages.buttons[i] = button;
            NoticeImages.buttonRects[i] =
                RECT{0, 0, static_cast<LONG>(buttonDesc.dwWidth), static_cast<LONG>(buttonDesc.dwHeight)};
            NoticeImages.buttonStyles[i] = 2;
        }
    }
    // Starts from the present mood, so the first OnMoodChange does not announce a band the city
    // was already in. Cleared notice bits likewise keep a poor city from being warned before it
    // has done well.
    moodBand = static_cast<int32_t>(CitizenMood() * 5.0f);
    noticeBits = 0;
    // The weather's first chance is drawn here, when a city starts, so that nothing draws from the
    // shared generator before the program runs; it counts on from the update count, which runs on
    // across games, so a second city does not start with its chance long past.
    weatherCountdown = updateCount + 120 + static_cast<uint32_t>(host::rand() % 180);
    return 1;
}

void EventManager::ReleaseBitmaps() {
    SafeRelease(NoticeImages.background);
    // The seven buttons share one surface.
    SafeRelease(NoticeImages.buttons[0]);
    // Clears the other six button pointers too, which would otherwise point at the released
    // surface.
    NoticeImages = MessageBoxSkin{};
}

// ---------------------------------------------------------------------------------------------
// City file

namespace {

void PutU8(std::FILE* f, uint8_t v) {
    std::fputc(v, f);
}
// Low byte first, whatever the machine's own order; Reader puts the bytes together the same way.
void PutU16(std::FILE* f, uint16_t v) {
    PutU8(f, static_cast<uint8_t>(v)), PutU8(f, static_cast<uint8_t>(v >> 8));
}
void PutU32(std::FILE* f, uint32_t v) {
    PutU16(f, static_cast<uint16_t>(v)), PutU16(f, static_cast<uint16_t>(v >> 16));
}
struct Reader {
    std::FILE* f;
    // Stays false after the first failed read, so one test can cover a whole run of reads.
    bool ok = true;
    uint32_t Get(int bytes) {
        uint32_t v = 0;
        for (int b = 0; b < bytes; ++b) {
            const int c = std::fgetc(f);
            if (c == EOF) {
                ok = false;
                return 0;
            }
            v |= static_cast<uint32_t>(c) << (8 * b);
        }
        return v;
    }
};

} // namespace

bool EventManager::Save(std::FILE* f) const {
    PutU32(f, static_cast<uint32_t>(AccidentPool.size()));
    for (const AccidentBase* a : AccidentPool) {
        const AccidentRecord r = RecordOf(*a);
        PutU8(f, r.type);
        PutU16(f, static_cast<uint16_t>(r.x));
        PutU16(f, static_cast<uint16_t>(r.y));
        PutU8(f, r.finished);
        PutU8(f, r.sizeOrResult);
        for (uint8_t v : r.arrived)
            PutU8(f, v);
        for (uint8_t v : r.needed)
            PutU8(f, v);
    }
    PutU32(f, static_cast<uint32_t>(EventSlot.count));
    // Written as days from now instead of deltas, so an entry can be read without its
    // predecessors.
    uint32_t due = 0;
    for (int i = 0; i < EventSlot.count; ++i) {
        const uint16_t handle = QueuedAt(i);
        const EventEntry& e = EventPool[handle];
        due += e.delay;
        // The value is compared as an address, and counts as an incident only together with one of
        // the two incident message ids.
        const auto at =
            std::find(AccidentPool.begin(), AccidentPool.end(), reinterpret_cast<AccidentBase*>(e.value));
        const bool incident =
            (e.messageId == kIncidentTime || e.messageId == kIncidentNotice) && at != AccidentPool.end();
        PutU32(f, due);
        PutU16(f, e.messageId);
        PutU8(f, incident ? 1 : 0);
        PutU32(f,
               incident ? static_cast<uint32_t>(at - AccidentPool.begin()) : static_cast<uint32_t>(e.value));
        PutU8(f, handle == bankruptHandle ? 1 : 0);
    }
    // The stream's error flag stays set, so one test covers all the writes above.
    return std::ferror(f) == 0;
}

bool EventManager::Load(std::FILE* f) {
    Reader in{f};
    const uint32_t incidents = in.Get(4);
    // Checked before the list is allocated, so a damaged count cannot ask for a huge one.
    if (!in.ok || incidents > static_cast<uint32_t>(kAccidentPoolSize)) {
        DebugLog("EventManager: incident count %u refused\n", incidents);
        return false;
    }
    std::vector<AccidentRecord> records(incidents);
    for (AccidentRecord& r : records) {
        r.type = static_cast<uint8_t>(in.Get(1));
        r.x = static_cast<int16_t>(in.Get(2));
        r.y = static_cast<int16_t>(in.Get(2));
        r.finished = static_cast<uint8_t>(in.Get(1));
        r.sizeOrResult = static_cast<uint8_t>(in.Get(1));
        for (uint8_t& v : r.arrived)
            v = static_cast<uint8_t>(in.Get(1));
        for (uint8_t& v : r.needed)
            v = static_cast<uint8_t>(in.Get(1));
    }
    struct Queued {
        uint32_t due;
        uint16_t id;
        uint8_t target;
        uint32_t value;
        uint8_t bankrupt;
    };
    const uint32_t events = in.Get(4);
    if (!in.ok || events > static_cast<uint32_t>(kPoolSize)) {
        DebugLog("EventManager: event count %u refused\n", events);
        return false;
    }
    std::vector<Queued> queue(events);
    uint32_t last = 0;
    for (Queued& q : queue) {
        q.due = in.Get(4);
        q.id = static_cast<uint16_t>(in.Get(2));
        q.target = static_cast<uint8_t>(in.Get(1));
        q.value = in.Get(4);
        q.bankrupt = static_cast<uint8_t>(in.Get(1));
        // Due days may not decrease, as Save writes them in queue order, and an incident's place
        // must lie within the list just read.
        if (!in.ok || q.due < last || q.due == 0 || q.target > 1 || (q.target == 1 && q.value >= incidents)) {
            DebugLog("EventManager: queued event refused\n");
            return false;
        }
        last = q.due;
    }
    if (!in.ok)
        return false;
    // Built only after the whole record has been read and accepted, so a refusal leaves the
    // manager unchanged. A null from RestoreAccident keeps its place, since the queue refers to
    // incidents by index; its events are skipped.
    std::vector<AccidentBase*> made;
    for (const AccidentRecord& r : records)
        made.push_back(RestoreAccident(r));
    for (const Queued& q : queue) {
        if (q.target == 1 && !made[q.value])
            continue;
        const LPARAM value =
            q.target == 1 ? reinterpret_cast<LPARAM>(made[q.value]) : static_cast<LPARAM>(q.value);
        // PostDelayed turns the due days back into deltas, and equal days keep their saved order.
        // The handle can differ from the saved one, so the bankruptcy countdown is found by its
        // flag.
        const uint16_t handle = PostDelayed(q.due, this, q.id, value);
        if (q.bankrupt)
            bankruptHandle = handle;
    }
    return true;
}
