// The city's temper and career in the running game: the mood's drift and the bankruptcy watch in the
// monthly economy, the city level's check and notice in the frame, the event manager's seams (speed,
// leaving the game, the view), the incidents' pictures and texts.
#pragma once

// Everything in place when a game screen starts (after the map sprites are loaded); a city that
// could not be made shows no level notice.
void InstallCityEvents(bool cityReady);
// The queue, the incidents, the texts and the seams emptied when the game screen ends.
void ReleaseCityEvents();
