// Small services around the problem object that the engine's preparation steps call: the heuristic
// options of a problem file, its sort indications and expected first-move order, the positions that
// candidate evaluations found mated under their heuristics, and the count of first moves that threaten mate.
#pragma once
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "problems/SortIndications.h"

class TProblemContext;
struct TEvaluatedPosition;

// Squares named in a text ("e5, f6 g7"): pairs of a file letter (either case) and a rank digit,
// separated by blanks, tabs, line breaks, no-break spaces (byte 160) or commas; a square named twice is
// listed once. Throws the text "Error in ParseSetOfFields: " followed by the whole text.
void ParseSetOfFields(TFieldList<64>& out, const std::string& text);

// Applies the special-heuristic options of the problem file to the board: "OFF" clears a bit, any other
// value sets it (the three edge heuristics exclude each other), and SH_DONTLETFIGUREUNBLOCK takes its
// squares from the value (mirrored in a mirrored solve; kept as they are in the final pass).
void ApplyProblemHeuristicOptions(TProblemContext& problem, TChessboard& board);

// White's moves of the line leading to the board fit the sort indications of the move numbers below
// `depth` (an indication of move number 0 holds for every move).
bool FindSortIndicationForLine(const TSortIndicationMap& map, i16 depth, const TChessboard& board);
// The indications stored for exactly that move number; null when there are none.
const std::vector<SortIndication>* FindSortIndicationsAtDepth(const TSortIndicationMap& map, i16 depth);

// Compares the problem's expected order of White's first moves with the moves (prepared on the board
// first when one is given): the first expected move that is not met stops the solve and is marked in the
// problem's ExpectedSortWhiteMovesFlag (1 + its index; 0 while every expected move was met); the expected
// moves themselves are left as they are. With the option of checking the order only, the solve stops in
// any case.
void CheckExpectedSortWhiteMoves(TProblemContext& problem, const TMove* moves, u8 count, TChessboard* board);
// The outcome of that comparison for the run's test line: "ExpectedSortWhiteMoves failed: move " and the
// 1-based number of the first expected move that was not met, or "" when every one was. The mark is taken
// back, so that the next run starts unmarked.
std::string CheckExpectedSortWhiteMoves(TProblemContext& problem);

// Adds (position, plies, heuristics) to the problem's remembered positions; false when it was there already.
// Any search thread of a solve may add while the drivers read (CopyEvaluatedPositions).
bool RememberEvaluatedPosition(TProblemContext& problem, const u8* position, u16 plies, u32 heur, u32 heurParams);
std::vector<TEvaluatedPosition> CopyEvaluatedPositions(const TProblemContext& problem);

// The listed moves that are legal and give check or threaten mate (in one, or in two after a black pass).
u8 CountMovesThreateningMate(TChessboard& board, u8 count, const TMove* moves);
// The listed moves that are legal, give no check, leave the moved figure where Black cannot win it, and
// threaten mate (in one, or in two after a black pass).
u8 CountQuietMovesThreateningMate(TChessboard& board, u8 count, const TMove* moves);
