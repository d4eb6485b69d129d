// A board's special heuristics (Heur and HeurParams) put back as they were on every way out of a scope, a
// thrown error included: for the trial and probe searches that narrow or clear them for a while.
#pragma once
#include "core/Chessboard.h"

class THeuristicsScope {
public:
    explicit THeuristicsScope(TChessboard& board) : m_Board(board), m_Heur(board.Heur), m_HeurParams(board.HeurParams) {}
    ~THeuristicsScope()
    {
        m_Board.Heur = m_Heur;
        m_Board.HeurParams = m_HeurParams;
    }
    THeuristicsScope(const THeuristicsScope&) = delete;
    THeuristicsScope& operator=(const THeuristicsScope&) = delete;

private:
    TChessboard& m_Board;
    const u32 m_Heur;
    const u32 m_HeurParams;
};
