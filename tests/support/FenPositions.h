// Positions from FEN with their own ply stack (through the developer tool's position set-up) for
// the predicate and rule tests; the test fails when the text is refused.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bench/BenchPosition.h"

inline void ExpectSetUp(TBenchPosition& position, const std::string& fen, int plies)
{
    std::string error;
    EXPECT_TRUE(position.SetUp(fen, plies, error)) << fen << ": " << error;
}

// A position on the heap; `plies` is rounded to the side to move.
inline std::unique_ptr<TBenchPosition> Position(const std::string& fen, int plies = 7)
{
    auto position = std::make_unique<TBenchPosition>();
    ExpectSetUp(*position, fen, plies);
    return position;
}

// The same held by value, used like a pointer to its root board.
struct TFenBoard {
    TBenchPosition Position;
    explicit TFenBoard(const std::string& fen, int plies = 9) { ExpectSetUp(Position, fen, plies); }
    TChessboard& operator*() { return Position.Root(); }
    TChessboard* operator->() { return &Position.Root(); }
};
