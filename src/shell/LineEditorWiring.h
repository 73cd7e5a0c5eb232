// Joins the line editor to the game screen: the command that opens it, the overview map it picks stops
// on and the dialog that names its lines.
#pragma once

void InstallLineEditor();
