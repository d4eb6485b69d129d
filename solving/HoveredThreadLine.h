// The progress-panel thread line under the mouse, as the window's commands read it.
#pragma once
#include <cstdint>

// True while a thread line is hovered: its index (the number of moves before its position) and its squares.
bool GetHoveredThreadPosition(uint16_t& line, uint8_t squares[64]);
