// Positions for the developer tools and tests, read from FEN text.
//
// The board record has no side to move, castling or en-passant fields, so a position is set up
// the way the move makers read them: the side to move by the parity of PliesLeft, the castling
// rights by the reference board the ply stack names as RootBoard (a corner square is emptied
// there for a right the FEN denies although king and rook stand at home), and an en-passant
// square by the last move (the double step) with a parent board behind it.
#pragma once
#include <memory>
#include <string>

#include "core/Chessboard.h"

class TBenchPosition {
public:
    TBenchPosition();
    ~TBenchPosition();
    TBenchPosition(const TBenchPosition&) = delete;
    TBenchPosition& operator=(const TBenchPosition&) = delete;

    // Reads the FEN (placement, side to move, castling, en passant; the counters are ignored) and
    // gives the root `plies` plies left, rounded up to the parity of the side to move. False with
    // a message in `error` for a text that is not a usable position; the position is then unset.
    bool SetUp(const std::string& fen, int plies, std::string& error);

    TChessboard& Root() { return *RootBoard; }
    bool WhiteToMove() const { return RootBoard->IsWhiteToMove(); }

private:
    // Heap blocks: the boards point at each other, so they must not move.
    std::unique_ptr<TChessboard> RootBoard;
    std::unique_ptr<TChessboard> CastlingReference;
    std::unique_ptr<TChessboard> EnPassantParent;
};

// A move in long algebraic text as the corpus writes it: "e2e4", "e7e8n"; castling as the king's step.
std::string LongAlgebraic(const TMove& move);
