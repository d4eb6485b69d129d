/*
 * Holds one snapshot against which the current problem is compared.
 */
#include "app/state/SavedSnapshot.h"

#include "app/state/ProblemDisplay.h"

TProblemSnapshot SavedProblemSnapshot;

void TakeProblemSnapshot(bool bNewProblem) { TakeProblemSnapshot(SavedProblemSnapshot, CurrentProblem, bNewProblem); }

bool HasUnsavedChanges() { return CurrentProblem && DiffersFromSnapshot(SavedProblemSnapshot, *CurrentProblem); }

// Alters the snapshot's description, never the problem's own, so the two differ.
void MarkCurrentProblemChanged() { SavedProblemSnapshot.Description += L" "; }
