// The current problem as it was when it became current or was last saved, and whether it has changed since.
// GUI thread only.
#pragma once
#include "app/model/ProblemSnapshot.h"

extern TProblemSnapshot SavedProblemSnapshot;

void TakeProblemSnapshot(bool bNewProblem);
bool HasUnsavedChanges();
// Makes the current problem count as changed (its shown form no longer matches the file).
void MarkCurrentProblemChanged();
