// Every global object of the platform, in one place so that they are made in this order and destroyed
// in the reverse: the pools before what takes records from them, the device manager before the
// devices that leave its list when they are destroyed. No constructor here reads the clock or asks
// for the back end.
#include "platform/DeviceManager.h"
#include "platform/MacroPlayer.h"
#include "platform/MsgPool.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Cursor.h"
#include "platform/memory/PointBag.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"

Pool SoundRecordPool(500, sizeof(SoundRecord), alignof(SoundRecord));
Pool SoundStreamPool(50, sizeof(SoundStream), alignof(SoundStream));
PointBag TileRequestBag(30000);

DeviceManager TheDeviceManager;
MsgPool TheMsgPool;
TimerManager TheTimerManager;
Cursor TheCursor;
SoundManager TheSoundManager;
SoundCache TheSoundCache;
MediaPlayer TheMediaPlayer;
MacroPlayer TheMacroPlayer;
