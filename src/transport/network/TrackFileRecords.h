// Puts the tracks and the station track layouts into the city file: their lists of the object table
// and the track naming of their records.
#pragma once

void InstallTrackFileRecords();
