// Small routines the core search node calls: look-ups in the key-move ring and the heuristic-position
// map, the strict-edge tests and run, the one-colour verification, and two move-list builders of
// special heuristics.
#pragma once
#include "search/searchstate/ThreadNodeTally.h"
#include <set>

#include "core/Chessboard.h"
#include "search/searchstate/SearchResult.h"

class TProblemContext;
struct TKeyMoveRing;

// One of the ring's published moves has the move's from, to and promotion figure (the sort key and
// the marks of the promotion byte are not compared). False for a null ring.
bool IsMoveInShortList(const TKeyMoveRing* ring, const TMove& move);
// The position is in the problem's heuristic-position map under (heur, heurParams); its recorded node
// count is then added to the node counter. Never throws: a failed allocation counts and gives false.
bool FindSolvedPositionInHeurMap(TProblemContext& problem, u16 plies, const TChessboard& board, u32 heur, u32 heurParams);
// The same look-up for the nodes of the best-defence analysis: a hit adds the recorded count to the node
// counter and to the defence node counter.
bool LookupSolvedPositionInHeurMap(TProblemContext& problem, u16 plies, const TChessboard& board, u32 heur, u32 heurParams);
// Records that solving the position under (heur, heurParams) cost `count` defence nodes; (0, 0) for plain
// mate and no-mate results. A count of 0 records nothing; a position recorded again keeps the later count.
// Never throws: a failed allocation counts and records nothing.
void InsertHeuristicPosition(TProblemContext& problem, u16 plies, const TChessboard& board, u32 heur, u32 heurParams, u64 count);
// Empties the map: every look-up answers false until positions are recorded again.
void ClearHeuristicPositions(TProblemContext& problem);
// Look-ups that could not allocate memory, over the whole process.
u64 GetAllocationFailureCount();
// Counts one allocation failure that a caller absorbed instead of passing it on.
void CountAllocationFailure();

// (ThreadNodeTally: search/searchstate/ThreadNodeTally.h)

// (board with White to move) Black's last move took his king from an inner field to the edge, in an ending
// without queens and rooks where Black has one bishop (of the other colour than White's only bishop) or,
// in one-colour play, no figure, and the king has no flight square there. Only under the edge search.
bool IsBlackKingDrivenToEdge(const TChessboard& board);
// (child after White's move) The same test on the child of Black's king move; also true when the white
// king has just walked along the first rank to the front of a black pawn and taken the opposition (king
// distance 2, from more than 2) against a king without a flight square.
bool IsBlackKingDrivenToEdgeAfterWhiteMove(const TChessboard& child);
// The node searched once more under the strict SH_KEEPKINGONTHEEDGE: its result when positive, else 0.
template <int Mode, bool LogMoves>
TSearchResult RunFindMateWithKeepKingOnTheEdge(TChessboard& board);
// One-colour mode: every placement of the lifted black bishop on its colour is mated. Each variant first
// tries the mode's quicker-mate test (mode 0 FindQuickerMateWithAdditionalMoves, modes 1 and 2
// CheckQuickerMateInDefenceAnalysis<Mode>), then FindMate<Mode,LogMoves>. The board is as it came after
// every exit.
template <int Mode, bool LogMoves>
bool CheckFindMateWithExtraBlackBishop(TChessboard& board);
// (board with Black to move, modes 1 and 2) The defender loop of the mode under the strict
// SH_KEEPKINGONTHEEDGE first; only a mate of that run stands, any other outcome gives way to a second,
// unrestricted run, whose result is the answer. Heur, HeurParams and the strictness flag as found after.
// (Mode 0 has SearchDefenderRepliesWithEdgeRetry.)
template <int Mode, bool LogMoves>
TSearchResult RunDefenderRepliesWithKeepKingOnTheEdge(TChessboard& board);
// Puts the moves of `earlier` (keys as FirstMoveKey) that White can play here and that are not yet among
// the first `count` in front of the list, each in front of the one before (the last inserted stands
// first); returns the new count. The list must have room for them.
u8 PrependEarlierListedMoves(TChessboard& board, TMove* moves, u8 count, const std::set<u32>& earlier);
// (SH_KEYWHITEFIGURE, the key figure pinning) White's moves, castling included, after which every legal
// Black reply either takes back Black's last move into a repetition or goes to its from-field while White
// still mates in one (in two under SH_SEASNAKE); a move without legal replies is kept. The count.
u8 GenerateWhiteMovesForcingReturn(TChessboard& board, TMove* out);
