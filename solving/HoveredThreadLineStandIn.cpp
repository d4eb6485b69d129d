#include "solving/HoveredThreadLine.h"

// Stand-in: the progress panel shows no thread lines yet, so no line is ever hovered.
bool GetHoveredThreadPosition(uint16_t&, uint8_t*) { return false; }
