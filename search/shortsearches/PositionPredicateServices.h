// Position predicates of the first and second level that the search nodes call only while special
// heuristics or the one-colour simplification are active.
#pragma once
#include "core/Chessboard.h"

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
// (search/probes/ZugzwangTriangles.cpp).
bool MatchesZugzwangTrianglePosition(const TChessboard& board);
// Moves the moves allowed by SH_ZUGZWANGTRIANGLES to the front.
void MoveZugzwangTriangleMovesToFront(TChessboard& board, u8 count, TMove* moves);
// (HasFreeListedPawnNearFile: search/boardtests/SolveDriverHelpers.h)

struct TKeyFigurePin {
    u8 Square;  // 255: no pin
    u8 Flag;
};
// Under SH_KEYWHITEFIGURE: the white figure pinning a black figure towards the key field.
TKeyFigurePin FindPinByKeyWhiteFigure(const TChessboard& board);

// --- second level ---
// Its own short searches prove a mate for the position (White to move).
bool FindQuickerMateWithAdditionalMoves(TChessboard& board);
// (CanWhiteFigureMove: search/shortsearches/WhiteOtherFigureMoves.h)

// (CanWhiteFigureStopBlackPromotion: search/probes/FindForcedMateSliderHelpers.h)

// (CanBlackBishopCatchWhitePawn: search/shortsearches/PromotionGuards.h)
// (IsOnlyUnlistedBlackFigureRookNextToKing: search/probes/WhiteMoveListThreats.h)
// A position (White to move, after a forced reply) classified by the White moves that leave Black a
// single legal reply: 0 none, 1 exactly one, 2 more. Above 1 lets the choice of heuristics watch every
// black figure. Needs a ply stack and two plies left (else 0); the board is not changed.
i8 ClassifyForcedLinePosition(TChessboard& board);
// (the choice's analysis of a doubtful position: DecideSafeMode, search/trialsearches/SafeModeDecision.h)
