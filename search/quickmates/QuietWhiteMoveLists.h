// The last ply of the material look-aheads: where every quiet White move fails, a list of quiet moves only
// leaves behind no more than the make of its last move (the child slot) and the repetition word that each
// move made clears. These helpers tell, without listing every figure's moves, that ListWhiteMoves
// (search/quickmates/SideMoveLists.h) holds only quiet moves, and which move it lists last.
#pragma once
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"

// The white figure on `from` reaches `to` as its generator takes there: a pawn by its captures, a slider
// along a line of its kind with nothing between (`occupied` the board's occupied squares). An unknown code
// counts as reaching, so that its answers stay on the safe side.
inline bool DoesWhiteFigureTakeOn(const u8* fields, int from, int to, u64 occupied)
{
    switch (fields[from]) {
    case WPAWN: {
        const int f = SquareFile(from);
        return (f > 0 && to == from + 7) || (f < 7 && to == from + 9);
    }
    case WKNIGHT: return (StepTargets.Knight[from] >> to) & 1;
    case WKING: return (StepTargets.King[from] >> to) & 1;
    case WBISHOP:
    case WROOK:
    case WQUEEN: {
        const int d = RayTables.Direction[from][to];
        if (d == 255) return false;
        if (fields[from] != WQUEEN && IsDiagonalDirection(d) != (fields[from] == WBISHOP)) return false;
        return (SquaresBetween(from, to) & occupied) == 0;
    }
    default: return true;
    }
}

// Without a check on the white king: true when ListWhiteMoves would list only quiet moves (no capture, no
// en passant, no promotion) and at least one move, with its last move written to `last`; false when the
// list may hold another move, or is empty. At most eight white figures are looked at (they list at most
// 8 x 27 moves, below the list's cut-off of LastFigureListStart, so the list is whole).
inline bool FindLastMoveOfQuietWhiteList(const TChessboard& board, TMove& last)
{
    if (board.WhiteKingChecker >= 0) return false;
    const u64 white = WhiteFigureSquares(board.Fields);
    if (CountSquares(white) > 8) return false;
    // A pawn on the seventh rank promotes; after a black double step a pawn may take en passant.
    if (SquaresWithCode(board.Fields, WPAWN) & 0x00FF000000000000ull) return false;
    if (board.Parent && board.LastMove.From == board.LastMove.To + 16) return false;
    const u64 occupied = OccupiedSquares(board.Fields);
    for (u64 targets = BlackFigureSquares(board.Fields); targets; targets &= targets - 1) {
        const int to = std::countr_zero(targets);
        for (u64 s = white; s; s &= s - 1)
            if (DoesWhiteFigureTakeOn(board.Fields, std::countr_zero(s), to, occupied)) return false;
    }
    // The list runs a1 to h8: its last move is the last of the highest figure that has one.
    for (u64 s = white; s;) {
        const int sq = 63 - std::countl_zero(s);
        s &= ~(1ull << sq);
        if (FindLastWhiteFigureMove(board, sq, occupied, last)) return true;
    }
    return false;
}
