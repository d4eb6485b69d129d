// The progress panel's context menu for the thread line under the mouse.
#pragma once

// True when a thread line lies under the client point: the menu was shown there.
bool ShowThreadLineMenu(int x, int y);
