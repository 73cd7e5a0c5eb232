// Puts the tracks and the station track layouts into the city file: their lists of the object table
// and the track naming of their records.
#pragma once

void InstallTrackFileRecords();

// Once a city's tracks are read: true when every link names a track of the file that links back.
// A link that is not returned would outlive the track it names, which unlinks only its own neighbours.
bool TrackLinksReturned();
