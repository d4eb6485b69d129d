// How hard a white figure finds its way toward the black king, and the mate-in-four threat after a black
// pass: the measures of White's rook and queen approach moves.
#pragma once
#include "core/Chessboard.h"

// 0 within two steps of the black king; otherwise the obstacles on the straight path from the field to the
// square two steps from the king (along the field's rank when the files differ by 2 or more, else along its
// file), start and field excluded: a defended black figure or a blocked white pawn that cannot capture 8,
// any other man 1 (modulo 256).
u8 GetBlackKingApproachCost(const TChessboard& board, int file, int rank);
// White mates within four moves (three with fewer than 7 plies left) after a black pass on a copy in the
// child slot; with Black in check, of the unchanged copy. The board is not changed.
bool TestMateInFourThreatAfterBlackPass(TChessboard& board);
