// The white bar at the top: the problem's number and stipulation, the stipulation arrows and the
// description, fitted to the space that is left.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/program/DatabaseLinks.h"

#include "problems/ProblemContext.h"

// "#3" for a mate in three, "s#3" for a self-mate in three, "" for a game; any other type throws the narrow
// text "Only mate problems (type=1) supported currently.".
std::wstring GetStipulationText(const TProblemContext& problem);
void PaintTitleBar(HDC dc, const TProblemContext& problem, bool bSettingMode);
// Places the link rectangles of the description line (at most five) from the line's left edge.
void LayoutDescriptionLinks(HDC dc, const std::vector<TDescriptionSegment>& segments, const RECT& line);
