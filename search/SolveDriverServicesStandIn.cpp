#include "search/SolveDriverServices.h"

// Stand-in: chooses no special heuristic (Heur and HeurParams 0) and keeps the moves as they are.
u8 SolvePosition(TChessboard& board, u8 count, TMove*, u8& provedCount)
{
    board.Heur = 0;
    board.HeurParams = 0;
    provedCount = 0;
    return count;
}

// Stand-in: with no heuristics chosen there is no relaxation step to count.
void FinishPassAndRelaxHeuristics(TChessboard&, TRelaxationCounts& counts, bool) { counts = TRelaxationCounts{}; }

// Stand-in: has nothing to relax, so the final pass follows at once.
i8 TryRelaxSpecialHeuristics(TChessboard&) { return 0; }

// Stand-in: keeps SH_KEEPKINGONTHEEDGE in its ordinary form.
void ReplaceKeepKingOnTheEdgeForQueenAndBishop(TChessboard&) {}

// Stand-in: proves nothing, so the passes search as usual.
bool SolveSingleQueenMate(TChessboard&, TKeyMoveList&) { return false; }

// Stand-in: never keeps a black bishop for one-colour play, so that simplification is not taken.
bool HasBlackBishopEnoughMoves(const TChessboard&, int) { return false; }
