// The open file on the window: its first problem shown once the file is opened or read again, and the reload
// when another program changed the file. GUI thread only.
#pragma once

// The first problem of the open file becomes current and is shown; its snapshot is taken. With
// bShowMainVariant its main variant is shown as well (start-up shows it only once the controls exist).
void ShowFirstProblemOfOpenFile(bool bShowMainVariant = true);

// Message loop: when the open file was changed by another program, warn or offer the reload.
void PollOpenFileChange();
void ReloadOpenProblemFile();
