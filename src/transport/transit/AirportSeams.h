// The airports' side of the frame: their route graphs and arriving aircraft given to the port units,
// and the per-frame step, removal and drawing of every aircraft.
#pragma once

// Fills the port units' hooks with the route lists and the aircraft.
void InstallAirportSeams();
// While running, every aircraft moves and each airport may let one arrive; an aircraft that has left
// the world around the map is removed, every other one drawn.
void StepAircraft(int running);
// Every aircraft removed; the airports' nodes let go of them.
void ReleaseAircraft();
