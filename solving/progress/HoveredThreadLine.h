// The progress-panel thread line under the mouse, as the window's commands read it.
#pragma once
#include <cstdint>

// True while a thread line is hovered: its index (its move is the index + 1-th from the root) and the squares
// of the position after that move.
bool GetHoveredThreadPosition(uint16_t& line, uint8_t squares[64]);
