// The throwing twin of RecomputeFromSquares: the same computation, and on refusal the reason,
// found in the order in which RecomputeFromSquares meets the refusals.
#include "core/ChessException.h"
#include "core/Chessboard.h"

namespace {

bool HasPawnOnEdgeRank(const u8* fields)
{
    for (int sq = 0; sq < 64; ++sq) {
        const int rank = SquareRank(sq);
        if ((fields[sq] == WPAWN || fields[sq] == BPAWN) && (rank == 0 || rank == 7)) return true;
    }
    return false;
}

bool HasOneKingEach(const u8* fields)
{
    int white = 0, black = 0;
    for (int sq = 0; sq < 64; ++sq) {
        white += fields[sq] == WKING;
        black += fields[sq] == BKING;
    }
    return white == 1 && black == 1;
}

} // namespace

bool TChessboard::CheckPositionValidity(bool bResetHeuristics)
{
    if (RecomputeFromSquares(bResetHeuristics)) return true;
    if (HasPawnOnEdgeRank(Fields)) throw ChessException("Pawns cannot occupy 1st nor 8th line of the chessboard.");
    if (!HasOneKingEach(Fields)) throw ChessException("Illegal number of kings.");
    if (WhiteKingChecker >= 0 && BlackKingChecker >= 0) throw ChessException("Both kings attacked.");
    // Only reached if the recomputation learns a refusal of its own; never accept such a position.
    throw ChessException("Illegal position.");
}
