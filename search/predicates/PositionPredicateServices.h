// Position predicates of the first and second level that the search nodes call only while special
// heuristics or the one-colour simplification are active.
#pragma once
#include "core/Chessboard.h"
#include "search/predicates/TrialSearches.h"

// --- first level ---
// White has no knight, or every white knight stands near the black king and guards what it must.
bool DoWhiteKnightsGuardFieldsNearBlackKing(const TChessboard& board);
// Every white knight has a free approach field towards the black king.
bool DoWhiteKnightsHaveFreeApproachToBlackKing(const TChessboard& board);
// No pawns, or no black pawn on a field of the colour (0 dark, 1 light) and every black pawn fixed.
bool ArePawnsFixedForOneColourPlay(const TChessboard& board, int colour);
// The black bishop on the field may be lifted off the board for one-colour play.
bool IsBlackBishopSeparableFromKing(const TChessboard& board, int field);
// The zugzwang-triangle record of the ply stack is active and the board matches its reference
// (search/predicates/ZugzwangTriangles.cpp).
bool MatchesZugzwangTrianglePosition(const TChessboard& board);
// Moves the moves allowed by SH_ZUGZWANGTRIANGLES to the front.
void MoveZugzwangTriangleMovesToFront(TChessboard& board, u8 count, TMove* moves);
// (HasFreeListedPawnNearFile: search/predicates/SolveDriverHelpers.h)

struct TKeyFigurePin {
    u8 Square;  // 255: no pin
    u8 Flag;
};
// Under SH_KEYWHITEFIGURE: the white figure pinning a black figure towards the key field.
TKeyFigurePin FindPinByKeyWhiteFigure(const TChessboard& board);

// --- second level ---
// Its own short searches prove a mate for the position (White to move).
bool FindQuickerMateWithAdditionalMoves(TChessboard& board);
// (CanWhiteFigureMove: search/predicates/WhiteOtherFigureMoves.h)

// (CanWhiteFigureStopBlackPromotion: search/predicates/FindForcedMateSliderHelpers.h)

// The black bishop on `bishop` (255 none) stands in front of the white pawn on (file, rank) or reaches
// a square of its path in time.
bool CanBlackBishopStopWhitePawn(const TChessboard& board, u8 bishop, i8 file, i8 rank);
// Every black piece is blocked, the black rook beside the black king excepted.
bool AreBlackPiecesBlockedExceptRookAtKing(const TChessboard& board);
// A position after a forced reply, classified: above 1 lets the choice of heuristics watch every black
// figure.
i8 ClassifyForcedLinePosition(TChessboard& board);
