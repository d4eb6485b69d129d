// The status of the precalculated files, which the main window's commands 189 and 199 start.
#pragma once

struct TChessboard;

// Lists the missing precalculated data by number of men, optionally verifying them, from the type of the
// start board onwards (from the beginning without one).
void ShowPrecalculatedFilesStatus(bool bVerify, const TChessboard* startBoard);
