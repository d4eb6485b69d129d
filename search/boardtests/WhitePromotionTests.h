// Will a white pawn promote: at once and safely, after a forced line of one or two moves, or as a
// passed pawn nothing can stop. The move preparation and the choice of the special heuristics treat
// such positions as won races.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/FreeRunnerTests.h"

// Black to move: every Black reply leaves White a safe promotion (at least one reply needed).
// White to move: a 7th-rank pawn promotes safely now, or a 6th-rank pawn gets there safely.
bool CanWhitePromotePawnSafely(TChessboard& board);
// The first stage of CanWhitePromotePawnSafely, White to move: a 7th-rank pawn (ascending squares)
// promotes by a push or a capture onto a square Black cannot retake (the black king only where White does
// not cover it), legally; in check only by taking a single checker standing diagonally in front of it; a
// capture Black could retake still counts when a second free white pawn bears on the square and at most
// one black unit does. False in double check.
bool CanWhitePawnPromoteFromSeventhRank(const TChessboard& board);
// The escorted run of the 6th-rank pawn on `pawn`: the black king stands on the 8th rank beside the pawn's
// file, White covers the two squares ahead of the pawn (the pawn lifted), the push is not pinned (the pin
// walk never looks at the pawn's own square, so lifted or not gives the same answer) and no black figure but
// the king bears on either square.
bool IsSixthRankWhitePawnEscorted(const TChessboard& board, int pawn);
// The same without the final test that Black cannot give check after a 6th-rank pawn's move.
bool CanWhitePromotePawnSafelyNoCheckTest(TChessboard& board);
// The pawn on `square` runs through, by counting Black's free officers and the kings' race.
bool IsWhitePawnUnstoppable(const TChessboard& board, int square);
// The same as if Black had one free officer less (after a recapture removes one).
bool IsWhitePawnUnstoppableWithOneOfficerLess(const TChessboard& board, int square);
// Some white pawn is unstoppable. With `outOfReach`, it is set to 1 and cleared to 0 when such a pawn
// is also out of the black king's reach.
u8 HasUnstoppableWhitePawn(const TChessboard& board, u8* outOfReach);
// A free-running white pawn that reaches the last rank within the moves left.
bool HasWhitePawnInReachOfPromotion(const TChessboard& board);
// The highest square holding a white pawn; 255 when there is none.
u8 FindLastWhitePawnSquare(const TChessboard& board);
// White's captures on the square, pins respected (a pawn onto the last rank promotes to a knight);
// none while a figure on another square checks White. Returns the count (at most 16).
u8 ListWhiteCapturesOnField(const TChessboard& board, int target, TMove* out);
// The black mirror.
u8 ListBlackRecapturesOnField(const TChessboard& board, int target, TMove* out);
// The pawn may go to the target and is safe there.
bool IsWhitePromotionSquareSafe(const TChessboard& board, int pawnFile, int pawnRank, int targetFile, int targetRank);
// The same, and the new figure would look at the black king along an open line.
bool IsWhitePromotionWithLineCheckSafe(const TChessboard& board, int pawnFile, int pawnRank, int targetFile, int targetRank);

// (IsWhitePawnFreeRunner: search/shortsearches/FreeRunnerTests.h)
