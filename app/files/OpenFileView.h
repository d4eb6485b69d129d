// The open file on the window: its first problem shown once the file is opened or read again, and the reload
// when another program changed the file. GUI thread only.
#pragma once

// The first problem of the open file becomes current and is shown; its snapshot is taken.
void ShowFirstProblemOfOpenFile();

// Message loop: when the open file was changed by another program, warn or offer the reload.
void PollOpenFileChange();
void ReloadOpenProblemFile();
