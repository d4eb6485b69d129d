// Board routines of the chess core that are not members of TChessboard: black figure moves, White's
// attack on a square, attacker lists with pin tests, pins and the black king's flight test. The
// core's own move makers and rules call them; the upper layers call them too.
//
// Attacker lists hold square numbers with TChessboard::AttackerPinnedMark (+64) and
// AttackerBatteryMark (+128) added; callers recover the square with entry & 63.
#pragma once
#include "core/Chessboard.h"

// The figure a move of either side takes on the board it is made from: the pawn beside the destination
// for an en-passant capture, whose destination is empty; EMPTY for a quiet move.
inline u8 FigureTakenBy(const TChessboard& board, const TMove& move)
{
    const u8 code = board.Fields[move.To];
    if (code != EMPTY) return code;
    const u8 mover = board.Fields[move.From];
    if ((mover == WPAWN || mover == BPAWN) && SquareFile(move.From) != SquareFile(move.To))
        return board.Fields[mover == WPAWN ? move.To - 8 : move.To + 8];
    return EMPTY;
}

// --- black figure moves (pseudo-legal; promotion 0, sort key untouched; returns the count) ---
// Dispatch by the code on `field`: king, pawn, bishop, rook, queen (rook then bishop moves),
// knight; 0 for an empty square or a white figure.
u8 GenerateBlackFigureMoves(const TChessboard& board, int field, TMove* out);
// Diagonal rays up-right, up-left, down-right, down-left; each ends at the first figure, captured when white.
u8 GenerateBlackBishopMoves(const TChessboard& board, int field, TMove* out);
// Straight rays up, down, right, left; each ends at the first figure, captured when white.
u8 GenerateBlackRookMoves(const TChessboard& board, int field, TMove* out);
// The black bishop (or queen's bishop part) / rook (or queen's rook part) / knight on the square
// has a move that does not expose its king.
bool CanBlackBishopMove(const TChessboard& board, int file, int rank);
bool CanBlackRookMove(const TChessboard& board, int file, int rank);
bool CanBlackKnightMove(const TChessboard& board, int file, int rank);

// --- white pawn moves in check ---
// (white pawn, White in single check): appends that pawn's captures of the checker, four promotions on
// the last rank, and its en-passant capture of a checking pawn that has just made its double step, each
// only where the pin rule allows it; returns how many were appended. The pawn's check evasions and the
// defender reply filters' test of a checking reply both take the pawn's captures from here.
u8 GenerateWhitePawnCapturesOfChecker(const TChessboard& board, int file, int rank, TMove* out);
// The last move GenerateWhiteFigureMoves lists for the white figure on `square` (sort key 0), without
// listing the others; false when it lists none. `occupied`: the board's OccupiedSquares.
bool FindLastWhiteFigureMove(const TChessboard& board, int square, u64 occupied, TMove& last);

// --- attack tests ---
// White attacks the square, pins ignored; the white king's own square counts. Uses the tracked
// figure squares while FigureFieldsValid is set.
bool IsFieldAttackedByWhite(const TChessboard& board, int file, int rank);
// Every square IsFieldAttackedByWhite reports as attacked, as one set (bit n for square n): the same
// test for all squares at once, cheaper than eight single tests around a king.
u64 WhiteAttackedSquares(const TChessboard& board);
// A white pawn stands diagonally below a black figure, or can take en passant.
bool CanWhitePawnCapture(const TChessboard& board);
// With whatever stands on (file, rank) lifted, a neighbour holds no black figure and is not
// attacked by White.
bool BlackKingHasFlightSquare(const TChessboard& board, int file, int rank);
// The same with a second white king put on the empty square `addedKing` for the moment, the board's own
// king staying where it is.
bool BlackKingHasFlightSquareBesideAddedWhiteKing(const TChessboard& board, int file, int rank, int addedKing);
// A white queen (or rook, without a queen) other than the one on `skipSquare` is en prise.
bool IsWhiteQueenOrRookEnPrise(const TChessboard& board, int skipSquare);

// --- attackers with pin tests ---
// The figure on `square` (of the given side) is held by a pin to its king for a capture on `target`.
bool IsPinnedForCapture(const TChessboard& board, bool white, int square, int target);
// White figures other than the king that can legally take on the square (no marks).
u8 ListWhiteFiguresAttackingFieldExceptKing(const TChessboard& board, int file, int rank, u8* list);
// White figures other than the king with batteries (+128); pinned ones carry +64.
u8 ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list);
// Black figures that can legally take there, the king first when adjacent.
u8 ListBlackFiguresAttackingFieldLegal(const TChessboard& board, int file, int rank, u8* list);
// Black figures with batteries (+128), the king first when adjacent; pinned ones carry +64.
u8 ListBlackFiguresAttackingFieldWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list);
// The first black figure other than the king that attacks the square; +64 when it is pinned.
bool FindBlackAttackerOfFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* out);
// The first white figure that can legally take there (king first), looking behind pinned
// figures for a battery slider (+128).
bool FindWhiteAttackerOfFieldWithXRay(const TChessboard& board, int file, int rank, u8* out);
// Code of the cheapest white figure other than the king that can legally take there; 0 none.
u8 GetCheapestWhiteAttackerCode(const TChessboard& board, int file, int rank);

// --- pins ---
// Walking from (file, rank) by (df, dr), exclusive, the first figure is a black rook or queen / bishop or
// queen (white for the twins); false when the walk leaves the board first or (df, dr) is (0, 0).
bool IsBlackRookOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr);
bool IsBlackBishopOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr);
bool IsWhiteRookOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr);
bool IsWhiteBishopOrQueenAlongRay(const TChessboard& board, int file, int rank, int df, int dr);
// Removing both pawns of the en-passant capture opens a line from a white slider to the black king.
bool DoesBlackEnPassantExposeKing(const TChessboard& board, const TMove& move);
// The black figure is pinned to its king and has no move along the pin line.
bool IsBlackFigurePinnedImmobile(const TChessboard& board, int file, int rank);
// Pin test of the figure on (file, rank) moving to (toFile, toRank) with `liftedField` emptied: 1 pinned, 0 free.
u8 IsPinnedToWhiteKingWithoutFigure(const TChessboard& board, int file, int rank, int toFile, int toRank, int liftedField);
u8 IsPinnedToBlackKingWithoutFigure(const TChessboard& board, int file, int rank, int toFile, int toRank, int liftedField);
// The square lies on an open line with the black king and a white slider stands beyond it.
bool IsFieldPinnedToBlackKing(const TChessboard& board, int field);
