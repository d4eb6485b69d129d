// The one-shot start-up thread: the slow part of start-up runs there while the window already answers; the
// window work it leads to is handed to the GUI thread.
#pragma once

void UIInitThreadProc();
