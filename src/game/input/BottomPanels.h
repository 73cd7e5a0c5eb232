// The bottom panels' seams as the game screen fills them while it has only the map toolbar: the
// toolbar hides and comes back by itself, and the place of the command panel counts as collapsed.
// The command panel replaces the entries it answers for when it is built.
#pragma once

void InstallBottomPanelSeams();
void ReleaseBottomPanelSeams();
