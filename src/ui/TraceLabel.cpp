/*
 * Holds the shared label pointer, which is null at the start.
 */
#include "ui/TraceLabel.h"

TextLabel* TraceLabel = nullptr;
