/*
 * Defines the one cursor object, which starts at (0, 0).
 */
#include "platform/Cursor.h"

Cursor TheCursor;
