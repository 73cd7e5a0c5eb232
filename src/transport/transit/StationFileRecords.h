// The city file's station and port lists (24- and 22-byte records) and the station entries in its
// kind table.
#pragma once

// Plugs the station and port lists into TheCityFileHooks and adds the station entries to the kinds
// it gathers (after whatever gatherer was installed before).
void InstallStationFileRecords();
