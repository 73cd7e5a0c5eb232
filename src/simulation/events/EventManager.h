// The one object that turns the running city's state into events for the player: a queue of timed
// messages counted in game days, stepped once a second by the game clock, the watch on the funds
// (bankruptcy and game over ten years later), on the citizens' mood (its bands, and game over below
// 0) and on the service levels, and the handling of the messages its queue, the incidents and the
// small-message strip send it.
#pragma once

#include "platform/Device.h"
#include "platform/MsgPool.h"
#include "platform/memory/IntSlot.h"
#include "ui/MessageBoxWindow.h"

#include <cstdint>
#include <cstdio>

class AccidentBase;

// One timed event. The queue is delta-coded: delay counts from the entry before it (the head's from
// now), so the sum of the delays up to an entry is the number of days until it is due.
struct EventEntry {
    uint32_t delay = 0;
    MsgReceiver* target = nullptr;
    LPARAM value = 0;
    uint32_t period = 0;    // days to the next repetition, 0 once
    void* param = nullptr;  // set: the event is not posted
    uint16_t messageId = 0; // the message's wParam
    bool used = false;
};

// What the event manager needs of the screens above it. Each entry has a least body: the game speed
// counts as 1, leaving the game and centring the view do nothing, there is no strip and no tutorial;
// boxes are the real modal boxes and messages go to the message pool.
struct EventSeams {
    uint32_t (*gameSpeed)();
    // The speed a paused game will come back with (0 when it does not know).
    uint32_t (*resumeSpeed)();
    void (*exitGame)(int how);
    void (*centerViewAbove)(int x, int y);
    // The small-message strip: null functions mean there is none.
    void (*addMessage)(MsgReceiver* target, uint16_t id, LPARAM param, int icon, int kind);
    void (*removeMessage)(MsgReceiver* target, uint16_t id, LPARAM param);
    int (*findMessage)(MsgReceiver* target, uint16_t id, LPARAM param);
    void (*setMessage)(int index, MsgReceiver* target, uint16_t id, LPARAM param, int icon, int kind);
    // Non-zero when a training window was shown this tick.
    int (*tutorialUpdate)();
    // A notice box of the event manager: the button set, the icon code and the text; the answer.
    uint16_t (*showBox)(uint16_t style, uint16_t icon, const char* text);
    uint16_t (*post)(const MsgRecord& record);
};
extern EventSeams TheEventSeams;
void ResetEventSeams();

class EventManager : public Device {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr int kPoolSize = 64;
    static constexpr uint16_t kGameOver = 257;
    static constexpr uint16_t kIncidentTime = 259;
    static constexpr uint16_t kIncidentNotice = 260;
    static constexpr uint16_t kBuildingDamaged = 513; // to 528, by public building kind
    static constexpr uint16_t kBadlyHandled = 545;    // to 548, by incident type 1..4
    static constexpr float kBankruptFunds = -10000000.0f;
    static constexpr uint32_t kBankruptDays = 3600;

    // Draws no random number: the weather countdown is set when a city starts (LoadBitmaps).
    EventManager();
    ~EventManager() override;

    // Once per clock tick: starts on the first tick with a non-zero date, then delivers what fell due.
    void Update();
    // kNone for a delay of 0, which queues nothing.
    uint16_t PostDelayed(uint32_t delay, MsgReceiver* target, uint16_t id, LPARAM value);
    void CancelEvent(uint16_t handle);
    int OnCommand(WORD id, LPARAM value) override;
    void CheckBankrupt(float funds);
    void OnMoodChange(float mood);
    void CheckNotices();
    // Empties the queue, the incidents and the dispatch; the pictures go too.
    void Reset();
    // The notice pictures from the interface pack, the mood band of the current mood, the notice
    // bits cleared; the answer of the tutorial's reset (1 without a tutorial).
    int LoadBitmaps();
    void ReleaseBitmaps();

    // Days until the queued event is due (the sum of delays up to it); -1 when it is not queued.
    int64_t DaysUntil(uint16_t handle) const;
    const EventEntry* Entry(uint16_t handle) const;
    int QueuedCount() const { return EventSlot.count; }
    // Queued events in delivery order: handle at i.
    uint16_t QueuedAt(int i) const { return static_cast<uint16_t>(EventSlot.data[i]); }
    // The incidents and the queue of a running city, after the city file's "EVENTDATA:" keyword: u32
    // incident count, 13 bytes each; u32 event count, each u32 days until due, u16 message id, u8
    // target (0 the manager, 1 an incident by its place in the incident list), u32 value (the
    // incident's place for target 1), u8 1 for the bankruptcy countdown.
    bool Save(std::FILE* file) const;
    // Everything read is checked; a refused record leaves nothing of itself behind.
    bool Load(std::FILE* file);
    // A centred 470 x 255 notice with the manager's pictures.
    uint16_t ShowNotice(uint16_t style, uint16_t icon, const char* text);

    // Once per clock tick: fires, crimes and epidemics at random, likelier the further the city's
    // service levels fall short of their targets, and the weather's turn.
    void RandomAccident();
    // Every incident starts here, its timer with it: 1 made (also for a type outside 1-8, which does
    // nothing), 0 refused (the pool full, the game paused, or a cell that cannot take the type).
    int CreateAccident(int x, int y, int type);
    // A train entering (x, y) wrecks the ordinary road vehicles there and starts one traffic accident.
    int CrashOnCell(int x, int y, void* ignored);
    // The chance in percent that a check of this level against this target starts an incident.
    static int IncidentChance(int level, int target);

    // Whether random incidents happen at all (the options point it at their switch).
    const int32_t* accidentSwitch = &kSwitchOn;
    // The weather and the earthquake the random step and the disaster tools start; none until the
    // game fills them. Weather kind 1 rain, 2 snow, for so many minutes.
    void (*startWeather)(int kind, float minutes) = nullptr;
    // The earthquake answers its incident record, which gets its timer like any other.
    AccidentBase* (*startEarthquake)(int x, int y, int magnitude) = nullptr;
    // 0, 1, 2: the next earthquake's magnitude is 5 + this. It runs for the whole program run.
    uint32_t quakeStep = 0;
    static constexpr int32_t kSwitchOn = 1;

    // Weather (EventWeather.cpp). Kind 1 rain, 2 snow; for minutes above 0 a timer ends it. Ignored
    // while weather runs or a particle mode (a fireworks show) is active.
    static constexpr uint16_t kWeatherTimer = 261;
    void StartWeather(int32_t kind, float minutes);
    void StopWeather();
    int OnTimer(WORD id, LPARAM value) override;
    // The stations of category k the city's zoned area allows.
    static int StationLimit(int k);
    // 1 allowed, 0 refused after a notice; asked before a station or an airport is placed.
    int CheckStationLimit(int k);
    int CheckAirportLimit(int category);
    static constexpr int kMaxAirports = 2;

    uint32_t lastDay = 0;
    IntSlot EventSlot{64, 10};
    uint32_t silence = 0;
    uint32_t weatherRunning = 0;
    uint16_t weatherTimer = kNone;
    uint32_t weatherCountdown = 0;
    uint16_t noticeBits = 0;
    uint16_t bankruptHandle = kNone;
    uint32_t updateCount = 0;
    int32_t moodBand = 3;
    MessageBoxSkin NoticeImages;
    EventEntry EventPool[kPoolSize];

private:
    void* Deliver(uint16_t handle);
    // The successor's handle, or kNone.
    uint16_t RemoveEvent(uint16_t handle);
    int FindInsertPos(uint32_t* remaining) const;
    void OnIncidentTime(AccidentBase* incident);
    void AskAbout(uint16_t id, LPARAM cell, const char* text);
};

extern EventManager TheEventManager;
// The view centred so the cell stands near the top of the screen, clear of a notice box over it.
void CenterViewAbove(int x, int y);
// The view centred on the cell, and the traffic's spawn points made for the new view.
void CenterViewOn(int x, int y);
// Whether the incident is still listed (a message may outlive it).
bool IsLiveAccident(const AccidentBase* incident);
