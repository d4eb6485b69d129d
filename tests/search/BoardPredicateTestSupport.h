// Shared helpers of the predicate tests: boards from FEN with a ply stack, and the slow plain
// answers the predicates are compared with.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "tests/support/RandomPositions.h"
#include "core/AttacksGeometry.h"
#include "tests/rules/RulesTestSupport.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"
#include "core/BoardQueries.h"

// White could take on the square by a pseudo-legal move of some figure if a black man stood there
// (pins ignored, the king's own steps included, castling left out): the plain attack question,
// asked of the move generators on a copy.
inline bool IsAttackedByWhiteByGenerators(const TChessboard& board, int square)
{
    TChessboard copy = board;
    copy.WhiteKingChecker = -1;
    if (!IsBlackFigure(copy.Fields[square])) copy.Fields[square] = BKNIGHT;
    TMove moves[MaxMovesPerPosition];
    for (int from = 0; from < 64; ++from) {
        if (from == square || !IsWhiteFigure(copy.Fields[from])) continue;
        const u8 n = copy.GenerateWhiteFigureMoves(from, moves);
        for (int i = 0; i < n; ++i) {
            const bool castling = copy.Fields[from] == WKING && AbsInt(SquareFile(moves[i].To) - SquareFile(from)) == 2;
            if (moves[i].To == square && !castling) return true;
        }
    }
    return false;
}

// The black twin: Black could take on the square if a white man stood there.
inline bool IsAttackedByBlackByGenerators(const TChessboard& board, int square)
{
    TChessboard copy = board;
    copy.BlackKingChecker = -1;
    if (!IsWhiteFigure(copy.Fields[square])) copy.Fields[square] = WKNIGHT;
    TMove moves[MaxMovesPerPosition];
    for (int from = 0; from < 64; ++from) {
        if (from == square || !IsBlackFigure(copy.Fields[from])) continue;
        const u8 n = copy.Fields[from] == BKING ? copy.GenerateBlackKingMoves(SquareFile(from), SquareRank(from), moves)
                                                : GenerateBlackFigureMoves(copy, from, moves);
        for (int i = 0; i < n; ++i) {
            const bool castling = copy.Fields[from] == BKING && AbsInt(SquareFile(moves[i].To) - SquareFile(from)) == 2;
            if (moves[i].To == square && !castling) return true;
        }
    }
    return false;
}

