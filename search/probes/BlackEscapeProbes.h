// How Black gets away from White's threats: which black figures have a move after which White does
// not mate at once, whether exactly one reply escapes a mate threat, whether every reply is mated,
// whether a given black figure keeps an escape, and whether White has a capture after which every
// reply is mated. Moves are made on copies in the thread's ply stack; the given board is never changed.
#pragma once
#include "core/Chessboard.h"

// The census of black figures. With White to move White passes first; in pass mode (White passed
// while in check) the checking figure counts at once and any legal move is enough. A figure counts
// when one of its legal moves leaves White without the member's mate (or without any mate at all).
// King and pieces, White mates within two moves (asked at three plies at most).
u8 HasBlackFigureMoveAvoidingMate(TChessboard& board);
// King and pieces, mate in one.
u8 HasBlackFigureMoveAvoidingMateInOne(TChessboard& board);
// Pieces only (no king, no pawns), mate in one.
u8 HasBlackPieceMoveAvoidingMateInOne(TChessboard& board);
// King and pieces, mate in one; stops at 2.
u8 CountBlackFiguresAvoidingMateInOneUpToTwo(TChessboard& board);
// Pieces, mate in one; every such piece counted.
u8 CountBlackPiecesAvoidingMateInOne(TChessboard& board);
// Pieces with a legal move; stops at 2.
u8 CountMobileBlackPiecesUpToTwo(TChessboard& board);

// Escape codes of the counters below.
enum TEscapeCode : u8 {
    EC_NONE_OR_MANY = 0,  // two or more escapes, a reply after which White cannot mate, or no escape without check
    EC_ONE = 1,           // exactly one escape, written to the out move
    EC_MATED = 2,         // no escape while in check (checkmate included)
};
// Black (to move) escapes a mate in one or two (asked at five plies at most) with exactly one reply.
// The out move receives each escape found, so after 0 it may hold the second one.
u8 CountBlackEscapesFromMateThreat(TChessboard& board, TMove& escape);
// A reply after which White mates by checks alone (seven plies) does not escape either.
u8 CountBlackEscapesFromMateThreatWithChecksSearch(TChessboard& board, TMove& escape);
// Neither does one after which White mates within four moves.
u8 CountBlackEscapesFromMateThreatDeep(TChessboard& board, TMove& escape);
// 1 when exactly one reply escapes the threat and White cannot win the moved figure.
u8 HasSingleSafeBlackEscapeFromMateThreat(TChessboard& board, TMove& escape);
// Every legal reply leaves White a mate within two moves; true for checkmate, false for stalemate.
bool DoAllBlackRepliesAllowMate(TChessboard& board);
// The black figure on the square has a move after which White has no mate in one (or no mate at
// all). With skipPawnPushes a pawn's quiet moves on its file are not tried.
bool HasBlackFigureOnFieldMoveAvoidingMateInOne(TChessboard& board, int square, bool skipPawnPushes);
// 1 when the black figure on the square keeps a move avoiding mate in one whatever White does
// (a pass, or each of White's evasions when White is in check); 0 when White can take it away.
u8 DoesBlackFigureKeepEscape(TChessboard& board, int square);
// The first White capture (White to move), figure by figure from a1, that the move maker accepts, that Black
// cannot take back (neither the king, the capturing figure standing unguarded beside it, nor another black
// figure), and after which Black is mated or every Black reply allows HasWhiteMateInFour (within the plies
// left; with one ply left only a mate counts). The capture goes to the ply stack's FoundWhiteMove; nothing is written when none is found. A stop or a skip
// answers false.
bool FindWinningWhiteCapture(TChessboard& board);

// The mate tests after a black reply, asked of the child with White to move: mate in one, or in two
// on a copy capped at three plies; and mate in one, or the extended mate in two (HasWhiteMateInTwoExtended)
// on a copy capped at five.
bool HasWhiteMateWithinThreePlies(TChessboard& child);
bool HasWhiteMateWithinFivePlies(TChessboard& child);
