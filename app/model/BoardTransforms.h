// Transforms of a problem's start position as a whole: shifting by a file or a rank, turning the diagram,
// exchanging the colours and mirroring left to right. Variants, tags and the stipulation stay as they are.
// The new position is kept even when it fails the position check (a king shifted off the board); the
// check reports it when the position is next used.
#pragma once
#include <string>

#include "problems/ProblemContext.h"

// Direction -1 left, +1 right, +8 up, -8 down; figures pushed off the board are lost.
void ShiftProblemPosition(TProblemContext& problem, int direction);
// A clockwise quarter turn of the diagram (a1 -> a8 -> h8 -> h1); the description keeps the total turn.
void RotateProblemPosition(TProblemContext& problem);
// Colours exchanged and ranks mirrored; the description is marked.
void SwapProblemColours(TProblemContext& problem);
// The description after one more quarter turn.
std::wstring RotatedDescription(const std::wstring& description);
// Mirrors the board left to right and checks the position (its ChessException passes on); true when neither
// side could castle before. The board's problem takes it as the root of its solved-position register, and
// its sort indications are mirrored with it; a contradiction in that register's files is thrown on (a narrow
// string) with the problem mirrored.
bool MirrorFiles(TChessboard& board);
// The square mirrored on its rank.
inline u8 MirrorSquareOnRank(u8 square) { return square > 63 ? square : (u8)(square + 7 - 2 * (square % 8)); }
