// Fixed-depth look-aheads of one or two moves for the special heuristics: a mate in two that starts with a
// move onto a field, every black reply allowing mate in two, a recapture that avoids mate in one, a white
// move that keeps the black king on the edge, and material won with Black's figures left immobile.
// Moves are made on the ply stack's work slots; the given board is never changed.
//
// Other names of routines used here: CanWinMaterialWithinDepth is also known as SearchMaterialGain
// (search/quickmates/MaterialGainSearches.h), DoAllBlackMovesAllowMateInOne is in
// search/probes/ForcingMateInOne.h.
#pragma once
#include "core/Chessboard.h"
#include "search/probes/ForcingMateInOne.h"

// White to move: some white move onto `field` mates at once, or every black reply to it allows mate in one.
bool HasWhiteMateInTwoByMoveToField(TChessboard& board, int field);
// Black to move: every reply leaves White a mate within the plies left (one or two moves; deeper boards are
// asked on a three-ply copy); a reply after which White can no longer mate gives false. Mate: true,
// stalemate: false.
bool DoAllBlackRepliesAllowMateInTwo(TChessboard& board);
// White plays from -> to, Black recaptures blackFrom -> to: true when that leaves White without a mate
// in one, when White's move is refused or its figure is not white; false when the recapture is refused.
bool CanRecaptureAvoidMateInOne(TChessboard& board, int from, int to, int blackFrom);
// White to move: a move after which no neighbour of the black king inside the inner six-by-six board is
// free (empty or white, and not attacked by White).
bool HasWhiteMoveKeepingBlackKingOnEdge(TChessboard& board);
// Three or more white figures (not pawns) guard the black king's zone and no black figure other than king
// and pawns has a legal move.
bool IsBlackKingSurroundedWithFiguresImmobile(TChessboard& board);
// With five or more plies left: White wins two or more by force within three plies and leaves the black
// king surrounded by immobile figures.
bool CanWinMaterialAndImmobiliseBlack(TChessboard& board);
