// The core mate search: FindMate for a position with White to move and SearchDefenderReplies for a
// position with Black to move. Each makes its moves on copies in the ply stack's slot of its ply and
// asks the other about the child, until the plies run out; no board is ever unmade.
//
// Both are templates over the search mode (TSearchMode) and the moves log; the ordinary solving
// mode SM_SOLVE and the two modes of the best-defence analysis (SM_DEFENCEROOT, SM_DEFENCE) are built here,
// each with its logging twin.
#pragma once
#include "core/Chessboard.h"
#include "search/searchstate/MoveListCapacity.h"
#include "search/searchstate/SearchResult.h"

// Board with White to move and odd plies still to search: SR_MATE when White forces mate within
// them, else SR_NOMATE, SR_DOUBTFUL or SR_REPETITION (the repetition bound left in the board's ply).
// useTemporaryRegister false skips the register look-up of the node itself.
template <int Mode, bool LogMoves>
TSearchResult FindMate(TChessboard& board, bool useTemporaryRegister);

// The same node without looking up its own position in any register (the nodes below it do), without the
// one-colour verification, and with the mate-in-one test that records its move: when its own move loop
// (or that test) proves the mate, the mating move is left in the ply stack's LastMatingMove. The bool
// has no effect (callers pass true).
template <int Mode>
TSearchResult FindMateNoRegister(TChessboard& board, bool);

// Board with Black to move: SR_MATE when every legal reply is mated (or Black is checkmated), else
// SR_NOMATE, SR_DOUBTFUL, SR_NOANSWER or SR_REPETITION as the children report.
template <int Mode, bool LogMoves>
TSearchResult SearchDefenderReplies(TChessboard& board);
// The same for a child of a White node that keeps the line above itself for all its children: the reply
// filter's repetition test takes the earlier positions from there.
class TGrandchildRepetitionLine;
template <int Mode, bool LogMoves>
TSearchResult SearchDefenderRepliesWithParentLine(TChessboard& board, TGrandchildRepetitionLine* lineAboveParent);

// Runs the defender node under the strict SH_KEEPKINGONTHEEDGE first; only a mate of that run
// stands, any other outcome gives way to a second, unrestricted run.
template <bool LogMoves>
TSearchResult SearchDefenderRepliesWithEdgeRetry(TChessboard& board);

