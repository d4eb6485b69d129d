// Positions for the second-level predicate tests (set up from FEN with a ply stack) and slow answers
// computed the plain way: every legal move made on a copy with the engine's generators and makers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "tests/support/FenPositions.h"
#include "tests/support/PositionSampler.h"
#include "tests/support/TestBoards.h"

inline std::string MovesText(const std::vector<TMove>& moves)
{
    std::string s;
    for (const TMove& m : moves) s += LongAlgebraic(m) + " ";
    return s;
}

// The legal moves of the side to move, each with the child made on a copy in the ply stack.
template <typename Visit>
void ForEachLegalMove(TChessboard& board, Visit visit)
{
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, move)) continue;
        visit(move, *child);
    }
}

// The figure on `from` could take on `to` by its geometry alone (what stands on `to` is not read).
inline bool GeometricallyAttacks(const u8* f, int from, int to)
{
    const u8 code = f[from];
    if (code == EMPTY || from == to) return false;
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    const int adf = AbsInt(df), adr = AbsInt(dr);
    auto clear = [&] { return IsLineBetweenEmpty(f, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); };
    switch (FigureType(code)) {
    case FT_KING: return adf <= 1 && adr <= 1;
    case FT_PAWN: return adf == 1 && dr == (IsWhiteFigure(code) ? 1 : -1);
    case FT_KNIGHT: return adf * adr == 2;
    case FT_BISHOP: return adf == adr && clear();
    case FT_ROOK: return (adf == 0 || adr == 0) && clear();
    case FT_QUEEN: return (adf == adr || adf == 0 || adr == 0) && clear();
    default: return false;
    }
}

inline std::set<int> Squares(const u8* list, int count, bool keepMarked = true)
{
    std::set<int> s;
    for (int i = 0; i < count; ++i)
        if (keepMarked || list[i] < 64) s.insert(list[i] & 63);
    return s;
}

inline std::set<int> FromSquaresOf(const std::vector<TMove>& moves)
{
    std::set<int> s;
    for (const TMove& m : moves) s.insert(m.From);
    return s;
}

inline bool SameMoveSet(std::vector<TMove> a, std::vector<TMove> b)
{
    auto key = [](const TMove& m) { return (m.From << 16) | (m.To << 8) | m.PromotionType(); };
    auto less = [&](const TMove& x, const TMove& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const TMove& x, const TMove& y) { return key(x) == key(y); });
}
