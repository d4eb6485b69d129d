// What a black reply attacks, pins or walks to: board questions of the defender reply filters,
// asked on the board after the reply unless said otherwise.
#pragma once
#include "core/Chessboard.h"

// One of the first count listed squares holds a figure worth less than value.
bool IsAnyListedFigureCheaperThan(const TChessboard& board, u8 count, const u8* list, u8 value);
// The black figure on the square attacks a white figure within two king steps of the black king
// (line walks pass over white figures).
bool DoesBlackFigureAttackWhiteFigureNearBlackKing(const TChessboard& board, int square);
// The black figure on the square attacks a white figure other than the king and the pawns.
bool DoesBlackFigureAttackWhiteNonPawnFigure(const TChessboard& board, int square);
// The first figure along a rank or file from the reach's square is a white minor White does not protect:
// `reach` is the black rook's on the board (its occupied squares those of the board), `whiteMinors` the
// squares of the board's white knights and bishops (a further square counts for nothing unless a ray of the
// reach ends on it).
struct TBlackSliderReach;
bool DoesRookReachHitUnprotectedWhiteMinor(const TChessboard& board, const TBlackSliderReach& reach, u64 whiteMinors);
// A black knight can check from a square White does not attack that also forks the square.
bool CanBlackKnightForkKingAndField(const TChessboard& board, int square);
// The first white figure on each diagonal from the square (down-left, up-left, down-right,
// up-right), or NoSquare.
u8 FindFirstWhiteFigureOnDiagonals(const TChessboard& board, int square);
// The white queen's square, else a white rook's, else NoSquare.
u8 GetWhiteQueenOrRookField(const TChessboard& board);
// Weighs the figures on the first count listed squares (empty ones and the last move's from-square
// skipped) by their risk class: the best White can win, less what Black keeps protected when that is
// more; with nothing winnable, minus the best protected one. flags[i] set: the square counts as won
// only to a free white pawn (or a black queen to an attacker worth less than six). A minor counts
// as a rook without heavy figures on the board unless extraHeavy is set.
i8 RateWinnableBlackFiguresOnFieldList(const TChessboard& board, u8 count, const u8* fields, const u8* flags, u8 extraHeavy);
// (board after Black's move) The black figures a white slider now hits through the vacated square,
// worth the attack (ListWhiteDiscoveredAttacksThroughField), and for an en-passant capture also
// through the taken pawn's square (appended). Both lists need room for 16 entries.
u8 CountWhiteLinesOpenedByLastMove(const TChessboard& board, u8* targets, u8* sliders);
// Black's last move pinned a white officer without that line's power to the white king.
bool DoesLastBlackMovePinWhiteFigure(const TChessboard& board);

// Black pawns on the first two ranks (three with threeRanks), counted in square order up to the
// first pawn beyond them.
u8 CountAdvancedBlackPawns(const TChessboard& board, bool threeRanks);
// What stands on the square (a black figure, or a square for a pawn or an empty one) comes near
// the white king.
bool DoesBlackFigureReachWhiteKingZone(const TChessboard& board, int file, int rank);
// After the sort: all replies up to the first pruned one move the first reply's figure, not a pawn.
bool DoAllRemainingMovesUseOneNonPawnFigure(const TChessboard& board, const TMove* moves, u8 count);
// Lowers the keys of the first reply's figure landing beside a white king near the edge, and
// re-sorts (ties keep their order).
void DemoteMovesBesideWhiteKingOnEdge(const TChessboard& board, TMove* moves, u8 count);

// (board after Black's move) The moved black figure, short of room (fewer than two open two-square
// lines, or knight jumps), still has a safe square or a worthwhile capture on its lines.
bool IsConfinedMovedBlackFigureSafe(const TChessboard& board, const TMove& move);

// Free squares of the black king after the move (made on a copy), with the king lifted; 8 when the
// move ends White's chances.
u8 CountBlackKingFreeFieldsAfterMove(TChessboard& board, TMove* move);
// How far the black king stands from the square, for the king-walk rules (-1 on the square itself;
// a king below the square's rank counts 12 per rank).
i8 RateBlackKingDistanceToField(const TChessboard& board, int file, int rank);
// From a neighbour of the square that White does not attack, within steps king steps, the black
// king would reach a square with more than three free squares around it.
bool CanBlackKingWalkToRoomyField(const TChessboard& board, u8 steps, int file, int rank);
// Under SH_DONTLETFIGUREUNBLOCK: the last move went to one of the watched squares.
bool IsLastMoveToDontLetFigureUnblockField(const TChessboard& board);
// (square of a white figure) The most valuable black figure that figure wins by a capture (no
// defender, or a cheaper capturer), or NoSquare.
u8 FindBestBlackFigureWonByWhiteFigure(const TChessboard& board, int square);
// The distinct squares within one step of centre that the slider on sliderSquare reaches along its
// lines towards centre (each walk stops after the first occupied square).
u8 CollectKingZoneFieldsAttackedBySlider(const TChessboard& board, int centre, int sliderSquare);
