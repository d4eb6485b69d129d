// The status command of the precalculated files: the types missing per category, and on request the check
// of every present type's data against the engine's moves, each line written to the program log.
#pragma once
#include <windows.h>

#include "core/Chessboard.h"

// The question before the plain status command: whether the data are to be checked too.
bool AskPrecalcFilesVerification(HWND owner);
// GUI thread. With bVerify every present type is checked, from the type of `resume` on when one is given.
// Each check runs unattended on the current problem, with the type's sample position shown; the solving
// commands stop and pause it, and a stop ends the command. The last checked type's sample position stays shown.
void ShowPrecalculatedFilesStatus(HWND owner, bool bVerify, const TChessboard* resume);
