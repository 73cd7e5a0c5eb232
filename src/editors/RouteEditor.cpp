/*
 * The constructor adds nothing; the first idle call ends the screen.
 */
#include "editors/RouteEditor.h"

RouteEditor::RouteEditor() = default;
