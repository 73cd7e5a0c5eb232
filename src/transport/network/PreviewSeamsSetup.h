// Gives the map's build previews and road placement the network's own rules: the expressway as the
// default way, the joint checks of the connection kinds, bridge prices and station entry tracks.
#pragma once

void InstallPreviewSeams();
