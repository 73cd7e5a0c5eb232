/*
 * Creates a zero-sized window that keeps its command id.
 */
#include "game/dialogs/OptionsDialog.h"

OptionsDialog::OptionsDialog(uint16_t id, Control* parentControl)
    : TopWindow(0, 0, 0, 0, id, parentControl), commandId(id) {}
