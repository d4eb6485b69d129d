// The precalculated-data tools that the main window's commands start: verification of a position type, the
// status of the precalculated files and the longest-mate navigation.
#pragma once
#include <windows.h>

#include <atomic>

struct TChessboard;

// Set to end a running verification early; cleared when one starts.
extern std::atomic<bool> PrecalcVerificationStopped;

// Verifies the precalculated data of the shown position's type (all of it, or only what was generated so
// far); stops when PrecalcVerificationStopped is set.
void VerifyPrecalculatedDataOfType(bool bPartial);
// Lists the missing precalculated data by number of men, optionally verifying them, from the type of the
// start board onwards (from the beginning without one).
void ShowPrecalculatedFilesStatus(bool bVerify, const TChessboard* startBoard);
// Steps to the next or previous position of the shown position's type with the longest mate.
void GoToMaxMatePositionOfType(HWND mainWindow, bool bPrevious);
