// The message loop of the GUI thread; returns the exit code of WM_QUIT.
#pragma once

int RunMessageLoop();
