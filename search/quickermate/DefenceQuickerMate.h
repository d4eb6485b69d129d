// The quicker-mate check and the queen-line search of the best-defence analysis (search modes
// SM_DEFENCEROOT and SM_DEFENCE).
//
// The check asks, for a White-to-move position of the analysis, whether White mates within a much
// smaller, graded number of plies than the position still has: the mode's own White node deepened over
// 1, 3, 5 ... plies, with one queen-line search on the way. Its nodes are not the analysis' work: each
// counter gets back only what this thread added while the check ran.
#pragma once
#include "core/Chessboard.h"

// (board with White to move, more than 2 plies still to search) True when a search of the mode proved a
// mate within the board's plies. Mode 1 deepens over FindMate<1,false> and the mode-1 queen-line search,
// mode 2 over FindMate<2,false> and the mode-2 queen-line search (search/quickermate/DefenceQueenLine.h).
// False at once, with nothing changed, while a depth-limited deepening (MateProbeNesting) runs on the
// thread. The board, its plies, the node counter (mode 2: the defence node counter too), the deepening
// nesting count and the depth reduction and allowance are as found after every exit; the traces of the
// queen-line search stay (see there).
template <int Mode>
bool CheckQuickerMateInDefenceAnalysis(TChessboard& board);

// (board with White to move) The queen-line search of mode 1: the white queen on a diagonal of the black
// king pins a black rook next to the king. 1 only when the full-depth register-free search with White's
// queen held to its triangle (FindMateNoRegister<1>) proves the mate; 0 otherwise, also when the position
// does not fit or a stop or skip aimed at the thread came. The block level of Black's pawn moves and the
// board's Heur are as found after every exit, a thrown error included.
template <int Mode>
u8 TryQueenLineSearchInDefenceAnalysis(TChessboard& board);
