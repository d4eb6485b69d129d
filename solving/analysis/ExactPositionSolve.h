// Exact searches of positions inside an analysis: the special heuristics cleared on a board for a scope, and
// the solve of a position below the analysed one for every key move.
#pragma once
#include <vector>

#include "core/Chessboard.h"

// Clears Heur (and recomputes HeurParams) on the board for the scope; copies made meanwhile inherit the
// cleared words, so the searches on them are exact. Puts both back on leaving, also by an exception.
class TExactSearchScope {
public:
    explicit TExactSearchScope(TChessboard& board);
    ~TExactSearchScope();
    TExactSearchScope(const TExactSearchScope&) = delete;
    TExactSearchScope& operator=(const TExactSearchScope&) = delete;

private:
    TChessboard& m_Board;
    const u32 m_Heur;
    const u32 m_HeurParams;
};

// White to move, a board with its problem and ply stack below the search root (a copy in a ply slot below the
// analysed position; castling rights are read from the line that led to it): every White first move that
// forces mate within `plies` plies (at most the board's own), by the solve driver on this thread, without
// special heuristics and in all-solutions mode. The problem's solver settings, callbacks, found keys and the
// ply stack's search state are put back afterwards (also by an exception). Returns the driver's result: 1
// keys found, 0 none, 2 moves left undecided (listed in `undecided`). Throws std::runtime_error
// ("Thread stopped") when the problem's stop state stopped the solve, since its list is then incomplete, and
// for a board at the search root.
i8 SolveForAllKeyMoves(TChessboard& board, u16 plies, std::vector<TMove>& keys, std::vector<TMove>* undecided = nullptr);
