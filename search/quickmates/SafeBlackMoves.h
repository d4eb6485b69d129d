// Safe black moves: whether one black figure has a move that neither simply loses it nor allows mate in
// one (with the exception that a loss does not count when White cannot use it), whether White, after a
// black move, has no move that keeps the black king confined without risking material, whether Black has a
// reply that escapes the quick tests, and whether Black is down to one or two moves.
//
// Other names of these routines (a caller that knows one by its other name calls the routine listed here):
//   routine                                  other name                       where
//   HasBlackFigureSafeMoveWithExceptions     HasBlackFigureSafeMove (square,  search/quickmates/SafeMoveExceptions.h
//                                            captures-only flag)
//   HasSafeMoveOfBlackFigure                 HasBlackFigureSafeMoveVariant    search/shortsearches/BlackFigureSafeMoves.h
//   HasBlackReplyPassingProbe                HasBlackReplyFailingTestsCore    here
//   ClassifyBlackMobility                    ClassifyFewBlackMoves            search/boardmeasures/CheckParryPredicates.h
//   HasBlackFigureOnFieldMoveAvoidingMateInOne  HasWhiteMoveForcingMate      search/probes/BlackEscapeProbes.h
#pragma once
#include "core/Chessboard.h"
#include "search/boardmeasures/CheckParryPredicates.h"
#include "search/shortsearches/BlackFigureSafeMoves.h"
#include "search/quickmates/SafeMoveExceptions.h"

// White to move after a black move: every legal white move lets the black king escape (a free field and
// a king move after which White has no mate in one) or puts white material at risk. True also when
// White has no legal move.
bool HasWhiteNoSafeConfiningMove(TChessboard& board);
// Black to move: a reply (evasions in check) ends White's mating chances, is rejected by the special
// heuristics' test, or escapes White's short mate (the two-ply deepening with its mate-in-one pre-test
// proves no mate after it, or is stopped).
bool HasBlackReplyPassingProbe(TChessboard& board);
