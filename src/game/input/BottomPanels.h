// The bottom panels' seams as the game screen fills them: the map toolbar and the command panel hide
// and come back by themselves; without a panel its place counts as collapsed.
#pragma once

void InstallBottomPanelSeams();
void ReleaseBottomPanelSeams();
