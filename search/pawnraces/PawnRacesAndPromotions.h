// Pawns near promotion, for the special-heuristics position test: White's promotion race against a bare
// king, a safe promotion with check or a mate threat, a safe capture-promotion square, and whether a black
// pawn that has just advanced is stopped or caught.
#pragma once
#include "core/Chessboard.h"

// White (two officers or more) promotes in time against the bare black king, or after taking Black's only
// other unit. Captures are played in the ply stack's child slot.
bool CanWhiteReachPromotionAgainstBareKing(TChessboard& board);
// A white pawn on the 7th rank promotes to a queen safely with check or with a mate threat.
bool HasWhiteSafePromotionWithCheckOrThreat(TChessboard& board);
// With the figure on `pawn` lifted, the square (file, 8th rank) is held by no black figure other than the
// king, or by one that White can take. (`unusedRank` is not read: the rank is always the 8th.)
bool IsCapturePromotionFieldSafe(const TChessboard& board, int file, int unusedRank, int pawn);
// Black's last move pushed a pawn: it is stopped by a white pawn or unit ahead, caught by the white king,
// or White wins it with an officer and then keeps the attack.
bool IsAdvancedBlackPawnStopped(TChessboard& board);
