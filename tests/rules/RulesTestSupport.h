// Shared helpers of the move-generation, move-maker and mate tests: positions from FEN (through
// the developer tool's position set-up) and random walks through legal play.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "tests/support/TestBoards.h"


inline std::string SquareText(int sq) { return std::string{(char)('a' + SquareFile(sq)), (char)('1' + SquareRank(sq))}; }

inline std::string MoveText(const TMove& m) { return LongAlgebraic(m); }

inline std::string FieldsText(const TChessboard& b)
{
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const u8 code = b.Fields[MakeSquare(file, rank)];
            if (code == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) text += (char)('0' + empty), empty = 0;
            text += (char)LetterByFigureCode[code];
        }
        if (empty) text += (char)('0' + empty);
        if (rank) text += '/';
    }
    return text + (b.IsWhiteToMove() ? " w" : " b");
}

// The legal moves made one by one on a copy of `board` in its ply-stack slot; `visit` gets the
// move and the child. Moves refused by the makers for chess reasons are not visited.
inline void ForEachLegalChild(TChessboard& board, const std::function<void(const TMove&, TChessboard&)>& visit)
{
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(board, *child, move));
        visit(move, *child);
    }
}

// Plays `length` random legal moves from the root, calling `visit` on every board reached
// (the root included). Stops early at a mate or stalemate.
inline void RandomWalk(TChessboard& root, int length, std::mt19937& random, const std::function<void(TChessboard&)>& visit)
{
    TChessboard* board = &root;
    visit(*board);
    for (int i = 0; i < length && board->PliesLeft > 1; ++i) {
        const std::vector<TMove> moves = ListLegalMoves(*board);
        if (moves.empty()) return;
        const TMove move = moves[random() % moves.size()];
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(*board, *child, move));
        board = child;
        visit(*board);
    }
}

// The exhaustive answer: some legal White move checks and leaves Black without a legal move.
inline bool HasMateInOneByPlay(TChessboard& board)
{
    bool mate = false;
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, move)) continue;
        if (child->BlackKingChecker >= 0 && ListLegalMoves(*child).empty()) {
            mate = true;
            break;
        }
    }
    return mate;
}

struct TPositionCase {
    const char* Fen;
    int Depth;
    u64 Nodes;
};
